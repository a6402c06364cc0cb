// The environment's server files, the version and switches of config/zksvr.ini, the login's
// reads of SetLoginAccount, the per-user files, and a first start on the shipped files.
#include <filesystem>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "core/EnvironmentFiles.h"
#include "core/Log.h"

namespace {

// Tests that touch files under UserData call Account first, because the account name picks the
// folder: "alice" leads to UserData/alice.
class EnvironmentFilesTest : public ConfigTest {
 protected:
  // Logs in as `account` and reads the per-user files of that account.
  void Account(const char16_t* account) { config()->SetLoginAccount(account, u"", 0); }
};

std::vector<std::u16string> Hosts() {
  std::vector<std::u16string> hosts;
  for (const CString& h : CConfig::GetInstance()->GetTradeServers()) hosts.push_back(h.Str());
  return hosts;
}

TEST_F(EnvironmentFilesTest, TradeServersOfTheEnvironment) {
  struct Case {
    const char* file;  // config/real/zksvr.ini; null: missing
    std::vector<std::u16string> hosts;
    WORD port;
    const char16_t* reportUrl;
  } cases[] = {
      {nullptr, {u"0.0.0.0"}, 0, u""},
      {"[ZKTRADESVR]\ncount=3\nhost1=a.example\nhost3=c.example\nport=8000\n[REPORT]\nURL=http://r\n",
       {u"a.example", u"0.0.0.0", u"c.example"}, 8000, u"http://r"},
      {"[ZKTRADESVR]\ncount=0\nhost1=a\n", {}, 0, u""},
      {"[ZKTRADESVR]\ncount=-2\nhost1=a\n", {}, 0, u""},
      {"[ZKTRADESVR]\nhost1=a\nport=70000\n", {u"a"}, 4464, u""},  // 16 bits kept
  };
  for (const auto& c : cases) {
    // Clears the previous case's file, which the missing-file case depends on.
    std::filesystem::remove_all(home.Path("config"));
    if (c.file) home.Write("config/real/zksvr.ini", c.file);
    // The same configuration is loaded again for each case, so a load must also reset what the
    // file no longer gives: the port goes from 8000 back to 0.
    config()->LoadTradeServers();
    EXPECT_EQ(Hosts(), c.hosts) << (c.file ? c.file : "(none)");
    EXPECT_EQ(config()->GetTradePort(), c.port) << (c.file ? c.file : "(none)");
    EXPECT_EQ(config()->GetReportUrl(), CString(c.reportUrl)) << (c.file ? c.file : "(none)");
  }
}

// The number is (Major * 65536 + Minor) * 100 + ThirdVer in 32 bits, so 2, 3 and 15 give 131075 *
// 100 + 15 = 13107515. Each of the first two parts is cut to 16 bits before that, which turns a
// Minor of 70000 into 4464.
TEST_F(EnvironmentFilesTest, VersionNumberWrapsAsTheUpdaterComputesIt) {
  struct Case {
    const char* version;  // [Version] lines
    int number;
  } cases[] = {
      {"", 0},
      {"Major=2\nMinor=3\nThirdVer=15\n", 13107515},
      {"Major=1\nMinor=0\nThirdVer=7\n", 6553607},
      {"Minor=70000\n", 4464 * 100},
      {"Major=65535\nMinor=65535\n", -100},  // 0xFFFFFFFF * 100 in 32 bits
  };
  for (const auto& c : cases) {
    home.Write("config/zksvr.ini", std::string("[Version]\n") + c.version);
    config()->LoadTradeServers();
    EXPECT_EQ(config()->GetVersionNumber(), c.number) << c.version;
  }
}

TEST_F(EnvironmentFilesTest, DemoFlagChoosesEveryEnvironmentFile) {
  home.Write("config/demo/zksvr.ini", "[ZKTRADESVR]\nhost1=demo-host\n");
  home.Write("config/real/zksvr.ini", "[ZKTRADESVR]\nhost1=real-host\n");
  home.Write("config/demo/candlefetch.ini", "[log]\nclient_loglevel=3\n");
  home.Write("config/real/candlefetch.ini", "[log]\nclient_loglevel=2\n");
  struct Case {
    int flag;
    const char* env;
    const char16_t* host;
    int logLevel;
  } cases[] = {{0, "real", u"real-host", 2}, {1, "demo", u"demo-host", 3}, {3, "demo", u"demo-host", 3}};
  for (const auto& c : cases) {
    // The paths follow the flag at once, but hosts and log level have to be loaded again. A flag
    // of 3 selects demo just as 1 does.
    config()->SetDemo(c.flag);
    CString dir, serverIni;
    config()->GetEnvConfigDir(dir);
    config()->GetServerIniPath(serverIni);
    EXPECT_EQ(dir, Path(std::string("config/") + c.env)) << c.flag;
    EXPECT_EQ(serverIni, Path(std::string("config/zksvr") + c.env + ".ini")) << c.flag;
    config()->LoadTradeServers();
    config()->LoadLogLevel();
    EXPECT_EQ(Hosts(), std::vector<std::u16string>{c.host}) << c.flag;
    EXPECT_EQ(config()->GetClientLogLevel(), c.logLevel) << c.flag;
  }
  // The flag is still 3 here, so this is the file in use. Loading without it must bring the level
  // down from 3 to 0 instead of keeping the old value.
  std::filesystem::remove(home.Path("config/demo/candlefetch.ini"));
  config()->LoadLogLevel();
  EXPECT_EQ(config()->GetClientLogLevel(), 0);
}

TEST_F(EnvironmentFilesTest, ProgramSwitches) {
  home.Write("config/zksvr.ini", "[system]\nautorun=5\nlock=5\n");
  // The same stored 5 reads as plain true for autorun, while the lock setting hands the number
  // itself back.
  EXPECT_TRUE(IsAutoRun());
  EXPECT_FALSE(IsTrayMode());
  EXPECT_EQ(IsLockEnabled(), 5);
  SetAutoRun(false);
  SetTrayMode(true);
  // A setter changes its key in place or appends it to the section, and the lock line between them
  // stays as it was.
  EXPECT_EQ(home.Read("config/zksvr.ini"), "[system]\nautorun=0\nlock=5\ntray=1\n");
  EXPECT_FALSE(IsAutoRun());
  EXPECT_TRUE(IsTrayMode());

  struct Case {
    const char* autorunName;
    const char* mainTitle;
    const char16_t* name;
  } cases[] = {{"entry", "title", u"entry"}, {"", "title", u"title"}, {"", "", u""}};
  // The name falls back in steps: autorun_name, then main-title from zkclt.ini, then empty text.
  // An empty value counts as missing.
  for (const auto& c : cases) {
    home.Write("config/zksvr.ini", std::string("[system]\nautorun_name=") + c.autorunName + "\n");
    home.Write("config/zkclt.ini", std::string("[TEXT]\nmain-title=") + c.mainTitle + "\n");
    CString name;
    GetAutoRunName(name);
    EXPECT_EQ(name, CString(c.name)) << c.autorunName << "/" << c.mainTitle;
  }
}

TEST_F(EnvironmentFilesTest, LoginAccountReadsTheEnvironmentsRedirects) {
  // The file on disk is spelled "zksvrdemo.ini"; the login asks for "zksvrDemo.ini".
  home.Write("config/zksvrdemo.ini", Fixture("zksvrdemo.ini"));
  home.Write("config/zksvrreal.ini", "[NEWS]\nredirect=https://news.real.example/r\n");
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\nlogin-companyid=7\n");
  // Still the default although the file already says 7: the id is read by SetLoginAccount, not
  // before.
  EXPECT_EQ(config()->GetLoginCompanyId(), CString(u"1"));
  // Has to precede SetLoginAccount, which reads the redirects of whichever environment is set at
  // that moment.
  config()->SetDemo(1);
  config()->SetLoginAccount(u"alice", u"ABCD", 1);
  EXPECT_EQ(config()->GetAccountName(), CString(u"alice"));
  EXPECT_EQ(config()->GetEncryptedPassword(), CString(u"ABCD"));
  EXPECT_EQ(config()->GetRememberFlag(), 1);
  EXPECT_EQ(config()->GetNewsRedirectUrl(), CString(u"https://news.demo.example/r"));
  EXPECT_EQ(config()->GetReportRedirectUrl(), CString(u"https://report.demo.example/r"));
  EXPECT_EQ(config()->GetLoginCompanyId(), CString(u"7"));

  CString url, companyId;
  GetRealNewsRedirect(url, companyId);  // the real file, whatever the environment
  EXPECT_EQ(url, CString(u"https://news.real.example/r"));
  EXPECT_EQ(companyId, CString(u"7"));

  // The second login must not inherit from the first: without this file the company id returns to
  // 1, and the report redirect becomes empty because the real file has no such entry.
  std::filesystem::remove(home.Path("config/zkclt.ini"));
  config()->SetDemo(0);
  config()->SetLoginAccount(u"bob", u"", 0);
  EXPECT_EQ(config()->GetNewsRedirectUrl(), CString(u"https://news.real.example/r"));
  EXPECT_EQ(config()->GetReportRedirectUrl(), CString(u""));
  EXPECT_EQ(config()->GetLoginCompanyId(), CString(u"1"));
}

TEST_F(EnvironmentFilesTest, DefaultServersRoundTrip) {
  Account(u"alice");
  config()->SetDefaultMarketServer(u"10.0.0.1", 9001);
  // The largest 16-bit port, which would come back negative if it were handled as a signed 16-bit
  // number.
  config()->SetDefaultTradeServer(u"10.0.0.2", 65535);
  EXPECT_TRUE(config()->SaveDefaultServers());
  EXPECT_EQ(home.Read("UserData/alice/UserDataInfo.ini"),
            "[DefaultMarket]\nIp=10.0.0.1\nPort=9001\n[DefaultTrade]\nIp=10.0.0.2\nPort=65535\n");
  // Deleting the instance makes config() supply a fresh one, so the values checked below can only
  // come from the file. The new instance needs the account again to find it.
  delete config();
  Account(u"alice");
  EXPECT_EQ(config()->LoadDefaultServers(), 1);
  EXPECT_EQ(config()->GetDefaultMarketIp(), CString(u"10.0.0.1"));
  EXPECT_EQ(config()->GetDefaultMarketPort(), 9001);
  EXPECT_EQ(config()->GetDefaultTradeIp(), CString(u"10.0.0.2"));
  EXPECT_EQ(config()->GetDefaultTradePort(), 65535);
}

TEST_F(EnvironmentFilesTest, OrderInfo) {
  Account(u"alice");
  struct Case {
    const char* lines;  // [Gold] of OrderInfo.ini
    int band;
    double lots;
    int pips;
  } cases[] = {
      {"", 0, 0.01, 0},
      {"Band=12\nHands=0.5\nnPips=30\n", 12, 0.5, 30},
      {"Hands=0\n", 0, 0.01, 0},
      {"Hands=abc\nBand=x\n", 0, 0.01, 0},
      {"Hands=0.001\n", 0, 0.01, 0},
      {"Hands=2.5lots\nBand=-3\n", -3, 2.5, 0},
  };
  // Lots fall back to 0.01 when the value is absent, zero, not a number or too small, as 0.001 is.
  // A number followed by letters counts up to the letters, so "2.5lots" is 2.5, and a negative
  // band is kept.
  for (const auto& c : cases) {
    home.Write("UserData/alice/OrderInfo.ini", std::string("[Gold]\n") + c.lines);
    // None of the cases expects 99, so an output left unwritten shows up.
    int band = 99, pips = 99;
    double lots = 99;
    EXPECT_EQ(LoadOrderInfo(u"Gold", band, lots, pips), 1);
    EXPECT_EQ(band, c.band) << c.lines;
    EXPECT_DOUBLE_EQ(lots, c.lots) << c.lines;
    EXPECT_EQ(pips, c.pips) << c.lines;
  }
}

TEST_F(EnvironmentFilesTest, OrderPanelExpandedState) {
  Account(u"alice");
  // A missing section and a collapsed panel both read as not expanded, and this second query tells
  // them apart.
  EXPECT_TRUE(IsIndentSectionMissing());
  EXPECT_FALSE(IsIndentExpanded());
  SaveIndentExpand(true);
  EXPECT_FALSE(IsIndentSectionMissing());
  EXPECT_TRUE(IsIndentExpanded());
  SaveIndentExpand(false);
  EXPECT_EQ(home.Read("UserData/alice/setting.ini"), "[DefaultIndent]\nbtnExpand=0\n");

  // Any case, and behind more section names than a fixed buffer would list.
  std::string many;
  // The headers add up to 6190 characters, all ahead of the section being looked for.
  for (int i = 0; i < 300; ++i) many += "[layout-section-" + std::to_string(i) + "]\n";
  home.Write("UserData/alice/setting.ini", many + "[defaultindent]\nbtnExpand=1\n");
  EXPECT_FALSE(IsIndentSectionMissing());
  EXPECT_TRUE(IsIndentExpanded());
}

TEST_F(EnvironmentFilesTest, UnsafeAccountNamesReadDefaultsAndWriteNothing) {
  home.MakeDir("log");
  ASSERT_TRUE(SetLogFileName(u"config.txt"));
  // Turns logging on so that the refusal checked at the end gets written. It is a global, hence
  // the reset on the last line.
  g_nLogLevel = 1;
  home.Write("UserData/x/UserDataInfo.ini", "[DefaultMarket]\nIp=1.2.3.4\nPort=5\n");
  home.Write("UserData/x/OrderInfo.ini", "[Gold]\nBand=3\nHands=1\n");
  for (const char16_t* account : {u"", u"..", u"../UserData/x", u"a/b", u"a\\b"}) {
    const std::string name = CString(account).ToUtf8();
    Account(account);
    // Gives the load something to overwrite, so that empty results prove a reset and not just an
    // untouched object.
    config()->SetDefaultMarketServer(u"9.9.9.9", 99);
    // The result is 1 for a refused name too, so it does not tell whether a file was read.
    EXPECT_EQ(config()->LoadDefaultServers(), 1);
    EXPECT_EQ(config()->GetDefaultMarketIp(), CString()) << name;
    EXPECT_EQ(config()->GetDefaultMarketPort(), 0) << name;
    // Set again because the load has just emptied it, so the refused save does have data to lose.
    config()->SetDefaultMarketServer(u"9.9.9.9", 99);
    EXPECT_FALSE(config()->SaveDefaultServers()) << name;
    int band = 7, pips = 7;
    double lots = 7;
    LoadOrderInfo(u"Gold", band, lots, pips);
    EXPECT_EQ(band, 0) << name;
    EXPECT_DOUBLE_EQ(lots, 0.01) << name;
    SaveIndentExpand(true);
    EXPECT_FALSE(IsIndentExpanded()) << name;
    EXPECT_TRUE(IsIndentSectionMissing()) << name;
  }
  EXPECT_EQ(home.Read("UserData/x/UserDataInfo.ini"), "[DefaultMarket]\nIp=1.2.3.4\nPort=5\n");
  // Places where a plain join would have written: ".." ends up beside UserData, "a/b" creates
  // UserData/a, and the empty name lands in UserData itself.
  EXPECT_FALSE(home.Exists("setting.ini"));
  EXPECT_FALSE(home.Exists("UserData/a"));
  EXPECT_FALSE(home.Exists("UserData/setting.ini"));
  EXPECT_NE(home.Read("log/config.txt").find("UserDataInfo.ini of account \"../UserData/x\" not used"),
            std::string::npos);
  g_nLogLevel = 0;
}

TEST_F(EnvironmentFilesTest, FirstStartOnTheShippedFiles) {
  // Works on a copy, so nothing the start-up writes can reach the source tree.
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/config", home.Path("config"),
                        std::filesystem::copy_options::recursive);
  // The application's start-up order, then the login window's first steps.
  CConfig* cfg = CConfig::GetInstance();
  cfg->LoadTradeServers();
  cfg->LoadUserIniInfo();
  cfg->LoadTimeZones();
  cfg->SetLoadedFlag(1);
  cfg->AlignSymbolNameMode(GetCurrentLanguage());
  EXPECT_TRUE(cfg->Load());
  cfg->LoadLogLevel();
  cfg->LoadDefaultServers();

  EXPECT_EQ(Hosts(), std::vector<std::u16string>{u"127.0.0.1"});
  EXPECT_EQ(cfg->GetTradePort(), 18600);
  EXPECT_EQ(cfg->GetVersionNumber(), 6553600);  // 1.0.0
  EXPECT_EQ(cfg->GetClientLogLevel(), 1);  // the level start-up writes at
  EXPECT_EQ(cfg->GetStyle(), 0);
  EXPECT_FALSE(IsAutoRun());
  EXPECT_FALSE(IsTrayMode());
  EXPECT_EQ(IsLockEnabled(), 0);
  CString name;
  GetAutoRunName(name);
  EXPECT_EQ(name, CString(u"VRM2 交易终端"));
  cfg->SetDemo(1);
  cfg->LoadTradeServers();
  EXPECT_EQ(Hosts(), std::vector<std::u16string>{u"127.0.0.1"});
  EXPECT_EQ(cfg->GetTradePort(), 18600);
  // No account has been set, so the loads above must manage on defaults without creating a user
  // folder.
  EXPECT_FALSE(home.Exists("UserData"));  // nothing to remember yet, nothing written
}

}  // namespace
