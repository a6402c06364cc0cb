/*
 * Runs a two-step web sign-on whose replies arrive as files. RequestWebLogin clears the stored
 * state, enciphers the account parameter and starts the first download. OnDownloadFinished then
 * sorts finished downloads by request id: OnFirstReply stores sid and token and starts the second
 * download, and OnSecondReply stores the ticket that one brings. The id ties the steps together,
 * since it names the reply file and selects the handler, and the second step uses the first id
 * plus one.
 */
#include "web/WebSignOn.h"

#include <climits>
#include <cstdio>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"
#include "login/websvc/Logic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/WinThread.h"
#include "trading/TradeData.h"

namespace {

// Compared byte for byte, so a reply with a blank after the colon does not count as a success.
constexpr std::string_view kSuccess = "\"code\":\"success\"";

// The text after `key` up to the next double quote; "" when either is missing.
std::string QuotedAfter(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  // Escapes are not interpreted: the value ends at the next quote even when a backslash stands
  // before it.
  const std::size_t end = line.find('"', start);
  if (end == std::string_view::npos) return {};
  return std::string(line.substr(start, end - start));
}

// The decimal number after `key` as the C runtime reads it (blanks, a sign, digits; saturated).
bool NumberAfter(std::string_view line, std::string_view key, std::int64_t* value) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t i = at + key.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  std::int64_t n = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    const int digit = line[i] - '0';
    // Tested before the multiplication, so n never overflows. With n = 922337203685477580 a next
    // digit 7 still fits and gives LLONG_MAX, while 8 lowers the bound to 922337203685477579 and
    // the result saturates.
    if (n > (LLONG_MAX - digit) / 10) {
      n = negative ? LLONG_MIN : LLONG_MAX;
      *value = n;
      return true;
    }
    n = n * 10 + digit;
  }
  *value = negative ? -n : n;
  // True says that the key was found; when no digit follows it, the value is 0.
  return true;
}

UINT ActivationCheckThread(LPVOID) {
  Logic::GetInstance()->CheckAccountActivateTime();
  return 0;
}

// When no thread can be started the check is skipped with a log line, and the sign-on goes on
// without it.
void StartActivationCheckWorker() {
  if (!AfxBeginThread(&ActivationCheckThread, nullptr)) WriteLog(1, u"[websignon] no thread for the activation check");
}

// The account parameter enciphered with the key file, base64-encoded and percent-encoded; "" when
// the cipher text is empty.
std::string EncipherParameter(const CString& text, const CString& loginName) {
  // The login name comes from the client file: it becomes a file name only when it is one. An
  // empty name gives "<folder>.pem", which is not there, so the built-in key serves.
  std::string keyPath;
  if (loginName.IsEmpty() || IsValidAccountName(loginName)) keyPath = ResolvePath(GetAppDirectory() + loginName + u".pem");
  const std::string cipher = RsaEncryptPieces(CStringToStdString(text), keyPath.c_str());
  if (cipher.empty()) return {};
  // The call without a buffer only measures. The buffer then gets one character more than the
  // text, and the resize afterwards drops it again.
  const int count = Base64Encode(cipher.data(), int(cipher.size()), nullptr);
  if (count <= 0) return {};
  std::u16string base64(std::size_t(count) + 1, u'\0');
  Base64Encode(cipher.data(), int(cipher.size()), base64.data(), count + 1);
  base64.resize(std::size_t(count));
  // Base64 is plain ASCII, so narrowing each character loses nothing. It can contain +, / and =,
  // which have meanings of their own in a query string, hence the percent-encoding.
  return UrlEncodeBytes(std::string(base64.begin(), base64.end()));
}

CString Encoded(const CString& value) { return CString::FromUtf8(UrlEncodeUtf8(value)); }

}  // namespace

