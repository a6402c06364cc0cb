// The controller's real/demo switch: the requests to the account web service, their replies on
// the UI thread, the questions and binding dialogs on the way and the re-login in the other
// environment; with them the mini-mode switch and the trade-window mode.
#include <cstdlib>
#include <memory>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/DesCipher.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "login/websvc/AccountErrorText.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/CodePage.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/ShellOpen.h"
#include "trading/JsonReply.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"
#include "trading/TradeStart.h"

namespace {

// The situations in which a matching password switches at once (own real and demo accounts).
bool PellantSwitchDirectSituation(int situation) { return situation == 4108 || situation == 4114; }

CString PellantSwitchWide(const std::string& utf8) { return CString::FromUtf8(utf8); }

// The login progress window's credentials: the account and password of the session.
CString PellantSwitchLoginAccount() { return g_pLoginDlg ? g_pLoginDlg->account : CString(); }
// Both credentials come from the login window object at the moment of the call, so without one
// they are empty. SwitchLoginEnvironment writes the new account and password back there, and the
// next switch then starts from them.
CString PellantSwitchLoginPassword() { return g_pLoginDlg ? g_pLoginDlg->password : CString(); }

// The box belongs to the panel's window when there is a panel and has no parent otherwise. The
// result is the service's answer code; the callers that ask a question go on only with 1.
int PellantSwitchBox(const CString& text, int style) {
  return GetTradeShellServices().ShowMessageBox(text, style, g_pPellantDlg ? g_pPellantDlg->m_hWnd : nullptr);
}

// The error text of a failed lookup: the service's code and message, the unreadable reply, or the
// code alone.
CString PellantSwitchLookupError(const std::string& code, const std::string& message, const std::string& resultText,
                                 const std::string& body) {
  // The order decides the text. A code with a message wins even if resultText is set; a non-empty
  // resultText alone reports the body as unreadable; a code without a message and without
  // resultText falls through to the last line.
  if (!code.empty() && !message.empty()) return GetAccountErrorText(code, message);
  if (!resultText.empty()) return GetWebServiceErrorText("NOT JSON FORMAT DATA", body);
  return GetAccountErrorText(code, message);
}

// A member read as a string; absent or of another type gives "".
std::string PellantSwitchJsonString(const Json::Value& object, const char* name) {
  // JsonCpp does not allow a lookup by name on an array, number or string, so the type is tested
  // first. On the const object a missing name yields a null value, which is no string and ends as
  // "".
  if (!object.isObject()) return std::string();
  const Json::Value& v = object[name];
  return v.isString() ? v.asString() : std::string();
}

// Only http and https addresses go to the shell; anything else is logged and dropped.
void PellantSwitchOpenPage(const CString& address) {
  const CString lower = CString(address).MakeLower();
  if (lower.Find(u"http://") != 0 && lower.Find(u"https://") != 0) {
    WriteLog(1, u"[realdemo] no web address to open: <%s>", address);
    return;
  }
  ::ShellExecuteW(nullptr, u"open", address.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Collects the handles for one EnumWindows run and is passed through its LPARAM. The handles are
// only noted, not owned.
struct PellantSwitchDialogs {
  std::vector<HWND> found;
};

// "#32770" is the class name Windows gives its standard dialogs. Longer class names are cut to 15
// characters, which cannot turn them into this one. Returning TRUE keeps the enumeration going to
// the last window.
BOOL PellantSwitchCollectDialog(HWND h, LPARAM lParam) {
  WCHAR name[16] = {};
  GetClassNameW(h, name, 16);
  if (CString(name) == u"#32770") reinterpret_cast<PellantSwitchDialogs*>(lParam)->found.push_back(h);
  return TRUE;
}

// The password confirmation of a switch: `promptText` names `shown` (the account the user types
// the password of).
ConfirmPasswordRequest PellantSwitchConfirm(const CString& loginName, const CString& account, int promptText,
                                            const CString& shown, int bindLoginName, int reportLoginName,
                                            int situation) {
  // In the calls below, loginName carries the real account and account the demo one, whichever way
  // the switch goes. The account to be entered is `shown`: text 64696 is used on the way to real,
  // 64693 on the way to demo.
  ConfirmPasswordRequest confirm;
  confirm.loginName = loginName;
  confirm.account = account;
  confirm.prompt.Format(LoadTextRes(promptText).GetString(), shown);
  confirm.bindLoginName = bindLoginName;
  confirm.reportLoginName = reportLoginName;
  confirm.situation = situation;
  return confirm;
}

}  // namespace

// ---------------------------------------------------------------- busy dialog

void CPellantDlg::ShowBusyDialog() {
  if (!m_pDlgWaiting) return;
  m_pDlgWaiting->ShowAnimation();
  ShowTradeWindow(m_pDlgWaiting.get(), SW_SHOW);
}

// Safe to call when the dialog is already hidden or was not created, so the failure paths call it
// without asking first.
void CPellantDlg::HideBusyDialog() {
  if (!m_pDlgWaiting) return;
  m_pDlgWaiting->HideAnimation();
  ShowTradeWindow(m_pDlgWaiting.get(), SW_HIDE);
}

// The visible busy dialog is itself the lock; there is no separate flag. A path that ends a switch
// must therefore hide the dialog, or the three entry points below keep ignoring the user.
bool CPellantDlg::SwitchRunning(const char16_t* entry) {
  // The client keeps one set of request fields: a second request would overwrite them while the
  // first one's worker may still read them.
  if (!IsTradeWindowVisible(m_pDlgWaiting.get())) return false;
  WriteLog(1, u"[realdemo] maindlg::%s ignored: a switch is running", CString(entry));
  return true;
}

// ---------------------------------------------------------------- entry points

void CPellantDlg::StartLoginConfigRequest(int real, UINT message, int queryType) {
  TradeLoginServices& login = GetTradeLoginServices();
  const CString url = login.BuildLoginConfigUrl(PellantSwitchLoginAccount(), PellantSwitchLoginPassword(), real);
  // The dialog goes up before the request starts, so a second click is already refused. A request
  // that did not start brings no reply to take the dialog down, so that is done here.
  ShowBusyDialog();
  if (!login.StartLoginConfigRequest(url, m_hWnd, message, queryType)) {
    WriteLog(1, u"[realdemo] maindlg: the login configuration request did not start");
    HideBusyDialog();
  }
}

// The entry points differ only in what they hand on. Here the query type is 2, which makes the
// reply handler compare the related demo account with the current one before it looks up the
// phone's accounts.
void CPellantDlg::switchdemo2real() {
  if (SwitchRunning(u"switchdemo2real")) return;
  WriteLog(1, u"[realdemo] maindlg::switchdemo2real userinfo.phone is NULL!");
  StartLoginConfigRequest(0, trademsg::kRealDemoResult0, 2);
}

// Type 4 passes through the same related-account check as type 2. The separate message matters
// when the reply's status is not 200: for kRealDemoResult3 the handler opens the registration page
// instead of showing the error text.
void CPellantDlg::toolbarClickRegisterRealAccount() {
  if (SwitchRunning(u"toolbarClickRegisterRealAccount")) return;
  WriteLog(1, u"[realdemo] maindlg::toolbarClickRegisterRealAccount userinfo.phone is NULL!");
  StartLoginConfigRequest(0, trademsg::kRealDemoResult3, 4);
}

void CPellantDlg::switchreal2demo() {
  if (SwitchRunning(u"switchreal2demo")) return;
  const CString phone = CTradeData::GetInstance()->GetUserInfo().phone;
  // Without a phone number the configuration request comes first; its reply supplies mobilePhone,
  // and the handler then calls querybindaccount with the same type 1. With a known phone that
  // round trip is skipped.
  if (phone.IsEmpty()) {
    WriteLog(1, u"[realdemo] maindlg:: userinfo.phone is NULL!");
    StartLoginConfigRequest(1, trademsg::kRealDemoResult1, 1);
    return;
  }
  // querybindaccount does not show the busy dialog itself, since its other caller arrives with the
  // dialog already up.
  ShowBusyDialog();
  querybindaccount(phone, PellantSwitchLoginPassword(), 1, m_hWnd);
}

// The phone is taken by value because the country prefix is cut off the copy: "8612345" is queried
// as "12345". Only a leading 86 is removed; "12386" stays as it is.
void CPellantDlg::querybindaccount(CString phone, const CString& password, int queryType, HWND window) {
  if (phone.Find(u"86") == 0) phone = phone.Mid(2);
  WriteLog(1, u"[realdemo] maindlg::querybindaccount phone=%s,type=%d", phone, queryType);
  GetTradeLoginServices().StartPhoneQuery(phone, password, queryType, window);
}

// ---------------------------------------------------------------- replies

void CPellantDlg::OnRealDemoMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // lParam is an owning pointer whose type depends on the message. The handler called takes it
  // into a unique_ptr, so the sender must neither free nor touch the record afterwards, and a new
  // message needs the cast that matches its record.
  switch (msg) {
    case trademsg::kRealDemoResult0:
    case trademsg::kRealDemoResult1:
    case trademsg::kRealDemoResult3:
      _handlerloginconfigcenterresult(msg, int(wParam), reinterpret_cast<DownloadResult*>(lParam));
      break;
    case trademsg::kRealDemoAccounts: OnPhoneAccountResult(reinterpret_cast<AccountListResult*>(lParam)); break;
    case trademsg::kRealDemoStep0: handlerswitchdemo2real(reinterpret_cast<AccountListResult*>(lParam)); break;
    case trademsg::kRealDemoStep1: handlerswitchreal2demo(reinterpret_cast<DemoListResult*>(lParam)); break;
    case trademsg::kRealDemoStep2: handlernewdemo(reinterpret_cast<NewDemoResult*>(lParam)); break;
    case trademsg::kSwitchLogin0:
    case trademsg::kSwitchLogin1: OnSwitchLoginRecord(msg, wParam, reinterpret_cast<BindResult*>(lParam)); break;
    default: break;
  }
}

void CPellantDlg::_handlerloginconfigcenterresult(UINT message, int queryType, DownloadResult* received) {
  std::unique_ptr<DownloadResult> record(received);
  if (!record) {
    HideBusyDialog();
    return;
  }
  const int status = record->status;
  const std::string errorText = record->text;
  // The reported length is not taken at face value: 500 with 300 bytes in the buffer reads 300,
  // and zero or a negative length gives an empty body, which then has to pass the JSON parser like
  // any other.
  const size_t length = record->length > 0 ? std::min(size_t(record->length), record->data.size()) : 0;
  const std::string body(record->data.data(), length);
  record.reset();
  WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult ret=%d,querytype=%d,errmsg=%s", status, queryType,
           PellantSwitchWide(errorText));

