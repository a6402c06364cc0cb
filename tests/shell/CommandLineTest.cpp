// The command line and the zkvrm2 URL: the plain and the enciphered forms, what the log keeps of
// them, and how the framework hands the arguments over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Log.h"
#include "shell/app/WebProtocolCommandLineInfo.h"
#include "support/TempHome.h"

namespace {

// "login_name=80001&pwd=demo123&amp;x" enciphered with OpenSSL's enc tool: AES-128-ECB, the key
// "KPRWZEQN7061LBHY", PKCS#7 padding; the second also has two line feeds before the pad.
constexpr const char16_t* kCipher =
    u"27DC2DA0ADD2DF73BE73BE1C3EB7F9B8AFC911E014C2F721875C15FDFA54FBF6E7802EDD825D1BD1C974426D9ABA18A8";
constexpr const char16_t* kCipherWithLineFeeds =
    u"27dc2da0add2df73be73be1c3eb7f9b8afc911e014c2f721875c15fdfa54fbf6d8bf7f2b6843e7a736fde39b87a979a7";

struct Parsed {
  std::string login, password, language, type, token;
  int request;
  bool operator==(const Parsed&) const = default;
};

Parsed Parse(const std::vector<std::u16string>& args) {
  CWebProtocolCommandLineInfo info;
  std::vector<CString> list;
  for (const auto& a : args) list.push_back(CString(a.c_str()));
  ParseCommandLineArgs(info, list);
  return {info.m_strLoginName.ToUtf8(), info.m_strPassword.ToUtf8(), info.m_strLanguage.ToUtf8(),
          info.m_strAccountType.ToUtf8(), info.m_strToken.ToUtf8(), info.m_nLoginRequest};
}

std::ostream& operator<<(std::ostream& os, const Parsed& p) {
  return os << p.login << "|" << p.password << "|" << p.language << "|" << p.type << "|" << p.token << "|" << p.request;
}

}  // namespace

TEST(CommandLine, ThePlainAndTheEncipheredForms) {
  const std::u16string cipher(kCipher);
  struct Case {
    std::vector<std::u16string> args;
    Parsed want;
  } cases[] = {
      {{u"zkvrm2://rgs/?login_name=1&pwd=2"}, {"1", "2", "zh_CN", "real", "", 1}},
      {{u"zkvrm2://rgs/?login_name=1&foo=3&pwd=2"}, {"1", "2", "zh_CN", "real", "", 1}},
      {{u"zkvrm2://rgs//??lang=en&account_type=demo&token=t&login_name=a&pwd=b"}, {"a", "b", "en", "demo", "t", 1}},
      {{u"zkvrm2://rgs?pwd=&login_name=a"}, {"a", "", "zh_CN", "real", "", 0}},
      {{u"ZKVRM2://rgs/?login_name=1&pwd=2"}, {"", "", "zh_CN", "real", "", 0}},
      {{u"x zkvrm2://rgs/?login_name=1&pwd=2"}, {"", "", "zh_CN", "real", "", 0}},
      {{u"zkvrm2://rgs/?login_name=1&&pwd=2"}, {"1", "", "zh_CN", "real", "", 0}},   // stops at an empty item
      {{u"zkvrm2://rgs/?&login_name=1&pwd=2"}, {"", "", "zh_CN", "real", "", 0}},
      {{u"zkvrm2://rgs/?login_name=1"}, {"", "", "zh_CN", "real", "", 0}},           // no "&": enciphered, no hex
      // Of two URL arguments the second overrides what it sets; the request follows the last.
      {{u"zkvrm2://rgs/?login_name=1&pwd=2", u"zkvrm2://rgs/?login_name=3&lang=en"}, {"3", "2", "en", "real", "", 1}},
      {{u"zkvrm2://rgs/?login_name=1&pwd=2", u"zkvrm2://rgs/?pwd=&x=1"}, {"1", "", "zh_CN", "real", "", 0}},
      {{u"-zkvrm2://rgs/?login_name=1&pwd=2"}, {"1", "2", "zh_CN", "real", "", 1}},  // "-" stripped by the framework
      {{u"zkvrm2://rgs/?" + cipher}, {"80001", "demo123", "zh_CN", "real", "", 1}},
      {{u"zkvrm2://rgs/" + std::u16string(kCipherWithLineFeeds)}, {"80001", "demo123", "zh_CN", "real", "", 1}},
      // Refused: an odd digit count, a character that is no hex digit, a part block.
      {{u"zkvrm2://rgs/?" + cipher.substr(1)}, {"", "", "zh_CN", "real", "", 0}},
      {{u"zkvrm2://rgs/?" + cipher.substr(0, 94) + u"zz"}, {"", "", "zh_CN", "real", "", 0}},
      {{u"zkvrm2://rgs/?" + cipher.substr(0, 80)}, {"", "", "zh_CN", "real", "", 0}},
      {{u"zkvrm2://rgs/?login_name=1&pwd=2", u"zkvrm2://rgs/?" + cipher.substr(1)}, {"1", "2", "zh_CN", "real", "", 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.args.back().c_str()).ToUtf8());
    EXPECT_EQ(Parse(c.args), c.want);
  }
}

TEST(CommandLine, TheLogNeverCarriesThePassword) {
  TempHome home;
  home.MakeDir("log");
  SetLogFileName(u"cmd.txt");
  g_nLogLevel = 1;
  Parse({u"zkvrm2://rgs/?login_name=1&pwd=secret1", std::u16string(u"zkvrm2://rgs/?") + kCipher});
  const std::string log = home.Read("log/cmd.txt");
  g_nLogLevel = 0;
  EXPECT_EQ(log.find("secret1"), std::string::npos) << log;
  EXPECT_EQ(log.find("demo123"), std::string::npos) << log;
  EXPECT_NE(log.find("ParseParam...param=zkvrm2://rgs/?login_name=1&pwd=***,flag=0,last=0"), std::string::npos) << log;
  EXPECT_NE(log.find("ParseParam... after decrypt dst=login_name=80001&pwd=***&amp;x"), std::string::npos) << log;
}
