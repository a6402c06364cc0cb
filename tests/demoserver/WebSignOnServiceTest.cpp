// The broker's web sign-on: "/loginApi" deciphers the parameter, checks account, password and the
// time stamp's form and answers on one line with token, sid and the listing customer's ids;
// "/sso/register" gives a ticket for a sid that is known and not yet expired.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/HttpClient.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"
#include "core/CommonHelpers.h"
#include "demoserver/Broker.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "demoserver/WebSignOnKit.h"

namespace {

std::string Param(const std::string& text) { return WebSignOnParam(text); }

// The result of parse is not checked here. A malformed reply is noticed by the callers, whose
// comparisons of code, sid or errors then fail.
Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &v, &errors);
  return v;
}

// Runs a whole broker on a port of the system's choice, with a clock that moves only when a test
// advances it, and reaches it over HTTP as a client would. The report page tests below derive from
// it to get the same server and sign-on helpers.
class WebSignOnServiceTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test talks to a server that
  // did not start.
  void SetUp() override { ASSERT_TRUE(server.Start("127.0.0.1", 0)); }
  void TearDown() override { server.Stop(); }

  // A GET of `path`; the reply's body.
  std::string Get(const std::string& pathAndQuery) {
    const std::string url = demo::HttpBase(server.HttpPort()) + pathAndQuery;
    std::string reply;
    int length = 0;
    EXPECT_EQ(CHttpClient::GetInstance()->Post("", url.c_str(), "", reply, length, false, false, false), 0) << url;
    return reply;
  }
  // Param enciphers and percent-encodes the text, so its own "&" and "=" cannot split the outer
  // query.
  std::string SignOn(const std::string& text) { return Get("/loginApi?apiUser=&param=" + Param(text)); }

  // In seconds. The time stamps in the sign-on texts are the same moment in milliseconds,
  // 1717581600000. Members are initialised in the order of their declaration, so clock and setup
  // must stay above the server that is built from them.
  demo::ManualClock clock{1717581600};
  demo::BrokerSetup setup = [] {
    demo::BrokerSetup s;
    // Ten minutes of life for a sid. Both the expireTime check and the steps of the ticket test
    // are worked out from this number.
    s.webSidTtl = 600;
    return s;
  }();
  demo::DemoServer server{setup, clock};
};