SignOnReply ParseSignOnReply(std::string_view line) {
  SignOnReply reply;
  reply.success = line.find(kSuccess) != std::string_view::npos;
  if (!reply.success) return reply;
  reply.token = QuotedAfter(line, "\"token\":\"");
  reply.sid = QuotedAfter(line, "\"sid\":\"");
  reply.hasCustomerId = NumberAfter(line, "\"vrm2CustomerId\":", &reply.customerId);
  reply.hasExpireTime = NumberAfter(line, "\"expireTime\":", &reply.expireTime);
  return reply;
}

std::string ParseTicketReply(std::string_view line) {
  if (line.find(kSuccess) == std::string_view::npos) return {};
  return QuotedAfter(line, "\"data\":\"");
}

std::string ReadReplyLine(const CString& path, std::size_t limit) {
  const std::string file = ResolvePath(path);
  std::string line;
  {
    std::FILE* in = std::fopen(file.c_str(), "rbe");
    if (!in) return {};
    line.resize(limit);
    // Cuts the buffer to the bytes really read. A line longer than the limit loses its tail, and a
    // value whose closing quote is lost that way reads as empty in QuotedAfter.
    line.resize(std::fread(line.data(), 1, limit, in));
    std::fclose(in);
  }
  // Deleted before the text is looked at, so a repeated notification for the same id finds no file
  // and ends as kRefused.
  DeleteFileW(path);
  const std::size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  return line;
}

bool IsFirstSignOnId(LPARAM id) { return id == 0 || (id > 0 && id % 100 == 0); }
// Ids 2 to 99 and negative ids match neither test and stay free for the window's other requests.
// This test also accepts 102 to 199, although OnFirstReply itself only sends the first id plus
// one.
bool IsSecondSignOnId(LPARAM id) { return id == 1 || (id > 100 && id % 100 != 0); }

WebSignOn::WebSignOn(const WebSignOnOptions& options)
    : startActivationCheck(&StartActivationCheckWorker), options_(options) {}

// The window handle in the name keeps the replies of two windows apart when both use the same
// request id.
CString WebSignOn::FirstReplyPath(int requestId) const {
  return FormatString(u"%sconfig/redirect.%I64d.%d.txt", GetAppDirectory(),
                      static_cast<long long>(reinterpret_cast<std::uintptr_t>(options_.window)), requestId);
}

CString WebSignOn::SecondReplyPath(int requestId) const {
  return FormatString(u"%sconfig/redirect1.%I64d.%d.txt", GetAppDirectory(),
                      static_cast<long long>(reinterpret_cast<std::uintptr_t>(options_.window)), requestId);
}

void WebSignOn::Fetch(const CString& url, const CString& file, int requestId) {
  if (!options_.task) return;
  DeleteFileW(file);  // a reply of this id left unread must not be taken for the new one
  if (url.Find(u"http://") == 0) {
    options_.task->StartGet(url, file, options_.window, requestId);
  } else {
    options_.task->StartPost(url, file, options_.window, 0, requestId);
  }
}

CString WebSignOn::RequestWebLogin(int requestId) {
  CConfig* config = CConfig::GetInstance();
  // Cleared before anything can fail, so an attempt that stops early leaves no earlier token or
  // ticket behind.
  config->ClearWebSignOn(options_.clearAll);
  const CString loginName = Logic::GetLoginName();
  const bool simplified = options_.langFromTextLibrary ? CTextRes::GetInstance()->GetLangType() == 0
                                                       : GetCurrentLanguage() == 0;
  // The literal 000 after the seconds turns them into milliseconds: 1700000000 is sent as
  // 1700000000000.
  const CString text = FormatString(
      u"userId=%s&password=%s&lang=%s&userType=%s&companyId=%s&platTypeKey=ploq&timeStamp=%I64d000",
      CTradeDataBase::GetLoginAccount(), CTradeData::GetInstance()->GetAccountId(), simplified ? u"zh_CN" : u"zh_TW",
      config->IsDemo() ? u"demo" : u"real", config->GetLoginCompanyId(), static_cast<long long>(_time64(nullptr)));
  const std::string param = EncipherParameter(text, loginName);
  if (param.empty()) {
    WriteLog(1, u"[websignon] the sign-on parameter could not be enciphered; request %d not sent", requestId);
    return CString();
  }
  // The parameter is narrow text, hence %S, and is already percent-encoded, so it must not be
  // encoded again here.
  const CString url = FormatString(u"%s/loginApi?apiUser=%s&param=%S", config->GetNewsRedirectUrl(), loginName,
                                   param.c_str());
  Fetch(url, FirstReplyPath(requestId), requestId);
  return CString();
}

