// The account service's other operations: the bind reply and its posted result, the new-demo
// request bodies of each company and their replies, the web-page query strings, the activation
// time, and the download worker.
#include <gtest/gtest.h>

#include "LogicFixture.h"
#include "SlotRecorder.h"
#include "core/AesCipher.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"
#include "fakes/RecordingWindow.h"
#include "support/HttpTestServer.h"
#include "support/MessageLoop.h"
#include "support/RawTcp.h"

namespace {

// Expected fields are encrypted here with the same cipher class, so the comparisons show which key
// and which value each field uses, not whether the cipher itself is right.
std::string Hex1(const std::string& text) { return CAesCipher(kWebParamKey).EncryptToHex(text.c_str()); }
std::string Hex2(const std::string& text) { return CAesCipher(kWebParamKey2).EncryptToHex(text.c_str()); }

class AccountOperationsTest : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    InstallSlotRecorders();
  }
  void TearDown() override {
    // Logic is a singleton that outlives the test, so a company id changed by one test would
    // otherwise reach the next.
    Logic::GetInstance()->companyId = 1;
    LogicTest::TearDown();
  }
  static Logic* L() { return Logic::GetInstance(); }
  // Rewrites the whole ini file, so both URLs are replaced on each call and an omitted webUrl
  // becomes empty. The two product types written here, 5 and 3, are the values the activation test
  // expects back.
  void PointAt(const std::string& centerUrl, const std::string& webUrl = "") {
    home.Write("config/zkclt.ini", "[PhoneAccount]\nCenterUrl=" + centerUrl + "\nWebUrl=" + webUrl +
                                       "\nLoginName=\n[PrdSettings]\nPrdTypeNonAct=5\nPrdTypeAct=3\n");
  }
};

// The returned status tells the failures apart, while the stored code is just 0 or -1. A demo
// number takes precedence over a real one and clears isReal. With "ok" false the number is still
// stored, so a caller has to look at the code and not at whether a number is there.
TEST_F(AccountOperationsTest, BindRepliesAreReadIntoTheLastBind) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    int code;
    std::string number;
    BYTE isReal;
    std::string errorCode;
  } cases[] = {
      {"not json", "", -1, -1, "", 0, ""},
      {"refused", R"({"code":"BUSY","error":"x"})", -3, -1, "", 0, ""},
      {"no result", R"({"code":"SUCCESS","result":[1]})", -2, -1, "", 0, ""},
      {"error code", R"({"code":"SUCCESS","result":{"code":"FAIL","error":{"code":"X","message":""}}})", -5, -1, "", 0, "X"},
      {"real", R"({"code":"SUCCESS","result":{"code":"OK","ok":true,"result":{"customerNumber":61000001,"matchPassword":true,"uuid":"u","mobilePhone":"138"}}})",
       0, 0, "61000001", 1, ""},
      {"demo wins", R"({"code":"SUCCESS","result":{"code":"OK","ok":true,"result":{"customerNumber":61000001,"demoCustomerNumber":51000002}}})",
       0, 0, "51000002", 0, ""},
      {"not ok", R"({"code":"SUCCESS","result":{"code":"OK","ok":false,"result":{"customerNumber":61000001}}})", -1, -1,
       "61000001", 1, ""},
      {"a number as text is no number", R"({"code":"SUCCESS","result":{"ok":true,"result":{"customerNumber":"61000001"}}})",
       0, 0, "", 0, ""},
      {"matchPassword a string", R"({"code":"SUCCESS","result":{"ok":true,"result":{"matchPassword":"yes"}}})", -2, -1, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 4 is the "real" row; a row inserted above it would make this line prime the state with
    // another reply.
    L()->ParseBindCustomerReply(cases[4].reply);  // an earlier bind's answer never shows through
    EXPECT_EQ(L()->ParseBindCustomerReply(c.reply), c.status);
    const BindResult last = L()->GetLastBind();
    EXPECT_EQ(last.code, c.code);
    EXPECT_EQ(last.customerNumber, c.number);
    EXPECT_EQ(last.isReal, c.isReal);
    EXPECT_EQ(last.errorCode, c.errorCode);
  }
}

