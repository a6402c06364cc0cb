#include "demoserver/ClientHome.h"

#include <filesystem>
#include <system_error>

#include "demoserver/CustomerService.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/String.h"

namespace demo {

namespace {

bool Write(const std::string& file, const char16_t* section, const char16_t* key, const std::string& value,
           std::string* error) {
  const CString path = CString::FromUtf8(file);
  if (WritePrivateProfileStringW(section, key, CString::FromUtf8(value), path)) return true;
  if (error) *error = "cannot write " + file;
  return false;
}

}  // namespace

std::string HttpBase(WORD httpPort) { return "http://127.0.0.1:" + std::to_string(httpPort); }

bool WriteClientHome(const std::string& dir, const BrokerPorts& ports, std::string* error) {
  const std::filesystem::path config = std::filesystem::path(dir) / "config";
  std::error_code ec;
  std::filesystem::create_directories(config, ec);
  if (ec) {
    if (error) *error = "cannot create " + config.string() + ": " + ec.message();
    return false;
  }
  const std::string client = (config / "zkclt.ini").string();
  return Write(client, u"PhoneAccount", u"CenterUrl", HttpBase(ports.http), error) &&
         Write(client, u"PhoneAccount", u"WebUrl", HttpBase(ports.http) + CustomerService::kNewDemoPath, error) &&
         Write(client, u"PhoneAccount", u"LoginName", "", error);
}

}  // namespace demo
