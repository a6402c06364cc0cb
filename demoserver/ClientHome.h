// WriteClientHome: points a terminal's program folder at this broker, for `--client-home DIR`: the
// ini entries of the services the broker serves, written through the platform ini writer.
// Called by vrm2-demo-server once it listens, and by in-process tests.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace demo {

struct BrokerPorts {
  WORD trade = 0;
  WORD message = 0;
  WORD market = 0;
  WORD http = 0;
};

// Writes below `dir` (created when missing): config/zkclt.ini [PhoneAccount] CenterUrl = the
// account service's address, WebUrl = the new-demo address and LoginName empty (the key file is
// then public.pem). False with a one-line `error` when a folder or file cannot be written.
bool WriteClientHome(const std::string& dir, const BrokerPorts& ports, std::string* error);

// "http://127.0.0.1:<port>": the base of the broker's HTTP services.
std::string HttpBase(WORD httpPort);

}  // namespace demo
