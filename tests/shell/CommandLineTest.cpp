// The command line: the "zkvrm2://rgs" login request in its plain and enciphered forms, what the
// log keeps of it, the framework's walk over the arguments and start-up's use of the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppTestKit.h"
#include "core/Log.h"
#include "platform/win/DebugOutput.h"
#include "shell/app/WebProtocolCommandLineInfo.h"
#include "support/TempHome.h"

namespace {

// "login_name=80001&pwd=demo123&amp;x" under the web parameter key, AES-128-ECB with PKCS#7, made
// with: printf '...' | openssl enc -aes-128-ecb -K 4b5052575a45514e373036314c424859 | xxd -p -u
constexpr char16_t kEnciphered[] =
    u"27DC2DA0ADD2DF73BE73BE1C3EB7F9B8AFC911E014C2F721875C15FDFA54FBF6E7802EDD825D1BD1C974426D9ABA18A8";
// The same text followed by two line feeds.
constexpr char16_t kEncipheredWithLineFeeds[] =
    u"27DC2DA0ADD2DF73BE73BE1C3EB7F9B8AFC911E014C2F721875C15FDFA54FBF6D8BF7F2B6843E7A736FDE39B87A979A7";
// "login_name=7&pwd=89012": 22 bytes, so its pad is ten 0x0A bytes; lower-case digits.
constexpr char16_t kEncipheredLineFeedPad[] = u"c46abe7f89da3e6c4c4bc7360068ca216f08b5565e51aa89401834049fdb54de";
// "login_name=1": no "&" once deciphered.
constexpr char16_t kEncipheredNoAmpersand[] = u"546989DB87558418204945F9F9952A59";
// "lang=en&login_name=5&pwd=6&account_type=demo&token=t".
constexpr char16_t kEncipheredAllFields[] =
    u"2FFBBDC27C609A250EB79E0E8C7A18B152C0B7B8C0D976BBB47B9AEC2855250FE36C8781D85C31B7CCD74511CCAEB5BC24EDE2C5FAB2F05A98"
    u"CADFABDE029E37";

// Joins the text onto the prefix with its slash and question mark. Cases about other separators or
// a misspelt prefix write the whole argument out instead.
CString Url(const char16_t* rest) { return CString(u"zkvrm2://rgs/?") + rest; }

// The six members one parse should leave, as UTF-8 text. In these tests request is 1 exactly where
// both name and password are expected to be non-empty.
struct Parsed {
  const char* name;
  const char* password;
  const char* language;
  const char* accountType;
  const char* token;
  int request;
};

void ExpectParsed(const CWebProtocolCommandLineInfo& info, const Parsed& want) {
  EXPECT_EQ(info.m_strLoginName.ToUtf8(), want.name);
  EXPECT_EQ(info.m_strPassword.ToUtf8(), want.password);
  EXPECT_EQ(info.m_strLanguage.ToUtf8(), want.language);
  EXPECT_EQ(info.m_strAccountType.ToUtf8(), want.accountType);
  EXPECT_EQ(info.m_strToken.ToUtf8(), want.token);
  EXPECT_EQ(info.m_nLoginRequest, want.request);
}

// Feeds one object in order, so a later argument builds on what an earlier one left. The flag
// stays FALSE, and last is TRUE only at the final index. ParseParam is called directly, so no dash
// or slash is stripped here as it is in the framework's walk.
CWebProtocolCommandLineInfo ParseAll(const std::vector<CString>& args) {
  CWebProtocolCommandLineInfo info;
  for (std::size_t i = 0; i < args.size(); ++i) info.ParseParam(args[i], FALSE, i + 1 == args.size());
  return info;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogFileName(u"cmdline.txt");
    home.MakeDir("log");
    g_nLogLevel = 1;
  }
  // The level is a global that outlives the fixture, so it goes back to 0 for the tests that
  // follow.
  void TearDown() override { g_nLogLevel = 0; }
  std::string Log() const { return home.Read("log/cmdline.txt"); }
  TempHome home;
};

