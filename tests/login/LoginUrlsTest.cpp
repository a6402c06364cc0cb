// The login-configuration address (its enciphered credentials read back with the test's private
// key, the key file rule and its fall-back, the escape) and the login picture cache (file names,
// table choice, the picture folder and the enable setting).
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LogicFixture.h"
#include "TestKeyPair.h"
#include "core/Config.h"
#include "demoserver/HttpService.h"
#include "login/websvc/LoginImageCache.h"
#include "login/websvc/RsaEncryptParam.h"
#include "platform/win/Clock.h"
#include "platform/win/PrivateProfile.h"

namespace {

// Has the client build login-configuration addresses and takes them apart again to see what was
// enciphered, then checks the picture cache's file names, tables and enable setting. SetUp stops
// the clock, writes a server file for each environment and a key file whose private half the test
// holds. Plain then strips the address, undoes the escape, decodes the base64 with this function
// and deciphers block by block, giving the text and the size of each piece. Client, configuration,
// clock and cache are shared by the whole program, so their state is set or cleared around the
// tests.
std::string LoginUrlsBase64Decode(const std::string& text) {
  // Four characters give three bytes: the 172 characters of one enciphered block need 129.
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  // EVP_DecodeBlock returns -1 for text that is not base64. The empty result then yields no
  // blocks, and the caller's comparison fails.
  if (n < 0) return {};
  // EVP_DecodeBlock counts the bytes that padding stands for, so they are cut off here. For 172
  // characters ending in one "=" it returns 129, and 128 remain.
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  out.resize(std::size_t(n) - pad);
  return out;
}

constexpr std::int64_t kLoginUrlsNow = 1709600822;  // seconds

}  // namespace

class LoginUrlsTest : public LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // The clock stands 45 ms past a full second, while the expected time stamp ends in "000": it
    // is made of whole seconds, not of the milliseconds.
    vclock::SetTestClock(kLoginUrlsNow * 1000 + 45);
    // The two environments get different addresses, so a test can see which server file was used.
    home.Write("config/zksvrReal.ini", "[NEWS]\nredirect=http://news.example/cfg\n");
    home.Write("config/zksvrDemo.ini", "[NEWS]\nredirect=http://demo.example/cfg\n");
    SetLoginName("loginapi");
    // The key file is named after the login name. It holds the public half of the test's own pair,
    // so that Plain can decipher the result.
    home.Write("loginapi.pem", TestKeyPair::Shared().PublicPem());
    UseEnvironment(0);
    Logic::GetInstance()->companyId = 1;
  }
  void TearDown() override {
    // Drops the configuration made for this test's folder, so the next test starts with a new
    // object.
    CConfig::DeleteInstance();
    // The test clock is global and would otherwise stay stopped for later tests.
    vclock::UseRealClock();
    LogicTest::TearDown();
  }
  void SetLoginName(const char* name) {
    WritePrivateProfileStringW(u"PhoneAccount", u"LoginName", CString::FromUtf8(name),
                               CString::FromUtf8(home.Path("config/zkclt.ini")));
  }
  // The environment's server file gives the [NEWS] address.
  static void UseEnvironment(int demo) {
    CConfig* config = CConfig::GetInstance();
    config->SetDemo(demo);
    config->SetLoginAccount(u"80001", CString(), 0);
  }
  // The parameter of `url` after `prefix`, undone: escape, base64, then each 128-byte block
  // deciphered; the pieces' sizes in `pieces`.
  static std::string Plain(const std::string& url, const std::string& prefix, std::vector<std::size_t>* pieces) {
    EXPECT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    // substr throws if it starts beyond the end; with min, an address shorter than the prefix
    // gives an empty parameter and a plain test failure.
    const std::string escaped = url.substr(std::min(prefix.size(), url.size()));
    // Base64 also uses "+", "/" and "=", which must arrive escaped: form decoding would turn a
    // bare "+" into a space.
    EXPECT_EQ(escaped.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::string::npos);
    const std::string cipher = LoginUrlsBase64Decode(demo::FormDecode(escaped));
    EXPECT_EQ(cipher.size() % 128, 0u);
    std::string joined;
    // Only full blocks are deciphered; a remainder has already been reported by the check above.
    for (std::size_t k = 0; k + 128 <= cipher.size(); k += 128) {
      const std::string piece = TestKeyPair::Shared().Decipher(cipher.substr(k, 128));
      // Sizes are appended, so the caller passes an empty vector for each address.
      pieces->push_back(piece.size());
      joined += piece;
    }
    return joined;
  }
};

