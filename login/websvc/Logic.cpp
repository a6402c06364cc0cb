/*
 * Carries the shared core of the account service client: one process-wide object that holds the
 * login user's identity, posts enciphered account requests and hands finished results to
 * callbacks. An operation wraps its inputs in a Request; StartRequest passes it to a worker, which
 * runs it against the single instance and frees it. During the run postrecenterurlparam makes the
 * blocking transfer, and Deliver later passes the result record on. The identity, the outcome of
 * the last transfer and the callback pointers share one lock, which is held here for short copies
 * and updates but not across a transfer or a callback.
 */
#include "login/websvc/Logic.h"

#include "core/ClientConfig.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/StringConvert.h"
#include "login/websvc/AccountErrorText.h"
#include "login/websvc/RsaEncryptParam.h"
#include "platform/win/WinThread.h"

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

// Takes no lock, unlike SetLoginUser: both fields belong to the UI thread.
void Logic::SetLoginMode(int mode, const CString& text) {
  loginMode = mode;
  loginModeText = text;
}

void Logic::SetLoginUser(const CString& phoneText, const CString& accountText, const CString& passwordText,
                         int real, int byPhoneFlag) {
  // One hold covers all five fields, so GetUserName cannot pair a new flag with an old phone.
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

// The length is tested first, so an empty text is never indexed.
bool Logic::IsPhoneNumber(const CString& text) { return text.GetLength() == 11 && text[0] == u'1'; }

bool Logic::IsDemoAccountNumber(const CString& accountText) {
  const int length = accountText.GetLength();
  // "51000001" is demo and "61000001" is not, while the seven characters "6100001" skip this test
  // and count as demo.
  if (length == 8 || length == 9) return accountText.Left(2) == u"51";
  return true;
}

int Logic::postrecenterurlparam(const CString& param, std::string& reply, int& length) {
  const CString centerUrl = GetCenterUrl();
  const std::string loginName = CStringToStdString(GetLoginName());
  // The name read once above selects the key and also goes into the body, so the two agree even if
  // the setting changes in between.
  const std::string encrypted = RsaEncryptParam(CStringToStdString(param), loginName);
  if (encrypted.empty()) {
    WriteLog(1, u"logic:postcenterurlparam encrypt NULL.");
    return -10;
  }
  // The service reads the login name as it stands: it is not escaped.
  const std::string body = "loginName=" + loginName + "&param=" + encrypted;
  const CString url = FormatString(u"%s/invokeApi/invoke", centerUrl);
  WriteLog(3, u"posturl:[%s]", url);
  // Received into locals, so the caller's outputs stay untouched when the transfer fails.
  std::string received;
  int receivedLength = 0;
  const int result = CHttpClient::GetInstance()->Post(CStringToStdString(centerUrl).c_str(),
                                                      CStringToStdString(url).c_str(), body.c_str(), received,
                                                      receivedLength, true, true, false);
  {
    // Locked only now that the transfer is over; readers on the UI thread never wait for the
    // network.
    CScopedLock hold(lock_);
    // A transfer result of 28 is kept as 3028. The text is written on failure only, so it outlives
    // later successes.
    lastTransferCode = result + 3000;
    if (result != 0) lastTransferText = FormatNetworkErrorText(result);
  }
  if (result != 0) {
    WriteLog(1, u"posturl:error[%d]", result);
    return result;
  }
  // The excerpt has to be taken before the reply bytes are moved out below.
  const CString text = LogExcerpt(received);
  WriteLog(3, u"posturl:[%s]", text);
  reply = std::move(received);
  length = receivedLength;
  WriteLog(3, u"[realdemo] logic::postrecenterurlparam len=%d, ret=[%s]", length, text);
  return 0;
}

namespace {
Logic::RequestTaker& LogicRequestTaker() {
  static Logic::RequestTaker taker;
  return taker;
}
}  // namespace

void Logic::SetRequestTaker(RequestTaker taker) { LogicRequestTaker() = std::move(taker); }

bool Logic::StartRequest(std::unique_ptr<Request> request) {
  if (!request) return false;
  if (LogicRequestTaker()) return LogicRequestTaker()(std::move(request));
  // The thread function takes a raw pointer, so ownership leaves the unique_ptr here. After a
  // successful start the worker may already have freed the request, so it must not be touched
  // again; after a failed start it is still ours to delete.
  Request* handed = request.release();
  if (AfxBeginThread(&Logic::RequestThread, handed)) return true;
  delete handed;
  WriteLog(1, u"[realdemo] logic: no worker thread could be started");
  return false;
}

UINT Logic::RequestThread(LPVOID param) {
  std::unique_ptr<Request> request(static_cast<Request*>(param));
  if (!request) return 1;
  request->Run(*GetInstance());
  return 0;
}

int Logic::GetLastTransferCode() const {
  CScopedLock hold(lock_);
  return lastTransferCode;
}

std::string Logic::GetLastTransferText() const {
  CScopedLock hold(lock_);
  return lastTransferText;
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
    // Only the pointer is copied under the lock; a callback replaced after this point still
    // receives this one result.
    callback = slot.callback;
  }
  if (!callback) {
    WriteLog(1, u"[realdemo] logic: no receiver for the %s result, dropped", kind);
    delete record;
    return;
  }
  callback(context, record);  // outside the lock: the callback posts, and may call back in
}

// The template body lives in this source file, so each record type that other sources deliver
// needs its instantiation here.
template void Logic::Deliver(ResultSlot<PhoneLoginResult>&, HWND, PhoneLoginResult*, const char16_t*);
template void Logic::Deliver(ResultSlot<DemoListResult>&, HWND, DemoListResult*, const char16_t*);
template void Logic::Deliver(ResultSlot<AccountListResult>&, HWND, AccountListResult*, const char16_t*);
template void Logic::Deliver(ResultSlot<NewDemoResult>&, HWND, NewDemoResult*, const char16_t*);

void Logic::DeliverPhoneLogin(HWND context, PhoneLoginResult* record) {
  Deliver(phoneLoginSlot, context, record, u"phone login");
}