  Json::Value root;
  if (!ParseJsonReply(body, &root)) {
    HideBusyDialog();
    WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult parse json error[%s]!", PellantSwitchWide(errorText));
    PellantSwitchBox(GetWebServiceErrorText("NOT JSON FORMAT DATA", errorText), 0);
    return;
  }
  const std::string mobilePhone = PellantSwitchJsonString(root, "mobilePhone");
  // A reply without mobilePhone is treated as a refusal, whatever its status. The text is built
  // from the first entry of "errors"; further entries are ignored.
  if (mobilePhone.empty()) {
    HideBusyDialog();
    WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult mobilePhone is NULL!");
    std::string code, text;
    // The object test guards the lookup by name, because the body may parse as an array or a plain
    // value. The null singleton lives as long as the program, so the reference stays valid.
    const Json::Value& errors = root.isObject() ? root["errors"] : Json::Value::nullSingleton();
    if (errors.isArray() && errors.size() >= 1) {
      code = PellantSwitchJsonString(errors[0], "code");
      text = PellantSwitchJsonString(errors[0], "message");
    }
    const std::string combined = text + code;
    CString shown;
    // With neither text nor code the stock text 26057 is shown. A code such as "1001" parses to a
    // non-zero number and goes through the error table; "ERR7" parses to 0, so message and code
    // are shown joined as they came.
    if (combined.empty())
      shown = LoadTextRes(26057);
    else if (std::strtoll(code.c_str(), nullptr, 10) != 0)
      // The reply's words are UTF-8 (a Chinese refusal too); the error text takes them in the
      // program's ANSI form.
      shown = GetWebServiceErrorText(code, CStringToStdString(PellantSwitchWide(text)));
    else
      shown = PellantSwitchWide(combined);
    PellantSwitchBox(shown, 0);
    return;
  }