SignOnReply WebSignOn::ReadFirstReply(int requestId) const {
  return ParseSignOnReply(ReadReplyLine(FirstReplyPath(requestId), options_.firstReplyLimit));
}

WebSignOn::Outcome WebSignOn::OnDownloadFinished(WPARAM wParam, LPARAM requestId) {
  // Checked before the id, so a failed download never leads to reading a reply file.
  if (wParam == 0) return {Result::kIgnored, int(requestId), {}};
  if (IsFirstSignOnId(requestId)) return OnFirstReply(int(requestId));
  if (IsSecondSignOnId(requestId)) return OnSecondReply(int(requestId));
  return {Result::kIgnored, int(requestId), {}};
}

WebSignOn::Outcome WebSignOn::OnFirstReply(int requestId) {
  const SignOnReply reply = ReadFirstReply(requestId);
  if (!reply.success) return {Result::kRefused, requestId, {}};
  CConfig* config = CConfig::GetInstance();
  // Handled before token and sid are tested, so a reply that lacks those still updates the
  // customer id. As an example of the narrowing, 4294967301 is stored as 5.
  if (reply.hasCustomerId) {
    // The service's slots hold 32 bits: the id keeps its low half.
    Logic::GetInstance()->SetCustomerId(config->IsDemo(), int(std::uint32_t(std::uint64_t(reply.customerId))));
    // Must follow SetCustomerId, because the check works on the stored id.
    if (startActivationCheck) startActivationCheck();
  }
  if (reply.token.empty() || reply.sid.empty()) return {Result::kRefused, requestId, {}};
  const CString sid = CString::FromUtf8(reply.sid);
  config->SetWebToken(sid, _time64(nullptr));
  config->SetWebTokenValue(CString::FromUtf8(reply.token));
  // Here loginname carries the full 64-bit customer id, not the narrowed one, or 0 when the reply
  // had none. Each value is encoded separately, so the inner address cannot break up the query.
  const CString url = FormatString(
      u"%s/sso/register?_sid=%s&loginname=%s&weblinkId=%s&fromURL=%s&toURL=%s", config->GetNewsRedirectUrl(),
      Encoded(sid), Encoded(FormatString(u"%I64d", static_cast<long long>(reply.hasCustomerId ? reply.customerId : 0))),
      Encoded(u"PLOQ_REPORT"), Encoded(u"PLOQ"), Encoded(config->GetReportRedirectUrl() + u"/tradeRecord.do"));
  // 0 leads to 1 and 300 to 301, ids that IsSecondSignOnId recognises when the download finishes.
  const int next = requestId == 0 ? 1 : requestId + 1;
  Fetch(url, SecondReplyPath(next), next);
  return {Result::kSecondSent, requestId, {}};
}

WebSignOn::Outcome WebSignOn::OnSecondReply(int requestId) {
  const std::string ticket = ParseTicketReply(ReadReplyLine(SecondReplyPath(requestId), kTicketReplyLimit));
  if (ticket.empty()) return {Result::kRefused, requestId, {}};
  const CString text = CString::FromUtf8(ticket);
  CConfig* config = CConfig::GetInstance();
  CString sid;
  std::int64_t signOnTime = 0;
  // Only the time is needed: the ticket is stored with the moment the sid was accepted, not with
  // its own arrival.
  config->GetWebToken(sid, signOnTime);
  config->SetReportTicket(text, signOnTime);
  return {Result::kTicket, requestId, text};
}
