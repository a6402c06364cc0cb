#include "login/websvc/Logic.h"

#include "core/ClientConfig.h"
#include "core/Log.h"
#include "core/ScopedLock.h"

namespace {

constexpr char16_t kSettingsSection[] = u"PhoneAccount";

}  // namespace

Logic* Logic::GetInstance() {
  // Created once, never freed: workers may still reach it while the process exits.
  static Logic* const instance = new Logic;
  return instance;
}

CString Logic::GetCenterUrl() { return ReadClientIniString(kSettingsSection, u"CenterUrl", u""); }
CString Logic::GetWebUrl() { return ReadClientIniString(kSettingsSection, u"WebUrl", u""); }
CString Logic::GetLoginName() { return ReadClientIniString(kSettingsSection, u"LoginName", u""); }

void Logic::SetLoginMode(int mode, const CString& text) {
  loginMode = mode;
  loginModeText = text;
}

void Logic::SetLoginUser(const CString& phoneText, const CString& accountText, const CString& passwordText,
                         int real, int byPhoneFlag) {
  CScopedLock hold(lock_);
  phone = phoneText;
  account = accountText;
  password = passwordText;
  isReal = real;
  byPhone = byPhoneFlag;
}

CString Logic::GetMobilePhone() const {
  CScopedLock hold(lock_);
  return phone;
}

CString Logic::GetAccount() const {
  CScopedLock hold(lock_);
  return account;
}

CString Logic::GetPassword() const {
  CScopedLock hold(lock_);
  return password;
}

CString Logic::GetQueryPhone() const {
  CScopedLock hold(lock_);
  return queryPhone;
}

int Logic::GetByPhone() const {
  CScopedLock hold(lock_);
  return byPhone;
}

void Logic::GetUserName(CString& name) {
  CScopedLock hold(lock_);
  // A phone user knows the phone, not the account the lookup chose: that is what to remember.
  name = byPhone && !phone.IsEmpty() ? phone : account;
}

void Logic::GetPassword(CString& out) { out = GetPassword(); }

bool Logic::IsPhoneNumber(const CString& text) { return text.GetLength() == 11 && text[0] == u'1'; }

bool Logic::IsDemoAccountNumber(const CString& accountText) {
  const int length = accountText.GetLength();
  if (length == 8 || length == 9) return accountText.Left(2) == u"51";
  return true;
}

void Logic::SetPhoneLoginCallback(ResultSlot<PhoneLoginResult>::Callback callback) {
  CScopedLock hold(lock_);
  phoneLoginSlot.callback = callback;
}

void Logic::SetRealQueryCallback(ResultSlot<AccountListResult>::Callback callback) {
  CScopedLock hold(lock_);
  realQuerySlot.callback = callback;
}

void Logic::SetDemoQueryCallback(ResultSlot<DemoListResult>::Callback callback) {
  CScopedLock hold(lock_);
  demoQuerySlot.callback = callback;
}

void Logic::SetNewDemoCallback(ResultSlot<NewDemoResult>::Callback callback) {
  CScopedLock hold(lock_);
  newDemoSlot.callback = callback;
}

void Logic::SetRealListCallback(ResultSlot<AccountListResult>::Callback callback) {
  CScopedLock hold(lock_);
  realListSlot.callback = callback;
}

template <class Record>
void Logic::Deliver(ResultSlot<Record>& slot, HWND context, Record* record, const char16_t* kind) {
  typename ResultSlot<Record>::Callback callback = nullptr;
  {
    CScopedLock hold(lock_);
    callback = slot.callback;
  }
  if (!callback) {
    WriteLog(1, u"[realdemo] logic: no receiver for the %s result, dropped", kind);
    delete record;
    return;
  }
  callback(context, record);  // outside the lock: the callback posts, and may call back in
}

void Logic::DeliverPhoneLogin(HWND context, PhoneLoginResult* record) {
  Deliver(phoneLoginSlot, context, record, u"phone login");
}