TEST_F(WebSignOnServiceTest, TheSignOnAnswersOnOneLineWithTheCustomersIds) {
  // The user type is spelled in two ways, and the case matters: account 80001 signs on with "demo"
  // but gets 10005 with "DEMO", because the login configuration's form needs the customer's other
  // environment too. Such a text carries timeStamp=1000, which passes the form check because it
  // ends in 000, while 1717581600123 gets 10003.
  struct Case {
    const char* name;
    std::string text;
    std::string code;          // "success" or the error's code
    Json::Int64 customerId;    // -1: no member
    const char* phone;
    unsigned relatedDemo;
  } cases[] = {
      {"an account no customer lists",
       "userId=80001&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600000",
       "success", -1, "", 0},
      {"a customer's own real account",
       "userId=61000001&password=demo123&lang=zh_TW&userType=real&companyId=1&platTypeKey=ploq&timeStamp=1717581600000",
       "success", 1001, "13800000001", 51000001},
      {"the login configuration's form",
       "userId=51000004&password=demo456&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=ploq&timeStamp=1000",
       "success", 1003, "13800000003", 0},
      {"the login configuration's form for an account without a real one",
       "userId=80001&password=demo123&lang=zh_CN&userType=DEMO&companyId=1&platTypeKey=ploq&timeStamp=1000",
       "10005", -1, "", 0},
      {"the login configuration's form for an account without a demo one",
       "userId=80001&password=demo123&lang=zh_CN&userType=REAL&companyId=1&platTypeKey=ploq&timeStamp=1000",
       "10005", -1, "", 0},
      {"a wrong password",
       "userId=80001&password=nope&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600000",
       "10002", -1, "", 0},
      {"an unknown account",
       "userId=12345&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600000",
       "10002", -1, "", 0},
      {"milliseconds instead of seconds and 000",
       "userId=80001&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600123",
       "10003", -1, "", 0},
  };
  for (const Case& c : cases) {
    const std::string reply = SignOn(c.text);
    // Checked on the raw reply, since the line breaks of an indented JSON text would be lost once
    // it is parsed.
    EXPECT_EQ(reply.find('\n'), std::string::npos) << c.name;
    const Json::Value v = ParseJson(reply);
    // The broker keeps the deciphered text for refused sign-ons as well. This shows that the text
    // came through enciphering and encoding unchanged, so a refusal is due to its content.
    EXPECT_EQ(server.WebSignOn().Last().text, c.text) << c.name;
    if (c.code == "success") {
      EXPECT_EQ(v["code"].asString(), "success") << c.name << ": " << reply;
      EXPECT_EQ(v["data"]["sid"].asString().size(), 32u) << c.name;
      EXPECT_EQ(v["data"]["token"].asString().size(), 32u) << c.name;
      // In milliseconds, counted from the broker's clock: (1717581600 + 600) * 1000 =
      // 1717582200000.
      EXPECT_EQ(v["data"]["expireTime"].asInt64(), (1717581600LL + 600) * 1000) << c.name;
      // For an account no customer lists, the member must be absent altogether and not merely 0 or
      // null.
      EXPECT_EQ(v["data"].isMember("vrm2CustomerId"), c.customerId >= 0) << c.name;
      if (c.customerId >= 0) EXPECT_EQ(v["data"]["vrm2CustomerId"].asInt64(), c.customerId) << c.name;
      EXPECT_EQ(v["mobilePhone"].asString(), c.phone) << c.name;
      // A missing member reads as null in JsonCpp, which converts to 0 here and to "" for the
      // phone above. The rows without a customer therefore need no branch of their own.
      EXPECT_EQ(v["relatedCustomer"]["demoCustomerNumber"].asUInt(), c.relatedDemo) << c.name;
      // The exact spelling matters here, with no blank around the colon; the parsed check above
      // would accept either.
      EXPECT_NE(reply.find("\"code\":\"success\""), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(v["code"].asString(), "fail") << c.name << ": " << reply;
      EXPECT_EQ(v["mobilePhone"].asString(), "") << c.name;
      // Fatal, because the lines below read element 0 of the array.
      ASSERT_TRUE(v["errors"].isArray() && v["errors"].size() == 1) << c.name;
      EXPECT_EQ(v["errors"][0]["code"].asString(), c.code) << c.name;
      EXPECT_FALSE(v["errors"][0]["message"].asString().empty()) << c.name;
    }
  }
  // The words of the answers without the customer's other environment, in the language asked: the
  // request's Accept-Language (the terminal's interface language), else the parameter's lang.
  const struct {
    const char* type;
    const char* lang;
    const char* header;
    const char* words;
  } refusals[] = {
      {"DEMO", "zh_CN", "", "没有真实账户"},
      {"DEMO", "zh_CN", "Accept-Language: zh-TW", "沒有真實賬戶"},
      {"DEMO", "zh_CN", "Accept-Language: en-US,en;q=0.9", "no real account"},
      {"REAL", "zh_TW", "", "沒有模擬賬戶"},
      {"REAL", "", "", "no demo account"},
      {"REAL", "zh_CN", "Accept-Language: fr, zh-Hant;q=0.8", "沒有模擬賬戶"},
  };
  for (const auto& r : refusals) {
    // The language stands inside the enciphered text, while the header travels in the clear with
    // the request; the two can therefore disagree, as the rows want.
    const std::string url = demo::HttpBase(server.HttpPort()) + "/loginApi?apiUser=&param=" +
                            Param(std::string("userId=80001&password=demo123&lang=") + r.lang + "&userType=" + r.type +
                                  "&companyId=1&platTypeKey=ploq&timeStamp=1000");
    std::string reply;
    int length = 0;
    ASSERT_EQ(CHttpClient::GetInstance()->Post(r.header, url.c_str(), "", reply, length, false, false, false), 0);
    const Json::Value v = ParseJson(reply);
    EXPECT_EQ(v["errors"][0]["code"].asString(), "10005") << r.type << " " << r.header;
    EXPECT_EQ(v["errors"][0]["message"].asString(), r.words) << r.type << " " << r.lang << " " << r.header;
  }
  // A parameter that cannot be deciphered.
  EXPECT_EQ(ParseJson(Get("/loginApi?apiUser=x&param=AAAA"))["errors"][0]["code"].asString(), "10001");
  // The user name comes from the plain part of the query, so it is recorded even though the
  // parameter beside it could not be deciphered.
  EXPECT_EQ(server.WebSignOn().Last().apiUser, "x");
}

TEST_F(WebSignOnServiceTest, ATicketNeedsALiveSid) {
  const Json::Value v = ParseJson(SignOn(
      "userId=80002&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600000"));
  const std::string sid = v["data"]["sid"].asString();
  // An empty sid would make the later steps fail for the wrong reason, so the test stops here.
  ASSERT_FALSE(sid.empty());
  // The %5F is left encoded on purpose: the check of registerQuery below expects the query exactly
  // as it was sent, not decoded.
  const std::string rest = "&loginname=0&weblinkId=PLOQ%5FREPORT&fromURL=PLOQ&toURL=x";
  // The steps share one clock and depend on their order, as the advances add up: 0, 0, 599, then
  // 600 seconds after the sign-on. With a life of 600 the sid still works at 599 and is refused at
  // exactly 600. The tickets given at 0 and 599 do not prolong it, nor do they use it up.
  struct Step {
    const char* name;
    std::int64_t advance;
    std::string sid;
    bool ticket;
  } steps[] = {
      {"a live sid", 0, sid, true},
      {"an unknown sid", 0, "0123", false},
      {"just before it expires", 599, sid, true},
      {"once it has expired", 1, sid, false},
  };
  for (const Step& s : steps) {
    clock.Advance(s.advance);
    const std::string reply = Get("/sso/register?_sid=" + s.sid + rest);
    const Json::Value r = ParseJson(reply);
    EXPECT_EQ(r["code"].asString(), s.ticket ? "success" : "fail") << s.name << ": " << reply;
    // The ticket is the data member itself, a plain string; a refusal leaves it empty or out.
    EXPECT_EQ(!r["data"].asString().empty(), s.ticket) << s.name;
    EXPECT_EQ(server.WebSignOn().Last().registerQuery, "_sid=" + s.sid + rest) << s.name;
  }
}

}  // namespace

