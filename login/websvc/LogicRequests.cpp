// Logic's other requests: the bind of a trading account, the new demo account, the activation
// time, the download worker, and the query strings of the account web pages.
#include <algorithm>

#include "core/AesCipher.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/Rsa.h"
#include "core/ScopedLock.h"
#include "core/StringConvert.h"
#include "login/websvc/AccountErrorText.h"
#include "login/websvc/Logic.h"
#include "trading/JsonReply.h"
#include "login/websvc/ReplyReader.h"
#include "platform/win/Clock.h"
#include "platform/win/Paths.h"

// Company 2 has a key of its own; any other number, known or not, falls to the shared
// kWebParamKey. A company added to the switches below therefore uses the shared key until it gets
// a case here.
std::string SelectPageKey(int company) { return company == 2 ? kWebParamKey2 : kWebParamKey; }

namespace {

// Id of the text that the activation-time parser puts in lastErrorMessage, both for a reply it
// cannot read and for one that carries an error string.
constexpr UINT kLogicRequestsTextBadReply = 26057;

CString LogicRequestsWide(const std::string& utf8) { return CString::FromUtf8(utf8); }

// The input passes through c_str(), so text after a zero byte is not enciphered. The result is hex
// digits, which need no escaping in a JSON string or a query; the callers below join it in
// directly for that reason.
std::string Encipher(int company, const std::string& ansi) {
  return CAesCipher(SelectPageKey(company)).EncryptToHex(ansi.c_str());
}

// Carries its own copy of the request's values to the worker. A second StartNewDemoAccount
// overwrites Logic's members but cannot change a request that is already started.
struct NewDemoWork : Logic::Request {
  Logic::NewDemoRequest request;
  void Run(Logic& logic) override { logic.newdemoaccount(request); }
};

// Holds the arguments of one download by value, so threaddownload does not depend on the download
// members of Logic, which describe only the latest start.
struct DownloadRequest : Logic::Request {
  CString url;
  UINT message = 0;
  int queryType = 0;
  HWND window = nullptr;
  void Run(Logic& logic) override { logic.threaddownload(url, message, queryType, window); }
};

}  // namespace

// --- bind

bool Logic::StartBindCustomer(int real, const CString& customerNumber, const CString& passwordText, HWND window) {
  // Any nonzero value becomes 1, and this normalised flag, not the caller's value, is what the
  // request carries.
  bindIsReal = real ? 1 : 0;
  bindCustomerNumber = customerNumber;
  bindPassword = passwordText;
  bindWindow = window;
  (real ? realBindPending : demoBindPending) = 1;
  WriteLog(1, u"[realdemo]: post request BindCustomer %s acc=%s", real ? u"real" : u"demo", customerNumber);
  // The request gets its own copies; the bind members above are replaced by the next start.
  auto request = std::make_unique<Logic::BindRequest>();
  request->customerNumber = customerNumber;
  request->password = passwordText;
  request->real = bindIsReal;
  request->window = window;
  return StartRequest(std::move(request));
}

