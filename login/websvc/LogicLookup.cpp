// Logic's phone lookup: the request, the reply into the customer lists, the classification and the
// result records of the five query modes.
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/StringConvert.h"
#include "login/websvc/Logic.h"
#include "login/websvc/ReplyReader.h"
#include "platform/win/Clock.h"

namespace {

constexpr UINT kLogicLookupTextBadReply = 26057;
// The slashes are already escaped as %2F. The path is passed as an argument for %s and not as part
// of the format, so its percent signs are not taken for format specifiers.
constexpr char16_t kLookupPath[] = u"%2Frelated_account%2FgetCustomerByMobileNoAndPassword";

std::string BadReplyText() { return CStringToStdString(LoadTextRes(kLogicLookupTextBadReply)); }
CString Wide(const std::string& utf8) { return CString::FromUtf8(utf8); }

// One customer account of the reply; false when a member has the wrong type.
bool ReadCustomer(const Json::Value& item, int type, CustomerInfo& out) {
  // The reader remembers a member of the wrong type, so the single Bad() test at the end covers
  // all the reads before it.
  ReplyReader read;
  if (!item.isObject()) return false;
  out.type = type;
  out.companyId = read.Int(item, "companyId");
  out.customerId = int(read.UInt(item, "vrm2CustomerId"));
  out.customerNumber = read.String(item, "customerNumber");
  // Accounts from the reply's lists are marked 0; the login's own accounts, built in
  // parsephoneaccountjson, are marked 1.
  out.bound = 0;
  out.mobilePhone = read.String(item, "mobilePhone");
  out.mobilePhonePrefix = read.String(item, "mobilePhonePrefix");
  out.matchPassword = read.Bool(item, "matchPassword") ? 1 : 0;
  return !read.Bad();
}

// Owns its copy of the query, so the UI thread may change its fields or start another lookup while
// this one runs. The returned status is dropped because the delivered record carries it.
struct PhoneQueryRequest : Logic::Request {
  Logic::PhoneQuery query;
  explicit PhoneQueryRequest(Logic::PhoneQuery q) : query(std::move(q)) {}
  void Run(Logic& logic) override { logic.getcustomerbymobile(query); }
};

}  // namespace

int Logic::StartPhoneQuery(const CString& phoneText, const CString& passwordText, int mode, HWND context) {
  PhoneQuery query;
  {
    CScopedLock hold(lock_);
    queryPhone = phoneText;
    queryPassword = passwordText;
    queryMode = mode;
    callbackContext = context;
    // Emptied at the start, so GetLookupState does not show the previous phone's accounts while
    // the new request is under way, unless an older lookup that is still running fills the lists
    // again.
    boundReal.clear();
    boundDemo.clear();
    demoList.clear();
    realList.clear();
    // The login password is guarded by the lock and is copied under it; companyId and bindPassword
    // below are UI-thread fields, which is why this method must run on that thread.
    query.loginPassword = loginPassword;
  }
  query.phone = phoneText;
  query.password = passwordText;
  query.mode = mode;
  query.context = context;
  query.companyId = companyId;
  query.bindPassword = bindPassword;
  // Called with the lock released: a test's taker may run the request right here, and its callback
  // must not run under the lock.
  StartRequest(std::make_unique<PhoneQueryRequest>(std::move(query)));
  return 0;
}

void Logic::LoginByPhone(const CString& phoneText, const CString& passwordText, HWND window) {
  {
    CScopedLock hold(lock_);
    // Stored before the lookup starts, because StartPhoneQuery copies loginPassword into the query
    // and the login record reports that copy. Both values are kept even when the phone test below
    // fails and no lookup follows.
    loginPhone = CStringToStdString(phoneText);
    loginPassword = CStringToStdString(passwordText);
  }
  if (IsPhoneNumber(phoneText)) StartPhoneQuery(phoneText, passwordText, 0, window);
}