// The report site: the news pages of the client file's keys, the sign-on landing that takes only
// its own tickets and leads only to its own pages, and the trade-record page of the session whose
// login token the request digests.
namespace {

class ReportPageServiceTest : public WebSignOnServiceTest {
 protected:
  // Status, Location and body of a GET, without following a redirect.
  struct Reply {
    int status = 0;
    std::string location, body;
  };
  // Uses httplib directly because its client does not follow redirects by default, so a 302 and
  // its Location stay visible. Without an answer the status stays 0, which no test expects.
  Reply Fetch(const std::string& pathAndQuery, const std::string& acceptLanguage = "") {
    httplib::Client client("127.0.0.1", server.HttpPort());
    Reply r;
    httplib::Headers headers;
    // An empty language sends no header at all, which lets a test see what the page does without
    // one.
    if (!acceptLanguage.empty()) headers.emplace("Accept-Language", acceptLanguage);
    if (auto res = client.Get(pathAndQuery, headers)) {
      r.status = res->status;
      r.location = res->get_header_value("Location");
      r.body = res->body;
    }
    return r;
  }
  // Takes the two steps a terminal takes: sign on for a sid, then exchange the sid for a ticket.
  // If either is refused the result is normally empty, so a caller should check it before use.
  std::string Ticket() {
    const Json::Value v = ParseJson(SignOn(
        "userId=80001&password=demo123&lang=zh_CN&userType=demo&companyId=1&platTypeKey=ploq&timeStamp=1717581600000"));
    const Json::Value r = ParseJson(Get("/sso/register?_sid=" + v["data"]["sid"].asString() +
                                        "&loginname=0&weblinkId=PLOQ%5FREPORT&fromURL=PLOQ&toURL=x"));
    return r["data"].asString();
  }
  std::string Base() const { return demo::HttpBase(server.HttpPort()); }
};

}  // namespace