// Posts the bind, lets ParseBindCustomerReply fill lastBind, then sends a private copy of it to
// the window. The return value and wParam are both the parser's status. A failed transfer shows in
// the record's code and errorCode.
int Logic::BindCustomer(const CString& customerNumber, const CString& passwordText, int real, HWND window) {
  // "%%2F" is written as a literal "%2F", because this text is itself the format string. The "000"
  // after the seconds makes milliseconds: 1700000000 becomes 1700000000000.
  const CString param = FormatString(
      u"customerNumber=%s&tradeEnvironment=%s&password=%s&_url=%%2Frelated_account%%2FbindCustomer&_timestamp=%I64d000",
      customerNumber, real ? u"REAL" : u"DEMO", passwordText, _time64(nullptr));
  std::string reply;
  int length = 0;
  const int transfer = postrecenterurlparam(param, reply, length);
  const int status = ParseBindCustomerReply(reply);  // an empty reply parses as "not JSON"

  auto* record = new BindResult;
  {
    // lastBind is shared by all binds, so it is copied under the lock; the remaining fields are
    // then filled in the private copy without holding it.
    CScopedLock hold(lock_);
    *record = lastBind;
    if (transfer != 0) {
      // The transfer failed: say so, never an earlier bind's answer.
      record->code = -1;
      // Transfer codes are moved up by 3000 to keep them apart from the service's own codes: 7
      // becomes "3007". The value -10 is passed on unchanged and without a text.
      record->errorCode = std::to_string(transfer == -10 ? transfer : transfer + 3000);
      record->errorMessage = transfer == -10 ? std::string() : lastTransferText;
    }
  }
  // The environment, number and password of the request replace those taken from the reply. The
  // number the service answered with is therefore not in the posted record; it stays readable
  // through GetLastBind.
  record->isReal = real ? 1 : 0;
  record->customerNumber = CStringToStdString(customerNumber);
  record->password = CStringToStdString(passwordText);
  if (real) realBindPending = 1;
  const UINT message = real ? WM_BIND_REAL_RESULT : WM_BIND_DEMO_RESULT;
  // The record belongs to the receiver once it is posted, so it must not be touched after this
  // call. The deleter goes along with it because lParam alone does not tell its type.
  if (!PostMessageW(window, message, WPARAM(status), LPARAM(record), DeleteLParam<BindResult>))
    WriteLog(1, u"[realdemo] logic::BindCustomer the result window is gone");
  return status;
}

// Returns -1 when the reply is not a JSON object, -3 when the outer code is not "SUCCESS", -2 when
// a member has the wrong shape and -5 when the service names an error. Otherwise the "ok" flag
// decides between 0 and -1, so -1 has two meanings.
int Logic::ParseBindCustomerReply(const std::string& reply) {
  CScopedLock hold(lock_);
  // Reset first: a reply that cannot be read must not leave an earlier bind's answer behind.
  lastBind = BindResult();
  // Sets the code to -1 whatever the status, so a reader of lastBind needs to test only the code.
  // Fields filled before a late failure, such as the customer number, stay in place and count for
  // nothing while the code is -1.
  auto fail = [this](int status) {
    lastBind.code = -1;
    return status;
  };
  Json::Value root;
  ReplyReader read;
  if (!ReplyReader::Parse(reply, root) || !root.isObject()) return fail(-1);
  const Json::Value& code = ReplyReader::Member(root, "code");
  if (!code.isString() || code.asString() != "SUCCESS") return fail(-3);
  const Json::Value& result = ReplyReader::Member(root, "result");
  if (!result.isObject()) return fail(-2);
  const Json::Value& error = read.Object(result, "error");
  const std::string errorCode = read.String(error, "code");
  const std::string errorMessage = read.String(error, "message");
  if (read.Bad()) return fail(-2);
  // An error object with both texts empty does not end the parse: the -1 set here is provisional,
  // and the "ok" flag replaces it further down.
  if (error.isObject()) {
    lastBind.code = -1;
    lastBind.errorCode = errorCode;
    lastBind.errorMessage = errorMessage;
    if (!errorCode.empty() || !errorMessage.empty()) return -5;
  }
  const Json::Value& data = read.Object(result, "result");
  if (read.Bad()) return fail(-2);
  if (data.isObject()) {
    // The numbers come as JSON numbers; the demo one wins when both are there.
    const Json::Value& realNumber = ReplyReader::Member(data, "customerNumber");
    const Json::Value& demoNumber = ReplyReader::Member(data, "demoCustomerNumber");
    // A negative or quoted number is passed over without failing the reply, and customerNumber
    // then stays empty.
    if (realNumber.isUInt64()) {
      lastBind.customerNumber = std::to_string(realNumber.asUInt64());
      lastBind.isReal = 1;
    }
    if (demoNumber.isUInt64()) {
      lastBind.customerNumber = std::to_string(demoNumber.asUInt64());
      lastBind.isReal = 0;
    }
    lastBind.matchPassword = read.Bool(data, "matchPassword") ? 1 : 0;
    lastBind.uuid = read.String(data, "uuid");
    lastBind.mobilePhone = read.String(data, "mobilePhone");
    if (read.Bad()) return fail(-2);
  }
  const Json::Value& ok = ReplyReader::Member(result, "ok");
  // Success needs a real JSON true. A missing "ok", or the string "true", gives -1 even when no
  // error text came.
  lastBind.code = ok.isBool() && ok.asBool() ? 0 : -1;
  lastBind.errorCode = errorCode;
  lastBind.errorMessage = errorMessage;
  return lastBind.code;
}