// Works in three stages: the transfer without the lock, then parsing and record building in one
// hold, then delivery without the lock again. The builders read the lists the parser has just
// filled, so the second stage must not be split.
int Logic::getcustomerbymobile(const PhoneQuery& query) {
  {
    CScopedLock hold(lock_);
    queryPhone = query.phone;
    queryPassword = query.password;
  }
  // The clock gives seconds and the literal 000 after it makes milliseconds: 1700000000 becomes
  // 1700000000000.
  const CString param = FormatString(u"mobileNo=%s&mobilePrefix=%s&password=%s&_url=%s&_timestamp=%I64d000",
                                     query.phone, u"86", query.password, kLookupPath, _time64(nullptr));
  WriteLog(3, u"[realdemo] logic::getcustomerbymobile phone=%s, companyid=%d", query.phone, query.companyId);
  std::string reply;
  int length = 0;
  // Runs unlocked because it blocks for the whole transfer and takes the lock itself to record the
  // outcome.
  int result = postrecenterurlparam(param, reply, length);

  // The reply, the lists and the record are one step under the lock, so a lookup running beside
  // this one can neither mix its accounts in nor read half of them.
  PhoneLoginResult* login = nullptr;
  DemoListResult* demo = nullptr;
  AccountListResult* real = nullptr;
  AccountListResult* list = nullptr;
  {
    // The parser, the classification and the phone count take this lock again on the same thread,
    // so it has to be re-enterable.
    CScopedLock hold(lock_);
    boundReal.clear();
    boundDemo.clear();
    demoList.clear();
    realList.clear();
    if (result == 0) {
      // From here on the result is the parser's status instead of the transfer's 0, and that
      // status is what the record carries.
      result = parsephoneaccountjson(reply);
    } else {
      // A transfer that failed carries no service error: none of an earlier reply may show.
      lastErrorCode.clear();
      lastErrorMessage.clear();
    }
    WriteLog(3, u"[realdemo] logic::getcustomerbymobile  ret=[%d]", result);
    // At most one of the four pointers is set, and a mode outside 0 to 4 builds and delivers
    // nothing. Modes 3 and 4 share a builder and a slot; the flag in the record tells them apart.
    switch (query.mode) {
      case 0: login = BuildLoginResult(query, result); break;
      case 1: demo = BuildDemoListResult(query, result); break;
      case 2: real = BuildRealQueryResult(query, result); break;
      case 3: list = BuildRealListResult(query, result, 0); break;
      case 4: list = BuildRealListResult(query, result, 1); break;
      default: break;
    }
  }
  // The context comes from the query and not from callbackContext, which a later lookup may have
  // replaced by now. Each record belongs to the callback once delivered.
  if (login) Deliver(phoneLoginSlot, query.context, login, u"phone login");
  if (demo) Deliver(demoQuerySlot, query.context, demo, u"demo list");
  if (real) Deliver(realQuerySlot, query.context, real, u"real query");
  if (list) Deliver(realListSlot, query.context, list, u"real list");
  return result;
}