TEST_F(ReportPageServiceTest, TheNewsPagesAnswer) {
  // Walks the service's own table, so a path added there is tested without a change here.
  for (const char* path : demo::ReportPageService::kNewsPaths) {
    const Reply r = Fetch(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_NE(r.body.find("<p id=\"news\">"), std::string::npos) << path;
  }
  // The video page in the language the browser asks for.
  const struct {
    const char* acceptLanguage;
    const char* title;
  } videos[] = {{"zh-CN", "<title>直播视频</title>"}, {"zh-TW", "<title>直播視頻</title>"}, {"en", "<title>Live video</title>"}};
  for (const auto& v : videos)
    EXPECT_NE(Fetch("/news/video.html", v.acceptLanguage).body.find(v.title), std::string::npos) << v.acceptLanguage;
}

TEST_F(ReportPageServiceTest, TheLandingTakesOnlyItsOwnTicketsToItsOwnPages) {
  const std::string ticket = Ticket();
  ASSERT_FALSE(ticket.empty());
  // Carries a query of its own. It is percent-encoded when it is put into the landing's address;
  // otherwise its "&timeZones" would be taken as a parameter of the landing.
  const std::string service = Base() + "/tradeRecord.do?locale=zh_CN&timeZones=GMT+8";
  // A bad ticket gives 403 and a bad page 400, so the two refusals can be told apart. In the last
  // row the part before the "@" is user information and the host is what follows it; comparing
  // just the start of the address would let it pass.
  const struct {
    const char* name;
    std::string ticket, service;
    int status;
  } cases[] = {
      {"a ticket it issued", ticket, service, 302},
      {"an unknown ticket", "T0123", service, 403},
      {"no ticket", "", service, 403},
      {"a page elsewhere", ticket, "http://elsewhere.example/x", 400},
      {"a host that only begins like its own", ticket, "http://127.0.0.1:80@elsewhere.example/x", 400},
  };
  for (const auto& c : cases) {
    const Reply r = Fetch("/rgsLogin.rgs?token=" + c.ticket + "&lang=zh_CN&platform=VRM2&service=" +
                          UrlEncodeUtf8(CString::FromUtf8(c.service)));
    EXPECT_EQ(r.status, c.status) << c.name;
    // The redirect must lead to the decoded service address, character for character, including
    // the "+" in its time zone. A refusal must name no location.
    EXPECT_EQ(r.location, c.status == 302 ? c.service : std::string()) << c.name;
  }
}

TEST_F(ReportPageServiceTest, TheTradeRecordListsTheDealsOfTheDigestedSession) {
  // Puts the session token and the deal straight into the book, so the page can be tested without
  // a trading login. The requests below never carry the token itself, just its digest.
  server.WithBroker([](demo::Broker& b) {
    b.Book().accounts[80001].tokens.push_back("abcdef0123456789abcdef0123456789");
    demo::BookDeal deal;
    deal.account = 80001;
    deal.deal.id = 4711;
    deal.deal.Symbol = u"XAUUSD";
    deal.deal.direction = 1;  // a buy
    deal.deal.volume = 0.1;
    deal.deal.price = 2349.16;
    b.Book().deals.push_back(deal);
    return 0;
  });
  const std::string digest = GetMd5String(u"abcdef0123456789abcdef0123456789").ToUtf8();
  // The terminal digests a UTF-16 string and the broker a byte string. Both must come to the same
  // text, or the broker could not find the session a terminal names.
  EXPECT_EQ(demo::DigestText("abcdef0123456789abcdef0123456789"), digest) << "the terminal's digest text";
  EXPECT_TRUE(server.ReportPages().LastAcceptedSession().empty());
  // Three ways to miss: too short, the right length but matching no session, and empty. Each must
  // end in 403 and not in an empty page.
  for (const std::string& bad : {std::string("12345"), std::string(32, '1'), std::string()}) {
    EXPECT_EQ(Fetch("/tradeRecord.do?locale=zh_CN&AccountSessionID=" + bad).status, 403) << bad;
  }
  // The terminal's address always names zh_CN; its Accept-Language names the interface language.
  // Gold's price at gold's two digits.
  const struct {
    const char* acceptLanguage;
    const char* title;
    const char* row;
  } pages[] = {
      {"", "<title>交易记录 80001</title>", "<td>4711</td><td>XAUUSD</td><td>买入</td><td>0.10</td><td>2349.16</td>"},
      {"zh-TW,zh;q=0.9", "<title>交易記錄 80001</title>", "<td>4711</td><td>XAUUSD</td><td>買入</td><td>0.10</td><td>2349.16</td>"},
      {"en", "<title>Trade record 80001</title>", "<td>4711</td><td>XAUUSD</td><td>buy</td><td>0.10</td><td>2349.16</td>"},
  };
  // The address asks for zh_CN in each pass, so the change of title and of the word for a buy can
  // come only from the header. The volume 0.1 is written with two decimals, as 0.10.
  for (const auto& p : pages) {
    const Reply r = Fetch("/tradeRecord.do?locale=zh_CN&timeZones=GMT%2B8&AccountSessionID=" + digest + "&deviceType=PLOQ",
                          p.acceptLanguage);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(p.title), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(p.row), std::string::npos) << r.body;
  }
  // The digest is remembered once a page has been given for it; before the first request the same
  // call returned an empty text.
  EXPECT_EQ(server.ReportPages().LastAcceptedSession(), digest);
}