// Returns a copy, so the caller can go on reading it while a later bind resets lastBind.
BindResult Logic::GetLastBind() const {
  CScopedLock hold(lock_);
  return lastBind;
}

// --- new demo account

int Logic::StartNewDemoAccount(const CString& uuidText, const CString& login, const CString& phoneText) {
  auto work = std::make_unique<NewDemoWork>();
  {
    CScopedLock hold(lock_);
    uuid = CStringToStdString(uuidText);
    newDemoLogin = CStringToStdString(login);
    newDemoPhone = CStringToStdString(phoneText);
    // The braces fill NewDemoRequest by position, so this order must follow the order of its
    // fields. Taking all values under one lock keeps a concurrent change from mixing two requests.
    work->request = {uuid, newDemoLogin, newDemoPhone, CStringToStdString(queryPhone), companyId, callbackContext};
  }
  StartRequest(std::move(work));
  return 0;
}

// Builds the body in the form each company's service takes, posts it, reads the reply into the
// slot's working record and delivers a copy. Companies 1 and 8 send queryPhone and share a parser;
// company 2 sends the phone given at the start and has its own parser.
void Logic::newdemoaccount(const NewDemoRequest& r) {
  const CString url = GetWebUrl();
  std::string body;
  switch (r.companyId) {
    case 1:
      body = "{\"openFrom\":\"plo_q\",\"mobilePrefix\":\"86\",\"relateCustomerUuid\":\"" + Encipher(1, r.uuid) +
             "\",\"mobilePhone\":\"" + Encipher(1, r.queryPhone) + "\"}";
      break;
    case 2: {
      // The page query takes the national number: every leading "8" and "6" goes.
      const std::size_t start = r.phone.find_first_not_of("86");
      // "8613000000000" has its first other character at index 2 and gives "13000000000". A phone
      // made up only of these two digits, or an empty one, has no such index; substr would throw
      // on npos, hence the test.
      const std::string national = start == std::string::npos ? std::string() : r.phone.substr(start);
      body = CStringToStdString(BuildWebPageQuery(2, StdStringToCString(r.login), StdStringToCString(national), u"",
                                                  StdStringToCString(r.uuid)));
      // The query is built to follow a page address, so it starts with "?"; as a post body it must
      // start with the first field name.
      if (!body.empty() && body[0] == '?') body.erase(0, 1);
      break;
    }
    case 8:
      body = "mobileNo=" + Encipher(8, r.queryPhone) + "&uuid=" + Encipher(8, r.uuid);
      break;
    default:
      break;
  }
  WriteLog(3, u"[realdemo] logic::newdemoaccount url=[%s], param=[%S]", url, body);
  const std::string urlText = CStringToStdString(url);
  std::string reply;
  int length = 0;
  // The transfer needs no check of its own here: an empty reply is not JSON, and the parsers turn
  // it into status -1 with "parse json error".
  CHttpClient::GetInstance()->Post(urlText.c_str(), urlText.c_str(), body.c_str(), reply, length, true, true, true);
  WriteLog(3, u"[realdemo] logic::newdemoaccount post ret=[%s]", LogExcerpt(reply));

  NewDemoResult* record = nullptr;
  {
    // The lock spans both the parse and the copy; otherwise another worker could refill the
    // working record in between and this request would deliver that answer. The parsers and
    // RefuseNewDemo take lock_ again on the same thread, so it has to be a lock that its holder
    // can re-enter.
    CScopedLock hold(lock_);
    if (r.companyId == 2) parsenewdemojson2(reply);
    else if (r.companyId == 1 || r.companyId == 8) parsenewdemojson(reply);
    else RefuseNewDemo(-1, "no new-demo service for this company");
    record = new NewDemoResult(newDemoSlot.working);
  }
  // Logged before Deliver, because the record belongs to the receiver afterwards and may already
  // be deleted.
  WriteLog(1, u"[realdemo] logic::newdemoaccount result: status=%d,demoacc=%S,errcode=%S,errmsg=%S", record->status,
           record->account, record->errorCode, record->errorMessage);
  Deliver(newDemoSlot, r.context, record, u"new demo account");
}

