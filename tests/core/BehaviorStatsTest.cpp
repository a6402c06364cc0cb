// CBehaviorStats against a collector the test runs: each event's query read field by field (keys
// in their order, values percent-encoded and decoded back to the bytes built), the values every
// event carries from the configuration, the guards that send nothing, the logged failure, and a
// report that never makes the caller wait.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "core/BehaviorStats.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/StatsEventNames.h"
#include "core/StringConvert.h"
#include "core/TradingAccount.h"
#include "platform/win/MachineId.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/SystemInfo.h"
#include "support/HttpTestServer.h"
#include "support/RawTcp.h"
#include "support/TempHome.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Clearing bit 0x20 folds lower case into upper: 'b' becomes 'B', then 1 + 10 = 11. The character
// must be a hex digit, as nothing is checked here.
int BehaviorStatsHex(char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; }

// The query of a request target, in order, each value percent-decoded.
Fields QueryOf(const std::string& target) {
  Fields fields;
  // Without a '?', find returns npos and adding 1 wraps to 0, so the whole target is taken as the
  // query.
  const std::string query = target.substr(target.find('?') + 1);
  std::size_t at = 0;
  // The comparison includes the end of the string, so a query ending in '&' yields one last empty
  // field instead of hiding it.
  while (at <= query.size()) {
    std::size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    // Pieces are cut at '&' before any decoding, so an encoded %26 stays inside its value and only
    // a bare '&' starts a new field.
    const std::string piece = query.substr(at, end - at);
    const std::size_t eq = piece.find('=');
    std::string value;
    const std::string raw = piece.substr(eq + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Both digits must be there, or the '%' is kept as it is. "%26" gives 2 * 16 + 6 = 38, an
      // '&'. A '+' is not turned into a space.
      if (raw[i] == '%' && i + 2 < raw.size()) {
        value += char(BehaviorStatsHex(raw[i + 1]) * 16 + BehaviorStatsHex(raw[i + 2]));
        i += 2;
      } else {
        value += raw[i];
      }
    }
    fields.emplace_back(piece.substr(0, eq), value);
    at = end + 1;
  }
  return fields;
}

// Returns the first match. The marker text keeps an absent key apart from one sent with an empty
// value, which several tests expect.
std::string Field(const Fields& fields, const std::string& key) {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return "(missing)";
}

// The getter installed in SetUp reads this at each call, so a test can change the account
// afterwards without installing a new getter.
std::string g_loginAccount;

// Runs the CBehaviorStats singleton against a local server, with its configuration files, machine
// id and log under a temporary home. SetUp puts files, getter and metrics in place before Reset
// calls Init; a test that rewrites a configuration file calls Reset again before its next event.
// Events are sent by worker threads, so tests wait for the workers before they read the log or
// finish.
class BehaviorStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("machine-id", "0123456789abcdef0123456789abcdef\n");
    SetMachineIdPath(home.Path("machine-id"));
    WriteClientFile(server.Url("/collect"), "");
    SetLoginAccountGetter([] { return StdStringToCString(g_loginAccount); });
    g_loginAccount = "80001";
    SetSystemMetricForTest(SM_CXFULLSCREEN, 1600);
    SetSystemMetricForTest(SM_CYFULLSCREEN, 877);
    CConfig::GetInstance()->SetDemo(1);
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"stats.txt"));
    g_nLogLevel = 1;
    Reset();
  }
  void TearDown() override {
    // Comes first, so that no worker is still reporting while the settings below are put back and
    // the server is destroyed.
    vthread::WaitForWorkers(20000);
    SetMachineIdPath("");
    SetLoginAccountGetter(nullptr);
    ResetSystemInfoForTest();
    CConfig::GetInstance()->SetDemo(0);
    g_nLogLevel = 0;
  }
  void WriteClientFile(const std::string& host, const std::string& businessPlatform) {
    home.Write("config/zkclt.ini", "[risk]\nhost=" + host + "\nBusinessPlatform=" + businessPlatform + "\n");
  }
  static CBehaviorStats* Reset() {
    CBehaviorStats* stats = CBehaviorStats::GetInstance();
    stats->Init();
    // The singleton outlives each test. Without clearing these two, an account set by one test
    // would carry over into the next.
    stats->account.clear();
    stats->sessionId.clear();
    return stats;
  }
  // Reports one event and returns the query the collector received.
  Fields Report(const std::string& category, const std::string& action, const std::string& value = "1",
                const std::string& label = "") {
    // The count before the event is the index of the request it causes: with 2 already there, wait
    // for 3 and read number 2. This holds as long as no other event is under way.
    const std::size_t before = server.Requests().size();
    CBehaviorStats::GetInstance()->TrackEvent(category, action, value, label);
    EXPECT_TRUE(server.WaitForRequests(before + 1));
    // The request is seen by the server before the worker has its reply, so the worker's end is
    // awaited separately.
    EXPECT_TRUE(vthread::WaitForWorkers(20000));
    return QueryOf(server.Requests().at(before).Target());
  }

  // Declared before the server, so it is destroyed after it.
  TempHome home;
  HttpTestServer server{[](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "{}"); }};
};