TEST_F(CommandLineTest, ParsesThePlainForm) {
  // What an object holds when nothing was taken from the arguments: the language and the account
  // type have defaults, the other texts are empty.
  const Parsed none = {"", "", "zh_CN", "real", "", 0};
  // The items are taken from left to right. With "login_name=1&&pwd=2" the name is stored, the
  // empty item between the two "&" stops the walk, and pwd is never reached, so the request stays
  // 0. An unknown item such as foo=3 is passed over and the walk goes on.
  struct Case {
    const char* what;
    std::vector<CString> args;
    Parsed want;
  } cases[] = {
      {"plain form", {Url(u"login_name=1&pwd=2")}, {"1", "2", "zh_CN", "real", "", 1}},
      {"unknown item skipped", {Url(u"login_name=1&foo=3&pwd=2")}, {"1", "2", "zh_CN", "real", "", 1}},
      {"every item", {Url(u"lang=en&login_name=5&pwd=6&account_type=demo&token=t")}, {"5", "6", "en", "demo", "t", 1}},
      {"no & is the enciphered form, not hex", {Url(u"login_name=1")}, none},
      {"empty password", {u"zkvrm2://rgs?pwd=&login_name=a"}, {"a", "", "zh_CN", "real", "", 0}},
      {"prefix in other case", {u"ZKVRM2://rgs/?login_name=1&pwd=2"}, none},
      {"prefix later", {u" zkvrm2://rgs/?login_name=1&pwd=2"}, none},
      {"item in other case", {Url(u"Login_name=1&pwd=2")}, {"", "2", "zh_CN", "real", "", 0}},
      {"slashes then question marks", {u"zkvrm2://rgs///??login_name=1&pwd=2"}, {"1", "2", "zh_CN", "real", "", 1}},
      {"a slash after the question mark stays", {u"zkvrm2://rgs?/login_name=1&pwd=2"}, {"", "2", "zh_CN", "real", "", 0}},
      {"an empty item ends the walk", {Url(u"login_name=1&&pwd=2")}, {"1", "", "zh_CN", "real", "", 0}},
      {"a leading & ends it at once", {Url(u"&login_name=1&pwd=2")}, none},
      {"the prefix alone", {u"zkvrm2://rgs"}, none},
      {"empty argument", {u""}, none},
      {"second overrides what it sets", {Url(u"login_name=1&pwd=2&lang=en"), Url(u"login_name=9&token=t")},
       {"9", "2", "en", "real", "t", 1}},
      {"request follows the last URL", {Url(u"login_name=1&pwd=2"), Url(u"pwd=&x=1")},
       {"1", "", "zh_CN", "real", "", 0}},
      {"other arguments change nothing", {Url(u"login_name=1&pwd=2"), u"--verbose"}, {"1", "2", "zh_CN", "real", "", 1}},
  };
  // The cases with two URLs show that members persist between arguments. After
  // "login_name=1&pwd=2&lang=en", the second URL "login_name=9&token=t" changes the name and the
  // token, while password 2 and language en remain, so the request is 1. A second URL with "pwd="
  // empties the password and takes the request back to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectParsed(ParseAll(c.args), c.want);
  }
}

