#include "core/Config.h"

#include "platform/win/Paths.h"

namespace {
CConfig* g_pConfig = nullptr;
}

CConfig* CConfig::GetInstance() {
  if (!g_pConfig) g_pConfig = new CConfig;
  return g_pConfig;
}

CConfig::~CConfig() {
  if (g_pConfig == this) g_pConfig = nullptr;
}

void CConfig::GetServerIniPath(CString& path) const {
  path.Format(u"%sconfig/zksvr%s.ini", GetProgramFolder(), m_bDemo ? u"demo" : u"real");
}

void CConfig::SetLoginAccount(const CString& account, const CString& encryptedPassword, int remember) {
  m_strAccount = account;
  m_strPassword = encryptedPassword;
  m_nRemember = remember;
}