  CString relatedDemo;
  // root is known to be an object here, as mobilePhone was read from it. On this non-const value a
  // missing relatedCustomer is added as null, which the isObject test then turns away.
  const Json::Value& related = root["relatedCustomer"];
  std::int64_t number = 0;
  // A demo number that is missing, zero or outside the 32-bit range leaves relatedDemo empty, and
  // the check below is skipped.
  if (related.isObject() && related.isMember("demoCustomerNumber") &&
      JsonIntegerInRange(related["demoCustomerNumber"], INT32_MIN, INT32_MAX, &number) && number != 0)
    relatedDemo.Format(u"%d", int(number));
  // On the way to real, a related demo account other than the one logged in stops the switch. With
  // 100 logged in and 200 related, the user is asked; answer 1 goes back to the login window, any
  // other answer leaves the session as it is.
  if ((queryType == 2 || queryType == 4) && !relatedDemo.IsEmpty() &&
      relatedDemo != CTradeData::GetInstance()->GetCurrentAccount().CustomerNo) {
    HideBusyDialog();
    if (PellantSwitchBox(LoadTextRes(64675), 1) == 1) ReturnToLoginForSwitch();
    return;
  }
  // The busy dialog stays up here because the switch goes on with the account query, whose reply
  // arrives as another message.
  if (status == 200) {
    querybindaccount(PellantSwitchWide(mobilePhone), PellantSwitchLoginPassword(), queryType, m_hWnd);
    return;
  }
  HideBusyDialog();
  if (message == trademsg::kRealDemoResult3)
    PellantSwitchOpenPage(CClientConfig::GetInstance()->GetUrl(1));
  else
    PellantSwitchBox(PellantSwitchWide(errorText), 0);
}