TEST_F(CommandLineTest, DeciphersTheEncipheredForm) {
  struct Case {
    const char* what;
    CString arg;
    Parsed want;
  } cases[] = {
      {"openssl fixture, &amp; undone", Url(kEnciphered), {"80001", "demo123", "zh_CN", "real", "", 1}},
      {"trailing line feeds dropped", Url(kEncipheredWithLineFeeds), {"80001", "demo123", "zh_CN", "real", "", 1}},
      {"pad of line feeds, lower case", Url(kEncipheredLineFeedPad), {"7", "89012", "zh_CN", "real", "", 1}},
      {"no & once deciphered", Url(kEncipheredNoAmpersand), {"", "", "zh_CN", "real", "", 0}},
      {"every item", Url(kEncipheredAllFields), {"5", "6", "en", "demo", "t", 1}},
      {"no slash or question mark", CString(u"zkvrm2://rgs") + kEnciphered, {"80001", "demo123", "zh_CN", "real", "", 1}},
  };
  // The pad case guards the order of unpadding and trimming: 22 bytes and ten of pad fill 32, and
  // those ten bytes look just like trailing line feeds, yet the password must come out as 89012.
  // In the case without "&", the deciphered "login_name=1" sets no member at all, not even the
  // name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectParsed(ParseAll({c.arg}), c.want);
  }
}

TEST_F(CommandLineTest, RejectsWhatIsNotWholeBlocksOfHex) {
  const CString good = kEnciphered;
  CString nonHex = good;
  // Only one digit changes and the length stays 96, so this case can fail on nothing but the
  // character.
  nonHex.SetAt(10, u'G');
  struct Case {
    const char* what;
    CString hex;
  } cases[] = {
      {"an odd number of hex digits", good.Left(good.GetLength() - 1)},
      {"a character that is no hex digit", nonHex},
      {"a length that is not whole 16-byte blocks", good.Left(good.GetLength() - 2)},
  };
  // The good text is 96 digits, three blocks of 16 bytes. Cutting one digit leaves 95, an odd
  // number; cutting two leaves 94, which is 47 whole bytes but no whole number of blocks. Each
  // case therefore meets a different check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Members stay as an earlier argument left them; the request is worked out from them again.
    CWebProtocolCommandLineInfo info = ParseAll({Url(u"login_name=1&pwd=2&token=t")});
    // The first parse already set the request to 1. Clearing it means the 1 expected below can
    // only come from the call with the rejected text.
    info.m_nLoginRequest = 0;
    info.ParseParam(Url(c.hex), FALSE, TRUE);
    ExpectParsed(info, {"1", "2", "zh_CN", "real", "t", 1});
    // The case's name is also the reason the log must give, so a rejection for the wrong reason
    // fails. The log grows over the rounds, which is harmless as the three reasons differ.
    EXPECT_NE(Log().find("ParseParam... enciphered parameter ignored: " + std::string(c.what)), std::string::npos)
        << Log();
  }
}

TEST_F(CommandLineTest, TheLogNeverShowsThePassword) {
  // Static, because the sink is a lambda without captures and can reach only variables that need
  // none.
  static std::vector<CString> debugLines;
  SetDebugOutputSink([](const CString& text) { debugLines.push_back(text); });
  // One argument for each route to the log: a plain URL, an enciphered one, a password in text
  // without the prefix, and a bare switch. The last two account for the two error lines counted at
  // the end.
  ParseAll({Url(u"login_name=1&pwd=secret1&lang=en"), Url(kEnciphered), u"unrelated&pwd=secret2", u"-x"});
  SetDebugOutputSink(nullptr);
  const std::string log = Log();
  // The last entry is the start of the enciphered text, which must stay out of the log just as the
  // deciphered password must.
  for (const char* hidden : {"secret1", "secret2", "demo123", "27DC2DA0"})
    EXPECT_EQ(log.find(hidden), std::string::npos) << hidden << "\n" << log;
  // In readable text only the value of pwd becomes "***", so the neighbouring items can still be
  // read. Enciphered text is replaced as a whole, both in the argument line and before
  // deciphering.
  for (const char* shown :
       {"ParseParam...param=zkvrm2://rgs/?login_name=1&pwd=***&lang=en,flag=0,last=0", "ParseParam... bRgsLogin",
        "ParseParam...param=zkvrm2://rgs/?***,flag=0,last=0", "ParseParam... before decrypt src=***",
        "ParseParam... after decrypt dst=login_name=80001&pwd=***&amp;x", "ParseParam...param=unrelated&pwd=***,flag=0",
        "ParseParam...param=-x,flag=0,last=1"})
    EXPECT_NE(log.find(shown), std::string::npos) << shown << "\n" << log;
  // Arguments without the prefix go to the debugger output only.
  EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), CString(u"**** Command Line Param ERROR.\r\n")), 2);
}

