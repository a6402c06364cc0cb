// CConfig's life cycle (Save and ReloadAll gating), change notices, style and images, the
// symbol-name mode, the current user and the small helpers kept with the object.
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ConfigFixture.h"
#include "core/CurrentUser.h"
#include "core/UserUsageHabit.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/MessageQueue.h"

namespace {

TEST_F(ConfigTest, NoticesReachEveryRegistrationInOrder) {
  CMessageQueue::Instance().Open();
  {
    config()->NotifyLoginSettings();  // nobody registered: nothing is posted
    EXPECT_FALSE(CMessageQueue::Instance().HasPendingWork());

    RecordingWindow a, b;
    std::vector<std::pair<HWND, WPARAM>> arrivals;
    for (RecordingWindow* w : {&a, &b}) {
      w->onMessage = [&arrivals, w](UINT m, WPARAM wParam, LPARAM lParam) -> LRESULT {
        EXPECT_EQ(m, 0x401u);
        EXPECT_EQ(lParam, 0);
        arrivals.push_back({w->hwnd, wParam});
        return 0;
      };
    }
    config()->AddWnd(a.hwnd);
    config()->AddWnd(b.hwnd);
    config()->AddWnd(a.hwnd);
    config()->NotifyLoginSettings();
    config()->NotifyColumnsChanged();
    config()->NotifyFormulaChanged();
    PumpMessages();
    std::vector<std::pair<HWND, WPARAM>> want;
    for (WPARAM kind : {16, 17, 24})
      for (HWND h : {a.hwnd, b.hwnd, a.hwnd}) want.push_back({h, kind});
    EXPECT_EQ(arrivals, want);
  }
  CMessageQueue::Instance().Shutdown();
}

// What Save wrote, as seen from the files and the hot-key list.
struct SaveOutcome {
  bool indent;          // setting.ini [DefaultIndent] (blob steps ran)
  bool hotKeysEmptied;  // step 7
  bool defaultServers;  // UserDataInfo.ini
  bool account;         // [account] of User.ini
  bool lastEnv;         // [INFO] LastEnv of User.ini