// With a one-letter password the text is 97 bytes long and goes as one piece. The 22-letter
// password makes it 118, which is split into two equal pieces of 59, not into a full piece and a
// short rest. `real` sets only the userType, while the environment chooses the address.
TEST_F(LoginUrlsTest, TheAddressCarriesTheCredentialsEnciphered) {
  const std::string stamp = std::to_string(kLoginUrlsNow) + "000";
  struct Case {
    const char16_t* account;
    const char16_t* password;
    int real;
    int company;
    int demoEnvironment;  // chooses the [NEWS] address
    std::string plain;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {u"A", u"P", 1, 1, 0,
       "userId=A&password=P&lang=zh_CN&userType=REAL&companyId=1&platTypeKey=ploq&timeStamp=" + stamp, {97}},
      {u"A", u"P", 0, 8, 1,
       "userId=A&password=P&lang=zh_CN&userType=DEMO&companyId=8&platTypeKey=ploq&timeStamp=" + stamp, {97}},
      {u"A", u"PPPPPPPPPPPPPPPPPPPPPP", 1, 1, 0,
       "userId=A&password=PPPPPPPPPPPPPPPPPPPPPP&lang=zh_CN&userType=REAL&companyId=1&platTypeKey=ploq&timeStamp=" +
           stamp,
       {59, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    UseEnvironment(c.demoEnvironment);
    Logic::GetInstance()->companyId = c.company;
    const std::string url = Logic::GetInstance()->generanalloginconfigcenterurl(c.account, c.password, c.real).ToUtf8();
    const std::string prefix =
        std::string(c.demoEnvironment ? "http://demo.example/cfg" : "http://news.example/cfg") + "/loginApi?apiUser=loginapi&param=";
    std::vector<std::size_t> pieces;
    EXPECT_EQ(Plain(url, prefix, &pieces), c.plain);
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST_F(LoginUrlsTest, TheInterfaceLanguageDoesNotChangeTheLang) {
  // SetUp chose language 0; the parameter must still say zh_CN after the change to 2.
  CTextRes::GetInstance()->SetLangType(2);
  std::vector<std::size_t> pieces;
  const std::string plain =
      Plain(Logic::GetInstance()->generanalloginconfigcenterurl(u"A", u"P", 1).ToUtf8(),
            "http://news.example/cfg/loginApi?apiUser=loginapi&param=", &pieces);
  EXPECT_NE(plain.find("&lang=zh_CN&"), std::string::npos);
}

TEST_F(LoginUrlsTest, TheAccountIsLoggedAsData) {
  // The account contains "%s". Used as part of a format string it would call for an argument that
  // is not there; the log must show it unchanged.
  Logic::GetInstance()->generanalloginconfigcenterurl(u"A%sB", u"P", 1);
  EXPECT_TRUE(Logged("[realdemo] logic::generanalloginconfigcenterurl account=A%sB,breal=1"));
}

// None of these names leads to a key file written by the test, yet each goes into apiUser just as
// it is set. Only the length of the parameter is checked, not its text.
TEST_F(LoginUrlsTest, WithoutTheKeyFileTheBuiltInKeyServes) {
  struct Case {
    const char* loginName;
    const char* apiUser;
  } cases[] = {{"nokey", "nokey"}, {"", ""}, {"../escape", "../escape"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginName);
    SetLoginName(c.loginName);
    const std::string url = Logic::GetInstance()->generanalloginconfigcenterurl(u"A", u"P", 1).ToUtf8();
    const std::string prefix = std::string("http://news.example/cfg/loginApi?apiUser=") + c.apiUser + "&param=";
    // An ASSERT, because the substr below would throw on an address shorter than the prefix.
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    // One 128-byte block under the built-in key: 172 base64 characters before the escape.
    EXPECT_EQ(demo::FormDecode(url.substr(prefix.size())).size(), 172u);
  }
}

// Unlike a missing key file, one that exists but holds no key does not lead to the built-in key:
// the address is still built, with nothing after "param=".
TEST_F(LoginUrlsTest, AFailingPieceLeavesTheParameterEmpty) {
  home.Write("loginapi.pem", "not a key\n");
  const CString url = Logic::GetInstance()->generanalloginconfigcenterurl(u"A", u"P", 1);
  EXPECT_EQ(url, CString(u"http://news.example/cfg/loginApi?apiUser=loginapi&param="));
  // Logged at level 2.
  const std::string log = LogText();
  const std::size_t at = log.find("generanalloginconfigcenterurl the parameter could not be enciphered");
  ASSERT_NE(at, std::string::npos);
  // Goes back to the start of the line that holds the message, where the level stands; without a
  // line break before it, that is the start of the log.
  const std::size_t lineStart = log.rfind('\n', at);
  EXPECT_EQ(log.compare(lineStart == std::string::npos ? 0 : lineStart + 1, 4, "[2] "), 0);
}

// --- the login picture cache -------------------------------------------------------------------

TEST_F(LoginUrlsTest, PictureFileNames) {
  // The name is the kind and the extension after the last dot of the last path part, its case
  // kept: "a.b.GIF" gives ".GIF". A missing, empty or overlong extension becomes ".png". Only kind
  // 101 has a separate demo name.
  struct Case {
    int kind;
    int demo;
    const char* source;
    const char* name;
  } cases[] = {
      {101, 1, "http://x/a.b.GIF", "101(demo).GIF"},
      {101, 0, "http://x/a.b.GIF", "101.GIF"},
      {100, 1, "http://x/pic.jpg", "100.jpg"},
      {100, 0, "http://x/pic.jpg", "100.jpg"},
      {100, 0, "pic", "100.png"},
      {100, 0, "http://x.com/pic", "100.png"},     // "com/pic" would be a path
      {101, 0, "http://x/a.verylongext", "101.png"},
      {101, 0, "http://x/a.", "101.png"},
      {102, 1, "http://x/a.png", "102.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeImageFileName(c.kind, c.demo, c.source), c.name) << c.source;
}

TEST_F(LoginUrlsTest, PicturesComeFromTheirTable) {
  LoginImageCache* cache = LoginImageCache::GetInstance();
  cache->SetRecordsForTests(false, 100, {{"http://a/100", "caption A", "http://a/100.png"}});
  // Two records for one kind: the lookup answers with the first.
  cache->SetRecordsForTests(false, 101, {{"http://a/101", "real 101", "http://a/101.jpg"}, {"second", "", ""}});
  cache->SetRecordsForTests(true, 100, {{"http://b/100", "table B", "http://b/100.png"}});
  cache->SetRecordsForTests(true, 101, {{"http://b/101", "demo 101", "http://b/101.gif"}});
  const std::string folder = home.Path("ad/");
  struct Case {
    int kind;
    int demo;
    const char* text;
    const char* link;
    std::string path;
  } cases[] = {
      {100, 0, "caption A", "http://a/100", folder + "100.png"},
      {100, 1, "caption A", "http://a/100", folder + "100.png"},  // kind 100 always table A
      {101, 0, "real 101", "http://a/101", folder + "101.jpg"},
      {101, 1, "demo 101", "http://b/101", folder + "101(demo).gif"},
      {102, 0, "kept", "kept", "kept"},  // no record: the outputs stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.demo));
    // The folder is removed before each lookup, so the check at the end of the pass proves that
    // this lookup made it, even for kind 102, which has no record.
    std::filesystem::remove_all(home.Path("ad"));
    std::string text = "kept", link = "kept", path = "kept";
    cache->GetImage(c.kind, c.demo, text, link, path);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(link, c.link);
    EXPECT_EQ(path, c.path);
    EXPECT_TRUE(std::filesystem::is_directory(home.Path("ad")));  // made by every lookup
  }
  // The cache outlives the test, so its four filled lists are emptied again.
  for (bool demoTable : {false, true})
    for (int kind : {100, 101}) cache->SetRecordsForTests(demoTable, kind, {});
}

// A number other than 0 enables the pictures, negative ones included; 0 or a missing key disables
// them.
TEST_F(LoginUrlsTest, PicturesAreEnabledByTheClientFile) {
  struct Case {
    const char* value;  // null: the key is missing
    bool enabled;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"7", true}, {"-1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "missing");
    // A null value makes WritePrivateProfileStringW delete the key, which gives the missing case.
    // The temporary CString lives until the call is over, so its pointer stays valid.
    WritePrivateProfileStringW(u"source", u"LoginEnable", c.value ? CString::FromUtf8(c.value).GetString() : nullptr,
                               CString::FromUtf8(home.Path("config/zkclt.ini")));
    EXPECT_EQ(IsLoginPictureEnabled(), c.enabled);
  }
}
