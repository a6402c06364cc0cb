// The real-account registration the tool bar and the order panel ask for: the login
// configuration centre's address for the logged-in user, fetched for the controller.
#include "core/Config.h"
#include "core/DesCipher.h"
#include "core/Log.h"
#include "login/websvc/Logic.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessages.h"

void CPellantDlg::toolbarClickRegisterRealAccount() {
  WriteLog(3, u"[realdemo] maindlg::toolbarClickRegisterRealAccount userinfo.phone is NULL!");
  CConfig* config = CConfig::GetInstance();
  CString password;
  DesDecryptString(config->GetEncryptedPassword(), password);
  Logic* logic = Logic::GetInstance();
  const CString url = logic->generanalloginconfigcenterurl(config->GetAccountName(), password, 0);
  // The reply (query type 4) comes back to the controller as its real/demo result message.
  logic->StartDownload(url, m_hWnd, trademsg::kRealDemoResult3, 4);
}
