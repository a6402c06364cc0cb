// The broker's web message service: lists of notices by column and language (newest first, skip
// and limit applied), one notice by its dataid, and a refusal of a query it cannot read.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "core/CommonHelpers.h"
#include "core/HttpClient.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"
#include "demoserver/WebSignOnKit.h"

namespace {

// Starts a demo broker in the test process under a hand-set clock and questions its HTTP message
// service as a client would. MessageQueryDoc encodes a JSON filter for the URL, and
// MessageQueryGet sends the request and parses the answer. The first test covers public notices by
// filter and by id; the second logs in for a sid, uses it, then moves the clock until it expires.
// Both end by reading the service's own record of its queries, which is checked by position, so
// adding or moving a request shifts those indexes.
Json::Value MessageQueryGet(const std::string& url, std::string* raw = nullptr) {
  std::string reply;
  int length = 0;
  EXPECT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), nullptr, reply, length, false, false, false), 0) << url;
  // Copied before parsing, so the caller can check the exact text and print it when a check fails.
  if (raw) *raw = reply;
  Json::Value value;
  Json::Reader().parse(reply, value);
  return value;
}

// The filter's quotes, braces and colons have meaning in a URL or are not allowed there, so the
// JSON is encoded before it joins the query string.
std::string MessageQueryDoc(const char* json) { return UrlEncodeUtf8(CString::FromUtf8(json)); }

}  // namespace

TEST(MessageQueryService, ListsByColumnAndLanguageAndFindsOneById) {
  demo::ManualClock clock(1717581600);
  demo::BrokerSetup setup;
  // The clock and the setup are declared first and so are destroyed after the server that was
  // built from them.
  auto server = std::make_unique<demo::DemoServer>(setup, clock);
  // Port 0 lets the system choose a free port; HttpPort() tells which one, so the address can only
  // be built after the start.
  ASSERT_TRUE(server->Start("127.0.0.1", 0));
  const std::string base = "http://127.0.0.1:" + std::to_string(server->HttpPort()) + "/queryMsg/query?";
  const std::string sort = "&_sort=" + MessageQueryDoc("{\"createtime\":-1}");
  // The filter names nested fields by dotted path: "type.column" here is what the reply holds as
  // type, then column.
  const auto list = [&](const char* lang, int limit, int skip) {
    return base + "_limit=" + std::to_string(limit) + "&_skip=" + std::to_string(skip) + "&_doc=" +
           MessageQueryDoc((std::string("{\"companyId\":1,\"type.column\":\"4\",\"lang\":\"") + lang +
                            "\",\"channel.PLOQ\":\"1\"}").c_str()) + sort;
  };

  // firstId is the first record left after the skip. The zh_CN list holds 13 notices, so skip 10
  // with limit 10 leaves 3, starting at 4003; zh_TW holds 12, so a limit of 100 returns 12.
  const struct {
    const char* lang;
    int limit, skip;
    int count;
    long long firstId;
  } rows[] = {{"zh_CN", 10, 0, 10, 4012}, {"zh_TW", 10, 0, 10, 4112}, {"zh_CN", 10, 10, 3, 4003},
              {"zh_TW", 100, 0, 12, 4112}, {"en", 10, 0, 0, 0}};
  for (const auto& row : rows) {
    std::string raw;
    const Json::Value reply = MessageQueryGet(list(row.lang, row.limit, row.skip), &raw);
    // Checked on the raw text because jsoncpp keeps an object's members sorted by name: the parsed
    // value can't show that "code" was sent first.
    EXPECT_EQ(raw.rfind("{\"code\":\"success\"", 0), 0u) << raw;
    ASSERT_TRUE(reply["data"].isArray()) << row.lang;
    EXPECT_EQ(int(reply["data"].size()), row.count) << row.lang << " skip " << row.skip;
    // A language with no notices still gets the success reply and an empty array, but there is no
    // first record to look at.
    if (row.count == 0) continue;
    const Json::Value& first = reply["data"][0];
    EXPECT_EQ(first["dataid"].asInt64(), row.firstId) << row.lang;
    EXPECT_EQ(first["lang"].asString(), row.lang);
    EXPECT_EQ(first["type"]["column"].asString(), "4");
    EXPECT_TRUE(first["title"].isString() && first["content"].isString() && first["updatetime"].isString());
  }
  // The withdrawn notice is listed, marked invalid.
  const Json::Value all = MessageQueryGet(list("zh_CN", 100, 0));
  // Stops the test on a wrong count, as the next checks index into the list.
  ASSERT_EQ(all["data"].size(), 13u);
  EXPECT_EQ(all["data"][1]["dataid"].asInt64(), 4099);
  EXPECT_FALSE(all["data"][1]["isvalid"].asBool());

  const Json::Value one = MessageQueryGet(base + "_limit=1&_skip=0&_doc=" + MessageQueryDoc("{\"dataid\":4107}") + sort);
  ASSERT_EQ(one["data"].size(), 1u);
  EXPECT_EQ(one["data"][0]["dataid"].asInt64(), 4107);
  // The id is 2^32 + 5. Cut to 32 bits it would become 5, so this asks that a large id match no
  // notice.
  EXPECT_EQ(MessageQueryGet(base + "_limit=1&_doc=" + MessageQueryDoc("{\"dataid\":4294967301}"))["data"].size(), 0u);

  // One query has no _doc at all; the other's decodes to "{not", which is not JSON.
  for (const std::string& bad : {base + "_limit=1", base + "_doc=%7Bnot"})
    EXPECT_EQ(MessageQueryGet(bad)["code"].asString(), "fail") << bad;

  const auto queries = server->Messages().Queries();
  // Five table rows fill entries 0 to 4, the full zh_CN list entry 5, the lookup of 4107 entry 6
  // and the large id entry 7. The bound is a minimum, so the test doesn't settle whether refused
  // queries are recorded.
  ASSERT_GE(queries.size(), 8u);
  EXPECT_FALSE(queries[0].detail);
  EXPECT_EQ(queries[0].lang, "zh_CN");
  EXPECT_EQ(queries[0].column, "4");
  EXPECT_TRUE(queries[6].detail);
  EXPECT_EQ(queries[6].dataid, 4107);
  server->Stop();
}

