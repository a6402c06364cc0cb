/*
 * Collects the values that describe this installation and session and sends them with each user
 * event. GetInstance fills the reporter once through Init, SetAccount adds the session id after
 * that, and TrackEvent joins these fields with the event's own texts into a query. The finished
 * address goes into a heap-allocated Event that SendEvent takes over on a worker thread. The
 * worker reads that Event and not the reporter, so the fields need no lock as long as they stay on
 * the UI thread.
 */
#include "core/BehaviorStats.h"

#include <memory>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "core/StatsEventNames.h"
#include "core/StringConvert.h"
#include "core/TradingAccount.h"
#include "platform/win/MachineId.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// The file is given relative to the program folder. A missing key gives an empty string, which
// Init replaces by a default where it has one; a value is cut at 259 characters.
std::string ReadAnsi(const char16_t* file, const char16_t* section, const char16_t* key) {
  WCHAR buffer[260] = {};
  GetPrivateProfileStringW(section, key, u"", buffer, 260, GetAppDirectory() + file);
  return CStringToStdString(CString(buffer));
}

int ReadNumber(const char16_t* file, const char16_t* section, const char16_t* key, int def) {
  return int(GetPrivateProfileIntW(section, key, def, GetAppDirectory() + file));
}

// One event on its way: everything the worker needs, so the reporter is never read off the UI thread.
struct Event {
  std::string host;
  std::string address;  // host + "?" + query
};

UINT SendEvent(LPVOID param) {
  // Ownership passes to the worker here, so the event is freed on every return path.
  std::unique_ptr<Event> event(static_cast<Event*>(param));
  if (!event) return 1;
  std::string reply;
  int length = 0;
  const int result = CHttpClient::GetInstance()->Post(event->host.c_str(), event->address.c_str(), nullptr, reply,
                                                      length, false, true, false);
  // A failed event is logged and dropped: there is no retry, and the reply is not looked at.
  if (result != 0) WriteLog(1, u"CBehaviorStats curl error(%d)", result);
  return 0;
}

}  // namespace

std::string PercentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: with a signed char, those from 0x80 up would be negative and c >>
  // 4 would index outside kHex. The byte 0xC4 becomes "%C4".
  for (unsigned char c : bytes) {
    const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

CBehaviorStats* CBehaviorStats::GetInstance() {
  static CBehaviorStats stats;
  // The comma expression runs Init during the initialization of a static, hence once, and after
  // stats has been constructed.
  static const bool filled = (stats.Init(), true);
  (void)filled;
  return &stats;
}

void CBehaviorStats::Init() {
  host = ReadAnsi(u"config/zkclt.ini", u"risk", u"host");
  businessPlatform = ReadAnsi(u"config/zkclt.ini", u"risk", u"BusinessPlatform");
  if (businessPlatform.empty()) businessPlatform = "4";
  channel = ReadAnsi(u"config/custom.ini", u"packet", u"channel");
  if (channel.empty()) channel = "default";
  // Major 3 and Minor 2 with no ThirdVer give "3.2.1".
  platformVersion = CStringToStdString(FormatString(u"%d.%d.%d", ReadNumber(u"config/zksvr.ini", u"Version", u"Major", 1),
                                                    ReadNumber(u"config/zksvr.ini", u"Version", u"Minor", 1),
                                                    ReadNumber(u"config/zksvr.ini", u"Version", u"ThirdVer", 1)));
  deviceId = ReadMachineId();
}

void CBehaviorStats::SetAccount(const std::string& accountText) {
  account = accountText;
  // TrackEvent sends this digest as AccountSessionID; the "account" value of the query comes from
  // GetTradingLoginAccount instead. Until the first call the session id is sent empty.
  sessionId = CStringToStdString(GetMd5String(StdStringToCString(accountText)));
}

void CBehaviorStats::TrackEvent(const std::string& category, const std::string& action, const std::string& value,
                                const std::string& label) {
  if (host.empty()) return;
  // Tries again when Init found no machine id. An id found here is kept for later events; without
  // one the event is dropped.
  if (deviceId.empty()) deviceId = ReadMachineId();
  if (deviceId.empty()) return;

  std::string userType = "1";
  const std::string accountType = "1";
  std::string loginAccount;
  // The program's start is reported before anyone has logged in.
  if (!(category == statsevent::kMain && action == statsevent::kStart)) {
    // userType is "1" for the start event, "2" for a demo login and "3" for any other.
    userType = CConfig::GetInstance()->IsDemo() ? "2" : "3";
    loginAccount = CStringToStdString(GetTradingLoginAccount());
  }
  const std::string resolution = CStringToStdString(
      FormatString(u"%d*%d", GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)));

  // Keys and order as the collector reads them; every value percent-encoded, so "&", "=", blanks
  // or GBK account names cannot break the query or add parameters.
  const std::pair<const char*, const std::string*> fields[] = {
      {"logType", &logType},
      {"deviceId", &deviceId},
      {"deviceType", &deviceType},
      {"userType", &userType},
      {"platformType", &platformType},
      {"platformName", &platformName},
      {"accountType", &accountType},
      {"account", &loginAccount},
      {"channel", &channel},
      {"businessPlatform", &businessPlatform},
      {"platformVersion", &platformVersion},
      {"deviceResolution", &resolution},
      {"eventCategory", &category},
      {"eventAction", &action},
      {"eventValue", &value},
      {"eventLabel", &label},
      {"AccountSessionID", &sessionId},
  };
  std::string query;
  // The table holds pointers to members, parameters and locals, so the query has to be built
  // before this call returns. An empty value still sends its key, as in "eventLabel=".
  for (const auto& [key, text] : fields) {
    if (!query.empty()) query += '&';
    query += key;
    query += '=';
    query += PercentEncode(*text);
  }
  // The Event holds its own copies of the strings, so it stays valid after this call returns and
  // when Init or SetAccount later change the fields.
  auto* event = new Event{host, host + "?" + query};
  // Once the thread has started, event belongs to SendEvent and may already be deleted, so it must
  // not be touched here. When the start fails no worker will free it, so this branch does.
  if (!AfxBeginThread(&SendEvent, event)) {
    WriteLog(1, u"CBehaviorStats: no worker thread could be started");
    delete event;
  }
}
