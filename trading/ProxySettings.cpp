/*
 * Reads the proxy settings from section SetWeb of the server settings file, one key per field.
 */
#include "trading/ProxySettings.h"

#include "core/Config.h"
#include "platform/win/PrivateProfile.h"

void ProxySettings::Load() {
  CString file;
  CConfig::GetInstance()->GetServerIniPath(file);
  useProxy = 1;
  type = int(GetPrivateProfileIntW(u"SetWeb", u"nType", 0, file.GetString()));
  port = int(GetPrivateProfileIntW(u"SetWeb", u"Port", 8080, file.GetString()));
  // One buffer serves the three texts in turn, each copied out before the next read; it holds 260
  // characters plus the null.
  WCHAR text[261] = {};
  GetPrivateProfileStringW(u"SetWeb", u"Addr", u"127.0.0.1", text, 261, file.GetString());
  address = text;
  GetPrivateProfileStringW(u"SetWeb", u"Name", u"", text, 261, file.GetString());
  userName = text;
  GetPrivateProfileStringW(u"SetWeb", u"Password", u"", text, 261, file.GetString());
  password = text;
}
