// The phone lookup's reply and results: the reply read into the customer lists (fixture replies, and
// values of the wrong JSON type that must fail the parse, never crash), the classification of the
// accounts found, and the records the five query modes hand to their slots.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>

#include "LogicFixture.h"
#include "SlotRecorder.h"
#include "core/LangPublic.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"
#include "fakes/RecordingWindow.h"
#include "core/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/RawTcp.h"

namespace {

// Binary mode hands the parser the file's bytes unchanged. A file that can't be opened yields an
// empty string rather than an error here, so a mistyped name shows up later as a failed parse.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/websvc/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The empty indentation makes jsoncpp write the value on one line without padding.
std::string Compact(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  return Json::writeString(b, v);
}

// A lookup reply with the customer's own accounts and listed accounts as asked.
struct Found {
  // The cases below fill this by position, as in {true, true, 0, 2, false}, so a new member
  // belongs at the end, and reordering these would silently change what the cases mean.
  bool ownReal = false;
  bool ownDemo = false;
  int realList = 0;
  int demoList = 0;
  bool match = true;      // the own accounts' password
  bool listMatch = true;  // the listed accounts' password
};
// Builds a reply whose outer code is SUCCESS and inner code is OK, so what varies is the accounts
// found. A missing own account is shown by an empty number alone: the ids 1001 and 2001, the phone
// and the uuid stay filled in, so the reader has to go by the number.
std::string LookupReply(const Found& f) {
  Json::Value root;
  root["code"] = "SUCCESS";
  Json::Value& r = root["result"];
  r["code"] = "OK";
  Json::Value& own = r["result"];
  own["companyId"] = 1;
  own["customerNumber"] = f.ownReal ? "61000001" : "";
  own["demoCustomerNumber"] = f.ownDemo ? "51000001" : "";
  own["vrm2CustomerId"] = 1001;
  own["vrm2DemoCustomerId"] = 2001;
  own["matchPassword"] = f.match;
  own["mobilePhone"] = "13800000001";
  own["mobilePhonePrefix"] = "86";
  own["uuid"] = "uuid-1";
  for (int i = 0; i < f.realList; ++i) {
    Json::Value e;
    e["companyId"] = 1;
    e["vrm2CustomerId"] = 1100 + i;
    e["customerNumber"] = std::to_string(61000010 + i);
    // The first listed real entry has the queried phone and later ones have another, which lets a
    // count by phone differ from the length of the list.
    e["mobilePhone"] = i == 0 ? "13800000001" : "13900000009";
    e["mobilePhonePrefix"] = "86";
    e["matchPassword"] = f.listMatch;
    // The list, and the context around it, come into being with the first append. A count of 0
    // therefore leaves the list out of the reply altogether, and such replies must still parse
    // with result 0.
    r["context"]["realCustomerList"].append(e);
  }
  for (int i = 0; i < f.demoList; ++i) {
    Json::Value e;
    e["companyId"] = 1;
    e["vrm2CustomerId"] = 1200 + i;
    e["customerNumber"] = std::to_string(51000010 + i);
    e["mobilePhone"] = "13800000001";
    e["mobilePhonePrefix"] = "86";
    e["matchPassword"] = f.listMatch;
    r["context"]["demoCustomerList"].append(e);
  }
  return Compact(root);
}

class LookupTest : public LogicTest {
 protected:
  // The recorders are static and outlive a test, so they are cleared and installed again before
  // each one.
  void SetUp() override {
    LogicTest::SetUp();
    InstallSlotRecorders();
  }
  static Logic* L() { return Logic::GetInstance(); }
  // The bind password differs from the login password, so a record shows which of the two it was
  // given. The context window is what the recorders get back beside the record.
  static Logic::PhoneQuery Query(int mode, HWND context = nullptr) {
    Logic::PhoneQuery q;
    q.phone = u"13800000001";
    q.password = u"demo123";
    q.mode = mode;
    q.context = context;
    q.loginPassword = "demo123";
    q.bindPassword = u"bind-pw";
    return q;
  }
  static std::string Gbk(const char* utf8) { return CStringToStdString(CString::FromUtf8(utf8)); }
};

TEST_F(LookupTest, FixtureRepliesFillTheListsOrSayWhyNot) {
  // The client's own message is expected in the bytes CStringToStdString yields, while a message
  // sent by the service is compared with the plain literal.
  const std::string badReply = CStringToStdString(u"服务器返回的数据有误，请稍后再试");
  struct Case {
    const char* file;
    int result;
    std::size_t real, demo, realList, demoList;
    std::string code, message;
  } cases[] = {
      {"lookup-not-json.txt", -1, 0, 0, 0, 0, "", badReply},
      {"lookup-code-error.json", 1, 0, 0, 0, 0, "", badReply},
      {"lookup-result-error.json", 2, 0, 0, 0, 0, "RA0003", "账户不存在"},
      {"lookup-success.json", 0, 1, 1, 1, 1, "", ""},
      {"lookup-success-with-error.json", 5, 1, 1, 1, 1, "W100", "已部分绑定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    L()->parsephoneaccountjson(Fixture("lookup-success.json"));  // lists left by an earlier lookup
    // The successful parse just before gives this one something to clear. Without it, the expected
    // sizes of 0 would also pass if a refused reply left the old lists standing.
    EXPECT_EQ(L()->parsephoneaccountjson(Fixture(c.file)), c.result);
    const Logic::LookupState s = L()->GetLookupState();
    EXPECT_EQ(s.boundReal.size(), c.real);
    EXPECT_EQ(s.boundDemo.size(), c.demo);
    EXPECT_EQ(s.realList.size(), c.realList);
    EXPECT_EQ(s.demoList.size(), c.demoList);
    EXPECT_EQ(s.lastErrorCode, c.code);
    EXPECT_EQ(s.lastErrorMessage, c.message);
  }
}

TEST_F(LookupTest, ASuccessfulReplyIsReadFieldByField) {
  ASSERT_EQ(L()->parsephoneaccountjson(Fixture("lookup-success.json")), 0);
  const Logic::LookupState s = L()->GetLookupState();
  const std::string uuid = "6f1c2a40-0001-4a5e-9c1d-000000000001";
  // Compares nine members so that a mismatch in one of them fails the row. The wanted values are
  // written in the same order: type is 0 for real and 1 for demo, bound is 1 for the customer's
  // own accounts and 0 for listed ones, and listed entries have no uuid.
  auto same = [](const CustomerInfo& a, const CustomerInfo& b) {
    return a.type == b.type && a.companyId == b.companyId && a.customerId == b.customerId &&
           a.customerNumber == b.customerNumber && a.bound == b.bound && a.mobilePhone == b.mobilePhone &&
           a.mobilePhonePrefix == b.mobilePhonePrefix && a.uuid == b.uuid && a.matchPassword == b.matchPassword;
  };
  struct Case {
    const char* name;
    // Refers into the snapshot s, which has to outlive the table.
    const CustomerList& list;
    CustomerInfo want;
  } cases[] = {
      {"own real", s.boundReal, {0, 1, 1001, "61000001", 1, "13800000001", "86", uuid, 1}},
      {"own demo", s.boundDemo, {1, 1, 2001, "51000001", 1, "13800000001", "86", uuid, 1}},
      {"listed real", s.realList, {0, 8, 1101, "61000007", 0, "13800000001", "86", "", 0}},
      {"listed demo", s.demoList, {1, 1, 1001, "51000002", 0, "13800000001", "86", "", 1}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.list.size(), 1u) << c.name;
    EXPECT_TRUE(same(c.list[0], c.want)) << c.name << ": " << c.list[0].customerNumber;
  }
  EXPECT_EQ(s.uuid, uuid);
  EXPECT_EQ(s.phone, CString(u"13800000001"));
  // These two ids are separate from those in the lists: the own demo entry above has 2001, yet the
  // state's demo id is 1001.
  EXPECT_EQ(s.realCustomerId, 1001);
  EXPECT_EQ(s.demoCustomerId, 1001);  // both from vrm2CustomerId
}

TEST_F(LookupTest, ValuesOfTheWrongJsonTypeFailTheParse) {
  const Json::Value good = [] {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(Fixture("lookup-success.json"));
    Json::parseFromStream(b, in, &v, &errors);
    return v;
  }();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each one damages a
    // single place in an otherwise good reply, so a failure names the value that was let through.
    void (*spoil)(Json::Value&);
  } cases[] = {
      {"companyId a string", [](Json::Value& v) { v["result"]["result"]["companyId"] = "1"; }},
      {"result an array", [](Json::Value& v) { v["result"] = Json::Value(Json::arrayValue); }},
      {"inner result an array", [](Json::Value& v) { v["result"]["result"] = Json::Value(Json::arrayValue); }},
      {"realCustomerList an object", [](Json::Value& v) { v["result"]["context"]["realCustomerList"] = Json::Value(Json::objectValue); }},
      {"a list entry a number", [](Json::Value& v) { v["result"]["context"]["demoCustomerList"][0] = 7; }},
      {"customerNumber a number", [](Json::Value& v) { v["result"]["result"]["customerNumber"] = 61000001; }},
      {"listed customerNumber a number", [](Json::Value& v) { v["result"]["context"]["realCustomerList"][0]["customerNumber"] = 1; }},
      {"matchPassword a string", [](Json::Value& v) { v["result"]["result"]["matchPassword"] = "true"; }},
      {"vrm2CustomerId negative", [](Json::Value& v) { v["result"]["result"]["vrm2CustomerId"] = -5; }},
      {"code an object", [](Json::Value& v) { v["code"] = Json::Value(Json::objectValue); }},
      {"error code a number", [](Json::Value& v) { v["result"]["error"]["code"] = 5; }},
      {"top level an array", [](Json::Value& v) { v = Json::Value(Json::arrayValue); }},
  };
  for (const Case& c : cases) {
    // Works on a copy, so the damage of one case doesn't reach the next.
    Json::Value reply = good;
    c.spoil(reply);
    EXPECT_EQ(L()->parsephoneaccountjson(Compact(reply)), -1) << c.name;
    const Logic::LookupState s = L()->GetLookupState();
    // Nothing may be left half filled. With a number in place of a demo list entry, for example,
    // the own accounts in the same reply are still valid, yet they must not remain in the lists.
    EXPECT_EQ(s.boundReal.size() + s.boundDemo.size() + s.realList.size() + s.demoList.size(), 0u) << c.name;
  }
}

TEST_F(LookupTest, ClassificationOfEveryRowWithFewAndManyDemoEntries) {
  // "Many" means two or more listed demo entries, and the own demo account doesn't count towards
  // it: own demo plus one listed is still 0x100C in the login test below, and plus two it is
  // 0x1012. With many, one listed entry or none in the few column no longer matters, so the last
  // two rows share 0x100D.
  struct Case {
    bool ownReal, ownDemo;
    int realList, demoList;  // demoList 0 or 1 for "not many"; the "many" column adds two entries
    int few, many;
  } cases[] = {
      {true, true, 0, 0, 0x100C, 0x1012},
      // "No demo at all" gives 0x100A in both columns, but two listed demo entries are demo: the
      // many column of this row is the next row's.
      {true, false, 0, 0, 0x100A, 0x1011},
      {true, false, 0, 1, 0x100B, 0x1011},
      {false, true, 1, 0, 0x1009, 0x1010},
      {false, true, 0, 0, 0x1008, 0x100F},
      {false, false, 1, 1, 0x1007, 0x100E},
      {false, false, 1, 0, 0x1006, 0x100E},
      {false, false, 0, 1, 0x1005, 0x100D},
      {false, false, 0, 0, 0x1004, 0x100D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownReal << c.ownDemo << c.realList << c.demoList);
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply({c.ownReal, c.ownDemo, c.realList, c.demoList})), 0);
    EXPECT_EQ(L()->ClassifyAccounts(), c.few);
    // A parse replaces the lists instead of adding to them, and ClassifyAccounts takes no argument
    // but judges what the latest parse left. The order parse, then classify, has to stay.
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply({c.ownReal, c.ownDemo, c.realList, c.demoList + 2})), 0);
    EXPECT_EQ(L()->ClassifyAccounts(), c.many) << "many";
  }
}