// Takes the session down as SwitchLoginEnvironment does, but stops at the login window: the link
// state becomes 0 instead of 3, no credentials or environment are written, and the market-data
// front and the account's store are not replaced.
void CPellantDlg::ReturnToLoginForSwitch() {
  if (m_pSession) {
    SaveConfiguration();
    LogOut();
  }
  CState::GetInstance()->SetTradeServerState(0);
  // Cleared ahead of the two OnDisconnect calls, so that they already find automatic reconnection
  // off.
  m_nAutoReconnect = 0;
  if (g_pLoginDlg) g_pLoginDlg->SetLinkState(0);
  SetLoginState(-1, 1, 0);
  Reset();
  KillTimer(trademsg::kTimerReconnect);
  OnDisconnect(0);
  OnDisconnect(1);
  CDataInterface* front = CDataInterface::GetInstance();
  if (front->IsKLineLibraryBound() || front->IsQuoteLibraryBound()) front->InformExit();
  CData::GetInstance()->Save();
  GetTradeShellServices().ReturnToLogin(CString());
}

// An answer other than 1 ends the switch, so the lock is released here. After 1 the busy dialog is
// left up for the steps that follow.
void CPellantDlg::RunPasswordConfirmation(const ConfirmPasswordRequest& request) {
  if (GetTradeLoginServices().RunConfirmPassword(request, m_hWnd) != 1) HideBusyDialog();
}

void CPellantDlg::OnPhoneAccountResult(AccountListResult* received) {
  std::unique_ptr<AccountListResult> record(received);
  if (!record) {
    HideBusyDialog();
    return;
  }
  // The reply is copied and the record freed before boxes and dialogs can run. An empty account
  // list gives a default CustomerInfo, since front() on an empty container is undefined.
  const AccountListResult r = *record;
  const CustomerInfo first = r.accounts.empty() ? CustomerInfo() : r.accounts.front();
  record.reset();
  const CString loginAccount = PellantSwitchLoginAccount();

  if (r.result != 0) {
    HideBusyDialog();
    PellantSwitchBox(PellantSwitchLookupError(r.errorCode, r.errorMessage, r.resultText, r.transferText), 0);
    return;
  }
  const CString number = PellantSwitchWide(first.customerNumber);
  // With status 0, two things must hold for a switch without a question: the password matches and
  // the situation is 4108 or 4114. A match in situation 4109 still asks for the password.
  if (r.status == 0) {
    if (first.matchPassword && PellantSwitchDirectSituation(r.classification)) {
      SwitchLoginEx(1, number, PellantSwitchWide(r.password));
      return;
    }
    RunPasswordConfirmation(PellantSwitchConfirm(number, loginAccount, 64696, number, 0, 1, r.classification));
    return;
  }
  // Same question as above, but with bindLoginName set to 1. An account whose password matches
  // does not stop here; it falls through to the error text, the registration page or the bind
  // request.
  if (!number.IsEmpty() && !first.matchPassword) {
    RunPasswordConfirmation(PellantSwitchConfirm(number, loginAccount, 64696, number, 1, 1, r.classification));
    return;
  }
  if (!r.errorMessage.empty()) {
    HideBusyDialog();
    PellantSwitchBox(PellantSwitchWide(r.errorMessage + r.errorCode), 0);
    return;
  }
  // A uuid leads to the registration page except in situation 4109. That situation, or a reply
  // without a uuid, starts the open-real bind request, and the busy dialog stays up for it.
  if (!r.uuid.empty() && r.classification != 4109) {
    _HandlerNoRealAccount(PellantSwitchWide(r.account), PellantSwitchWide(r.uuid), r.flag);
    return;
  }
  GetTradeLoginServices().StartOpenRealBind(r.flag, loginAccount, PellantSwitchLoginPassword(), m_hWnd);
}

