#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/ClientConfig.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "support/TempHome.h"

namespace {

// The program's own menus of these tests: menu 9101, which no library holds.
const char kProgramMenus[] = "menu\t9101\n\titem\t401\t程序菜单\nend\n";

bool RegisterOnce() {
  static bool registered = RegisterProgramMenus(kProgramMenus, u"test program menus");
  return registered;
}

std::string Fixture() {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/menus.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

CString TextOf(CMenu* menu, UINT id) {
  CString text;
  if (menu) menu->GetMenuString(id, text, MF_BYCOMMAND);
  return text;
}

// A program folder whose English library holds the fixture menus, the simplified-Chinese one
// menu 9002 with its own text, and the traditional-Chinese one no menu table.
class LangMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterOnce());
    for (const char* lib : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lib + "/strings.txt", "100\tx\n");
      home.Write(std::string("lang/") + lib + "/lexora.txt", "60739\tx\n");
    }
    home.Write("lang/langEn/menus.txt", Fixture());
    home.Write("lang/langGB/menus.txt", "menu\t9002\n\titem\t301\t卖出(&S)\nend\n");
    home.Write("config/zkclt.ini", "");
    CMessageQueue::Instance().Open();
  }
  void TearDown() override {
    CLangPublic::GetInstance()->Release();
    delete CClientConfig::GetInstance();
    CTextRes::DestroyInstance();
    CMessageQueue::Instance().Shutdown();
  }

  TempHome home;
};

TEST_F(LangMenuTest, MenusComeFromTheCurrentLibrary) {
  struct Case {
    int language;
    UINT menu;
    bool found;
    UINT command;
    const char16_t* text;
  } cases[] = {
      {2, 9001, true, 102, u"&Save\tCtrl+S"},
      {2, 9002, true, 301, u"买入(&B)"},
      {2, 4242, false, 0, u""},
      {2, 9101, false, 0, u""},  // the program's own menus stand in only while no library is loaded
      {0, 9002, true, 301, u"卖出(&S)"},
      {0, 9001, false, 0, u""},
      {1, 9002, false, 0, u""},  // a library without a menu table has no menus
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    CMenu* menu = LoadLangMenu(c.menu);
    EXPECT_EQ(menu != nullptr, c.found) << c.language << " " << c.menu;
    EXPECT_EQ(TextOf(menu, c.command), CString(c.text)) << c.language << " " << c.menu;
    if (menu) {
      EXPECT_TRUE(menu->DestroyMenu());
    }

    CMenu loaded;  // LoadMenu finds the same menus
    EXPECT_EQ(bool(loaded.LoadMenu(c.menu)), c.found) << c.language << " " << c.menu;
  }
}

TEST_F(LangMenuTest, WithoutALibraryTheProgramsOwnMenusAnswer) {
  CLangPublic::GetInstance();  // the language object exists, no library loaded
  ASSERT_EQ(GetLangLibrary(), nullptr);
  CMenu* menu = LoadLangMenu(9101);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(TextOf(menu, 401), CString(u"程序菜单"));
  menu->DestroyMenu();
  EXPECT_EQ(LoadLangMenu(9001), nullptr);  // the library files are not read
  CMenu loaded;
  EXPECT_TRUE(loaded.LoadMenu(9101));

  // A library that cannot be loaded keeps the program's menus in force.
  home.Write("lang/langBig5/menus.txt", "menu\t9002\nitem\t0\tbad\nend\n");
  EXPECT_FALSE(CLangPublic::GetInstance()->SetLanguage(1));
  EXPECT_EQ(GetLangLibrary(), nullptr);
  CMenu stillOwn;
  EXPECT_TRUE(stillOwn.LoadMenu(9101));
}

TEST_F(LangMenuTest, ADamagedMenuTableKeepsTheLanguageInForce) {
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  home.Write("lang/langGB/menus.txt", "menu\t9002\n\titem\t301\tno end\n");
  EXPECT_FALSE(CLangPublic::GetInstance()->SetLanguage(0));
  EXPECT_EQ(GetCurrentLanguage(), 2);
  CMenu menu;
  EXPECT_TRUE(menu.LoadMenu(9001));
}

TEST(ProgramMenusTest, RegistrationRefusesFaultsAndTakenIdsWhole) {
  ASSERT_TRUE(RegisterOnce());
  struct Case {
    const char* table;
    const char* error;
  } cases[] = {
      {"menu\t9101\nend\n", "again: menu 9101 is already one of the program's menus"},
      {"menu\t9102\nend\nmenu\t9101\nend\n", "again: menu 9101 is already one of the program's menus"},
      {"menu\t9102\n", "again:1: the file ends inside a menu; \"end\" is missing"},
  };
  for (const Case& c : cases) {
    CString error;
    EXPECT_FALSE(RegisterProgramMenus(c.table, u"again", &error)) << c.table;
    EXPECT_EQ(error.ToUtf8(), c.error);
  }
  EXPECT_EQ(GetLangLibrary(), nullptr);
  EXPECT_EQ(LoadLangMenu(9102), nullptr);  // nothing of a refused table was added
}

}  // namespace