TEST_F(LookupTest, LoginLookupStatusesAndTheirRecords) {
  RecordingWindow window;
  // The status depends on the password as well as on the accounts. With both own accounts it is 16
  // when the password fits, 2048 when it doesn't, and 4096 when it doesn't and two demo entries
  // are listed. An envReal of -1 and an empty account mean "not checked", not an expected value.
  struct Case {
    const char* name;
    Found found;
    int status, envReal;
    std::string account;
    int classification;
    BYTE realMatch, demoMatch;
  } cases[] = {
      {"both own, one listed, password fits", {true, true, 0, 1, true}, 16, 1, "61000001", 0x100C, 1, 1},
      {"both own, password wrong", {true, true, 0, 1, false}, 2048, 1, "", 0x100C, 0, 0},
      {"both own, wrong, many", {true, true, 0, 2, false}, 4096, 1, "", 0x1012, 0, 0},
      {"own demo only", {false, true, 0, 0, true}, 4098, 0, "51000001", 0x1008, 0, 1},
      {"own demo, many listed", {false, true, 0, 2, true}, 512, 0, "", 0x100F, 0, 1},
      {"two listed demo only", {false, false, 0, 2, true}, 512, 0, "", 0x100D, 0, 0},
      {"one listed real only", {false, false, 1, 0, true, false}, 2048, -1, "", 0x1006, 0, 0},
      {"nothing", {false, false, 0, 0, true}, 2048, -1, "", 0x1004, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the size of 1 below proves one record per result, neither none
    // nor two.
    Slot1::Clear();
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply(c.found)), 0);
    EXPECT_EQ(L()->OnLoginByPhoneResult(Query(0, window.hwnd), 0), c.status);
    const auto got = Slot1::All();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].context, window.hwnd);
    const PhoneLoginResult& r = *got[0].record;
    EXPECT_EQ(r.status, c.status);
    if (c.envReal >= 0) {
      EXPECT_EQ(r.envReal, c.envReal);
    }
    if (!c.account.empty()) {
      EXPECT_EQ(r.account, c.account);
    }
    EXPECT_EQ(r.classification, c.classification);
    // The match flags speak for the own accounts. "Two listed demo only" has listed passwords that
    // fit and still expects 0, while "own demo, many listed" expects 1 for demo.
    EXPECT_EQ(r.realMatchPassword, c.realMatch);
    EXPECT_EQ(r.demoMatchPassword, c.demoMatch);
    EXPECT_EQ(r.byPhone, 1);
    EXPECT_EQ(r.password, "demo123");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(L()->GetByPhone(), 1);
  }
  // The listed real account is reported when there is no own one.
  ASSERT_EQ(L()->parsephoneaccountjson(LookupReply({false, false, 1, 0, true, false})), 0);
  L()->OnLoginByPhoneResult(Query(0, window.hwnd), 0);
  EXPECT_EQ(Slot1::Last()->realAccount, "61000010");
}

