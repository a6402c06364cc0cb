// CConfig: the process-wide store of the user's and the servers' settings. So far it holds
// the environment choice (real or demo) and names the environment's server settings file.
#pragma once

#include "core/DataBase.h"
#include "platform/win/String.h"

class CConfig : public CDataBase {
 public:
  // The one object, created on first use on the UI thread. The application deletes it
  // at exit; a later GetInstance would create a new one.
  static CConfig* GetInstance();
  ~CConfig() override;

  // The logged-in account ("" before a login); it names every UserData/<account>/ folder.
  CString GetAccountName() const { return m_strAccount; }
  CString& GetAccountName(CString& out) const { return out = m_strAccount; }
  // The current login: account, enciphered password (DesEncryptString), remember flag.
  void SetLoginAccount(const CString& account, const CString& encryptedPassword, int remember);

  // True while the demo environment is selected (false at start); login and trading set it.
  bool IsDemo() const { return m_bDemo; }
  void SetDemo(bool demo) { m_bDemo = demo; }

  // The environment's server settings file: <program folder>config/zksvrdemo.ini in the demo
  // environment, config/zksvrreal.ini otherwise.
  void GetServerIniPath(CString& path) const;

 private:
  CConfig() = default;
  CConfig(const CConfig&) = delete;
  CConfig& operator=(const CConfig&) = delete;

  bool m_bDemo = false;
  CString m_strAccount;
  CString m_strPassword;
  int m_nRemember = 0;
};
