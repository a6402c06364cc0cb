/*
 * Points a terminal's program folder at the broker on this machine by writing keys into its ini
 * files. WriteClientHome makes the config folder, then writes the server lists, the client
 * settings and the web addresses in that order, for the demo and real environments alike. Each
 * write goes through ClientHomeWrite, and the first failure ends the run with its message, leaving
 * earlier writes in place. The ports must be the final ones, since they are written out as text.
 */
#include "demoserver/ClientHome.h"

#include <filesystem>
#include <system_error>

#include "demoserver/CustomerService.h"
#include "demoserver/ReportPageService.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/String.h"

namespace demo {

namespace {

// Sets one key and leaves the file's other keys alone, which lets several steps share a file.
// error may be null.
bool ClientHomeWrite(const std::string& file, const char16_t* section, const char16_t* key, const std::string& value,
           std::string* error) {
  const CString path = CString::FromUtf8(file);
  if (WritePrivateProfileStringW(section, key, CString::FromUtf8(value), path)) return true;
  if (error) *error = "cannot write " + file;
  return false;
}

// One key to write. value both selects the kind of content and, from 1 up, indexes portOf in
// WriteServerEntries, so the two must change together.
struct ServerEntry {
  const char* file;  // below the folder; %s is the environment
  const char16_t* section;
  const char16_t* key;
  int value;  // -1 the count, 0 the host, 1 trade, 2 message, 3 market port
};

// The server lists of both environments.
bool WriteServerEntries(const std::filesystem::path& dir, const BrokerPorts& ports, std::string* error) {
  static const ServerEntry entries[] = {
      {"config/%s/zksvr.ini", u"ZKTRADESVR", u"count", -1},     {"config/%s/zksvr.ini", u"ZKTRADESVR", u"host1", 0},
      {"config/%s/zksvr.ini", u"ZKTRADESVR", u"port", 1},       {"config/zksvr%s.ini", u"ZKGAMESVR", u"count", -1},
      {"config/zksvr%s.ini", u"ZKGAMESVR", u"host1", 0},        {"config/zksvr%s.ini", u"ZKGAMESVR", u"port1", 1},
      {"config/zksvr%s.ini", u"ZKMARKETSVR", u"count", -1},     {"config/zksvr%s.ini", u"ZKMARKETSVR", u"host1", 0},
      {"config/zksvr%s.ini", u"ZKMARKETSVR", u"port", 2},       {"config/zksvr%s.ini", u"ZKMARKETSVR", u"port1", 2},
      {"config/%s/candlefetch.ini", u"stocksvr", u"count", -1}, {"config/%s/candlefetch.ini", u"stocksvr", u"IP1", 0},
      {"config/%s/candlefetch.ini", u"stocksvr", u"port1", 3},
  };
  // Slot 0 is a filler, as value 0 means the host. Go by the value column and not the section
  // names: ZKMARKETSVR receives the message port, and the market port goes to stocksvr.
  const int portOf[] = {0, ports.trade, ports.message, ports.market};
  for (const std::string env : {"demo", "real"}) {
    for (const ServerEntry& e : entries) {
      std::string name = e.file;
      // Replaces the first "%s"; an entry without one would make replace throw.
      name.replace(name.find("%s"), 2, env);
      const std::filesystem::path file = dir / name;
      std::error_code ec;
      // WriteClientHome creates just config itself, so the folder per environment is made here. ec
      // keeps a failure from throwing and leaves the reporting to the write below.
      std::filesystem::create_directories(file.parent_path(), ec);
      // The count is "1" because the table fills a single host. With trade port 18600, an entry of
      // value 1 gets "18600".
      const std::string value = e.value < 0 ? "1" : e.value == 0 ? "127.0.0.1" : std::to_string(portOf[e.value]);
      if (!ClientHomeWrite(file.string(), e.section, e.key, value, error)) return false;
    }
  }
  return true;
}

// The web services', the report site's and the report server's bases of both environments.
bool WriteWebBases(const std::string& dir, const BrokerPorts& ports, std::string* error) {
  for (const char* env : {"demo", "real"}) {
    // The same zksvrdemo.ini and zksvrreal.ini that WriteServerEntries fills, here with further
    // sections.
    const std::string file = (std::filesystem::path(dir) / "config" / (std::string("zksvr") + env + ".ini")).string();
    if (!ClientHomeWrite(file, u"NEWS", u"redirect", HttpBase(ports.http), error) ||
        !ClientHomeWrite(file, u"NEWS", u"redirectReport", HttpBase(ports.http), error) ||
        !ClientHomeWrite(file, u"REPORT", u"URL", HttpBase(ports.http), error))
      return false;
    // The report site's pages, in each client type's address section.
    for (const char16_t* section : {u"URL", u"URL2", u"URL3"}) {
      // Keys and paths are paired by index, so both arrays need at least five elements in matching
      // order. The temporary CString lives until the call returns, which keeps its GetString
      // pointer valid.
      for (int i = 0; i < 5; ++i)
        if (!ClientHomeWrite(file, section, CString::FromUtf8(ReportPageService::kNewsKeys[i]).GetString(),
                             HttpBase(ports.http) + ReportPageService::kNewsPaths[i], error))
          return false;
      // A page with an empty key gets no entry in the file.
      for (const ReportPageService::SitePage& page : ReportPageService::kSitePages)
        if (*page.key && !ClientHomeWrite(file, section, CString::FromUtf8(page.key).GetString(), HttpBase(ports.http) + page.path,
                             error))
          return false;
    }
  }
  return true;
}

}  // namespace

// Ends without a slash, so a path appended to it has to bring its own.
std::string HttpBase(WORD httpPort) { return "http://127.0.0.1:" + std::to_string(httpPort); }

bool WriteClientHome(const std::string& dir, const BrokerPorts& ports, std::string* error) {
  const std::filesystem::path config = std::filesystem::path(dir) / "config";
  std::error_code ec;
  std::filesystem::create_directories(config, ec);
  // A folder that already exists is no error, so running this again on the same folder gets past
  // here.
  if (ec) {
    if (error) *error = "cannot create " + config.string() + ": " + ec.message();
    return false;
  }
  if (!WriteServerEntries(dir, ports, error)) return false;
  const std::string client = (config / "zkclt.ini").string();
  // The && chain stops at the first failed write, so error names that file.
  return ClientHomeWrite(client, u"PhoneAccount", u"CenterUrl", HttpBase(ports.http), error) &&
         ClientHomeWrite(client, u"PhoneAccount", u"WebUrl", HttpBase(ports.http) + CustomerService::kNewDemoPath, error) &&
         ClientHomeWrite(client, u"PhoneAccount", u"LoginName", "", error) &&
         ClientHomeWrite(client, u"log", u"Url", HttpBase(ports.http), error) && WriteWebBases(dir, ports, error);
}

}  // namespace demo