TEST_F(LookupTest, AFailedTransferReportsItselfAsStatus2048) {
  home.Write("public.pem", kBuiltInPublicKey);
  // Nothing listens on this port, so the transfer itself fails and there is no reply to parse.
  home.Write("config/zkclt.ini", "[PhoneAccount]\nCenterUrl=http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "\n");
  L()->parsephoneaccountjson(Fixture("lookup-result-error.json"));  // an earlier lookup's error
  RecordingWindow window;
  EXPECT_EQ(L()->getcustomerbymobile(Query(0, window.hwnd)), 7);
  // The record is read straight after the call, which relies on the callback having run before
  // getcustomerbymobile returns.
  const auto record = Slot1::Last();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, 2048);
  EXPECT_EQ(record->result, 7);
  // The transfer code is 3000 plus the result: 7 gives 3007, and the text shows the same number.
  EXPECT_EQ(record->transferCode, 3007);
  EXPECT_EQ(record->transferText, CStringToStdString(u"网络请求失败(3007)"));
  EXPECT_EQ(record->errorCode, "");  // not the earlier lookup's RA0003
  // 0x1004 is the class of a lookup that found no accounts.
  EXPECT_EQ(record->classification, 0x1004);
  EXPECT_EQ(L()->GetByPhone(), 0);
}