TEST_F(AccountOperationsTest, ABindWhoseTransferFailsSaysSo) {
  home.Write("public.pem", kBuiltInPublicKey);
  PointAt("http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()));
  // Leaves 61000001 as the last bind, so the 61000002 expected below proves that the failure
  // record is filled from the new request.
  L()->ParseBindCustomerReply(R"({"code":"SUCCESS","result":{"ok":true,"result":{"customerNumber":61000001}}})");
  RecordingWindow window;
  L()->realBindPending = 0;
  EXPECT_EQ(L()->BindCustomer(u"61000002", u"pw", 1, window.hwnd), -1);
  // The result is posted to the window, not sent, so nothing is received until the queue is
  // pumped.
  PumpMessages();
  const auto got = window.Of(WM_BIND_REAL_RESULT);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(int(got[0].wParam), -1);
  // The message carries a heap record in lParam and its receiver owns it; the unique_ptr frees it
  // here.
  std::unique_ptr<BindResult> record(reinterpret_cast<BindResult*>(got[0].lParam));
  EXPECT_EQ(record->code, -1);
  // The transfer failure 7 is reported as 7 + 3000, and the same number is repeated inside the
  // message text.
  EXPECT_EQ(record->errorCode, "3007");
  EXPECT_EQ(record->errorMessage, CStringToStdString(u"网络请求失败(3007)"));
  EXPECT_EQ(record->customerNumber, "61000002");
  EXPECT_EQ(record->password, "pw");
  EXPECT_EQ(record->isReal, 1);
  EXPECT_EQ(L()->realBindPending, 1);
}

// Company 1 sends JSON, companies 2 and 8 send form fields, and company 5 has an empty body but is
// still posted. Companies 1 and 8 use the fourth value of the request, 13800000009; company 2 uses
// the third, with its leading digits cut. There 8661234 becomes 1234: the 8 and both 6s go, not
// just one 86, whereas 8613800000001 loses two digits because the 1 stops the cut.
TEST_F(AccountOperationsTest, NewDemoBodiesByCompany) {
  HttpTestServer server([](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "{}"); });
  PointAt("", server.Url("/open"));
  const std::string uuid = "6f1c2a40-0001-4a5e-9c1d-000000000001";
  struct Case {
    int company;
    std::string phone;
    std::string body;
  } cases[] = {
      {1, "13800000001",
       R"({"openFrom":"plo_q","mobilePrefix":"86","relateCustomerUuid":")" + Hex1(uuid) + R"(","mobilePhone":")" +
           Hex1("13800000009") + R"("})"},
      {2, "8613800000001", "login=" + Hex2("80001") + "&mobile=" + Hex2("13800000001") + "&uuid=" + Hex2(uuid)},
      {2, "8661234", "login=" + Hex2("80001") + "&mobile=" + Hex2("1234") + "&uuid=" + Hex2(uuid)},
      {8, "13800000001", "mobileNo=" + Hex1("13800000009") + "&uuid=" + Hex1(uuid)},
      {5, "13800000001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.company);
    RecordingWindow window;
    L()->newdemoaccount({uuid, "80001", c.phone, "13800000009", c.company, window.hwnd});
    // Reading the newest request right after the call relies on newdemoaccount having finished its
    // transfer before it returns.
    const HttpTestServer::Request r = server.Requests().back();
    EXPECT_EQ(r.Method(), "POST");
    EXPECT_EQ(r.Target(), "/open");
    EXPECT_EQ(r.body, c.body);
    // The content type is the same for all rows, form-style and empty bodies included.
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    const auto got = Slot4::All();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().context, window.hwnd);
  }
}