TEST(CommandLineWalk, StripsOneLeadingDashOrSlashAndMarksTheLast) {
  struct Seen {
    std::string param;
    BOOL flag, last;
    bool operator==(const Seen&) const = default;
  };
  // Stands in for the real parser, so the test sees exactly what the walk passes on.
  struct Recorder : CCommandLineInfo {
    void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override {
      seen.push_back({CString(param).ToUtf8(), flag, last});
    }
    std::vector<Seen> seen;
  };
  CWinApp app;
  AfxSetCommandLine({u"zkvrm2://rgs/?a=1&b=2", u"-x", u"/y", u"--z", u""});
  Recorder r;
  // Only the first dash or slash goes: "--z" arrives as "-z" with the flag set. The empty argument
  // is still passed on, without the flag, and as the fifth of five it is the one marked last.
  app.ParseCommandLine(r);
  // The argument list is shared by the process, so it is emptied before another test starts an
  // application.
  AfxSetCommandLine({});
  EXPECT_EQ(r.seen, (std::vector<Seen>{{"zkvrm2://rgs/?a=1&b=2", FALSE, FALSE},
                                       {"x", TRUE, FALSE},
                                       {"y", TRUE, FALSE},
                                       {"-z", TRUE, FALSE},
                                       {"", FALSE, TRUE}}));
}

// Start-up hands a login request to the login window after showing it; without one the form
// stays as the login window filled it.
TEST_F(AppTest, ALoginRequestFillsTheLoginWindow) {
  struct Case {
    const char* what;
    std::vector<CString> args;
    const char* account;   // what the boxes show afterwards
    const char* password;
    const char* stepLine;  // the branch start-up took
  } cases[] = {
      {"plain", {u"zkvrm2://rgs/?login_name=61000011&pwd=secret&account_type=demo&token=t"}, "61000011", "secret",
       "7.8..."},
      {"enciphered", {CString(u"zkvrm2://rgs/?") + kEnciphered}, "80001", "demo123", "7.8..."},
      {"no password", {u"zkvrm2://rgs/?login_name=61000011&pwd="}, "", "", "7.91..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One fixture serves three starts, so what the previous round recorded has to be cleared
    // first.
    rec = AppRecord{};
    exited = false;
    // Must come before InitInstance, which reads the arguments while it starts up.
    AfxSetCommandLine(c.args);
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.InitInstance());
    AfxSetCommandLine({});
    CDlgLogin* login = LoginWindowHolder::GetInstance()->GetLoginDlg();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(IsWindowVisible(login->m_hWnd));
    EXPECT_EQ(GetWindowCString(login->m_comboAccount.m_hWnd).ToUtf8(), c.account);
    EXPECT_EQ(GetWindowCString(login->m_editPassword.m_hWnd).ToUtf8(), c.password);
    // Checked only where a request was handed over. In the case without a password the name is
    // parsed but the request is 0, so both boxes stay empty.
    if (*c.account) { EXPECT_EQ(login->m_nLanguage, 0); }  // "zh_CN", the default language of a request
    const auto texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.stepLine), texts.end());
    // Undoes the start so the next round can make a new application: end it, destroy a main window
    // that is still there, make the login window's holder usable again, then release the object.
    Exit();
    if (a.m_pMainWnd && IsWindow(a.m_pMainWnd->m_hWnd)) a.m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    app.reset();
    // The first two cases expect the same step line, so a log left by the first would let the
    // second pass without having written it.
    std::filesystem::remove_all(home.Path("log"));
  }
}

}  // namespace