TEST(MessageQueryService, PrivateMessagesAndDetailsNeedALiveSid) {
  demo::ManualClock clock(1717581600);
  demo::BrokerSetup setup;
  // The sid lives 600 s on the manual clock, which stands still until the test moves it.
  setup.webSidTtl = 600;
  auto server = std::make_unique<demo::DemoServer>(setup, clock);
  ASSERT_TRUE(server->Start("127.0.0.1", 0));
  const std::string base = "http://127.0.0.1:" + std::to_string(server->HttpPort());
  std::string raw;
  // timeStamp is the clock's start in milliseconds: 1717581600 s times 1000.
  MessageQueryGet(base + "/loginApi?apiUser=&param=" +
                      WebSignOnParam("userId=80001&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey="
                                     "ploq&timeStamp=1717581600000"),
                  &raw);
  const std::string sid = [&] {
    Json::Value v;
    Json::Reader().parse(raw, v);
    return v["data"]["sid"].asString();
  }();
  ASSERT_FALSE(sid.empty()) << raw;
  // The channel and platform filters go into this URL as plain JSON, not through MessageQueryDoc.
  const std::string list = "/queryPrivateMsg/queryAll?_sid=" + sid +
                           "&_trunc=-1&_limit=20&_skip=0&timeField=updatetime&sort=-1&orderByWeight=false"
                           "&channel={\"PLOQ\":1}&platform={\"VRM2\":1}";
  const Json::Value mine = MessageQueryGet(base + list, &raw);
  EXPECT_EQ(raw.rfind("{\"code\":\"success\"", 0), 0u) << raw;
  ASSERT_EQ(mine["data"].size(), 3u);
  EXPECT_EQ(mine["data"][0]["dataid"].asInt64(), 5003);
  EXPECT_EQ(mine["data"][0]["type"]["column"].asString(), "9");
  EXPECT_TRUE(mine["data"][1]["deleted"].asBool());
  EXPECT_EQ(mine["data"][2]["content"].asString().rfind("http://", 0), 0u);
  EXPECT_TRUE(mine["data"][0]["updatetimestamp"].isInt64());

  const Json::Value byId = MessageQueryGet(base + "/queryPrivateMsg/queryById?_sid=" + sid + "&dataid=5001");
  ASSERT_EQ(byId["data"].size(), 1u);
  EXPECT_EQ(byId["data"][0]["title"].asString(), "账户资料说明");
  const std::string detail = base + "/queryMsg/query?_sid=" + sid + "&_limit=10&_skip=0&_doc=" +
                             MessageQueryDoc("{\"dataid\":4101}") + "&_sort=" + MessageQueryDoc("{\"updatetime\":-1}");
  EXPECT_EQ(MessageQueryGet(detail)["data"].size(), 1u);

  // Unknown and expired sids are refused.
  EXPECT_EQ(MessageQueryGet(base + "/queryPrivateMsg/queryById?_sid=nope&dataid=5001")["code"].asString(), "fail");
  // 601 s after the login, one second past the sid's 600.
  clock.Set(1717581600 + 601);
  // The same two URLs succeeded above, so only the passing of time can explain the refusal.
  for (const std::string& url : {base + list, detail})
    EXPECT_EQ(MessageQueryGet(url)["code"].asString(), "fail") << url;
  // The public list names no sid and is served.
  const Json::Value publicList =
      MessageQueryGet(base + "/queryMsg/query?_limit=100&_skip=3&_doc=" +
                      MessageQueryDoc("{\"companyId\":1,\"lang\":\"zh_TW\",\"channel.PLOQ\":{\"$exists\":true}}") +
                      "&_sort=" + MessageQueryDoc("{\"updatetime\":-1}"));
  // The 12 zh_TW notices less the 3 skipped.
  EXPECT_EQ(publicList["data"].size(), 9u);
  EXPECT_EQ(MessageQueryGet(base + "/queryMsg/query?_limit=100&_doc=" +
                            MessageQueryDoc("{\"companyId\":2,\"lang\":\"zh_TW\"}"))["data"].size(),
            0u);

  const auto queries = server->Messages().Queries();
  // Entry 0 is the queryAll request, not the login before it: sign-on calls are not in this
  // record.
  ASSERT_GE(queries.size(), 3u);
  EXPECT_EQ(queries[0].path, "/queryPrivateMsg/queryAll");
  EXPECT_EQ(queries[0].sid, sid);
  EXPECT_EQ(queries[1].path, "/queryPrivateMsg/queryById");
  EXPECT_EQ(queries[1].dataid, 5001);
  server->Stop();
}
