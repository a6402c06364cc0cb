// WebSignOn: signs the logged-in trading account on to the broker's web services before a report,
// account or message page opens: "loginApi" with the RSA-enciphered account parameter gives a token,
// a sid and the customer id; "sso/register" then gives the ticket the report pages carry. Each
// requesting window (report page dialog, message centre) owns one and hands it its DownloadFinished.
// UI thread; the downloads run on the window's download task.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/HttpDownloadTask.h"
#include "platform/win/String.h"

// What a first reply's line says; it is scanned as text, not parsed.
struct SignOnReply {
  bool success = false;  // "code":"success" anywhere in the line
  std::string token;     // after "token":" up to the next double quote ("" when missing)
  std::string sid;       // after "sid":" likewise
  bool hasCustomerId = false;
  std::int64_t customerId = 0;  // the decimal number after "vrm2CustomerId":
  bool hasExpireTime = false;
  std::int64_t expireTime = 0;  // the number after "expireTime": (milliseconds since 1970)
};

// The first reply line, already cut to its read limit. Token, sid and the two numbers are read only
// from a line with the success marker.
SignOnReply ParseSignOnReply(std::string_view line);
// The ticket of a second reply line (cut to its limit): the text after "data":" up to the next
// double quote when the line has the success marker; "" otherwise.
std::string ParseTicketReply(std::string_view line);

// The first line of the file, at most `limit` bytes; the file is deleted afterwards, so a reply is
// read once. "" when there is no file.
std::string ReadReplyLine(const CString& path, std::size_t limit);

// Request ids: 0 and 100, 200, ... for the first exchange; 1 and 101, 201, ... for the second.
bool IsFirstSignOnId(LPARAM id);
bool IsSecondSignOnId(LPARAM id);

struct WebSignOnOptions {
  // True: the request clears sid, token, ticket and sign-on time; false: token and ticket only.
  bool clearAll = true;
  // False: "zh_CN" when the interface language is simplified Chinese; true: when the text
  // library's language type is 0. Every other language sends "zh_TW".
  bool langFromTextLibrary = false;
  // The first reply's read limit in bytes.
  std::size_t firstReplyLimit = 2047;
  HWND window = nullptr;               // receives DownloadFinished
  CHttpDownloadTask* task = nullptr;   // the window's task (not owned)
};

class WebSignOn {
 public:
  static constexpr std::size_t kTicketReplyLimit = 1023;

  explicit WebSignOn(const WebSignOnOptions& options);

  // The first request for `requestId`: clears the sign-on state of CConfig (as the options say),
  // enciphers the account parameter and fetches "<redirect>/loginApi?apiUser=..&param=.." into this
  // window's first reply file. Sends nothing (one log line) when the parameter cannot be
  // enciphered. Returns an empty text.
  CString RequestWebLogin(int requestId);

  enum class Result {
    kIgnored,     // not a reply of the sign-on, or a failed download
    kRefused,     // the reply ends the sign-on: nothing (more) stored, no further request
    kSecondSent,  // first reply accepted: sid, time and token stored, sso/register requested
    kTicket,      // second reply accepted: the ticket stored in CConfig
  };
  struct Outcome {
    Result result = Result::kIgnored;
    int requestId = 0;  // the reply's id
    CString ticket;     // kTicket
  };
  // Handles this window's DownloadFinished (wParam 1 written, 0 failed; lParam the request id).
  Outcome OnDownloadFinished(WPARAM wParam, LPARAM requestId);

  // The first reply of `requestId` read from its file (which is deleted) and scanned; for windows
  // that store its values their own way.
  SignOnReply ReadFirstReply(int requestId) const;

  // This window's reply files: config/redirect.<window>.<id>.txt and config/redirect1.<window>.<id>.txt.
  CString FirstReplyPath(int requestId) const;
  CString SecondReplyPath(int requestId) const;

  // Starts the activation-time check of the stored customer id; by default on a worker thread,
  // never waited for. Tests replace it.
  std::function<void()> startActivationCheck;

 private:
  // "http://" addresses through the task's GET, every other through its libcurl request as a GET.
  void Fetch(const CString& url, const CString& file, int requestId);
  Outcome OnFirstReply(int requestId);
  Outcome OnSecondReply(int requestId);

  WebSignOnOptions options_;
};