  bool operator==(const SaveOutcome&) const = default;
};

TEST_F(ConfigTest, SaveWritesOnlyWhatTheRunHasEarned) {
  struct Case {
    const char* name;
    bool loggedIn;
    bool mainShown;
    bool userIni;   // User.ini exists before Save
    bool identity;  // the login client is registered
    bool backup;    // config/zksvrback.ini exists
    SaveOutcome want;
  } cases[] = {
      {"nothing earned", false, false, true, true, true, {false, false, false, false, false}},
      {"logged in only", true, false, true, true, true, {true, true, false, false, false}},
      {"main window only", false, true, true, true, false, {false, false, true, true, true}},
      {"both", true, true, true, true, true, {true, true, true, true, true}},
      // No account recorded and no User.ini: LastEnv must not create one.
      {"no User.ini", false, true, false, false, true, {false, false, true, false, false}},
  };
  FakeLoginIdentity identity;
  identity.userName = u"alice";
  identity.password = u"pw";
  for (const auto& c : cases) {
    std::filesystem::remove_all(home.Path("UserData"));
    if (c.userIni) home.Write("UserData/User.ini", "[INFO]\nnStyle=0\n");
    if (c.backup) home.Write("config/zksvrback.ini", "[x]\n");
    SetAppLoggedIn(c.loggedIn);
    SetLoginIdentity(c.identity ? &identity : nullptr);
    config()->SetLoginAccount(u"alice", u"", 1);
    config()->SetMainWindowShown(c.mainShown);
    config()->SetOrderPanelExpanded(1);
    config()->SetDefaultMarketServer(u"10.0.0.1", 9000);
    config()->SetLastEnv(u"demo");
    config()->AddHotKeyIfMissing(37, u"F4");
    HotKeyList held;
    config()->GetHotKeyList(held);

    config()->Save();

    const std::string userIni = home.Read("UserData/User.ini");
    HotKeyList now;
    config()->GetHotKeyList(now);
    SaveOutcome got{home.Read("UserData/alice/setting.ini") == "[FXSM]\nNoShowAgain=0\n[DefaultIndent]\nbtnExpand=1\n", now.empty(),
                    home.Exists("UserData/alice/UserDataInfo.ini"), userIni.find("[account]") != std::string::npos,
                    userIni.find("LastEnv=demo") != std::string::npos};
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(home.Exists("UserData/User.ini"), c.userIni || c.want.account) << c.name;
    EXPECT_FALSE(home.Exists("config/zksvrback.ini")) << c.name;
    // An item a dialog still holds outlives the list that let it go.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->id, 37) << c.name;
    EXPECT_EQ(std::u16string(held[0]->keys), u"F4") << c.name;
    delete config();
    CUserUsageHabit::Release();
  }
}

TEST_F(ConfigTest, ReloadAllClearsTheMarkEmptiesTheHotKeysAndSetsLoaded) {
  config()->SetReloadMark(true);
  config()->SetLoadedFlag(0);
  config()->AddHotKeyIfMissing(55, u"HOME");
  config()->AddHotKeyIfMissing(55, u"END");  // the id exists: not added again
  HotKeyList list;
  config()->GetHotKeyList(list);
  EXPECT_EQ(list.size(), 1u);

  EXPECT_EQ(config()->ReloadAll(), 0);  // no stored watch lists
  EXPECT_FALSE(config()->GetReloadMark());
  EXPECT_EQ(config()->GetLoadedFlag(), 1);
  // Rebuilt without the item added before: no store is open, so the default table.
  HotKeyList after;
  config()->GetHotKeyList(after);
  EXPECT_EQ(after.size(), 42u);
  for (const auto& item : after) EXPECT_NE(item, list[0]);
}

TEST_F(ConfigTest, UserIniInfoGivesTheOldNamesAndTheStyle) {
  struct Case {
    const char* info;  // the [INFO] line
    int style;
  } cases[] = {{"", 0}, {"nStyle=0\n", 0}, {"nStyle=1\n", 1}, {"nStyle=5\n", 1}, {"nStyle=-1\n", 1}};
  for (const auto& c : cases) {
    home.Write("UserData/User.ini",
               std::string("[INFO]\n") + c.info + "[real]\nname=r1\nnCheck=1\n[DEMO]\nname=d1\n");
    EXPECT_EQ(config()->LoadUserIniInfo(), 1);
    EXPECT_EQ(config()->GetStyle(), c.style) << c.info;
    EXPECT_EQ(config()->IsWhiteStyle(), c.style == 1) << c.info;
    EXPECT_EQ(config()->GetImageDir(), Path(c.style == 1 ? "img/white/" : "img/black/")) << c.info;
  }
  EXPECT_EQ(config()->GetLastAccount(false), CString(u"r1"));
  EXPECT_EQ(config()->GetLastAccountCheck(false), 1);
  EXPECT_EQ(config()->GetLastAccount(true), CString(u"d1"));
  EXPECT_EQ(config()->GetLastAccountCheck(true), 0);
}

TEST_F(ConfigTest, ImageFolderByStyle) {
  struct Case {
    int style;
    const char* folder;
  } cases[] = {{0, "img/"}, {1, "img/white/"}, {2, "img/black/"}, {3, "img/"}, {-1, "img/"}};
  for (const auto& c : cases) EXPECT_EQ(GetImageFolder(c.style), Path(c.folder)) << c.style;
}

TEST_F(ConfigTest, SymbolNameMode) {
  struct Case {
    int language;
    int mode;
    int cycled;     // CycleMode
    int aligned;    // start-up rule
    int reapplied;  // when the language texts are applied again
  } cases[] = {
      {0, -1, 0, -1, -1}, {0, 0, 2, 0, 0}, {0, 1, 2, 0, 0}, {0, 2, 0, 2, 2}, {0, 3, 0, 3, 3},
      {1, -1, 0, -1, -1}, {1, 0, 2, 1, 1}, {1, 1, 2, 1, 1}, {1, 2, 1, 2, 2}, {1, 3, 0, 3, 3},
      {2, 0, 2, 2, 2},    {2, 1, 2, 2, 2}, {2, 2, 0, 2, 2},
  };
  for (const auto& c : cases) {
    SetLanguage(c.language);
    config()->SetSymbolNameMode(c.mode);
    config()->CycleMode();
    EXPECT_EQ(config()->GetSymbolNameMode(), c.cycled) << c.language << "/" << c.mode;
    config()->SetSymbolNameMode(c.mode);
    config()->AlignSymbolNameMode(c.language);
    EXPECT_EQ(config()->GetSymbolNameMode(), c.aligned) << c.language << "/" << c.mode;
    config()->SetSymbolNameMode(c.mode);
    config()->ReapplySymbolNameMode(c.language);
    EXPECT_EQ(config()->GetSymbolNameMode(), c.reapplied) << c.language << "/" << c.mode;
  }
}

// A session's steps: the program starts in a language, the user clicks a quote list's header
// ('c'), picks another language ('0', '1', '2') or the texts are applied again without a change
// ('r'); the product names follow the language unless the user picked them.
TEST_F(ConfigTest, ProductNamesFollowALanguageChangeUnlessTheUserPickedThem) {
  struct Case {
    int start;
    const char* steps;
    std::vector<int> modes;  // at start, then after each step
  } cases[] = {
      {1, "210", {1, 2, 1, 0}},    // traditional, English, traditional, simplified
      {2, "102", {2, 1, 0, 2}},    // a start in English shows the English names
      {2, "cr12", {2, 0, 0, 1, 2}},  // Chinese names picked in English stay through a reload
      {1, "c21", {1, 2, 2, 2}},    // English names picked in traditional stay
      {0, "c2c0", {0, 2, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + c.steps);
    SetLanguage(c.start);
    config()->SetSymbolNameMode(0);
    config()->AlignSymbolNameMode(c.start);
    std::vector<int> modes{config()->GetSymbolNameMode()};
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'c') {
        config()->CycleMode();
      } else if (*step == 'r') {
        config()->ReapplySymbolNameMode(GetCurrentLanguage());
      } else {
        SetLanguage(*step - '0');
        config()->ReapplySymbolNameMode(*step - '0');
      }
      modes.push_back(config()->GetSymbolNameMode());
    }
    EXPECT_EQ(modes, c.modes);
  }
}

