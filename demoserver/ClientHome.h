// WriteClientHome: points a terminal's program folder at this broker. The broker's main calls it
// with --client-home once it listens; in-process tests call it with their ports.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace demo {

struct ClientHomePorts {
  WORD trade = 0;
  WORD message = 0;
  WORD market = 0;
};

// Writes, through the ini writer, the server entries of both environments below `folder`:
// config/{demo,real}/zksvr.ini [ZKTRADESVR], config/zksvr{demo,real}.ini [ZKGAMESVR] and
// [ZKMARKETSVR], config/{demo,real}/candlefetch.ini [stocksvr], all on 127.0.0.1. Other keys of
// those files stay. False with a one-line `error` when a folder or file cannot be written.
bool WriteClientHome(const std::string& folder, const ClientHomePorts& ports, std::string* error);

}  // namespace demo