// Serves `reply` to one new-demo request of `company` and returns the record delivered to slot 4.
class NewDemoReplyTest : public AccountOperationsTest {
 protected:
  // The server exists only inside this function and has a new address each time, so the
  // configuration is rewritten before the request. The window may be null because the answer is
  // taken from slot 4, not from a message.
  std::shared_ptr<NewDemoResult> Ask(int company, const std::string& reply) {
    HttpTestServer server([reply](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, reply); });
    PointAt("", server.Url("/open"));
    L()->newdemoaccount({"6f1c2a40-0001-4a5e-9c1d-000000000001", "80001", "13800000001", "13800000009", company,
                         nullptr});
    return Slot4::Last();
  }
};

// An empty VRM2 counts as missing and customerNumber is used instead. That may be a number or
// text, and a fraction is cut off: 51000103.9 gives 51000103. A reply without "msg" leaves the
// message empty. The Chinese message arrives as UTF-8 but is delivered in GBK, two bytes for each
// character.
TEST_F(NewDemoReplyTest, RepliesOfCompaniesOneAndEight) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
    int status;
    std::string account, password, message;
  } cases[] = {
      {"named", R"({"msg":"ok","data":{"code":"OK","context":{"VRM2":"51000101","password":"p1"}}})", 0, 0, "51000101", "p1", "ok"},
      {"number", R"({"msg":"ok","data":{"code":"OK","context":{"VRM2":"","customerNumber":51000102,"password":"p2"}}})", 0, 0,
       "51000102", "p2", "ok"},
      {"real number", R"({"data":{"code":"OK","context":{"customerNumber":51000103.9,"password":"p3"}}})", 0, 0, "51000103", "p3", ""},
      {"text", R"({"data":{"code":"OK","context":{"customerNumber":"51000104"}}})", 0, 0, "51000104", "", ""},
      {"chinese message", R"({"msg":"开户失败","data":{"code":"FAIL"}})", -2, -2, "", "", "\xBF\xAA\xBB\xA7\xCA\xA7\xB0\xDC"},
      {"no context", R"({"msg":"m","data":{"code":"OK","context":[1]}})", -3, -3, "", "", "m"},
      {"not json", "oops", -1, -1, "", "", "parse json error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(L()->parsenewdemojson(c.reply), c.result);
    // Both companies share one reply format, so the delivered status has to equal the parser's
    // return value for each.
    for (int company : {1, 8}) {
      const auto r = Ask(company, c.reply);
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, c.status);
      EXPECT_EQ(r->account, c.account);
      EXPECT_EQ(r->password, c.password);
      EXPECT_EQ(r->errorMessage, c.message);
    }
  }
}

// Here the account is an object at the top level. A refusal is the one row where the two numbers
// differ: the parser returns -3 but the record carries -2, and the server's "busy" is not passed
// on. When only the account is unusable, the server's error text is kept.
TEST_F(NewDemoReplyTest, RepliesOfCompanyTwo) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
    int status;
    std::string account;
    std::string message;
  } cases[] = {
      {"opened", R"({"code":"OK","error":"","account":{"customerNumber":"51000105","password":"p"}})", 0, 0, "51000105", ""},
      {"refused", R"({"code":"FAIL","error":"busy"})", -3, -2, "", ""},
      {"no account", R"({"code":"OK","error":"half","account":"51000106"})", -3, -3, "", "half"},
      {"not json", "", -1, -1, "", "parse json error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(L()->parsenewdemojson2(c.reply), c.result);
    const auto r = Ask(2, c.reply);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->account, c.account);
    EXPECT_EQ(r->errorMessage, c.message);
  }
}