TEST_F(ReportPageServiceTest, TheAccountReportShowsTheDigestedSessionsFiguresAndPositions) {
  server.WithBroker([](demo::Broker& b) {
    // Another token than in the trade-record test. Each test has a broker of its own, so the token
    // has to be entered again.
    b.Book().accounts[80001].tokens.push_back("0123456789abcdef0123456789abcdef");
    return 0;
  });
  const std::string digest = demo::DigestText("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Fetch("/accountReport.do?AccountSessionID=" + std::string(32, '2')).status, 403) << "an unknown session";
  EXPECT_EQ(Fetch("/accountReport.do?AccountSessionID=12").status, 403) << "no digest";
  // In the locale the address names; the demo account's opening balance, as the book gives it.
  const struct {
    const char* locale;
    const char* title;
    const char* balance;
  } reports[] = {{"en", "<title>Account report 80001</title>", "<th>Balance</th><td>100000.00</td>"},
                 {"zh_TW", "<title>賬戶報表 80001</title>", "<th>餘額</th><td>100000.00</td>"},
                 {"zh_CN", "<title>账户报表 80001</title>", "<th>余额</th><td>100000.00</td>"}};
  // No Accept-Language is sent, so the locale in the address alone picks the words.
  for (const auto& c : reports) {
    const Reply r = Fetch(std::string("/accountReport.do?locale=") + c.locale + "&timeZones=GMT%2B0&AccountSessionID=" + digest);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.body.find(c.title), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(c.balance), std::string::npos) << r.body;
  }
  EXPECT_EQ(server.ReportPages().LastAcceptedSession(), digest);
}

TEST_F(ReportPageServiceTest, TheSitePagesAndTheLoginPicturesAnswer) {
  // The account pages and the site pages are two tables of the same type, joined here so that one
  // loop checks path and title of both.
  std::vector<demo::ReportPageService::SitePage> pages(std::begin(demo::ReportPageService::kAccountPages),
                                                      std::end(demo::ReportPageService::kAccountPages));
  pages.insert(pages.end(), std::begin(demo::ReportPageService::kSitePages), std::end(demo::ReportPageService::kSitePages));
  for (const auto& page : pages) {
    const Reply r = Fetch(page.path);
    EXPECT_EQ(r.status, 200) << page.path;
    EXPECT_NE(r.body.find(std::string("<title>") + page.title + "</title>"), std::string::npos) << page.path;
  }
  // The login configuration names three pictures of the site; each is a BMP of its colour.
  const Json::Value v = ParseJson(Fetch(demo::ReportPageService::kLoginPicturesPath).body);
  ASSERT_EQ(v["code"].asString(), "success");
  // The two logos share their width, so it is the colour that tells whether the real and the demo
  // picture have been swapped.
  const struct {
    Json::Value record;
    int width;
    std::uint32_t colour;
  } pictures[] = {{v["data"]["login"], 430, demo::ReportPageService::kLoginPictureColour},
                  {v["data"]["topLogo"]["real"], 210, demo::ReportPageService::kTopLogoRealColour},
                  {v["data"]["topLogo"]["demo"], 210, demo::ReportPageService::kTopLogoDemoColour}};
  for (const auto& p : pictures) {
    EXPECT_EQ(p.record["link"].asString(), Base() + demo::ReportPageService::kPromotionPath);
    const std::string image = p.record["image"].asString();
    // rfind with position 0 tests for a prefix. It must hold before the next step, which cuts the
    // base off to get the path that Fetch expects.
    ASSERT_EQ(image.rfind(Base(), 0), 0u) << image;
    const Reply bmp = Fetch(image.substr(Base().size()));
    // The reads below go up to index 56, the last byte of the first pixel.
    ASSERT_GT(bmp.body.size(), 57u) << image;
    EXPECT_EQ(bmp.body.substr(0, 2), "BM");
    // A BMP stores its width little-endian from offset 18, and two bytes are enough here: 430 is
    // stored as 0xAE 0x01, and 174 + 256 = 430. The casts to an unsigned byte matter, as a plain
    // char of 0xAE may be negative and would spoil the result.
    EXPECT_EQ(std::uint8_t(bmp.body[18]) | std::uint8_t(bmp.body[19]) << 8, p.width) << image;
    // The pixels start at 54, after the file header of 14 bytes and the info header of 40. They
    // are stored blue, green, red, so with blue in the low byte the value reads 0xRRGGBB.
    const std::uint32_t first = std::uint8_t(bmp.body[54]) | std::uint8_t(bmp.body[55]) << 8 | std::uint8_t(bmp.body[56]) << 16;
    EXPECT_EQ(first, p.colour) << image;
  }
}