// Reads from the outside in: the envelope's code, the result's code, the login's own accounts, the
// two account lists, and last an error object beside a success. Any member of the wrong type ends
// in the unreadable path, whatever has been read by then.
int Logic::parsephoneaccountjson(const std::string& reply) {
  CScopedLock hold(lock_);
  lastErrorCode.clear();
  lastErrorMessage.clear();
  // The lists hold what this reply holds (a lookup starts with them empty).
  boundReal.clear();
  boundDemo.clear();
  demoList.clear();
  realList.clear();
  Json::Value root;
  ReplyReader read;
  // A reply can turn out bad halfway through a list, so the accounts taken so far are thrown away;
  // a builder then sees empty lists and not a partial set.
  auto unreadable = [&] {
    boundReal.clear();
    boundDemo.clear();
    demoList.clear();
    realList.clear();
    lastErrorMessage = BadReplyText();
    WriteLog(1, u"[realdemo] logic::parsephoneaccountjson error ret=[%s]", LogExcerpt(reply));
    return -1;
  };
  if (!ReplyReader::Parse(reply, root) || !root.isObject()) return unreadable();
  const std::string code = read.String(root, "code");
  if (read.Bad()) return unreadable();
  if (code != "SUCCESS") {
    // The shown text is the general bad-reply text, not the service's own string. Without a string
    // there the message stays empty.
    if (ReplyReader::Member(root, "error").isString()) lastErrorMessage = BadReplyText();
    WriteLog(1, u"[realdemo] logic::parsephoneaccountjson code error ret=[%s]", LogExcerpt(reply));
    return 1;
  }
  const Json::Value& r = read.Object(root, "result");
  const std::string resultCode = read.String(r, "code");
  // Fetched before the code is tested because both outcomes use it: a refusal takes its code and
  // message from it, and a success that carries it ends as 5.
  const Json::Value& error = read.Object(r, "error");
  if (read.Bad()) return unreadable();
  if (resultCode != "OK") {
    lastErrorCode = read.String(error, "code");
    lastErrorMessage = read.String(error, "message");
    if (read.Bad()) return unreadable();
    boundReal.clear();
    boundDemo.clear();
    demoList.clear();
    realList.clear();
    WriteLog(1, u"[realdemo] logic::parsephoneaccountjson resultcode error ret=[%s]", LogExcerpt(reply));
    return 2;
  }

  // One object describes both environments, so it can yield a real record, a demo record, both or
  // neither. A reply without it goes on to the lists.
  const Json::Value& own = read.Object(r, "result");
  if (own.isObject()) {
    CustomerInfo realInfo, demoInfo;
    const int company = read.Int(own, "companyId");
    const std::string realNumber = read.String(own, "customerNumber");
    const std::string demoNumber = read.String(own, "demoCustomerNumber");
    const unsigned realId = read.UInt(own, "vrm2CustomerId");
    const int demoId = read.Int(own, "vrm2DemoCustomerId");
    const BYTE match = read.Bool(own, "matchPassword") ? 1 : 0;
    const std::string mobile = read.String(own, "mobilePhone");
    const std::string prefix = read.String(own, "mobilePhonePrefix");
    const std::string ownUuid = read.String(own, "uuid");
    // Tested before the first member is written, so a wrong type in this object leaves the uuid,
    // the phone and the ids as they were.
    if (read.Bad()) return unreadable();
    uuid = ownUuid;
    phone = Wide(mobile);
    realCustomerId = demoCustomerId = int(realId);
    // An empty number means no own account in that environment: a real number with an empty demo
    // number gives one boundReal entry and an empty boundDemo. Neither bound list ever holds more
    // than one entry. The values are positional and must follow the member order of CustomerInfo.
    if (!realNumber.empty())
      boundReal.push_back({0, company, int(realId), realNumber, 1, mobile, prefix, ownUuid, match});
    if (!demoNumber.empty())
      boundDemo.push_back({1, company, demoId, demoNumber, 1, mobile, prefix, ownUuid, match});
  }
  const Json::Value& context = read.Object(r, "context");
  if (read.Bad()) return unreadable();
  if (context.isObject()) {
    // Pairs each array's key with its type and target list, so one loop serves both. The types
    // match the own accounts above: 0 real, 1 demo.
    const struct {
      const char* key;
      int type;
      CustomerList* list;
    } lists[] = {{"realCustomerList", 0, &realList}, {"demoCustomerList", 1, &demoList}};
    for (const auto& l : lists) {
      const Json::Value& items = read.Array(context, l.key);
      if (read.Bad()) return unreadable();
      for (const Json::Value& item : items) {
        CustomerInfo info;
        // One malformed entry rejects the whole reply, including the entries already accepted.
        if (!ReadCustomer(item, l.type, info)) return unreadable();
        l.list->push_back(info);
      }
    }
  }
  // The lists stay filled here, unlike after a refusal, so the record can carry accounts together
  // with the result 5.
  if (error.isObject()) {
    lastErrorCode = read.String(error, "code");
    lastErrorMessage = read.String(error, "message");
    if (read.Bad()) return unreadable();
    return 5;
  }
  return 0;
}

// Needs the lock held by the caller. An empty list leaves its front as it was, so test the bound
// list before relying on the front.
void Logic::RefreshFronts() {
  if (!boundReal.empty()) realFront = boundReal.front();
  if (!boundDemo.empty()) demoFront = boundDemo.front();
}