void CPellantDlg::handlerswitchdemo2real(AccountListResult* received) {
  std::unique_ptr<AccountListResult> record(received);
  if (!record) {
    HideBusyDialog();
    return;
  }
  const AccountListResult r = *record;
  const CustomerInfo first = r.accounts.empty() ? CustomerInfo() : r.accounts.front();
  record.reset();
  const CString account = PellantSwitchWide(r.account);
  // The reply's own password wins; the session's is the fallback when the reply carries none.
  const CString password = r.password.empty() ? PellantSwitchLoginPassword() : PellantSwitchWide(r.password);
  const CString loginAccount = PellantSwitchLoginAccount();
  WriteLog(1, u"[realdemo] maindlg::'demo->real' end:  status=%d", r.status);

  if (r.result != 0) {
    HideBusyDialog();
    PellantSwitchBox(GetAccountErrorText(r.errorCode, r.errorMessage), 0);
    return;
  }
  switch (r.status) {
    case 1:
      HideBusyDialog();
      if (!r.errorMessage.empty())
        PellantSwitchBox(PellantSwitchWide(r.errorMessage + r.errorCode), 0);
      else
        _HandlerNoRealAccount(account, PellantSwitchWide(r.uuid), 0);
      break;
    case 2:
    case 3:
      WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult show bind real dlg: acc=%s", account);
      // The busy dialog is hidden once this dialog returns, whatever the user chose. If a re-login
      // follows, SwitchLoginEnvironment shows it again.
      GetTradeLoginServices().RunBindRealAccount(account, first, loginAccount, r.classification, m_hWnd);
      HideBusyDialog();
      break;
    case 4: {
      WriteLog(1, u"[realdemo] maindlg::_handlerloginconfigcenterresult start login real: acc=%s,bmatch=%d", account,
               int(first.matchPassword));
      if (first.matchPassword && PellantSwitchDirectSituation(r.classification)) {
        SwitchLoginEx(1, account, password);
        break;
      }
      RunPasswordConfirmation(PellantSwitchConfirm(account, loginAccount, 64696, account, 0, 1, 0));
      break;
    }
    default: break;
  }
}

void CPellantDlg::handlerswitchreal2demo(DemoListResult* received) {
  std::unique_ptr<DemoListResult> record(received);
  if (!record) {
    HideBusyDialog();
    return;
  }
  const DemoListResult r = *record;
  const CustomerInfo first = r.accounts.empty() ? CustomerInfo() : r.accounts.front();
  record.reset();
  const CString account = PellantSwitchWide(r.account);
  const CString uuid = PellantSwitchWide(r.uuid);
  const CString password = PellantSwitchLoginPassword();
  const CString loginAccount = PellantSwitchLoginAccount();
  WriteLog(1, u"[realdemo] maindlg::'real->demo' end: status=%d,demoacc=%s,uuid=%s", r.status, account, uuid);

  if (r.result != 0) {
    HideBusyDialog();
    PellantSwitchBox(PellantSwitchLookupError(r.errorCode, r.errorMessage, r.resultText, r.transferText), 0);
    return;
  }
  switch (r.status) {
    case 1:
      WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo new one demoaccount: uuid=%s", uuid);
      // The new account arrives later as a NewDemoResult in handlernewdemo, which finishes the
      // switch, so the busy dialog is not hidden here.
      GetTradeLoginServices().StartNewDemoAccount(uuid, loginAccount, CTradeData::GetInstance()->GetUserInfo().phone);
      break;
    case 2:
      WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo show bind one demo dlg: democount=%d",
               int(r.accounts.size()));
      GetTradeLoginServices().RunBindDemoAccount(r.accounts, loginAccount, r.classification, m_hWnd);
      HideBusyDialog();
      break;
    case 3: {
      WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo start login demo: acc=%s", account);
      // The match flag is read from the reply itself here, not from the first listed account as in
      // the demo-to-real handlers. The direct switch uses the session's password, because this
      // reply's handler takes none from the record.
      if (r.matchPassword && PellantSwitchDirectSituation(r.classification)) {
        SwitchLoginEx(0, account, password);
        break;
      }
      RunPasswordConfirmation(PellantSwitchConfirm(loginAccount, account, 64693, account, 1, 0, r.classification));
      break;
    }
    case 4:
    case 5: {
      WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo confirm pwd related : demoacc=%s", account);
      // These two statuses ask about the first account of the list instead of r.account; an empty
      // list gives the number of a default CustomerInfo.
      const CString number = PellantSwitchWide(first.customerNumber);
      GetTradeLoginServices().RunConfirmPassword(PellantSwitchConfirm(loginAccount, number, 64693, number, 0, 0, 0),
                                                 m_hWnd);
      HideBusyDialog();
      break;
    }
    case 6:
      WriteLog(1, u"[realdemo] maindlg::handlerswitchreal2demo ERROR!");
      HideBusyDialog();
      break;
    default: break;
  }
}

