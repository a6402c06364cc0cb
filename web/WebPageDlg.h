// CWebPageDlg: the latest-notice page (template 583, HTML resource 586), created hidden by the
// notice dialogs' set-up and never shown by the program. After each trading connect
// QueryLatestNotices asks the web message service for the ten newest notices and keeps them as
// message records, then asks for the detail of the first. The page keeps the account's "do not
// prompt again" choice in config/webmsg_account.ini. Its download task also serves the version
// query the login window runs at every start (on an object whose window is never created):
// RequestVersionInfo asks, the reply comes back to the receiver as DownloadFinished (lParam 102),
// and ReadVersionReply reads it and writes the version notes page updateInfo.html.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/HttpDownloadTask.h"
#include "platform/win/String.h"
#include "web/DHtmlDialog.h"
#include "web/WebMessage.h"

class CWebPageDlg : public CDHtmlDialog {
 public:
  static constexpr UINT kTemplateId = 583;
  static constexpr int kVersionRequestId = 102;
  static constexpr int kListRequestId = 2;
  static constexpr int kDetailRequestId = 1;

  CWebPageDlg();
  ~CWebPageDlg() override;

  // Starts the query "<real news redirect>/queryVersion?plat_type_key=ploq2&company_id=<id>" into
  // config/MsgVersion.txt: a plain GET for an http:// address, the libcurl path otherwise. The
  // receiver gets DownloadFinished (1 ok, 0 failed; lParam 102). Nothing without a configured
  // redirect. Never blocks; any thread.
  void RequestVersionInfo(HWND receiver);

  // Asks for the latest notices on the process-wide page (nothing when it does not exist): the
  // check box is written again and the page hidden, its own reply files deleted, and the list
  // query sent (request 2). Returns an empty text. UI thread.
  static CString QueryLatestNotices();

  // The reply of request `id` (DownloadFinished): 2 is the list, 1 and the ids above 100 that are
  // not multiples of 100 are details; a failed download (wParam 0) changes nothing.
  void OnDownloadDone(WPARAM wParam, LPARAM id);
  // Replaces the records with the valid notices of a list reply (UTF-8 JSON).
  void ParseNoticeList(const char* reply);
  // Asks for the detail of one notice (request 1).
  void RequestNoticeDetail(std::int64_t dataid);
  // The detail reply; the page shows nothing of it.
  BOOL ShowNoticeDetail(const char* reply) { return TRUE; }

  // Reads the account's settings (skip flag, last-read text) and writes the check box.
  void LoadNoticeSettings();
  // The check box HTML in element zk_text1, by the text library's language and the skip flag.
  void UpdateSkipCheckBox();
  // The click on zk_chk1: flips the skip flag and stores it.
  void OnCheckSkipOldMsg();
  void RefreshLanguage();

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Tests: the task that carries the requests (made on the first request when none is set).
  void SetDownloadTask(std::unique_ptr<CHttpDownloadTask> task) { m_pTask = std::move(task); }

  int m_nNoticeCount = 0;
  std::vector<MessageRecord> m_records;
  CString m_strAccount;   // the section of webmsg_account.ini
  int m_nSkipOldMsg = 0;  // "SkipOldMsg"
  CString m_strLastReadId;

 protected:
  BOOL OnBeforeNavigate(const CString& url) override;
  void OnDocumentComplete(const CString& url) override;

 private:
  void Fetch(const CString& url, const CString& file, int id);
  void OnClose();

  std::unique_ptr<CHttpDownloadTask> m_pTask;  // made by the first request, reused after
};

// What the page does with a navigation: stay (a local page), hide the dialog (the page's command
// and close addresses) or open the address in the desktop's browser instead.
WebLinkAction NoticeLinkPolicy(const CString& url);

// The check box HTML of zk_chk1 for a language type and a skip flag.
CString SkipCheckBoxHtml(int languageType, int skip);
// The bar's close link (its address closes the page) in the language type's words.
CString CloseLinkHtml(int languageType);

// The reply of request `id`: FALSE unless the id is 102 and config/MsgVersion.txt exists (then the
// file is deleted whatever it holds) and the text starts with {"code":"success" and its "data" is
// an object. On TRUE: the version, the download address, the force flag (the integer value of
// "isForce", 0 when empty or absent) and the comment "updateInfo.html", after the notes page was
// written beside the program from the version and the comment (CR LF become "<p/>"). UI thread.
BOOL ReadVersionReply(int id, CString& version, CString& comment, CString& url, int& force);
// Writes the 77-line notes page (UTF-8, no BOM, CR LF) to `path`; the version is HTML-escaped, the
// comment is inserted as the HTML it is. A file that cannot be written is left out quietly.
void WriteVersionNotesPage(const CString& path, const CString& version, const CString& comment);
// The text as UTF-8 bytes.
std::string WideToUtf8Buffer(const CString& text);
