// A new user who works by the keyboard alone, on a real X display with and without a window
// manager, in traditional Chinese and in English, keys through the X server and no pointer: from a
// fresh program folder he logs in, answers the appearance choice (the arrows move a row's choice,
// Tab the rows, Space confirms; under a window manager its close takes the choice it offered),
// ticks the login statement's do-not-show-again by Space and agrees, changes the chart count in
// the settings (Ctrl+O) and applies it, leaves the settings again by their close or their Cancel,
// and edits a formula from the manager (Ctrl+F): Tab passes its reference-line box (畫水平線),
// which keeps its lines, and the formula stored keeps them too. Then the pages from the menu bar
// (Alt and the entry's letter, the item's letter): the page saved under a typed name, renamed (the
// list's End picks it, the new name typed, the question answered by Return), and deleted from the
// page manager (its question's buttons walked by Tab and Shift+Tab, Space on 是). Each window is
// left by the keys; the program's settings file and its page store tell what was stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "XrealKit.h"
#include "platform/storvik/BlobDatabase.h"

namespace xreal {
namespace {

constexpr int kKeysAccountBoxId = 890, kKeysPasswordId = 1076;
constexpr int kKeysWhiteTile = 4001, kKeysBlackTile = 4002, kKeysOneChartTile = 4003, kKeysTwoChartTile = 4004,
              kKeysFourChartTile = 4005, kKeysRedUpTile = 4006, kKeysRedDownTile = 4007, kKeysChoiceConfirmId = 4100;
constexpr int kKeysStatementButtonId = 110001, kKeysStatementCheckId = 2001;
constexpr int kKeysSettingsTabsId = 1033, kKeysSettingsOkId = 1, kKeysSettingsCancelId = 2;
constexpr int kKeysManagerTreeId = 1001, kKeysManagerModifyId = 1126;
constexpr int kKeysEditorNameId = 917, kKeysEditorLinesId = 990, kKeysEditorPeriodsId = 1132, kKeysEditorOkId = 1;
constexpr int kKeysMessageBoxFirstId = 1, kKeysMessageBoxSecondId = 2011;
constexpr int kKeysPageNameId = 997, kKeysPageListId = 998, kKeysPageDeleteId = 1008;

class KeysDialogsXreal : public XrealBareOrOpenboxTest {
 protected:
  bool UnderOpenbox() const { return GetParam(); }
  // The keys on control `id` (the combo box's edit for a combo box), within `bound`.
  std::optional<UiLayout> KeysTo(int id, std::chrono::milliseconds bound = 20s) {
    return Term().WaitFor(
        [&](const UiLayout& l) {
          if (KeysOn(l, id)) return true;
          const UiWindow* f = l.ByHwnd(l.focus);
          const UiWindow* owner = f ? l.ByHwnd(f->Parent()) : nullptr;
          return owner && owner->Id() == id && f->Visible() && TakesKeys(l, l.focus);
        },
        bound);
  }
  // One key, and where the keys are after it (a control id; -1 for none of a shown window).
  int KeyAndWhere(const char* key, bool shift = false) {
    const std::optional<UiLayout> before = Term().Layout();
    X().Key(key, shift);
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return !before || now.focus != before->focus; }, 5s);
    if (!l) l = Term().Layout();
    const UiWindow* f = l ? l->ByHwnd(l->focus) : nullptr;
    return f ? f->Id() : -1;
  }
  std::string Setting() {
    std::ifstream in(Term().Home() + "/UserData/80001/setting.ini");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::string Line(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find_first_of("\r\n", at + 1);
    return text.substr(at + 1, end - at - 1);
  }
  // A window's control's text as the program shows it.
  static QString TextOf(const UiLayout& l, int id) {
    const UiWindow* w = l.Find([&](const UiWindow& c) { return c.Id() == id && c.Visible(); });
    return w ? w->Text() : QString();
  }
  // Answers the question boxes the program asks meanwhile with Return (their first button has the
  // keys as they open).
  void AnswerBoxes() {
    for (int i = 0; i < 3; ++i) {
      const std::optional<UiLayout> l = Term().WaitFor(
          [](const UiLayout& now) {
            return FindSpot(now, [](const UiWindow& w, const QJsonObject& spot) {
                     return w.Visible() && spot["name"].toString() == "message";
                   }).has_value();
          },
          3s);
      if (!l) return;
      X().Key("Return");
      Term().WaitFor([](const UiLayout& now) {
        return !FindSpot(now, [](const UiWindow& w, const QJsonObject& spot) {
                  return w.Visible() && spot["name"].toString() == "message";
                }).has_value();
      }, 10s);
    }
  }
  // The names of the pages the program stored.
  std::vector<std::u16string> StoredPages() {
    BlobDatabase db;
    std::vector<std::u16string> names;
    if (!db.OpenReadOnly(Term().Home() + "/UserData/80001/storvik.db")) return names;
    LayoutInfoList list;
    db.LoadList(1, list);
    for (const _LayoutInfo& page : list) names.push_back(page.name.Str());
    return names;
  }
  bool Stored(const std::u16string& name) {
    const std::vector<std::u16string> names = StoredPages();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // A command of the menu bar by the keys: Alt and the entry's letter, then the item's letter (and
  // Return where the letter is shared and only picks the item); true once control `id` has the keys.
  bool MenuByKeys(const char* entry, const char* item, int id) {
    X().Chord("Alt_L", entry);
    if (!Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty(); }, 20s)) {
      ADD_FAILURE() << "Alt+" << entry << " opened no menu";
      return false;
    }
    X().Key(item);
    // The letter's item picked (a letter two items share) or its window come.
    const QString mnemonic = QStringLiteral("(&%1)").arg(QString::fromLatin1(item).toUpper());
    const std::optional<UiLayout> l = Term().WaitFor(
        [&](const UiLayout& now) {
          if (KeysOn(now, id)) return true;
          for (const QJsonValue& popup : now.popups)
            for (const QJsonValue& i : popup.toObject()["items"].toArray())
              if (i.toObject()["active"].toBool() && i.toObject()["text"].toString().endsWith(mnemonic)) return true;
          return false;
        },
        20s);
    if (!l) {
      ADD_FAILURE() << "the letter " << item << " picked no item";
      return false;
    }
    if (KeysOn(*l, id)) return true;
    X().Key("Return");
    return KeysTo(id, 20s).has_value();
  }
  void Run(int language);
};