TEST_F(LookupTest, AHugeReplyIsRefusedAsUnreadableAndLongRepliesAreLoggedAsExcerpts) {
  // 64 MiB of a reply once froze the login for a minute and a half and went to the log as one
  // line. It is refused as an unreadable reply; a long reply below the limit is read, and the log
  // holds an excerpt of it.
  home.Write("public.pem", kBuiltInPublicKey);
  // The announced length is 64 << 20 = 67108864 bytes, which equals 1024 pieces of 65536. The loop
  // ends early once a send fails, so the server doesn't go on after the client has given up.
  HttpTestServer huge([](const HttpTestServer::Request&, int, const HttpTestServer::Sender& send) {
    if (!send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(64u << 20) + "\r\n\r\n{\"code\":\"")) return;
    const std::string piece(64 * 1024, 'x');
    for (int i = 0; i < 1024 && send(piece); ++i) {
    }
  });
  home.Write("config/zkclt.ini", "[PhoneAccount]\nCenterUrl=" + huge.Url("") + "\n");
  RecordingWindow window;
  EXPECT_EQ(L()->getcustomerbymobile(Query(0, window.hwnd)), CHttpClient::kReplyTooLarge);
  const auto record = Slot1::Last();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, 2048);
  EXPECT_EQ(record->transferText, CStringToStdString(u"服务器返回的数据有误，请稍后再试(3063)"));

  // Declared before the server, whose handler holds a reference to it; locals are destroyed in
  // reverse order, so the server goes first.
  const std::string long_reply = R"({"code":"BUSY","error":")" + std::string(200000, 'y') + R"("})";
  HttpTestServer wordy([&](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, long_reply); });
  // Points the same Logic at the second server, which works because the address is taken from the
  // file again for the next request.
  home.Write("config/zkclt.ini", "[PhoneAccount]\nCenterUrl=" + wordy.Url("") + "\n");
  EXPECT_EQ(L()->getcustomerbymobile(Query(0, window.hwnd)), 1);  // read: a refusal of the service
  EXPECT_TRUE(Logged(R"({"code":"BUSY","error":"yyy)")) << "the excerpt starts the reply";
  // The excerpt ends with the full size of the reply: 24 characters before the filler, 200000 of
  // filler and 2 after it make 200026 bytes.
  EXPECT_TRUE(Logged("... (" + std::to_string(long_reply.size()) + " bytes)"));
  std::istringstream log(LogText());
  std::size_t longest = 0;
  // Measures the longest line of the whole log, so the refused reply from the first server is
  // covered too.
  for (std::string line; std::getline(log, line);) longest = std::max(longest, line.size());
  EXPECT_LT(longest, 2000u);
}