void CPellantDlg::handlernewdemo(NewDemoResult* received) {
  std::unique_ptr<NewDemoResult> record(received);
  if (!record) {
    HideBusyDialog();
    return;
  }
  const int result = record->status;
  const CString account = PellantSwitchWide(record->account);
  const CString password = PellantSwitchWide(record->password);
  record.reset();
  if (result != 0) {
    HideBusyDialog();
    PellantSwitchBox(LoadTextRes(64702), 0);
    return;
  }
  WriteLog(1, u"SwitchLoginEx: . bReal=%d, account=%s", 0, account);
  // This path calls SwitchLoginEnvironment directly, so it has to make the folder-name check that
  // SwitchLoginEx makes for the others. The refusal must come before the re-login, which logs the
  // old session out.
  if (!IsValidAccountName(account)) {
    WriteLog(1, u"[realdemo] the new demo account is refused as a folder name: <%s>", account);
    HideBusyDialog();
    PellantSwitchBox(LoadTextRes(64702), 0);
    return;
  }
  SwitchLoginEnvironment(1, account, password);
  m_bAccountSwitch = TRUE;
}

void CPellantDlg::_HandlerNoRealAccount(const CString& phoneArg, const CString& uuid, int openWithoutAsking) {
  HideBusyDialog();
  TradeLoginServices& login = GetTradeLoginServices();
  const CString phone = phoneArg.IsEmpty() ? login.GetQueryPhone() : phoneArg;
  if (phone.IsEmpty() || uuid.IsEmpty())
    WriteLog(2, u"_HandlerNoRealAccount: phone %s null, uuid %s null", phoneArg.IsEmpty() ? u"is" : u"not",
             uuid.IsEmpty() ? u"is" : u"not");
  // A non-zero openWithoutAsking skips the question. Otherwise only answer 1 opens the page; the
  // busy dialog is already hidden, so returning here ends the switch cleanly.
  if (!openWithoutAsking &&
      GetTradeShellServices().ShowMessageBoxEx(LoadTextRes(64672), LoadTextRes(64669), 4) != 1)
    return;
  const int company = std::atoi(CConfig::GetInstance()->GetLoginCompanyId().ToUtf8().c_str());
  const CString query = login.BuildWebPageQuery(company, PellantSwitchLoginAccount(), phone, u"86", uuid);
  // The opening page's address is the register-real entry of the server settings; without an
  // http(s) address the query alone is not handed to the shell.
  PellantSwitchOpenPage(CClientConfig::GetInstance()->GetUrl(1) + query);
}

