// The default ini files of resources/config: every section the program reads is there, and the
// shipped values leave the program's own defaults where an edition should not override them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

namespace {

// Points into the source tree, so the section test reads the shipped files themselves and not
// copies.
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
      {"demo/candlefetch.ini", {u"log", u"stocksvr"}},
      {"real/candlefetch.ini", {u"log", u"stocksvr"}},
  };
  for (const auto& c : cases) {
    std::vector<CString> names = GetProfileSectionNames(Shipped(c.file));
    // Only presence is checked; the order of the sections and any further ones do not matter.
    for (const char16_t* section : c.sections)
      EXPECT_NE(std::find(names.begin(), names.end(), CString(section)), names.end())
          << c.file << " " << CString(section);
  }
}

TEST(ShippedConfig, LoginLinksKeepTheLexoraTexts) {
  TempHome home;
  // Three different texts show which id each answer came from. Both demo texts are 60736, and
  // 60739 appears in neither call.
  home.Write("lang/langGB/lexora.txt", "60736\tguest\n60739\tregister\n60742\tforgot\n");
  std::filesystem::create_directories(home.Path("config"));
  // The shipped file is put in place before the configuration is asked for, so a login text set in
  // it would show up instead of the table's.
  std::filesystem::copy_file(VRM2_SOURCE_DIR "/resources/config/zkclt.ini", home.Path("config/zkclt.ini"));
  CString first, second;
  CClientConfig::GetInstance()->GetRegDemoTexts(first, second);
  EXPECT_EQ(first, CString(u"guest"));
  EXPECT_EQ(second, CString(u"guest"));
  CClientConfig::GetInstance()->GetRegPwdTexts(first, second);
  EXPECT_EQ(first, CString(u"forgot"));
  // Both singletons are dropped so that a later test does not get texts read from this temporary
  // folder.
  delete CClientConfig::GetInstance();
  CTextRes::DestroyInstance();
}

TEST(ShippedConfig, BothEnvironmentsShipTheToolBarWithItsPictures) {
  // Every picture the art generator writes below img/.
  std::ifstream manifest(VRM2_SOURCE_DIR "/resources/art/shell.art");
  std::stringstream art;
  art << manifest.rdbuf();
  // A row's position is its button number, counted from 1, so the table fixes the order of the
  // buttons as well as their ids and names. The three names are simplified Chinese, English and
  // traditional Chinese.
  const struct {
    UINT id;
    const char16_t* name;
    const char16_t* nameOther;
    const char16_t* nameTraditional;
  } buttons[] = {
      {51056, u"存款", u"Deposit", u"存款"},      {50900, u"下单", u"Order", u"下單"},
      {33244, u"品种", u"Product", u"品種"},      {33443, u"十字", u"Cross", u"十字"},
      {33267, u"叠加", u"Overlay", u"疊加"},      {33324, u"一图", u"1 Pane", u"一圖"},
      {33325, u"二图", u"2 Panes", u"二圖"},      {33326, u"三图", u"3 Panes", u"三圖"},
      {33327, u"四图", u"4 Panes", u"四圖"},      {32891, u"1分钟", u"1 Min", u"1分鐘"},
      {32890, u"5分钟", u"5 Min", u"5分鐘"},      {32889, u"15分钟", u"15 Min", u"15分鐘"},
      {32888, u"30分钟", u"30 Min", u"30分鐘"},   {32892, u"1小时", u"1 Hour", u"1小時"},
      {32896, u"日线", u"Day", u"日線"},          {32897, u"周线", u"Week", u"週線"},
      {32898, u"月线", u"Month", u"月線"},
  };
  for (const char* env : {"demo", "real"}) {
    SCOPED_TRACE(env);
    TempHome home;
    std::filesystem::create_directories(home.Path("config"));
    const std::string file = std::string("zksvr") + env + ".ini";
    std::filesystem::copy_file(std::string(VRM2_SOURCE_DIR "/resources/config/") + file, home.Path("config/" + file));
    // The flag selects which server file is read, zksvrdemo.ini or zksvrreal.ini, and only the
    // matching one was copied. It has to be set before the first value is read.
    CConfig::GetInstance()->SetDemo(std::string(env) == "demo" ? 1 : 0);
    CClientConfig* config = CClientConfig::GetInstance();
    int n = 1;
    for (const auto& b : buttons) {
      const CString key = FormatString(u"%d", n);
      EXPECT_EQ(ReadServerIniInt(u"COMMONTOOLBAR", CString(u"buttonid") + key), int(b.id)) << n;
      EXPECT_EQ(ReadServerIniInt(u"COMMONTOOLBAR", CString(u"buttonshow") + key), 1) << n;
      EXPECT_EQ(config->GetToolbarButtonName(n), CString(b.name)) << n;
      EXPECT_EQ(config->GetToolbarButtonNameW(n), CString(b.nameOther)) << n;
      EXPECT_EQ(config->GetToolbarButtonNameTr(n), CString(b.nameTraditional)) << n;
      for (const CString& path : {config->GetToolbarButtonImageBlack(n), config->GetToolbarButtonImageWhite(n)}) {
        // Keeps what follows the last slash. Without a slash rfind gives npos, and adding 1 wraps
        // to 0, so the whole path is kept.
        const std::string picture = path.ToUtf8().substr(path.ToUtf8().rfind('/') + 1);
        // The newline in the searched text makes the name match up to its end, so a longer file
        // name that merely starts the same does not count.
        EXPECT_NE(art.str().find("file=img/" + picture + "\n"), std::string::npos) << picture << " is not made";
      }
      ++n;
    }
    // After 17 buttons n is 18. A key that is not there reads as 0, and that marks the end of the
    // list.
    EXPECT_EQ(ReadServerIniInt(u"COMMONTOOLBAR", FormatString(u"buttonid%d", n)), 0) << "the list ends";
    // Each round needs its own configuration object; otherwise the real round could answer with
    // what the demo round had read. The demo flag is global too and goes back to 0.
    delete CClientConfig::GetInstance();
    CConfig::GetInstance()->SetDemo(0);
  }
}

}  // namespace