// Makes the working record a refusal without account or password. With an empty message the error
// texts already read from the reply are kept; with a message, that text replaces them and the
// error code is cleared.
void Logic::RefuseNewDemo(int status, const std::string& message) {
  CScopedLock hold(lock_);
  NewDemoResult& w = newDemoSlot.working;
  w.status = status;
  w.account.clear();
  w.password.clear();
  if (!message.empty()) {
    w.errorCode.clear();
    w.errorMessage = message;
  }
}

// Expects data.code "OK" and data.context with the account and password. The result is 0, or -1
// for unreadable JSON, -2 for another code, -3 for a missing context and -4 for a bad number or
// password. newdemoaccount does not use the return value; the receiver sees the record's status.
int Logic::parsenewdemojson(const std::string& reply) {
  CScopedLock hold(lock_);
  NewDemoResult& w = newDemoSlot.working;
  // Each reply is read into an empty refusal: no path hands on an earlier reply's account.
  w = NewDemoResult{};
  w.status = -1;
  Json::Value root;
  ReplyReader read;
  const bool json = ReplyReader::Parse(reply, root) && root.isObject();
  const std::string msg = json ? read.String(root, "msg") : std::string();
  if (!json || read.Bad()) {
    w.status = -1;
    w.account.clear();
    w.errorCode.clear();
    w.errorMessage = "parse json error";
    WriteLog(1, u"[realdemo] logic::parsenewdemojson error!");
    return -1;
  }
  // The one "msg" text fills both fields, and on success too. It is set before the checks so that
  // the refusals -2, -3 and -4 still carry it.
  w.errorCode = w.errorMessage = CStringToStdString(LogicRequestsWide(msg));
  const Json::Value& data = ReplyReader::Member(root, "data");
  const Json::Value& code = ReplyReader::Member(data, "code");
  if (!code.isString() || code.asString() != "OK") {
    w.status = -2;
    w.account.clear();
    WriteLog(1, u"[realdemo] logic::parsenewdemojson code error!");
    return -2;
  }
  const Json::Value& context = ReplyReader::Member(data, "context");
  if (!context.isObject()) {
    w.status = -3;
    w.account.clear();
    WriteLog(1, u"[realdemo] logic::parsenewdemojson account is NOT an OBJ!");
    return -3;
  }
  // "VRM2" is preferred; "customerNumber" is consulted only when that member is no string or is
  // empty.
  const Json::Value& named = ReplyReader::Member(context, "VRM2");
  std::string account = named.isString() ? named.asString() : std::string();
  if (account.empty()) {
    const Json::Value& number = ReplyReader::Member(context, "customerNumber");
    // A number is taken only when the account number can hold it: 1e85 is a broken reply, never
    // an arbitrary account (the record stays as it was, as for a member of another type).
    std::int64_t whole = 0;
    // A quoted number is taken as it stands; the range test below applies to JSON numbers only.
    if (number.isString()) account = number.asString();
    else if (JsonIntegerInRange(number, 0, INT64_MAX, &whole)) account = std::to_string(whole);
    else {
      WriteLog(1, u"[realdemo] logic::parsenewdemojson customerNumber is not an account number!");
      RefuseNewDemo(-4, "");
      return -4;
    }
  }
  const std::string passwordText = read.String(context, "password");
  if (read.Bad()) {
    RefuseNewDemo(-4, "");
    return -4;
  }
  // Account and password are stored only after the last check, so a refused reply never leaves
  // half an account in the record.
  w.password = passwordText;
  w.status = 0;
  w.account = account;
  return 0;
}