void CPellantDlg::OnSwitchLoginRecord(UINT message, WPARAM status, BindResult* received) {
  std::unique_ptr<BindResult> record(received);
  if (!record) return;
  TradeLoginServices& login = GetTradeLoginServices();
  const CString account = PellantSwitchWide(record->customerNumber);
  const CString password = PellantSwitchWide(record->password);
  const int real = record->isReal ? 1 : 0;
  int openWithoutAsking = 0;
  // TakeOpenRealPending is reached for kSwitchLogin1 only, so a kSwitchLogin0 reply leaves a
  // pending request alone. When it applies, the page is opened before the bind status and account
  // are looked at.
  const bool openReal = message == trademsg::kSwitchLogin1 && login.TakeOpenRealPending(&openWithoutAsking);
  const CString phone = PellantSwitchWide(record->mobilePhone), uuid = PellantSwitchWide(record->uuid);
  const std::string errorCode = record->errorCode, errorMessage = record->errorMessage;
  record.reset();
  login.ClearBindBusy(message == trademsg::kSwitchLogin0);
  if (openReal) {
    _HandlerNoRealAccount(phone, uuid, openWithoutAsking);
    return;
  }
  // A bind that failed proves no password: it never logs the session out.
  if (status != 0 || account.IsEmpty()) {
    WriteLog(1, u"[realdemo] maindlg: bind result %d without an account, no switch", int(status));
    HideBusyDialog();
    PellantSwitchBox(GetAccountErrorText(errorCode, errorMessage), 0);
    return;
  }
  SwitchLoginEx(real, account, password);
}

// ---------------------------------------------------------------- the re-login

void CPellantDlg::SwitchLoginEx(int bReal, const CString& account, const CString& password) {
  WriteLog(1, u"SwitchLoginEx: . bReal=%d, account=%s", bReal ? 1 : 0, account);
  // The account names the user's folder and store: a reply's account that is no safe folder name
  // ends the switch before anything is logged out.
  if (!IsValidAccountName(account)) {
    WriteLog(1, u"[realdemo] account refused as a folder name: <%s>", account);
    HideBusyDialog();
    return;
  }
  // The flag turns round here: SwitchLoginEx takes 1 for real, SwitchLoginEnvironment takes 1 for
  // demo.
  SwitchLoginEnvironment(bReal ? 0 : 1, account, password);
  // Set after the re-login call has returned, so the Reset inside it cannot undo the flag.
  m_bAccountSwitch = TRUE;
}

void CPellantDlg::SaveConfiguration() { CConfig::GetInstance()->Save(); }

// Works in three stages whose order matters: end the old session, write the new environment and
// credentials, then start the login. Both callers check the account name first, because it is used
// below to open the store.
void CPellantDlg::SwitchLoginEnvironment(int toDemo, const CString& account, const CString& password) {
  TradeLoginServices& login = GetTradeLoginServices();
  CState* state = CState::GetInstance();
  CConfig* config = CConfig::GetInstance();
  // The configuration is saved before the logout and before the new account and environment
  // overwrite its values further down.
  if (m_pSession) {
    SaveConfiguration();
    LogOut();
  }
  state->SetTradeServerState(0);
  m_nAutoReconnect = 0;
  m_nLinkState = 3;
  if (g_pLoginDlg) g_pLoginDlg->SetLinkState(3);
  TradeMessageLog::GetInstance()->ClearLists();
  SetLoginState(-1, 1, 0);
  Reset();
  KillTimer(trademsg::kTimerReconnect);
  OnDisconnect(0);
  OnDisconnect(1);
  // The market-data front goes only once both libraries have stopped calling it back; the next
  // use makes a fresh one.
  CDataInterface* front = CDataInterface::GetInstance();
  if (front->IsKLineLibraryBound() || front->IsQuoteLibraryBound()) front->InformExit();
  CDataInterface::DeleteInstance();
  state->SetReconnectFlag(0);
  CData::GetInstance()->Save();
  const CString environment = toDemo ? u"Demo" : u"Real";
  m_strEnvironment = environment;
  // The flags run in opposite directions: this call takes 1 for real, while SetDemo and
  // SetSpeedTestDemo below take 1 for demo. A switch to demo passes 0 here and 1 there.
  login.SetLoginUser(login.GetMobilePhone(), account, password, toDemo ? 0 : 1, login.GetPhoneLoginFlag());
  config->SetDemo(toDemo ? 1 : 0);
  login.SetSpeedTestDemo(toDemo);
  CCurrentUser::GetInstance()->companyKey = environment;
  CString encrypted;
  config->SetLoginAccount(account, DesEncryptString(password, encrypted), config->GetRememberFlag());
  if (g_pLoginDlg) {
    g_pLoginDlg->account = account;
    g_pLoginDlg->password = password;
    ::SetDlgItemTextW(g_pLoginDlg->m_hWnd, int(CLoginDlg::kPasswordBox), password.GetString());
    ::SetDlgItemTextW(g_pLoginDlg->m_hWnd, int(CLoginDlg::kAccountBox), account.GetString());
  }
  login.SetLoginWindowCredentials(account, password);
  // Automatic reconnection was switched off for the teardown and comes back only now, when the new
  // account and password are in place.
  m_nAutoReconnect = 1;
  CStorvik* store = CStorvik::GetInstance();
  // The store is opened by account name, so the old account's store is closed before the new one's
  // is opened.
  store->CloseDb();
  store->OpenDb(account);
  // The reset hid the busy dialog; it shows again until the new login brings the main window.
  ShowBusyDialog();
  login.OnTypeStates(0);
}

