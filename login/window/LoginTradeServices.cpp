#include "login/window/LoginTradeServices.h"

#include "core/Log.h"
#include "login/websvc/Logic.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"

void LoginTradeServices::OnTypeStates(int state) {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  if (CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr) login->OnTypeStates(state);
}

int LoginTradeServices::GetPhoneLoginFlag() { return Logic::GetInstance()->GetByPhone(); }

CString LoginTradeServices::GetMobilePhone() { return Logic::GetInstance()->GetMobilePhone(); }

void LoginTradeServices::SetCompanyId(int companyId) { Logic::GetInstance()->companyId = companyId; }

void LoginTradeServices::InstallRealDemoCallbacks(HWND) {
  WriteLog(1, u"[realdemo] the switch replies have no receiver in the trading controller");
}

void RegisterLoginTradeServices() {
  static LoginTradeServices services;
  SetTradeLoginServices(&services);
}
