/*
 * Carries the trading controller's calls over to the login side: most go to the Logic singleton, a
 * few to the login window through its holder, and the confirm and bind calls run modal dialogs and
 * return their result code. The results of the account queries travel the other way, as heap
 * records posted to the controller's window by callbacks that InstallRealDemoCallbacks puts into
 * Logic. The pending real-account opening is shared state in Logic, set by StartOpenRealBind and
 * consumed by TakeOpenRealPending.
 */
#include "login/window/LoginTradeServices.h"

#include "core/Config.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "login/dialogs/DlgBindDemoAccount.h"
#include "login/dialogs/DlgBindRealAccount.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/websvc/Logic.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/pingbench/Pingbench.h"
#include "shell/app/CorvaneApp.h"

namespace {

// The controller's switch messages for the results of the client's slots 2-5.
constexpr UINT kLoginTradeRealQueryMsg = 0x7F0;
constexpr UINT kLoginTradeDemoListMsg = 0x7F1;
constexpr UINT kLoginTradeNewDemoMsg = 0x7F2;
constexpr UINT kLoginTradeRealListMsg = 0x2217;

// A result the controller's window cannot take (it is gone) is freed here, so none leaks.
template <class Record, UINT kMessage>
int LoginTradePostResult(HWND controller, Record* record) {
  // A successful post hands the record over: the receiver must cast lParam back to the same record
  // type and delete it, and nothing here may touch it afterwards. Only a failed post leaves
  // ownership in this function.
  if (!::PostMessageW(controller, kMessage, 0, reinterpret_cast<LPARAM>(record))) {
    WriteLog(1, u"[realdemo] a switch reply 0x%X found no controller window", unsigned(kMessage));
    delete record;
  }
  return 0;
}

CWnd* LoginTradeOwner(HWND owner) { return owner ? CWnd::FromHandle(owner) : nullptr; }

}  // namespace

void LoginTradeServices::OnTypeStates(int state) {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  // The holder is null after the main frame's final close, so a state change that arrives late is
  // dropped. Before that, GetLoginDlg creates the window if it does not exist yet.
  if (CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr) login->OnTypeStates(state);
}

int LoginTradeServices::GetPhoneLoginFlag() { return Logic::GetInstance()->GetByPhone(); }

CString LoginTradeServices::GetMobilePhone() { return Logic::GetInstance()->GetMobilePhone(); }

void LoginTradeServices::SetCompanyId(int companyId) { Logic::GetInstance()->companyId = companyId; }

void LoginTradeServices::InstallRealDemoCallbacks(HWND) {
  // The context each request carries is the controller's window: the callbacks post to it.
  Logic* logic = Logic::GetInstance();
  logic->SetRealQueryCallback(&LoginTradePostResult<AccountListResult, kLoginTradeRealQueryMsg>);
  logic->SetDemoQueryCallback(&LoginTradePostResult<DemoListResult, kLoginTradeDemoListMsg>);
  logic->SetNewDemoCallback(&LoginTradePostResult<NewDemoResult, kLoginTradeNewDemoMsg>);
  // This slot carries the same record type as the real query above, so the message number alone
  // (0x2217 against 0x7F0) tells the controller which result it holds. Each template argument pair
  // must match the cast in that message's handler.
  logic->SetRealListCallback(&LoginTradePostResult<AccountListResult, kLoginTradeRealListMsg>);
}

CString LoginTradeServices::BuildLoginConfigUrl(const CString& account, const CString& password, int real) {
  return Logic::GetInstance()->generanalloginconfigcenterurl(account, password, real);
}

bool LoginTradeServices::StartLoginConfigRequest(const CString& url, HWND window, UINT message, int queryType) {
  return Logic::GetInstance()->StartDownload(url, window, message, queryType);
}

void LoginTradeServices::StartPhoneQuery(const CString& phone, const CString& password, int mode, HWND window) {
  Logic::GetInstance()->StartPhoneQuery(phone, password, mode, window);
}

void LoginTradeServices::StartNewDemoAccount(const CString& uuid, const CString& login, const CString& phone) {
  Logic::GetInstance()->StartNewDemoAccount(uuid, login, phone);
}

CString LoginTradeServices::GetQueryPhone() { return Logic::GetInstance()->GetQueryPhone(); }

void LoginTradeServices::SetLoginUser(const CString& phone, const CString& account, const CString& password, int real,
                                      int byPhone) {
  Logic::GetInstance()->SetLoginUser(phone, account, password, real, byPhone);
}

