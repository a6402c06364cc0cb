#include "shell/app/DataInterfaceRebind.h"

#include <memory>

#include "platform/win/Clock.h"
#include "platform/win/WinThread.h"

UINT RestartDataInterfaces(DataInterfaceRebindRequest request) {
  if (!request.dataInterface) return 0;
  // The data interface keeps no login flags of its own: its InformExit stops both libraries
  // (candlefetch first, logged) under its lock, so nothing calls back while they are replaced.
  request.dataInterface->InformExit();
  vclock::Pause(1000);
  request.dataInterface->BindLibraries(request.candlefetch, request.quotefetch, request.servers);
  return 0;
}

bool StartDataInterfaceRebind(DataInterfaceRebindRequest request) {
  auto* owned = new DataInterfaceRebindRequest(std::move(request));
  auto body = [](LPVOID p) -> UINT {
    std::unique_ptr<DataInterfaceRebindRequest> r(static_cast<DataInterfaceRebindRequest*>(p));
    return RestartDataInterfaces(std::move(*r));
  };
  if (AfxBeginThread(body, owned)) return true;
  delete owned;
  return false;
}
