// ProxySettings: the proxy the trading sessions connect through, from section "SetWeb" of the
// environment's server settings file. Loaded by every connect of the trading controller.
#pragma once

#include "platform/win/String.h"

struct ProxySettings {
  int useProxy = 1;
  int type = 0;  // 0 none; 1 and 2 the two proxy kinds, passed to the session library unchanged
  int port = 8080;
  CString address = u"127.0.0.1";
  CString userName;
  CString password;

  // Fills the record from the file; missing keys give the defaults. Never fails.
  void Load();
};