TEST_F(BehaviorStatsTest, TheStartEventHasNoAccountAndLaterEventsTheLoggedInOne) {
  // The getter already answers "80001" here, so the empty account belongs to the start event and
  // does not come from a missing login.
  const Fields start = Report(statsevent::kMain, statsevent::kStart);
  EXPECT_EQ(Field(start, "userType"), "1");
  EXPECT_EQ(Field(start, "account"), "");
  EXPECT_EQ(Field(start, "accountType"), "1");
  EXPECT_EQ(start.back(), (std::pair<std::string, std::string>{"AccountSessionID", ""}));  // before SetAccount

  // Supplies what AccountSessionID is made from. The account field itself follows the getter: the
  // percent-encoding test gets it filled without this call.
  CBehaviorStats::GetInstance()->SetAccount("80001");
  struct Case {
    int demo;
    const char* userType;
  } cases[] = {{1, "2"}, {3, "2"}, {0, "3"}};
  for (const Case& c : cases) {
    // No Reset follows, so the demo setting has to be read anew for each event.
    CConfig::GetInstance()->SetDemo(c.demo);
    const Fields buy = Report(statsevent::kTrade, statsevent::kBuy);
    EXPECT_EQ(Field(buy, "userType"), c.userType) << c.demo;
    EXPECT_EQ(Field(buy, "account"), "80001");
    EXPECT_EQ(Field(buy, "AccountSessionID"), CStringToStdString(GetMd5String(u"80001")));
  }
}

TEST_F(BehaviorStatsTest, KeysComeInOrderWithTheConfiguredValues) {
  const Fields f = Report(statsevent::kTrade, statsevent::kSell, "v", "l");
  const std::vector<std::string> keys = {
      "logType",         "deviceId",         "deviceType",    "userType",    "platformType",  "platformName",
      "accountType",     "account",          "channel",       "businessPlatform", "platformVersion",
      "deviceResolution", "eventCategory",   "eventAction",   "eventValue",  "eventLabel",    "AccountSessionID"};
  std::vector<std::string> got;
  for (const auto& [k, v] : f) got.push_back(k);
  EXPECT_EQ(got, keys);
  // The values with no custom.ini or zksvr.ini and an empty BusinessPlatform, hence the defaults
  // for channel, platform and version. The four keys left out, userType, accountType, account and
  // AccountSessionID, are checked in the test above.
  const Fields want = {{"logType", "3"},          {"deviceId", "0123456789abcdef0123456789abcdef"},
                       {"deviceType", "PLOQ"},     {"platformType", "VRM2"},
                       {"platformName", "vrm2"},   {"channel", "default"},
                       {"businessPlatform", "4"},  {"platformVersion", "1.1.1"},
                       {"deviceResolution", "1600*877"}, {"eventCategory", "Trade"},
                       {"eventAction", "Sell"},    {"eventValue", "v"},
                       {"eventLabel", "l"}};
  for (const auto& [k, v] : want) EXPECT_EQ(Field(f, k), v) << k;
  // The extra header line is the collector's address itself.
  const auto headers = server.Requests().back().headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(), server.Url("/collect")), headers.end());
}

TEST_F(BehaviorStatsTest, ChannelPlatformAndVersionComeFromTheConfigurationFiles) {
  // A non-empty BusinessPlatform replaces the default "4".
  WriteClientFile(server.Url("/collect"), "VRM2");
  home.Write("config/custom.ini", "[packet]\nchannel=web-01\n");
  // The three numbers are joined with dots into 2.3.15.
  home.Write("config/zksvr.ini", "[Version]\nMajor=2\nMinor=3\nThirdVer=15\n");
  Reset();
  const Fields f = Report(statsevent::kMain, statsevent::kQuit);
  EXPECT_EQ(Field(f, "channel"), "web-01");
  EXPECT_EQ(Field(f, "businessPlatform"), "VRM2");
  EXPECT_EQ(Field(f, "platformVersion"), "2.3.15");
}