void KeysDialogsXreal::Run(int language) {
  Term().SetStartLanguage(language);
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());

  // The login by the keys: the account box has them as the window opens.
  ASSERT_TRUE(KeysTo(kKeysAccountBoxId)) << "the login window opened without the keys in its account box";
  X().Type("80001");
  X().Key("Tab");
  ASSERT_TRUE(KeysTo(kKeysPasswordId)) << "Tab did not reach the password";
  X().Type("demo123");
  X().Key("Return");

  // The appearance choice and the login statement, in the order they come. The notice the broker
  // pushes at the login may pop up over either and take the keys as it does (sooner or later, as the
  // machine is busy): Escape puts it away and gives the keys back to the window that had them.
  const auto noticeHasKeys = [](const UiLayout& now) {
    const UiWindow* top = TopLevelOf(now, now.focus);
    return top && IsPushedNotice(*top);
  };
  bool choiceDone = false, statementDone = false, noticeDone = false;
  for (int step = 0; step < 2; ++step) {
    std::optional<UiLayout> l = Term().WaitFor(
        [&](const UiLayout& now) {
          return (!choiceDone && (KeysOn(now, kKeysBlackTile) || KeysOn(now, kKeysWhiteTile))) ||
                 (!statementDone && KeysOn(now, kKeysStatementButtonId)) || (!noticeDone && noticeHasKeys(now));
        },
        60s);
    ASSERT_TRUE(l) << "the appearance choice or the statement did not come with the keys: " << WhereTheKeysAre();
    if (!noticeDone && noticeHasKeys(*l)) {
      Term().Shot("notice-over-the-login");
      X().Key("Escape");
      ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !noticeHasKeys(now); }, 10s)) << "Escape left the notice with the keys";
      noticeDone = true;
      --step;
      continue;
    }
    if (!statementDone && KeysOn(*l, kKeysStatementButtonId)) {
      Term().Shot("statement");
      // Tab past Disagree to the do-not-show-again tick, Space ticks it, Return agrees.
      ASSERT_TRUE(TabUntil(false, kKeysStatementCheckId, 3)) << "Tab never reached 以後不再顯示";
      X().Key("space");
      Term().Layout();
      Term().Shot("statement-ticked");
      X().Key("Return");
      statementDone = true;
      continue;
    }
    // The choice: the arrows move a row's choice, Tab goes to the next row.
    const int skin = l->ByHwnd(l->focus)->Id();
    Term().Shot("choice");
    const int skinMoved = KeyAndWhere("Right");
    EXPECT_EQ(skinMoved, skin == kKeysBlackTile ? kKeysWhiteTile : kKeysBlackTile) << "Right moved no skin choice";
    const int charts = KeyAndWhere("Tab");
    EXPECT_TRUE(charts >= kKeysOneChartTile && charts <= kKeysFourChartTile) << "Tab went to " << charts;
    const int chartsMoved = KeyAndWhere("Right");
    const int colours = KeyAndWhere("Tab");
    EXPECT_TRUE(colours == kKeysRedUpTile || colours == kKeysRedDownTile) << "Tab went to " << colours;
    const int coloursMoved = KeyAndWhere("Right");
    EXPECT_EQ(KeyAndWhere("Tab"), kKeysChoiceConfirmId) << "Tab did not reach 確定";
    Term().Shot("choice-on-confirm");
    // Return and Escape leave the choice to be made.
    X().Key("Return");
    X().Key("Escape");
    ASSERT_TRUE(KeysTo(kKeysChoiceConfirmId, 5s)) << "Return or Escape left the choice";
    const auto chartsStored = [](int tile) { return tile == kKeysOneChartTile ? 1 : tile == kKeysTwoChartTile ? 2 : 4; };
    int theme, chartMode, upDown;
    if (UnderOpenbox()) {
      // The window's close: the choice as it was offered.
      X().Chord({"Alt_L", "F4"});
      theme = skin == kKeysWhiteTile, upDown = colours == kKeysRedUpTile, chartMode = chartsStored(charts);
    } else {
      X().Key("space");
      theme = skinMoved == kKeysWhiteTile, upDown = coloursMoved == kKeysRedUpTile, chartMode = chartsStored(chartsMoved);
    }
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
      return !now.Find([](const UiWindow& w) { return w.Id() == kKeysChoiceConfirmId && w.Visible(); });
    }, 20s)) << "the choice stayed";
    const std::string setting = Setting();
    EXPECT_EQ(Line(setting, "Theme"), "Theme=" + std::to_string(theme)) << setting;
    EXPECT_EQ(Line(setting, "ChartMode"), "ChartMode=" + std::to_string(chartMode)) << setting;
    EXPECT_EQ(Line(setting, "UpDownColorMode"), "UpDownColorMode=" + std::to_string(upDown)) << setting;
    choiceDone = true;
  }
  std::optional<UiLayout> l = WaitForMainFrame();
  ASSERT_TRUE(l) << "the main frame did not come";
  EXPECT_EQ(Line(Setting(), "NotShowAgain"), "NotShowAgain=1") << "Space did not tick 以後不再顯示";
  Term().Shot("main-frame");
  // A pushed notice that had not come yet may take the keys as it pops up now: Escape puts it away.
  if (!noticeDone && Term().WaitFor(noticeHasKeys, 15s)) {
    X().Key("Escape");
    Term().WaitFor([&](const UiLayout& now) { return !noticeHasKeys(now); }, 10s);
  }
  // The settings: Ctrl+O, the keys on the tabs; Tab to the chart tiles, Right, Tab to OK, Space.
  const std::string chartsBefore = Line(Setting(), "ChartMode");
  X().Chord({"Control_L", "o"});
  ASSERT_TRUE(KeysTo(kKeysSettingsTabsId, 30s)) << "the settings did not open with the keys on their tabs";
  Term().Shot("settings");
  KeyAndWhere("Tab");
  const int chartTile = KeyAndWhere("Tab");
  EXPECT_TRUE(chartTile >= kKeysOneChartTile && chartTile <= kKeysFourChartTile) << chartTile;
  const int chartNew = KeyAndWhere("Right");
  ASSERT_TRUE(TabUntil(false, kKeysSettingsOkId, 3)) << "Tab did not reach OK";
  Term().Shot("settings-on-ok");
  X().Key("space");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return !now.Find([](const UiWindow& w) { return w.Id() == kKeysSettingsTabsId && w.Visible(); });
  }, 20s)) << "OK left the settings up";
  const int storedCharts = chartNew == kKeysOneChartTile ? 1 : chartNew == kKeysTwoChartTile ? 2 : 4;
  EXPECT_EQ(Line(Setting(), "ChartMode"), "ChartMode=" + std::to_string(storedCharts)) << "was " << chartsBefore;

  // Again, and left: Escape does nothing there; the window's close (or Cancel on a bare server).
  X().Chord({"Control_L", "o"});
  ASSERT_TRUE(KeysTo(kKeysSettingsTabsId, 30s));
  X().Key("Escape");
  ASSERT_TRUE(KeysTo(kKeysSettingsTabsId, 5s)) << "Escape put the settings away";
  if (UnderOpenbox()) {
    X().Chord({"Alt_L", "F4"});
  } else {
    ASSERT_TRUE(TabUntil(false, kKeysSettingsCancelId, 8)) << "Tab did not reach Cancel";
    X().Key("space");
  }
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return !now.Find([](const UiWindow& w) { return w.Id() == kKeysSettingsTabsId && w.Visible(); });
  }, 20s)) << "the settings stayed";
  EXPECT_EQ(Line(Setting(), "ChartMode"), "ChartMode=" + std::to_string(storedCharts)) << "leaving changed the setting";

  // A formula from the manager (Ctrl+F): the first one the tree's Down picks, its editor by 修改.
  const auto openEditor = [&]() -> std::optional<UiLayout> {
    X().Chord({"Control_L", "f"});
    if (!KeysTo(kKeysManagerTreeId, 30s)) {
      ADD_FAILURE() << "the formula manager did not open with the keys in its tree";
      return std::nullopt;
    }
    // The tree lists the categories: Down picks the first, Right opens it, Down picks its first
    // formula (修改 then comes on).
    const auto modifiable = [](const UiLayout& now) {
      const UiWindow* modify = now.Find([](const UiWindow& w) { return w.Id() == kKeysManagerModifyId && w.Visible(); });
      return modify && modify->Enabled();
    };
    for (const char* key : {"Down", "Right", "Down"}) {
      if (Term().WaitFor(modifiable, 1s)) break;
      X().Key(key);
    }
    Term().Shot("manager");
    if (!Term().WaitFor(modifiable, 5s)) {
      ADD_FAILURE() << "the keys picked no formula in the tree";
      return std::nullopt;
    }
    if (!TabUntil(false, kKeysManagerModifyId, 10)) {
      ADD_FAILURE() << "Tab did not reach 修改";
      return std::nullopt;
    }
    X().Key("space");
    return KeysTo(kKeysEditorNameId, 30s);
  };
  std::optional<UiLayout> editor = openEditor();
  ASSERT_TRUE(editor) << "the editor did not open with the keys in its name";
  const QString lines = TextOf(*editor, kKeysEditorLinesId);
  Term().Shot("editor");
  std::optional<UiLayout> onLines = TabUntil(false, kKeysEditorLinesId, 40);
  ASSERT_TRUE(onLines) << "Tab never reached the reference-line box";
  EXPECT_EQ(TextOf(*onLines, kKeysEditorLinesId), lines);
  std::optional<UiLayout> past = TabUntil(false, kKeysEditorPeriodsId, 1);
  ASSERT_TRUE(past) << "Tab stayed in the reference-line box";
  EXPECT_EQ(TextOf(*past, kKeysEditorLinesId), lines) << "Tab typed into the lines";
  Term().Shot("editor-past-lines");
  ASSERT_TRUE(TabUntil(false, kKeysEditorOkId, 30)) << "Tab never reached 確定";
  X().Key("space");
  AnswerBoxes();
  ASSERT_TRUE(KeysTo(kKeysManagerModifyId, 30s)) << "the keys did not come back to 修改 as the editor went";
  // Opened again: the stored formula keeps its lines.
  X().Key("space");
  editor = KeysTo(kKeysEditorNameId, 30s);
  ASSERT_TRUE(editor) << "the editor did not open again";
  EXPECT_EQ(TextOf(*editor, kKeysEditorLinesId), lines) << "the stored formula lost its lines";
  X().Key("Escape");
  ASSERT_TRUE(KeysTo(kKeysManagerModifyId, 20s)) << "Escape did not leave the editor";
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return !now.Find([](const UiWindow& w) { return w.Id() == kKeysManagerTreeId && w.Class() == "SysTreeView32" && w.Visible(); });
  }, 20s)) << "Escape did not leave the manager";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, now.focus) && TopLevelOf(now, now.focus) &&
                                                             TopLevelOf(now, now.focus)->Hwnd() == frameHwnd_; }, 10s))
      << "the keys did not come back to the main window";
  Term().Shot("back-to-frame");

  // The page saved under a typed name: the save window opens with the keys in its name box.
  const char* pagesEntry = language == 2 ? "l" : "c";
  const auto nameAndReturn = [&](const char* name) {
    X().Key("Home");
    X().Key("End", true);
    X().Type(name);
    X().Key("Return");
  };
  const auto pageWindowGone = [&] {
    return Term().WaitFor([](const UiLayout& now) {
      return !now.Find([](const UiWindow& w) { return w.Id() == kKeysPageListId && w.Visible(); });
    }, 20s).has_value();
  };
  ASSERT_TRUE(MenuByKeys(pagesEntry, "s", kKeysPageNameId)) << "the save page window did not come with the keys in its name";
  Term().Shot("page-save");
  nameAndReturn("K1");
  ASSERT_TRUE(pageWindowGone()) << "Return in the name did not save";
  EXPECT_TRUE(Stored(u"K1")) << "K1 was not stored";
  // Renamed: Tab to the list, End picks the page just saved (the keys go to the name, the name
  // picked), the new name typed, Return, and Return on the question's 是.
  ASSERT_TRUE(MenuByKeys(pagesEntry, "s", kKeysPageNameId));
  ASSERT_TRUE(TabUntil(false, kKeysPageListId, 1)) << "Tab did not reach the page list";
  X().Key("End");
  std::optional<UiLayout> picked = Term().WaitFor([](const UiLayout& now) {
    return TextOf(now, kKeysPageNameId) == QStringLiteral("K1");
  }, 10s);
  ASSERT_TRUE(picked) << "End in the list did not pick K1";
  ASSERT_TRUE(KeysTo(kKeysPageNameId, 5s)) << "the keys did not go to the name as the list picked K1";
  X().Type("K2");
  X().Key("Return");
  ASSERT_TRUE(KeysTo(kKeysMessageBoxFirstId, 20s)) << "no question with the keys on its first button";
  Term().Shot("page-rename-question");
  X().Key("Return");
  ASSERT_TRUE(pageWindowGone()) << "the rename left the window up";
  EXPECT_TRUE(Stored(u"K2") && !Stored(u"K1")) << "K1 was not renamed K2";
  // Another page, so that K2 is not the one shown; then K2 deleted from the page manager.
  ASSERT_TRUE(MenuByKeys(pagesEntry, "s", kKeysPageNameId));
  nameAndReturn("K3");
  ASSERT_TRUE(pageWindowGone());
  ASSERT_TRUE(MenuByKeys(pagesEntry, "m", kKeysPageListId)) << "the page manager did not come with the keys in its list";
  X().Key("End");
  X().Key("Up");
  ASSERT_TRUE(TabUntil(false, kKeysPageDeleteId, 4)) << "Tab did not reach 刪除";
  Term().Shot("page-manager-on-delete");
  X().Key("space");
  ASSERT_TRUE(KeysTo(kKeysMessageBoxFirstId, 20s)) << "刪除 asked no question";
  EXPECT_TRUE(TabUntil(false, kKeysMessageBoxSecondId, 1)) << "Tab did not reach the question's second button";
  Term().Shot("page-delete-question-on-no");
  EXPECT_TRUE(TabUntil(true, kKeysMessageBoxFirstId, 1)) << "Shift+Tab did not come back to the first button";
  X().Key("space");
  ASSERT_TRUE(KeysTo(kKeysPageDeleteId, 20s)) << "the keys did not come back to 刪除";
  EXPECT_TRUE(!Stored(u"K2") && Stored(u"K3")) << "K2 was not deleted (or K3 with it)";
  X().Key("Escape");
  ASSERT_TRUE(pageWindowGone()) << "Escape did not leave the page manager";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, now.focus) && TopLevelOf(now, now.focus) &&
                                                             TopLevelOf(now, now.focus)->Hwnd() == frameHwnd_; }, 10s))
      << "the keys did not come back to the main window after the pages";
}

TEST_P(KeysDialogsXreal, InTraditionalChinese) { Run(1); }
TEST_P(KeysDialogsXreal, InEnglish) { Run(2); }

INSTANTIATE_TEST_SUITE_P(Screens, KeysDialogsXreal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Openbox" : "BareX"; });

}  // namespace
}  // namespace xreal