CString LoginTradeServices::BuildWebPageQuery(int company, const CString& login, const CString& mobile,
                                              const CString& prefix, const CString& uuid) {
  return Logic::BuildWebPageQuery(company, login, mobile, prefix, uuid);
}

void LoginTradeServices::StartOpenRealBind(int openWithoutAsking, const CString& account, const CString& password,
                                           HWND window) {
  Logic* logic = Logic::GetInstance();
  // Flag and value are stored before the request starts, so that a reply finds them however early
  // it comes. They are separate because 0 is a meaningful value: with openWithoutAsking 0 the flag
  // is still 1, and TakeOpenRealPending returns true and hands out 0.
  logic->switchFlag = 1;
  logic->switchValue = openWithoutAsking;
  logic->StartBindCustomer(0, account, password, window);
}

// Reading also clears, so one request is acted on once: after StartOpenRealBind with 1, the first
// call returns true and gives 1, the next returns false and gives 0. A caller that passes null
// still consumes the value and cannot get it back later.
bool LoginTradeServices::TakeOpenRealPending(int* openWithoutAsking) {
  Logic* logic = Logic::GetInstance();
  const bool pending = logic->switchFlag != 0;
  if (openWithoutAsking) *openWithoutAsking = logic->switchValue;
  logic->switchFlag = 0;
  logic->switchValue = 0;
  return pending;
}

// The real and the demo bind have separate busy marks, and the conditional picks the field that is
// assigned. Clearing one leaves a bind of the other kind marked as running.
void LoginTradeServices::ClearBindBusy(bool real) {
  Logic* logic = Logic::GetInstance();
  (real ? logic->realBindPending : logic->demoBindPending) = 0;
}

// Everything the dialog needs is set before DoModal, which returns only once the dialog has
// closed. The request's names differ from the dialog's: bindLoginName becomes verifyLoginFirst,
// reportLoginName becomes reportLoginAccount and situation becomes mode.
int LoginTradeServices::RunConfirmPassword(const ConfirmPasswordRequest& request, HWND owner) {
  CDlgConfirmPwd confirm(LoginTradeOwner(owner));
  confirm.SetLoginName(request.loginName);
  confirm.SetAccount(request.account);
  confirm.m_strPrompt = request.prompt;
  confirm.verifyLoginFirst = request.bindLoginName;
  confirm.reportLoginAccount = request.reportLoginName;
  confirm.mode = request.situation;
  return int(confirm.DoModal());
}

int LoginTradeServices::RunBindDemoAccount(const CustomerList& accounts, const CString& loginAccount, int situation,
                                           HWND owner) {
  CDLgBindDemoAccount bind(LoginTradeOwner(owner));
  bind.SetDemoList(accounts);
  bind.m_strLoginAccount = loginAccount;
  bind.mode = situation;
  return int(bind.DoModal());
}

int LoginTradeServices::RunBindRealAccount(const CString& account, const CustomerInfo& customer,
                                           const CString& loginAccount, int situation, HWND owner) {
  CDlgBindRealAccount bind(LoginTradeOwner(owner));
  // An account given by the caller wins, and the customer record is only the fallback: an empty
  // account with customer number "1001" shows 1001. No other field of the customer is used here.
  bind.m_strRealAccount = account.IsEmpty() ? StdStringToCString(customer.customerNumber) : account;
  bind.m_strLoginAccount = loginAccount;
  bind.mode = situation;
  // Called last, when the account, the login account and the mode are all in place.
  bind.SetPrompt();
  return int(bind.DoModal());
}

void LoginTradeServices::SetLoginWindowCredentials(const CString& account, const CString& password) {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
  if (!login) return;
  login->m_strAccount = account;
  login->m_strPassword = password;
  // The real/demo choice comes from the configuration, not from the arguments, so the
  // configuration must already hold the new environment when the credentials are set.
  login->SetDemoSelection(CConfig::GetInstance()->IsDemo());
  // The login object can exist while its controls have no window yet. The members above are set in
  // either case, the boxes only when they have a handle.
  if (login->m_comboAccount.m_hWnd) login->m_comboAccount.SetWindowText(account);
  if (login->m_editPassword.m_hWnd) login->m_editPassword.SetWindowText(password);
}

void LoginTradeServices::SetSpeedTestDemo(int demo) {
  // Any nonzero value counts as demo. Without a speed-test object the call does nothing.
  if (IPingbench* bench = GetAppPingbench()) bench->SetDemo(demo ? TRUE : FALSE);
}

void RegisterLoginTradeServices() {
  // Static because the registration receives its address: the object has to live on after this
  // function returns. A repeated call registers the same object again.
  static LoginTradeServices services;
  SetTradeLoginServices(&services);
}