// Picks the class from which environments have an own account, which have any account, and whether
// several demo accounts are listed. With one own real account, no own demo and one listed demo,
// anyDemo is true and many is false, giving kAccountsOwnRealListedDemo.
int Logic::ClassifyAccounts() {
  CScopedLock hold(lock_);
  RefreshFronts();
  const bool ownReal = !boundReal.empty();
  const bool ownDemo = !boundDemo.empty();
  // Counts listed demo accounts only: an own demo account plus one listed entry is not many.
  const bool many = demoList.size() >= 2;
  const bool anyReal = !boundReal.empty() || !realList.empty();
  const bool anyDemo = !boundDemo.empty() || !demoList.empty();
  // The order matters: once this case is out, anyDemo in the next line can only come from
  // demoList, and anyReal in the ownDemo case only from realList.
  if (ownReal && ownDemo) return many ? kAccountsOwnRealAndDemoManyDemo : kAccountsOwnRealAndDemo;
  if (ownReal) return !anyDemo ? kAccountsOwnReal : (many ? kAccountsOwnRealManyDemo : kAccountsOwnRealListedDemo);
  if (ownDemo)
    return anyReal ? (many ? kAccountsOwnDemoListedRealManyDemo : kAccountsOwnDemoListedReal)
                   : (many ? kAccountsOwnDemoManyListed : kAccountsOwnDemo);
  // No own account is left at this point, so both flags now speak of the lists alone.
  if (anyReal) return many ? kAccountsListedRealManyDemo : (anyDemo ? kAccountsListedRealAndDemo : kAccountsListedReal);
  return many ? kAccountsManyListedDemo : (anyDemo ? kAccountsListedDemo : kAccountsNone);
}

int Logic::CountRealByPhone() {
  CScopedLock hold(lock_);
  // Converted once and compared with the number alone; the prefix plays no part. If two of three
  // listed accounts have the lookup's phone, the count is 2.
  const std::string wanted = CStringToStdString(queryPhone);
  int count = 0;
  for (const CustomerInfo& info : realList)
    if (info.mobilePhone == wanted) ++count;
  return count;
}

// Needs the lock held by the caller, and the lists must already hold this lookup's reply. The
// choice is made in the slot's working record and then copied into a new record, which the caller
// must deliver.
PhoneLoginResult* Logic::BuildLoginResult(const PhoneQuery& query, int result) {
  // Set again because another lookup may have replaced both while this one was waiting for its
  // transfer.
  queryPhone = query.phone;
  queryPassword = query.password;
  PhoneLoginResult& w = phoneLoginSlot.working;
  // Also refreshes realFront and demoFront, so it must come before the reads of them below.
  const int classification = ClassifyAccounts();
  const bool hasReal = !boundReal.empty();
  const bool hasDemo = !boundDemo.empty();
  const bool many = demoList.size() >= 2;

  // Falls back to the first listed real account when there is no own one. The demo flag has no
  // such fallback and is 0 without an own demo account.
  const BYTE realMatch = hasReal ? realFront.matchPassword : (!realList.empty() ? realList.front().matchPassword : 0);
  const BYTE demoMatch = hasDemo ? demoFront.matchPassword : 0;
  if (hasReal) w.realAccount = realFront.customerNumber;
  else if (!realList.empty()) w.realAccount = realList.front().customerNumber;
  if (hasDemo) w.demoAccount = demoFront.customerNumber;
  else if (!demoList.empty()) w.demoAccount = demoList.front().customerNumber;

  int status = 0;
  // An own real account decides alone, even beside an own demo account. If its password does not
  // match, the listed demo accounts choose the status: two give kPhoneStatusManyAccounts, one
  // gives kPhoneStatusNoAccount.
  if (hasReal) {
    w.envReal = 1;
    w.matchPassword = realFront.matchPassword;
    if (realFront.matchPassword) {
      w.account = realFront.customerNumber;
      status = kPhoneStatusRealAccount;
    } else {
      status = many ? kPhoneStatusManyAccounts : kPhoneStatusNoAccount;
    }
  } else if (hasDemo) {
    w.envReal = 0;
    w.matchPassword = demoFront.matchPassword;
    // Several listed demo accounts outrank the own one: the status then asks for a choice and the
    // own number is not put into the account field.
    if (many) {
      status = kPhoneStatusManyDemo;
    } else {
      w.account = demoFront.customerNumber;
      status = kPhoneStatusDemoAccount;
    }
  } else if (many) {
    w.envReal = 0;
    status = kPhoneStatusManyDemo;
  } else {
    status = kPhoneStatusNoAccount;
  }
  w.status = status;
  w.byPhone = 1;
  w.result = result;
  // The password given to LoginByPhone, which can differ from the query's when the lookup was
  // started directly.
  w.password = query.loginPassword;

  // A separate heap copy, because the callback becomes its owner while the working record stays in
  // the slot.
  auto* record = new PhoneLoginResult;
  record->envReal = w.envReal;
  record->byPhone = w.byPhone;
  record->status = w.status;
  record->account = w.account;
  record->password = w.password;
  record->errorCode = lastErrorCode;
  record->errorMessage = lastErrorMessage;
  record->transferCode = lastTransferCode;
  record->transferText = lastTransferText;
  record->result = result;
  record->matchPassword = w.matchPassword;
  record->realAccount = w.realAccount;
  record->demoAccount = w.demoAccount;
  record->classification = classification;
  record->realMatchPassword = realMatch;
  record->demoMatchPassword = demoMatch;
  WriteLog(1, u"[realdemo] logic::loginbyphone callback envreal=%d,loginbyphone=%d,status=%d,acc=%S,errcode=%S,errmsg=%s",
           record->envReal, record->byPhone, record->status, record->account, record->errorCode,
           Wide(record->errorMessage));
  // The login counts as made by phone only after a clean result of 0; any other result, 5
  // included, makes GetUserName return the account.
  byPhone = result == 0 ? 1 : 0;
  return record;
}