// Reads the flat reply of company 2: "code", "error" and an "account" object at the top level. As
// in parsenewdemojson, the record is reset to a refusal first and becomes a success only at the
// end.
int Logic::parsenewdemojson2(const std::string& reply) {
  CScopedLock hold(lock_);
  NewDemoResult& w = newDemoSlot.working;
  w = NewDemoResult{};
  w.status = -1;
  Json::Value root;
  ReplyReader read;
  if (!ReplyReader::Parse(reply, root) || !root.isObject()) {
    w.status = -1;
    w.account.clear();
    w.errorCode.clear();
    w.errorMessage = "parse json error";
    WriteLog(1, u"[realdemo] logic::parsenewdemojson error!");
    return -1;
  }
  const Json::Value& code = ReplyReader::Member(root, "code");
  if (!code.isString()) {
    WriteLog(1, u"[realdemo] logic::parsenewdemojson2 code error2!");
    RefuseNewDemo(-2, "");
    return -2;
  }
  if (code.asString() != "OK") {
    w.status = -2;
    w.account.clear();
    WriteLog(1, u"[realdemo] logic::parsenewdemojson2 code error!");
    return -3;
  }
  const Json::Value& error = ReplyReader::Member(root, "error");
  // An "OK" reply can still bring an error text. It is carried along in the record and does not
  // stop the account from being read.
  if (error.isString()) {
    w.errorMessage = error.asString();
    w.errorCode.clear();
  }
  const Json::Value& account = ReplyReader::Member(root, "account");
  const std::string number = read.String(account, "customerNumber");
  const std::string passwordText = read.String(account, "password");
  // Both texts are read before it is known that "account" is an object; nothing of them is stored
  // until this test has passed.
  if (!account.isObject() || read.Bad()) {
    w.status = -3;
    w.account.clear();
    WriteLog(1, u"[realdemo] logic::parsenewdemojson2 account is NOT an OBJ!");
    return -3;
  }
  w.account = number;
  w.password = passwordText;
  w.status = 0;
  return 0;
}

// --- activation time

int Logic::CheckAccountActivateTime() {
  // Runs the request on the calling thread and returns when the answer is in. A nonzero transfer
  // result is returned as it is; otherwise the parser's value is, where 2, not 0, means that the
  // reply was understood.
  int id = 0;
  {
    CScopedLock hold(lock_);
    id = CConfig::GetInstance()->IsDemo() ? demoCustomerId : realCustomerId;
  }
  // The path is an argument here, not part of the format string, so its "%2F" is not doubled as it
  // is in BindCustomer.
  const CString param = FormatString(u"vrm2CustomerId=%d&_url=%s&_timestamp=%I64d000", id,
                                     u"%2Faccount_ro%2FgetAccountInfoActivateTimeByVrm2CustomerId", _time64(nullptr));
  WriteLog(3, u"[Check Account Activate Time] Logic::CheckAccountActivateTime vrm2customerId=%d", id);
  std::string reply;
  int length = 0;
  int result = postrecenterurlparam(param, reply, length);
  // After a failed transfer the parser is skipped, so the activated flag and the parked product
  // types keep their earlier values.
  if (result == 0) result = parseAccountActivateTimeInfoJsonResult(reply);
  WriteLog(3, u"[Check Account Activate Time] Logic::CheckAccountActivateTime ret=[%d]", result);
  return result;
}

