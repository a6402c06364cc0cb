/*
 * Turns the texts the login window receives into decisions and files: whether an update offer is
 * newer and well formed, how the updater is found and called, what the start-up report says, and
 * whether a server list is usable. The functions keep no state between calls and report failure
 * through their results: 0 for an unreadable version, an empty path for no updater, a nonzero code
 * for a refused list. An offer goes through IsAcceptableUpdateOffer and ParseVersionNumber before
 * UpdaterCommandLine and UpdaterArguments shape the call. ParseServerListReply alone writes to
 * disk, and only for kind 1.
 */
#include "login/window/LoginChecks.h"

#include <json/json.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "platform/win/Clock.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

// Packs the version into one number that compares in order: "1.2.3" gives (65536 + 2) * 100 + 3 =
// 6553803, and "1.2" gives 6553800. The order holds only while the third part stays below 100,
// since "1.2.100" equals "1.3.0".
DWORD ParseVersionNumber(const CString& text) {
  const int first = text.Find(u'.');
  if (first < 0) return 0;
  const DWORD a = DWORD(_wtoi(text.Left(first)));
  const CString rest = text.Mid(first + 1);
  const int second = rest.Find(u'.');
  const DWORD b = DWORD(_wtoi(second < 0 ? rest : rest.Left(second)));
  // The conversion stops at the first character that is no digit, so a fourth part is ignored:
  // "3.4" counts as 3.
  const DWORD c = second < 0 ? 0 : DWORD(_wtoi(rest.Mid(second + 1)));
  return ((a & 0xFFFF) << 16 | (b & 0xFFFF)) * 100 + c;
}

bool IsAcceptableUpdateOffer(const CString& version, const CString& url) {
  if (version.IsEmpty()) return false;
  for (int i = 0; i < version.GetLength(); ++i)
    if (!(version[i] >= u'0' && version[i] <= u'9') && version[i] != u'.') return false;
  CString lower = url;
  lower.MakeLower();
  if (lower.Left(7) != u"http://" && lower.Left(8) != u"https://") return false;
  // Blanks and control characters are refused because the address becomes one word of a command
  // line.
  for (int i = 0; i < url.GetLength(); ++i)
    if (url[i] <= u' ' || url[i] == 0x7F) return false;
  return true;
}

CString UpdaterCommandLine(int language, const CString& version, const CString& url, const CString& exeName,
                           const CString& comment) {
  CString line;
  line.Format(u"-first -lang:%d -version:%s -url:%s -restart_exe:%s -comment:%s", language, version, url, exeName,
              comment);
  return line;
}

std::vector<std::string> UpdaterArguments(const CString& commandLine) {
  std::vector<std::string> args;
  for (const CString& word : SplitCommandLine(commandLine)) args.push_back(word.ToUtf8());
  return args;
}

CString FindUpdaterProgram() {
  std::error_code ec;
  const std::string folder = GetProgramFolder().ToUtf8();
  // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
  // an exception, and the caller gets an empty path.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The whole file name must match, whatever its case: "Update" is found, "update.bin" is not,
    // and a folder of that name is passed over.
    if (name == "update" && entry.is_regular_file(ec)) return CString::FromUtf8(entry.path().string());
  }
  return CString();
}

namespace {

// The JSON library's own quoting (UTF-8 kept as it is), without the quotes the body already
// writes around each value.
std::string JsonEscape(const std::string& value) {
  static const Json::StreamWriterBuilder writer = [] {
    Json::StreamWriterBuilder b;
    b["emitUTF8"] = true;
    return b;
  }();
  const std::string quoted = Json::writeString(writer, Json::Value(value));
  // Drops the first and last character, the quotes the library added: a"b is quoted as "a\"b" and
  // comes back as a\"b.
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string BuildStartupStatsBody(const char* packageName, int major, int minor, int third,
                                  const std::string& regRealUrl) {
  const std::size_t mark = regRealUrl.find('?');
  // Without a question mark the whole text is taken as the query.
  const std::string query = mark == std::string::npos ? regRealUrl : regRealUrl.substr(mark + 1);
  std::map<std::string, std::string> pairs;
  CHttpClient::ParseQueryString(pairs, query.c_str());
  const auto value = [&pairs](const char* name) {
    const auto it = pairs.find(name);
    // A missing parameter becomes an empty value, so the body has the same fields for every
    // report.
    return JsonEscape(it == pairs.end() ? std::string() : it->second);
  };
  // The parts are joined without dots: 1, 2 and 3 give "123".
  const std::string version = std::to_string(major) + std::to_string(minor) + std::to_string(third);
  return "{\"package_name\":\"" + JsonEscape(packageName) + "\",\"version\":\"" + version + "\",\"source\" : \"" +
         value("utm_source") + "\",\"deviceType\" : \"Ploq\",\"media\" : \"" + value("utm_medium") +
         "\",\"brand_series\" : \"" + value("utm_campaign") + "\",\"brand_word\" : \"" + value("utm_content") +
         "\",\"key_word\" : \"" + value("utm_term") + "\"}";
}

// Returns 0 for a usable list, 1 for an unknown user, 2 for any other refusal, 3 for no Result
// element, no trade server or a list that could not be saved, and 4 when only market servers are
// lacking.
int ParseServerListReply(const std::string& utf8, int kind) {
  CXmlDocument xml(CXmlDocument::Utf8ToUtf16(utf8));
  if (!xml.FindElement(u"Result")) return 3;
  const CString code = xml.GetAttribute(u"Code");
  if (code == u"AMS_NOT_FOUND_USER") return 1;
  if (code != u"AMS_OK") return 2;
  struct Server {
    CString address;
    int port;
  };
  std::vector<Server> trade;
  int marketCount = 0;
  xml.IntoElement();
  const int parent = xml.GetParentPos();
  // Each search continues from the last match, and position 0 ends the loop.
  for (int at = xml.FindElementUnder(parent, 0, u"Server"); at; at = xml.FindElementUnder(parent, at, u"Server")) {
    if (xml.GetAttribute(u"Type") == u"ZKGAMESVR") trade.push_back({xml.GetAttribute(u"Ip"), _wtoi(xml.GetAttribute(u"Port"))});
    else ++marketCount;  // counted, not kept: nothing reads them
  }
  if (trade.empty()) return 3;
  if (marketCount == 0) return 4;
  // All checks on the reply are done by here, so a bad list never replaces a saved one.
  if (kind != 1) return 0;

  const CString account = CConfig::GetInstance()->GetAccountName();
  // The name becomes a folder under config, so it is checked before any folder is made.
  if (!IsValidAccountName(account)) {
    WriteLog(1, u"[login] server list of an account that cannot name a folder: not written");
    return 3;
  }
  const CString folder = GetAppDirectory() + u"config/" + account;
  MakeFolders(folder + u"/real");
  MakeFolders(folder + u"/demo");
  CString file;
  file.Format(u"[ZKGAMESVR]\ncount=%d\n", int(trade.size()));
  // Entries are numbered from 1 to match the count: two servers give host1, port1, host2 and
  // port2.
  for (std::size_t i = 0; i < trade.size(); ++i)
    file.AppendFormat(u"host%d=%s\nport%d=%d\n", int(i + 1), trade[i].address, int(i + 1), trade[i].port);
  file.AppendFormat(u"[LastDownTime]\nTime=%I64u\n", static_cast<unsigned long long>(vclock::NowUtcMs() / 1000));
  if (!AtomicWriteFile(folder + u"/zksvr.ini", file.ToUtf8())) {
    WriteLog(1, u"[login] the account's server list could not be written");
    return 3;
  }
  return 0;
}
