// The broker's version service and start-up reports: no newer version by default, an announced
// (or mandatory) one on request, every report kept in order.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "core/HttpClient.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"

namespace {

// Failures are recorded with EXPECT, so the helper still returns. A reply that does not parse
// tends to show up in the caller's checks of the members.
Json::Value Get(const std::string& url) {
  std::string reply;
  int length = 0;
  EXPECT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), nullptr, reply, length, false, false, false), 0) << url;
  Json::Value value;
  Json::Reader().parse(reply, value);
  return value;
}

}  // namespace

TEST(VersionService, AnnouncesWhatItWasToldAndKeepsTheReports) {
  demo::ManualClock clock(1717581600);
  demo::BrokerSetup setup;
  // Built after the clock and the setup it is given, and so destroyed before them.
  auto server = std::make_unique<demo::DemoServer>(setup, clock);
  ASSERT_TRUE(server->Start("127.0.0.1", 0));
  const std::string base = "http://127.0.0.1:" + std::to_string(server->HttpPort());
  const std::string query = base + "/queryVersion?plat_type_key=ploq2&company_id=1";

  // Nothing newer by default: no version record.
  const Json::Value none = Get(query);
  EXPECT_EQ(none["code"].asString(), "latest");
  EXPECT_FALSE(none.isMember("data"));

  // isForce is a string in the reply: "0" for an optional version, "2" for a mandatory one.
  struct Case {
    bool force;
    const char* isForce;
  } cases[] = {{false, "0"}, {true, "2"}};
  for (const Case& c : cases) {
    // The second pass replaces the offer on the running server, so the flag must go from "0" to
    // "2". The download address is made from the version: "9.0.0" gives "/update/vrm2-9.0.0.zip"
    // under the server's own base.
    server->Versions().SetOffer("9.0.0", c.force);
    const Json::Value offer = Get(query);
    EXPECT_EQ(offer["code"].asString(), "success");
    EXPECT_EQ(offer["data"]["version"].asString(), "9.0.0");
    EXPECT_EQ(offer["data"]["isForce"].asString(), c.isForce);
    EXPECT_EQ(offer["data"]["url"].asString(), base + "/update/vrm2-9.0.0.zip");
    EXPECT_NE(offer["data"]["comment"].asString().find("\r\n"), std::string::npos);
  }

  for (const char* body : {"{\"n\":1}", "{\"n\":2}"}) {
    std::string reply;
    int length = 0;
    const std::string url = base + "/public/app/startLog";
    EXPECT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), body, reply, length, true, false, true), 0);
  }
  // Comparing whole vectors checks the number, the order and the exact text of the reports at
  // once, so a body parsed and written anew with other spacing would fail.
  EXPECT_EQ(server->Versions().StartReports(), (std::vector<std::string>{"{\"n\":1}", "{\"n\":2}"}));
  server->Stop();
}