TEST_F(BehaviorStatsTest, ValuesArePercentEncodedAndDecodeToTheBytesBuilt) {
  g_loginAccount = "\xD5\xC5\xC8\xFD";  // a GBK account name
  const std::string value = "a&b c=1";
  const std::string label = "\xC2\xF2\xC8\xEB%+";
  const Fields f = Report(statsevent::kTrade, statsevent::kBuy, value, label);
  // A bare '&' in the value would split it and make 18 fields.
  EXPECT_EQ(f.size(), 17u);  // nothing injected
  EXPECT_EQ(Field(f, "eventValue"), value);
  EXPECT_EQ(Field(f, "eventLabel"), label);
  EXPECT_EQ(Field(f, "account"), g_loginAccount);
  const std::string target = server.Requests().back().Target();
  // Looks at the raw target, because QueryOf would also accept a space or '=' sent unencoded. A
  // space must go out as %20, and hex digits in upper case.
  EXPECT_NE(target.find("eventValue=a%26b%20c%3D1&"), std::string::npos) << target;
  EXPECT_EQ(PercentEncode("Az09-_.~ /"), "Az09-_.~%20%2F");
}

TEST_F(BehaviorStatsTest, NothingIsSentWithoutACollectorOrADeviceId) {
  struct Case {
    const char* name;
    bool host;
    bool machineId;
  } cases[] = {{"no collector", false, true}, {"no device id", true, false}};
  // Each case takes away one of the two and keeps the other, so either one missing is enough to
  // stop the event.
  for (const Case& c : cases) {
    WriteClientFile(c.host ? server.Url("/collect") : "", "");
    if (c.machineId) home.Write("machine-id", "0123456789abcdef\n");
    else std::remove(home.Path("machine-id").c_str());
    Reset();
    CBehaviorStats::GetInstance()->TrackEvent(statsevent::kMain, statsevent::kStart, "1", "");
    EXPECT_EQ(vthread::RunningWorkers(), 0) << c.name;  // no worker was started
  }
  // Also covers a worker that had already sent its request and ended before the count in the loop
  // was read.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BehaviorStatsTest, ARefusedConnectionIsLogged) {
  // Nothing listens on this port, so the connection fails at once with curl's error 7, could not
  // connect.
  WriteClientFile("http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/collect", "");
  Reset();
  CBehaviorStats::GetInstance()->TrackEvent(statsevent::kMain, statsevent::kStart, "1", "");
  // The worker writes the error, so the log is complete only after it has ended.
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  const std::string log = home.Read("log/stats.txt");
  EXPECT_NE(log.find("[1] "), std::string::npos);
  EXPECT_NE(log.find("CBehaviorStats curl error(7)"), std::string::npos) << log;
}

TEST_F(BehaviorStatsTest, TrackEventReturnsWhileTheCollectorStillHoldsTheRequest) {
  std::mutex mutex;
  std::condition_variable cv;
  // Set only after TrackEvent has returned, so a call that waited for the reply would get none.
  // These three are declared before the server because its handler uses them until it is
  // destroyed.
  bool open = false;
  HttpTestServer slow([&](const HttpTestServer::Request&, int) {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate lets the handler pass even when the notification came before it began to wait.
    cv.wait(lock, [&] { return open; });
    return HttpTestServer::Reply(200, "{}");
  });
  WriteClientFile(slow.Url("/collect"), "");
  Reset();
  CBehaviorStats::GetInstance()->TrackEvent(statsevent::kMain, statsevent::kStart, "1", "");
  // Back here while the collector holds the request: the caller did not wait for the network.
  ASSERT_TRUE(slow.WaitForRequests(1));
  // The reply is still held back, so the one worker cannot have finished.
  EXPECT_EQ(vthread::RunningWorkers(), 1);
  {
    // Changed under the mutex, so the change cannot fall between the handler's check and its sleep
    // and be missed.
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  cv.notify_all();
  // Lets the worker receive its reply before the local server goes out of scope.
  EXPECT_TRUE(vthread::WaitForWorkers(20000));
}

}  // namespace
