// The default ini files of resources/config: every section the program reads is there, and the
// shipped values leave the program's own defaults where an edition should not override them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/ClientConfig.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

namespace {

CString Shipped(const char* name) {
  return CString::FromUtf8(std::string(VRM2_SOURCE_DIR "/resources/config/") + name);
}

TEST(ShippedConfig, EverySectionIsPresent) {
  struct Case {
    const char* file;
    std::vector<const char16_t*> sections;
  } cases[] = {
      {"zkclt.ini",
       {u"PIC", u"TEXT", u"FUNCCTL", u"CONFIGVALUE", u"BLOCK", u"SELECTBLOCK", u"skin", u"default", u"login-text",
        u"PrdSettings", u"PhoneAccount", u"risk", u"log", u"source"}},
      {"zksvrdemo.ini", {u"ZKGAMESVR", u"ZKMARKETSVR", u"URL", u"URL2", u"URL3", u"COMMONTOOLBAR", u"INDENT"}},
      {"zksvrreal.ini", {u"ZKGAMESVR", u"ZKMARKETSVR", u"URL", u"URL2", u"URL3", u"COMMONTOOLBAR", u"INDENT"}},
      {"zksvr.ini", {u"Version", u"system"}},
      {"demo/zksvr.ini", {u"ZKTRADESVR", u"REPORT"}},
      {"real/zksvr.ini", {u"ZKTRADESVR", u"REPORT"}},
      {"demo/candlefetch.ini", {u"log"}},
      {"real/candlefetch.ini", {u"log"}},
  };
  for (const auto& c : cases) {
    std::vector<CString> names = GetProfileSectionNames(Shipped(c.file));
    for (const char16_t* section : c.sections)
      EXPECT_NE(std::find(names.begin(), names.end(), CString(section)), names.end())
          << c.file << " " << CString(section);
  }
}

TEST(ShippedConfig, LoginLinksKeepTheLexoraTexts) {
  TempHome home;
  home.Write("lang/langGB/lexora.txt", "60736\tguest\n60739\tregister\n60742\tforgot\n");
  std::filesystem::create_directories(home.Path("config"));
  std::filesystem::copy_file(VRM2_SOURCE_DIR "/resources/config/zkclt.ini", home.Path("config/zkclt.ini"));
  CString first, second;
  CClientConfig::GetInstance()->GetRegDemoTexts(first, second);
  EXPECT_EQ(first, CString(u"guest"));
  EXPECT_EQ(second, CString(u"guest"));
  CClientConfig::GetInstance()->GetRegPwdTexts(first, second);
  EXPECT_EQ(first, CString(u"forgot"));
  delete CClientConfig::GetInstance();
  CTextRes::DestroyInstance();
}

}  // namespace