TEST_F(LookupTest, DemoListQueryStatuses) {
  // The own demo account wins over listed ones: the first row has one of each, yet the record
  // lists 1 account and reports 51000001.
  struct Case {
    const char* name;
    Found found;
    int status;
    std::size_t accounts;
    std::string account;
    BYTE match;
  } cases[] = {
      {"own demo", {true, true, 0, 1}, 3, 1, "51000001", 1},
      {"two listed", {false, false, 0, 2}, 2, 2, "", 0},
      {"one listed", {false, false, 0, 1, true, false}, 4, 1, "", 0},
      {"none", {true, false, 1, 0}, 1, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply(c.found)), 0);
    EXPECT_EQ(L()->querydemobyreal(Query(1), 0), c.status);
    const auto r = Slot3::Last();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->accounts.size(), c.accounts);
    if (!c.account.empty()) {
      EXPECT_EQ(r->account, c.account);
    }
    // The flag is compared for statuses 3 and 4, where one account is meant. For "one listed" the
    // own flag in the reply is true and the entry's is false, so the expected 0 shows that the
    // entry's flag is used.
    if (c.status != 1 && c.status != 2) {
      EXPECT_EQ(r->matchPassword, c.match);
    }
    EXPECT_EQ(r->uuid, "uuid-1");
    EXPECT_EQ(r->resultText, "0");
  }
  // One listed entry: the record lists exactly that entry.
  ASSERT_EQ(L()->parsephoneaccountjson(LookupReply({false, false, 0, 1})), 0);
  L()->querydemobyreal(Query(1), 0);
  EXPECT_EQ(Slot3::Last()->accounts.at(0).customerNumber, "51000010");
}

