#include "demoserver/ClientHome.h"

#include <filesystem>
#include <string>

#include "platform/win/PrivateProfile.h"
#include "platform/win/String.h"

namespace demo {

namespace {

constexpr const char16_t* kHost = u"127.0.0.1";

struct Entry {
  const char* file;  // below the folder; %s is the environment
  const char16_t* section;
  const char16_t* key;
  int port;  // 0: the host, 1 trade, 2 message, 3 market; -1 the count
};

std::string Expand(const char* pattern, const std::string& env) {
  std::string s(pattern);
  const auto at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, env);
  return s;
}

}  // namespace

bool WriteClientHome(const std::string& folder, const ClientHomePorts& ports, std::string* error) {
  static const Entry entries[] = {
      {"config/%s/zksvr.ini", u"ZKTRADESVR", u"count", -1},     {"config/%s/zksvr.ini", u"ZKTRADESVR", u"host1", 0},
      {"config/%s/zksvr.ini", u"ZKTRADESVR", u"port", 1},       {"config/zksvr%s.ini", u"ZKGAMESVR", u"count", -1},
      {"config/zksvr%s.ini", u"ZKGAMESVR", u"host1", 0},        {"config/zksvr%s.ini", u"ZKGAMESVR", u"port1", 1},
      {"config/zksvr%s.ini", u"ZKMARKETSVR", u"count", -1},     {"config/zksvr%s.ini", u"ZKMARKETSVR", u"host1", 0},
      {"config/zksvr%s.ini", u"ZKMARKETSVR", u"port", 2},       {"config/zksvr%s.ini", u"ZKMARKETSVR", u"port1", 2},
      {"config/%s/candlefetch.ini", u"stocksvr", u"count", -1}, {"config/%s/candlefetch.ini", u"stocksvr", u"IP1", 0},
      {"config/%s/candlefetch.ini", u"stocksvr", u"port1", 3},
  };
  const int portOf[] = {0, ports.trade, ports.message, ports.market};
  for (const char* env : {"demo", "real"}) {
    for (const Entry& e : entries) {
      const std::filesystem::path path = std::filesystem::path(folder) / Expand(e.file, env);
      std::error_code ec;
      std::filesystem::create_directories(path.parent_path(), ec);
      CString value = e.port < 0 ? CString(u"1") : e.port == 0 ? CString(kHost) : FormatString(u"%d", portOf[e.port]);
      if (!WritePrivateProfileStringW(e.section, e.key, value, CString::FromUtf8(path.string()))) {
        if (error) *error = "cannot write " + path.string();
        return false;
      }
    }
  }
  return true;
}

}  // namespace demo