TEST(CurrentUser, StartsWithTheOrderDefaultsAndHandsOutTheAccount) {
  CCurrentUser* user = CCurrentUser::GetInstance();
  EXPECT_EQ(user, CCurrentUser::GetInstance());
  EXPECT_EQ(user->hWnd, nullptr);
  EXPECT_TRUE(user->account.IsEmpty());
  EXPECT_EQ(user->submitDelay, 0);
  EXPECT_TRUE(user->loginName.IsEmpty());
  EXPECT_EQ(user->orderFlag, 1);
  EXPECT_EQ(user->orderValue, -1);
  user->account = u"alice";
  CString out;
  EXPECT_EQ(user->GetAccount(out), CString(u"alice"));
  user->account.Empty();
}

TEST(ConfigHelpers, IsStringEqualAnsi) {
  struct Case {
    const char16_t* wide;
    const char* ansi;
    bool equal;
  } cases[] = {
      {u"abc", "abc", true},     {u"abc", "ABC", false}, {u"abc", "abcd", false},
      {u"", "", true},           {u"中文", "\xD6\xD0\xCE\xC4", true},  // GBK bytes
      {u"中文", "中文", false},  // UTF-8 bytes are not the ANSI text
  };
  for (const auto& c : cases) EXPECT_EQ(IsStringEqualAnsi(c.wide, c.ansi), c.equal) << c.ansi;
}

TEST(ConfigHelpers, PowInt) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {
      {2, 10, 1024}, {2, 0, 1},   {0, 0, 1},      {10, -2, 0.01}, {-3, 3, -27},
      {2, -1, 0.5},  {1.5, 2, 2.25}, {2, std::numeric_limits<int>::min(), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(PowInt(c.x, c.n), c.want) << c.x << "^" << c.n;
}

}  // namespace