// Needs the lock held by the caller. Like the login builder, it fills the slot's working record
// and returns a new copy for delivery.
DemoListResult* Logic::BuildDemoListResult(const PhoneQuery& query, int result) {
  queryPhone = query.phone;
  queryPassword = query.password;
  RefreshFronts();
  DemoListResult& w = demoQuerySlot.working;
  w.accounts = demoList;
  w.uuid = uuid;
  int status = 1;
  // An own demo account (3) comes before several listed ones (2), then a single listed one (4);
  // with none the status stays 1. Two listed accounts and an own one therefore still give 3, and
  // the full list travels in the record either way.
  if (!boundDemo.empty()) {
    w.account = demoFront.customerNumber;
    w.matchPassword = demoFront.matchPassword;
    status = 3;
  } else if (demoList.size() >= 2) {
    status = 2;
  } else if (demoList.size() == 1) {
    w.matchPassword = demoList.front().matchPassword;
    status = 4;
  }
  w.result = result;
  w.status = status;
  const int classification = ClassifyAccounts();

  auto* record = new DemoListResult;
  record->account = w.account;
  record->status = w.status;
  record->uuid = w.uuid;
  record->result = w.result;
  record->matchPassword = w.matchPassword;
  record->accounts = w.accounts;
  record->errorCode = lastErrorCode;
  record->errorMessage = lastErrorMessage;
  record->transferText = lastTransferText;
  record->resultText = std::to_string(result);
  record->classification = classification;
  WriteLog(3, u"[realdemo] logic::querydemobyreal acc=%S,status=%d,uuid=%S,errcode=%S,errmsg=%s", record->account,
           status, record->uuid, record->errorCode, Wide(record->errorMessage));
  return record;
}

AccountListResult* Logic::BuildRealQueryResult(const PhoneQuery& query, int result) {
  queryPhone = query.phone;
  queryPassword = query.password;
  RefreshFronts();
  AccountListResult& w = realQuerySlot.working;
  // Compares with queryPhone, so it has to follow the assignment above.
  const int byPhoneCount = CountRealByPhone();
  const std::string passwordText = CStringToStdString(query.bindPassword);
  int status = 1;
  // 4 means an own real account, 2 means none but at least one listed under the lookup's phone,
  // and 1 neither. The password is put in only for 4 and 2.
  if (!boundReal.empty()) {
    w.account = realFront.customerNumber;
    w.password = passwordText;
    status = 4;
  } else if (byPhoneCount > 0) {
    w.password = passwordText;
    status = 2;
  } else {
    w.account = demoFront.mobilePhone;
  }
  w.result = result;
  w.status = status;
  const int classification = ClassifyAccounts();

  auto* record = new AccountListResult;
  record->account = w.account;
  record->password = w.password;
  record->status = w.status;
  record->uuid = uuid;
  record->result = result;
  record->errorCode = lastErrorCode;
  record->errorMessage = lastErrorMessage;
  record->transferText = lastTransferText;
  record->resultText = std::to_string(result);
  record->classification = classification;
  // Status 2 hands over the whole real list, not just the entries that matched the phone.
  const CustomerList* source = status == 2 ? &realList : status == 4 ? &boundReal : &w.accounts;
  record->accounts = *source;
  // The account is the last of the list handed over: with A and B listed, it is B. For status 4
  // this is the same own account as before, since that list has a single entry.
  if (status != 1 && !source->empty()) record->account = source->back().customerNumber;
  WriteLog(3, u"[realdemo] logic::querydemobyreal acc=%S,status=%d", record->account, status);
  return record;
}

