// The rebinding of the market-data libraries at every login after the first one of the run: a
// worker tells the bound libraries to stop, pauses and binds fresh ones with the new servers.
// The login window starts it.
#pragma once

#include <vector>

#include "marketdata/DataInterface.h"

struct DataInterfaceRebindRequest {
  CDataInterface* dataInterface = nullptr;
  KDataEntryPoint candlefetch = nullptr;  // the libraries' entry points
  KDataEntryPoint quotefetch = nullptr;
  std::vector<MarketServer> servers;  // the worker's own copy
};

// The worker's body: stops both libraries (InformExit, which returns once neither calls back),
// pauses 1000 ms on the program's clock, then binds them again with the servers. Returns 0.
UINT RestartDataInterfaces(DataInterfaceRebindRequest request);
// Starts RestartDataInterfaces on a worker thread; false when no thread could be started.
bool StartDataInterfaceRebind(DataInterfaceRebindRequest request);