TEST_F(LookupTest, RealQueryStatusesCarryTheBindPassword) {
  // For two listed entries the expected account is the second one's, 61000010 + 1 = 61000011. An
  // empty password means "not checked".
  struct Case {
    const char* name;
    Found found;
    int status;
    std::size_t accounts;
    std::string account;
    std::string password;
  } cases[] = {
      {"own real", {true, false}, 4, 1, "61000001", "bind-pw"},
      {"listed under this phone", {false, false, 2, 0}, 2, 2, "61000011", "bind-pw"},
      {"none", {false, true}, 1, 0, "13800000001", ""},  // the own demo account's phone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply(c.found)), 0);
    EXPECT_EQ(L()->OnRealQueryResult(Query(2), 0), c.status);
    const auto r = Slot2::Last();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->accounts.size(), c.accounts);
    EXPECT_EQ(r->account, c.account);
    if (!c.password.empty()) {
      EXPECT_EQ(r->password, c.password);
    }
  }
  // Counts in the lists left by the last row, which has no real account.
  EXPECT_EQ(L()->CountRealByPhone(), 0);
  ASSERT_EQ(L()->parsephoneaccountjson(LookupReply({false, false, 3, 0})), 0);
  EXPECT_EQ(L()->CountRealByPhone(), 1);  // one of the three listed under this phone
}

TEST_F(LookupTest, RealListQueriesGoToSlotFiveWithTheirFlag) {
  // Mode 4 goes with flag 1 and mode 3 with flag 0. The flag is a separate argument, so the caller
  // has to keep the two in step.
  struct Case {
    int mode;
    Found found;
    int status;
    std::string account;
  } cases[] = {
      {3, {true, false}, 0, "61000001"},
      {4, {false, false, 2, 0}, 1, "61000011"},
      {3, {false, true}, 1, "13800000001"},  // nothing listed: the phone stays
  };
  for (const Case& c : cases) {
    ASSERT_EQ(L()->parsephoneaccountjson(LookupReply(c.found)), 0);
    EXPECT_EQ(L()->OnRealListResult(Query(c.mode), 0, c.mode == 4 ? 1 : 0), c.status);
    const auto r = Slot5::Last();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->flag, c.mode == 4 ? 1 : 0);
    EXPECT_EQ(r->phone, "13800000001");
    // Slot five gets the login password, unlike slot two, which gets the bind password.
    EXPECT_EQ(r->password, "demo123");
    EXPECT_EQ(r->account, c.account);
  }
  // SetUp emptied the recorders and nothing clears them in between, so this holds for the three
  // queries together.
  EXPECT_TRUE(Slot1::All().empty());
  EXPECT_TRUE(Slot2::All().empty());
}

}  // namespace