// Builds straight into the new record and leaves the slot's working record alone. Needs the lock
// held by the caller.
AccountListResult* Logic::BuildRealListResult(const PhoneQuery& query, int result, int flag) {
  queryPhone = query.phone;
  queryPassword = query.password;
  // 0 stands for an own real account here and 1 for none, unlike the numbering of the other
  // builders.
  const int status = boundReal.empty() ? 1 : 0;
  const int classification = ClassifyAccounts();
  auto* record = new AccountListResult;
  record->account = CStringToStdString(query.phone);
  record->password = CStringToStdString(query.password);
  record->status = status;
  record->result = result;
  record->uuid = uuid;
  record->errorCode = lastErrorCode;
  record->errorMessage = lastErrorMessage;
  record->classification = classification;
  record->resultText = std::to_string(result);
  record->transferText = lastTransferText;
  record->accounts = status == 0 ? boundReal : realList;
  // Replaces the phone set above with the last account's number; with no accounts, the phone stays
  // as the account. The phone also travels in its own field.
  if (!record->accounts.empty()) record->account = record->accounts.back().customerNumber;
  record->flag = flag;
  record->phone = CStringToStdString(query.phone);
  return record;
}

// Builds and delivers from the lists as they stand, without a request; the result passed in is
// only reported.
int Logic::OnLoginByPhoneResult(const PhoneQuery& query, int result) {
  PhoneLoginResult* record = nullptr;
  {
    CScopedLock hold(lock_);
    record = BuildLoginResult(query, result);
  }
  // Read before delivery, because the callback owns the record afterwards and may have freed it.
  const int status = record->status;
  Deliver(phoneLoginSlot, query.context, record, u"phone login");
  return status;
}

// Same steps for mode 1: build under the lock, save the status, deliver unlocked.
int Logic::querydemobyreal(const PhoneQuery& query, int result) {
  DemoListResult* record = nullptr;
  {
    CScopedLock hold(lock_);
    record = BuildDemoListResult(query, result);
  }
  const int status = record->status;
  Deliver(demoQuerySlot, query.context, record, u"demo list");
  return status;
}

int Logic::OnRealQueryResult(const PhoneQuery& query, int result) {
  AccountListResult* record = nullptr;
  {
    CScopedLock hold(lock_);
    record = BuildRealQueryResult(query, result);
  }
  const int status = record->status;
  Deliver(realQuerySlot, query.context, record, u"real query");
  return status;
}

int Logic::OnRealListResult(const PhoneQuery& query, int result, int flag) {
  AccountListResult* record = nullptr;
  {
    CScopedLock hold(lock_);
    // The flag goes into the record unchanged; getcustomerbymobile passes 0 for mode 3 and 1 for
    // mode 4.
    record = BuildRealListResult(query, result, flag);
  }
  const int status = record->status;
  Deliver(realListSlot, query.context, record, u"real list");
  return status;
}

Logic::LookupState Logic::GetLookupState() const {
  // One hold for the whole copy, so a worker cannot replace the lists halfway through it.
  CScopedLock hold(lock_);
  LookupState state;
  state.boundReal = boundReal;
  state.boundDemo = boundDemo;
  state.demoList = demoList;
  state.realList = realList;
  state.uuid = uuid;
  state.phone = phone;
  state.realCustomerId = realCustomerId;
  state.demoCustomerId = demoCustomerId;
  state.lastErrorCode = lastErrorCode;
  state.lastErrorMessage = lastErrorMessage;
  return state;
}