int Logic::parseAccountActivateTimeInfoJsonResult(const std::string& reply) {
  CScopedLock hold(lock_);
  lastErrorCode.clear();
  lastErrorMessage.clear();
  Json::Value root;
  ReplyReader read;
  const bool json = ReplyReader::Parse(reply, root) && root.isObject();
  // Without a JSON object, root only gives the reference something to bind to; the next test
  // returns before the list is used.
  const Json::Value& list = json ? read.Array(root, "result") : root;
  if (!json || read.Bad()) {
    lastErrorMessage = CStringToStdString(LoadTextRes(kLogicRequestsTextBadReply));
    WriteLog(1, u"[realdemo] logic::parseAccountActivateTimeInfoJsonResult error ret=[%s]", LogExcerpt(reply));
    return -1;
  }
  const Json::Value& code = ReplyReader::Member(root, "code");
  if (!code.isString() || code.asString() != "SUCCESS") {
    // The service's own error text is not passed on: a string there only decides whether the
    // general text is set. Without one, lastErrorMessage stays empty and the return value 1 is the
    // only sign.
    if (ReplyReader::Member(root, "error").isString())
      lastErrorMessage = CStringToStdString(LoadTextRes(kLogicRequestsTextBadReply));
    WriteLog(1, u"[realdemo] logic::parseAccountActivateTimeInfoJsonResult code error ret=[%s]", LogExcerpt(reply));
    return 1;
  }
  // A missing or empty list becomes a JSON null, so list[0] is not read out of range. It then
  // counts as "not activated", and the call still returns 2.
  const Json::Value& first = list.isArray() && !list.empty() ? list[0] : Json::Value::nullSingleton();
  // Only the presence of an "activateTime" object counts; its contents are not read. A null or a
  // plain number gives 0.
  activated = ReplyReader::Member(first, "activateTime").isObject() ? 1 : 0;
  CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
  // The settings come first, since the next line copies one of these two values into productType.
  CClientConfig::GetInstance()->GetPrdSettings(parked.productTypeNonActivated, parked.productTypeActivated);
  parked.productType = activated ? parked.productTypeActivated : parked.productTypeNonActivated;
  return 2;
}

int Logic::GetActivated() const {
  CScopedLock hold(lock_);
  return activated;
}

// Both ids change under one lock, so CheckAccountActivateTime cannot pick an id from a
// half-updated pair.
void Logic::SetCustomerIds(int real, int demo) {
  CScopedLock hold(lock_);
  realCustomerId = real;
  demoCustomerId = demo;
}

void Logic::SetCustomerId(bool demo, int id) {
  CScopedLock hold(lock_);
  (demo ? demoCustomerId : realCustomerId) = id;
}

// --- download

bool Logic::StartDownload(const CString& url, HWND window, UINT message, int queryType) {
  downloadUrl = url;
  downloadWindow = window;
  downloadMessage = message;
  downloadQueryType = queryType;
  // The worker uses the copies in this request; a second start changes only the members above.
  auto request = std::make_unique<DownloadRequest>();
  request->url = url;
  request->message = message;
  request->queryType = queryType;
  request->window = window;
  return StartRequest(std::move(request));
}

// Posts the part after the first "?" as the body to the part before it. The window gets a record
// whether or not the transfer worked, so a receiver must look at its status before using the data.
void Logic::threaddownload(const CString& url, UINT message, int queryType, HWND window) {
  WriteLog(3, u"[realdemo] logic::threaddownload msgid=%d,querytype=%d", message, queryType);
  const std::string text = CStringToStdString(url);
  // A URL without "?" is fetched whole with an empty body.
  const std::size_t mark = text.find('?');
  // "h/a/b?x=1" gives the base "h/a/b", the query "x=1" and the header "h/a". Without a "?", mark
  // is npos and substr takes the whole text.
  const std::string base = text.substr(0, mark);
  const std::string query = mark == std::string::npos ? std::string() : text.substr(mark + 1);
  // The slash is looked for in the base, not in the full text, so one inside the query cannot move
  // the cut.
  const std::size_t slash = base.rfind('/');
  const std::string header = slash == std::string::npos ? std::string() : base.substr(0, slash);
  std::string reply;
  int length = 0;
  const int result =
      CHttpClient::GetInstance()->Post(header.c_str(), base.c_str(), query.c_str(), reply, length, true, true, false);

  auto* record = new DownloadResult;
  record->window = window;
  // This is not the server's HTTP status: 200 stands for transfer result 0, and any other result
  // becomes 1.
  record->status = result == 0 ? 200 : 1;
  record->messageId = message;
  record->queryType = queryType;
  record->data.assign(reply.begin(), reply.end());
  // The zero byte lets the data be read as a C string and is not counted in length: "abc" gives
  // four bytes and length 3. An empty reply still has this one byte.
  record->data.push_back('\0');
  record->length = int(reply.size());
  if (record->length > 0) WriteLog(3, u"[realdemo] logic::threaddownload result=[%s]", LogExcerpt(reply));
  if (!PostMessageW(window, message, WPARAM(queryType), LPARAM(record), DeleteLParam<DownloadResult>))
    WriteLog(1, u"[realdemo] logic::threaddownload the result window is gone");
}