// ---------------------------------------------------------------- mini mode, window mode

void CPellantDlg::SwitchMiniMode(BOOL mini) {
  if (!m_hWnd) return;
  PellantSwitchDialogs dialogs;
  EnumWindows(&PellantSwitchCollectDialog, LPARAM(&dialogs));
  HWND progress = g_pLoginDlg ? g_pLoginDlg->m_hWnd : nullptr;
  bool foreign = OpenStandardMessageBoxes() > 0;
  for (HWND h : dialogs.found) {
    // The login progress window and the panel itself do not count as dialogs in the way.
    if (h == progress || h == m_hWnd) continue;
    if (!dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h))) foreign = true;
  }
  // Open message windows block only the way into mini mode; the way back is not held up. The
  // refusal comes before g_nMiniMode or any window is changed.
  if (foreign && mini) {
    GetTradeShellServices().ShowMessageBoxEx(
        LanguageText(u"请先关闭提示窗口,再进行切换！", u"請先關閉提示窗口,再進行切換！",
                     u"Close the message window first, then switch."),
        TradeText(31018), 0x20);
    return;
  }
  g_nMiniMode = mini ? 1 : 0;
  // The windows that follow the panel to the top in mini mode and back. The third report window is
  // left out on purpose of the code below, which puts it in the normal order in both modes.
  ITradeWindow* topmost[] = {m_pDlgOdd.get(),       m_pDlgIndent.get(),  m_pDlgPingCang.get(),
                             m_pDlgStopLose.get(),  m_pDlgReport[0].get(), m_pDlgReport[1].get(),
                             m_pDlgAccount.get(),   m_pDlgIntrest.get(), m_pDlgLiveRoom.get()};
  const HWND order = mini ? HWND_TOPMOST : HWND_NOTOPMOST;
  // With these flags SetWindowPos changes only the stacking order: the zeros for position and size
  // are ignored and no window takes the focus.
  constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  ::SetWindowPos(m_hWnd, order, 0, 0, 0, 0, kKeep);
  for (ITradeWindow* w : topmost)
    if (HasWindow(w)) ::SetWindowPos(w->GetTradeHwnd(), order, 0, 0, 0, 0, kKeep);
  if (HasWindow(m_pDlgReport[2].get())) ::SetWindowPos(m_pDlgReport[2]->GetTradeHwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, kKeep);
  if (g_hTradeOwner) ::ShowWindow(g_hTradeOwner, mini ? SW_HIDE : SW_SHOW);
  // The main window is told by a posted message, so this method does not wait for it; wParam is 0
  // on entering mini mode and 1 on leaving it.
  if (HWND main = GetTradeShellServices().GetMainWindow()) ::PostMessageW(main, 0x5BE, mini ? 0 : 1, 0);
  if (HasWindow(g_pMiniMode.get())) ShowTradeWindow(g_pMiniMode.get(), mini ? SW_SHOW : SW_HIDE);
  Invalidate(FALSE);
}

void CPellantDlg::ToggleTradeWndMode() {
  // Mode 1 gives the panel a height of 164, mode 0 a height of 90. m_wndTrade takes the inverse
  // value, so mode 1 is passed to it as 0.
  m_nTradeWndMode = m_nTradeWndMode ? 0 : 1;
  m_wndTrade.SetWndMode(m_nTradeWndMode ? 0 : 1);
  SetWindowPos(nullptr, 0, 0, kPanelWidth, m_nTradeWndMode ? 164 : 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The layout runs after the resize so that it works with the new height.
  LayoutPanel();
  Invalidate(TRUE);
}
