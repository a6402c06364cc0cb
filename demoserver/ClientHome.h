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

// Writes below `dir` (created when missing), on 127.0.0.1: the server entries of both
// environments, config/{demo,real}/zksvr.ini [ZKTRADESVR] (count, host1, port: the trade port),
// config/zksvr{demo,real}.ini [ZKGAMESVR] (count, host1, port1: the trade port) and [ZKMARKETSVR]
// (count, host1, port and port1: the message port), config/{demo,real}/candlefetch.ini [stocksvr]
// (count, IP1, port1: the market port); and config/zkclt.ini [PhoneAccount] CenterUrl = the
// account service's address, WebUrl = the new-demo address and LoginName empty (the key file is
// then public.pem), [log] Url = the base of the log upload service, and config/zksvr{demo,real}.ini
// [NEWS] redirect and redirectReport = the base of the web sign-on and of the report pages and
// [REPORT] URL = the base of the swap report, and in [URL], [URL2] and [URL3] the report site's
// news and site pages (ReportPageService). Other keys of those files stay. False with a one-line `error` when a folder
// or file cannot be written.
bool WriteClientHome(const std::string& dir, const BrokerPorts& ports, std::string* error);

// "http://127.0.0.1:<port>": the base of the broker's HTTP services.
std::string HttpBase(WORD httpPort);

}  // namespace demo