TEST_F(NewDemoReplyTest, ARefusedReplyAfterAGoodOneIsARefusal) {
  // Each refusal follows an opened account: what is delivered is the refusal, never the account
  // (and password) of the reply before, which the switch dialog would log in to.
  struct Case {
    const char* name;
    int company;
    std::string good, refused;
  } cases[] = {
      {"number of another type", 1, R"({"data":{"code":"OK","context":{"VRM2":"51000101","password":"p1"}}})",
       R"({"data":{"code":"OK","context":{"customerNumber":true}}})"},
      {"number past any account", 1, R"({"data":{"code":"OK","context":{"VRM2":"51000101","password":"p1"}}})",
       R"({"data":{"code":"OK","context":{"customerNumber":1e85}}})"},
      {"password of another type", 8, R"({"data":{"code":"OK","context":{"VRM2":"51000101","password":"p1"}}})",
       R"({"data":{"code":"OK","context":{"VRM2":"51000107","password":7}}})"},
      {"code that is no text", 2, R"({"code":"OK","error":"","account":{"customerNumber":"51000105","password":"p"}})",
       R"({"code":5})"},
      {"no company service", 99, R"({"data":{"code":"OK","context":{"VRM2":"51000101","password":"p1"}}})",
       R"({"data":{"code":"OK","context":{"VRM2":"51000108","password":"p8"}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Company 99 cannot open an account, so its good reply goes through company 1. Its second
    // reply would also be a success there, which leaves the company id as the sole reason for the
    // refusal.
    const auto opened = Ask(c.company == 99 ? 1 : c.company, c.good);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->status, 0);
    ASSERT_FALSE(opened->account.empty());
    const auto refused = Ask(c.company, c.refused);
    ASSERT_TRUE(refused);
    // The rows are refused for different reasons, so the test asks only for a non-zero status and
    // for empty credentials.
    EXPECT_NE(refused->status, 0);
    EXPECT_EQ(refused->account, "");
    EXPECT_EQ(refused->password, "");
  }
}

// Company 1's query starts with "?&" and names a fixed mobilePrefix of 86, even when 852 is passed
// in. Field order and names differ by company and are compared exactly; a company without a page
// gets an empty string.
TEST_F(AccountOperationsTest, WebPageQueries) {
  const std::string login = "80001", mobile = "13800000001", uuid = "0123456789abcdef";  // a 16-byte value
  struct Case {
    int company;
    std::string want;
  } cases[] = {
      {1, "?&openFrom=plo_q&mobilePrefix=86&mobileNo=" + Hex1(mobile) + "&uuid=" + Hex1(uuid) + "&login=" + Hex1(login)},
      {2, "?login=" + Hex2(login) + "&mobile=" + Hex2(mobile) + "&uuid=" + Hex2(uuid)},
      {8, "?login=" + Hex1(login) + "&mobileNo=" + Hex1(mobile) + "&uuid=" + Hex1(uuid)},
      {5, ""},
  };
  for (const Case& c : cases) {
    for (const char16_t* prefix : {u"86", u"852"}) {  // the prefix changes nothing
      EXPECT_EQ(Logic::BuildWebPageQuery(c.company, StdStringToCString(login), StdStringToCString(mobile), prefix,
                                         StdStringToCString(uuid)),
                StdStringToCString(c.want))
          << c.company;
    }
  }
  // Sixteen bytes of text fill one AES block, and the padding adds another: 32 bytes, written as
  // 64 hex digits.
  EXPECT_EQ(Hex1(uuid).size(), 64u);  // a full padding block
  EXPECT_EQ(SelectPageKey(2), kWebParamKey2);
  // Company 2 alone has its own key; the other ids tried, 0 and 3 among them, fall back to the
  // first one.
  for (int company : {1, 8, 0, 3}) EXPECT_EQ(SelectPageKey(company), kWebParamKey) << company;
}