// --- login configuration

CString Logic::generanalloginconfigcenterurl(const CString& account, const CString& passwordText, int real) {
  WriteLog(1, u"[realdemo] logic::generanalloginconfigcenterurl account=%s,breal=%d", account, real);
  const CString loginName = GetLoginName();
  // The login name comes from the client file: it names the key file only when it is a plain file
  // name. An empty name gives "<folder>.pem", which is not there, so the built-in key serves.
  std::string keyPath;
  if (loginName.IsEmpty() || IsValidAccountName(loginName)) keyPath = ResolvePath(GetProgramFolder() + loginName + u".pem");
  // These fields are not readable in the finished URL: the whole text is enciphered into the
  // single "param" value. Only the login name stands beside it in clear, as "apiUser".
  const CString text =
      FormatString(u"userId=%s&password=%s&lang=%s&userType=%s&companyId=%d&platTypeKey=ploq&timeStamp=%I64d000",
                   account, passwordText, u"zh_CN", real ? u"REAL" : u"DEMO", companyId, _time64(nullptr));
  const std::string cipher = RsaEncryptPieces(CStringToStdString(text), keyPath.c_str());
  std::string escaped;
  if (cipher.empty()) {
    WriteLog(2, u"[realdemo] logic::generanalloginconfigcenterurl the parameter could not be enciphered");
  } else {
    // Sized for the cipher text, whatever its length.
    const int count = Base64Encode(cipher.data(), int(cipher.size()), nullptr);
    // One more character is kept for the terminating zero: 128 cipher bytes make 172 padded base64
    // characters and a buffer of 173. The max keeps a negative count from turning into a huge
    // size.
    std::u16string base64(std::size_t(std::max(count, 0)) + 1, u'\0');
    if (count > 0 && Base64Encode(cipher.data(), int(cipher.size()), base64.data(), count + 1) == count) {
      base64.resize(std::size_t(count));
      // Base64 can contain "+", "/" and "=", which have meanings of their own in a query, so they
      // must be escaped.
      escaped = UrlEncodeUtf8(CString(base64.c_str()));
    }
  }
  // When enciphering or encoding fails, the URL is still returned, with an empty "param"; the
  // caller gets no other sign of it.
  return FormatString(u"%s/loginApi?apiUser=%s&param=%s", CConfig::GetInstance()->GetNewsRedirectUrl(), loginName,
                      CString::FromUtf8(escaped));
}

// --- web pages

CString Logic::BuildWebPageQuery(int company, const CString& login, const CString& mobile, const CString& prefix,
                                 const CString& uuidText) {
  GetInstance();
  // The values are enciphered with the key of the same company whose field names are chosen below,
  // so both depend on one number.
  const CString l = StdStringToCString(Encipher(company, CStringToStdString(login)));
  const CString m = StdStringToCString(Encipher(company, CStringToStdString(mobile)));
  const CString u = StdStringToCString(Encipher(company, CStringToStdString(uuidText)));
  switch (company) {
    case 1: return FormatString(u"?&openFrom=plo_q&mobilePrefix=%s&mobileNo=%s&uuid=%s&login=%s", u"86", m, u, l);
    // newdemoaccount also sends this text as its post body, so a change of these fields affects
    // the new demo request as well as the page.
    case 2: return FormatString(u"?login=%s&mobile=%s&uuid=%s", l, m, u);
    case 8: return FormatString(u"?login=%s&mobileNo=%s&uuid=%s", l, m, u);
    // An unlisted company gives an empty string, without even the "?", which a caller can test
    // for.
    default: return CString();
  }
}