// A reply that was read returns 2 whether or not the account is activated; the product type then
// becomes 3 or 5 from the settings written by PointAt. An empty list counts as not activated. A
// refusal returns 1 and an unreadable reply -1, both with the same general message, so the
// server's "no" is not shown.
TEST_F(AccountOperationsTest, ActivationRepliesSetTheProductType) {
  PointAt("");
  CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
  const std::string badReply = CStringToStdString(u"服务器返回的数据有误，请稍后再试");
  struct Case {
    const char* name;
    std::string reply;
    int result;
    int activated;
    int productType;
    std::string message;
  } cases[] = {
      {"activated", R"({"code":"SUCCESS","result":[{"activateTime":{"time":"2024-06-01"}}]})", 2, 1, 3, ""},
      {"not activated", R"({"code":"SUCCESS","result":[{"activateTime":null}]})", 2, 0, 5, ""},
      {"empty list", R"({"code":"SUCCESS","result":[]})", 2, 0, 5, ""},
      {"refused", R"({"code":"FAIL","error":"no"})", 1, -1, -1, badReply},
      {"not json", "x", -1, -1, -1, badReply},
      {"result an object", R"({"code":"SUCCESS","result":{"activateTime":{}}})", -1, -1, -1, badReply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for each row, so a -1 afterwards proves that a failed reply leaves the product type
    // alone.
    parked.productType = -1;
    EXPECT_EQ(L()->parseAccountActivateTimeInfoJsonResult(c.reply), c.result);
    // A negative value marks rows that make no claim about the activation flag.
    if (c.activated >= 0) {
      EXPECT_EQ(L()->GetActivated(), c.activated);
    }
    EXPECT_EQ(parked.productType, c.productType);
    EXPECT_EQ(L()->GetLookupState().lastErrorMessage, c.message);
  }
}

// The part after the question mark is moved into the POST body with its escapes untouched: A%2B
// stays A%2B. The request also carries a header entry equal to the URL without its last segment. A
// failed connection still posts a record, with status 1 and no data.
TEST_F(AccountOperationsTest, DownloadsPostTheQueryAndReportTheReply) {
  HttpTestServer server([](const HttpTestServer::Request& r, int) { return HttpTestServer::Reply(200, "got:" + r.body); });
  RecordingWindow window;
  constexpr UINT kMessage = 0x2218;
  struct Case {
    const char* name;
    std::string url;
    std::string target, body, header;
    int status;
    std::string data;
  } cases[] = {
      {"with query", server.Url("/cfg/loginApi?apiUser=&param=A%2B"), "/cfg/loginApi", "apiUser=&param=A%2B",
       server.Url("/cfg"), 200, "got:apiUser=&param=A%2B"},
      {"without query", server.Url("/cfg/plain"), "/cfg/plain", "", server.Url("/cfg"), 200, "got:"},
      {"refused", "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/x?a=1", "", "", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window serves all rows, so earlier messages must go before exactly one is expected.
    window.received.clear();
    // Requests pile up on the shared server; the count taken before the call is the index of this
    // row's request.
    const std::size_t before = server.Requests().size();
    L()->threaddownload(CString::FromUtf8(c.url), kMessage, 4, window.hwnd);
    PumpMessages();
    const auto got = window.Of(kMessage);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 4u);
    // Ownership of the record passes to the receiver through lParam, as with the bind result.
    std::unique_ptr<DownloadResult> record(reinterpret_cast<DownloadResult*>(got[0].lParam));
    EXPECT_EQ(record->window, window.hwnd);
    EXPECT_EQ(record->status, c.status);
    EXPECT_EQ(record->messageId, kMessage);
    EXPECT_EQ(record->queryType, 4);
    EXPECT_EQ(record->length, int(c.data.size()));
    // The buffer holds one byte more than length says, for the terminating zero. "got:" has length
    // 4 in 5 bytes, and a failed download has length 0 in 1 byte, so data can be read as a C
    // string in either case.
    ASSERT_EQ(record->data.size(), c.data.size() + 1);
    EXPECT_EQ(std::string(record->data.data()), c.data);
    EXPECT_EQ(record->data.back(), '\0');
    // The refused row goes to a different port, so this server has no request to look up for it.
    if (c.status == 200) {
      const HttpTestServer::Request r = server.Requests().at(before);
      EXPECT_EQ(r.Method(), "POST");
      EXPECT_EQ(r.Target(), c.target);
      EXPECT_EQ(r.body, c.body);
      EXPECT_TRUE(std::find(r.headers.begin(), r.headers.end(), c.header) != r.headers.end());
    }
  }
}

}  // namespace
