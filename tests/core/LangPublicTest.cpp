/*
 * Drives the language object through start-up, switching, refusal and release, against a temporary
 * program folder with three small language libraries. A successful switch replaces the string
 * library and the Lexora texts, calls the dictionary listener directly and posts a notice to the
 * registered windows, which the tests see only after pumping the message queue. The language
 * object, the client configuration and the Lexora texts are shared single instances, so tests that
 * need a fresh start release them and fetch them again. The current language is separate global
 * state and outlives that release.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/LanguageListener.h"
#include "fakes/RecordingWindow.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/RequestLanguage.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

// Records the languages the code dictionary was switched to.
class FakeDictionary : public ILanguageListener {
 public:
  void SetLanguage(int language) override { languages.push_back(language); }
  std::vector<int> languages;
};

// Message number of the notice the registered windows get. Its wParam carries the kind, and
// Notices counts only those of the language kind with an lParam of 0.
constexpr UINT kDataChanged = WM_USER + 1;

// The position is the language number the tests pass to SetLanguage: 0 langGB, 1 langBig5, 2
// langEn.
const char* const kLibraries[] = {"langGB", "langBig5", "langEn"};

// A program folder with the three language libraries (string table id 100, Lexora id 60739,
// and id 7 only in the string table, id 8 only in Lexora) and an empty client file.
class LangPublicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int language = 0; language < 3; ++language) {
      std::string lib = kLibraries[language];
      home.Write("lang/" + lib + "/strings.txt", "100\tstr-" + lib + "\n7\tonly-strings\n");
      home.Write("lang/" + lib + "/lexora.txt", "60739\tlex-" + lib + "\n8\tonly-lexora\n");
    }
    home.Write("config/zkclt.ini", "");
    SetLanguageListener(&dictionary);
    CMessageQueue::Instance().Open();
  }
  // The shared objects are dropped so that the next test builds them from its own folder. The
  // listener has to be cleared here because it points at a member of this fixture, which is
  // destroyed right after.
  void TearDown() override {
    CLangPublic::GetInstance()->Release();
    delete CClientConfig::GetInstance();
    CTextRes::DestroyInstance();
    SetLanguageListener(nullptr);
    SetACPForTest(0);
    CMessageQueue::Instance().Shutdown();
  }
  // Replaces the whole client file: either the one switch or nothing at all, so turning it off
  // also removes the section.
  void OnlyChSimple(bool on) const { home.Write("config/zkclt.ini", on ? "[FUNCCTL]\nonlychsimple=1\n" : ""); }
  // Fetched on each use and not kept, because Release ends the object and the next call makes a
  // new one.
  static CLangPublic* lang() { return CLangPublic::GetInstance(); }
  // The kind-23 notices a window has received so far.
  static std::size_t Notices(const RecordingWindow& w) {
    std::size_t n = 0;
    for (const auto& r : w.Of(kDataChanged))
      if (r.wParam == WPARAM(CLangPublic::kLanguageChanged) && r.lParam == 0) ++n;
    return n;
  }

  TempHome home;
  FakeDictionary dictionary;
};

TEST_F(LangPublicTest, StartUpChoice) {
  // The simplified-only switch beats a stored choice. A stored number from 0 to 2 beats the code
  // page, and anything else counts as no choice: 3 under code page 936 comes up as 0, and -1 under
  // 950 as 1. Without a choice, 936 gives 0 and both 950 and 1252 give 1.
  struct Case {
    const char* userIni;  // null: no User.ini
    UINT codePage;
    bool onlyChSimple;
    int want;
  } cases[] = {
      {nullptr, 936, false, 0},
      {nullptr, 950, false, 1},
      {nullptr, 1252, false, 1},  // English locales come up in traditional Chinese
      {"[INFO]\nnLang=2\n", 936, false, 2},
      {"[INFO]\nnLang=2\n", 1252, false, 2},
      {"[INFO]\nnLang=2\n", 1252, true, 0},
      {"[INFO]\nnLang=1\n", 936, false, 1},
      {"[INFO]\nnLang=0\n", 950, false, 0},
      {"[INFO]\nnLang=3\n", 936, false, 0},
      {"[INFO]\nnLang=-1\n", 950, false, 1},
      {"[INFO]\nother=2\n", 1252, false, 1},
  };
  for (const auto& c : cases) {
    // The folder is shared by all rows, so the file of the row before has to go or the rows
    // without one would find it.
    std::filesystem::remove(home.Path("UserData/User.ini"));
    if (c.userIni) home.Write("UserData/User.ini", c.userIni);
    OnlyChSimple(c.onlyChSimple);
    SetACPForTest(c.codePage);
    EXPECT_TRUE(lang()->LoadLanguage());
    EXPECT_EQ(lang()->GetLanguage(), c.want) << (c.userIni ? c.userIni : "no file") << " cp " << c.codePage;
    EXPECT_EQ(GetCurrentLanguage(), c.want);
    // Both objects are ended so that the next row starts up from its own files and not from what
    // this row has loaded.
    lang()->Release();
    delete CClientConfig::GetInstance();
  }
}

TEST_F(LangPublicTest, ChangeSwitchesLibraryDictionaryLexoraAndTellsWindows) {
  RecordingWindow w;
  lang()->AddWnd(w.hwnd);
  struct Case {
    int language;
    const char16_t* str100;
    const char16_t* lex60739;
  } cases[] = {
      {2, u"str-langEn", u"lex-langEn"}, {1, u"str-langBig5", u"lex-langBig5"}, {0, u"str-langGB", u"lex-langGB"}};
  // Grows with the rows and is compared whole, so a missing, repeated or misordered call to the
  // dictionary fails the row.
  std::vector<int> dictionaryWant;
  std::size_t notices = 0;
  for (const auto& c : cases) {
    EXPECT_TRUE(lang()->SetLanguage(c.language));
    dictionaryWant.push_back(c.language);
    EXPECT_EQ(lang()->GetLanguage(), c.language);
    EXPECT_EQ(GetCurrentLanguage(), c.language);
    EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), c.language);
    EXPECT_EQ(dictionary.languages, dictionaryWant);
    EXPECT_EQ(LoadLangString(100), CString(c.str100));
    EXPECT_EQ(LoadTextRes(60739), CString(c.lex60739));
    CString viaLoadString;
    EXPECT_TRUE(viaLoadString.LoadString(100));
    EXPECT_EQ(viaLoadString, CString(c.str100));
    EXPECT_EQ(Notices(w), notices);  // posted: it arrives once the queue runs
    PumpMessages();
    // The expected count is raised only after the pump: in the first row it is 0 before and 1
    // after, and after the third it is 3.
    EXPECT_EQ(Notices(w), ++notices);
  }
  // Two id spaces: neither source answers for the other.
  EXPECT_EQ(LoadLangString(8), CString());
  EXPECT_EQ(LoadTextRes(7), CString());
  EXPECT_EQ(LoadLangString(60739), CString());
  // Each string source is asked for an id that only the other one holds and has to answer with an
  // empty string.
  EXPECT_EQ(LoadTextRes(100), CString());
}

TEST_F(LangPublicTest, WithoutADictionaryTheStepIsSkipped) {
  SetLanguageListener(nullptr);
  EXPECT_TRUE(lang()->SetLanguage(2));
  EXPECT_EQ(LoadLangString(100), CString(u"str-langEn"));
}

TEST_F(LangPublicTest, LanguageInForceIsNotSetAgain) {
  ASSERT_TRUE(lang()->SetLanguage(2));
  PumpMessages();
  RecordingWindow w;
  lang()->AddWnd(w.hwnd);
  // Changed on disk after loading, so a reload would be visible in the text of id 100.
  home.Write("lang/langEn/strings.txt", "100\tchanged\n");
  // Asking for the language in force counts as success, although nothing is loaded, posted or
  // passed to the dictionary.
  EXPECT_TRUE(lang()->SetLanguage(2));
  PumpMessages();
  EXPECT_EQ(Notices(w), 0u);
  EXPECT_EQ(dictionary.languages, std::vector<int>{2});
  EXPECT_EQ(LoadLangString(100), CString(u"str-langEn"));  // not reloaded
}

TEST_F(LangPublicTest, OnlySimplifiedChineseStillReloadsAndTells) {
  ASSERT_TRUE(lang()->SetLanguage(0));
  PumpMessages();
  RecordingWindow w;
  lang()->AddWnd(w.hwnd);
  OnlyChSimple(true);
  home.Write("lang/langGB/strings.txt", "100\treloaded\n");
  // The switch turns the request for 2 into 0, which is already in force. The shortcut for an
  // unchanged language does not apply here: the library is read again, the window is told, and the
  // dictionary gets a second 0 and never a 2.
  EXPECT_TRUE(lang()->SetLanguage(2));
  PumpMessages();
  EXPECT_EQ(lang()->GetLanguage(), 0);
  EXPECT_EQ(GetCurrentLanguage(), 0);
  EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), 0);
  EXPECT_EQ(LoadLangString(100), CString(u"reloaded"));
  EXPECT_EQ(Notices(w), 1u);
  EXPECT_EQ(dictionary.languages, (std::vector<int>{0, 0}));
}

// A refused change leaves library, language, current language, Lexora and the windows alone.
TEST_F(LangPublicTest, RefusedChangeChangesNothing) {
  // The first two rows fail on the number alone, the others on a missing folder, a missing table
  // or a table with a bad line. In the last one the good line before the bad one must not take
  // effect either.
  struct Case {
    const char* name;
    int language;
    std::function<void(const TempHome&)> breakIt;
  } cases[] = {
      {"unknown language 3", 3, [](const TempHome&) {}},
      {"unknown language -1", -1, [](const TempHome&) {}},
      {"no lang/langEn folder", 2, [](const TempHome& h) { std::filesystem::remove_all(h.Path("lang/langEn")); }},
      {"no string table", 2, [](const TempHome& h) { std::filesystem::remove(h.Path("lang/langEn/strings.txt")); }},
      {"broken string table", 2, [](const TempHome& h) { h.Write("lang/langEn/strings.txt", "100\tok\nbad\n"); }},
  };
  for (const auto& c : cases) {
    TempHome home2;  // a fresh folder per row
    for (int language = 0; language < 3; ++language) {
      std::string lib = kLibraries[language];
      home2.Write("lang/" + lib + "/strings.txt", "100\tstr-" + lib + "\n");
      home2.Write("lang/" + lib + "/lexora.txt", "60739\tlex-" + lib + "\n");
    }
    // Language 1 is put in force first, so there is a state to keep. Only the files of language 2
    // are damaged afterwards.
    ASSERT_TRUE(lang()->SetLanguage(1)) << c.name;
    PumpMessages();
    RecordingWindow w;
    lang()->AddWnd(w.hwnd);
    // Drops the entry made by the switch to 1, so any entry left at the end comes from the refused
    // change.
    dictionary.languages.clear();
    c.breakIt(home2);

    EXPECT_FALSE(lang()->SetLanguage(c.language)) << c.name;
    PumpMessages();
    EXPECT_EQ(lang()->GetLanguage(), 1) << c.name;
    EXPECT_EQ(GetCurrentLanguage(), 1) << c.name;
    EXPECT_EQ(LoadLangString(100), CString(u"str-langBig5")) << c.name;
    EXPECT_EQ(CTextRes::GetInstance()->GetLangType(), 1) << c.name;
    EXPECT_TRUE(dictionary.languages.empty()) << c.name;
    EXPECT_EQ(Notices(w), 0u) << c.name;
    // Without this the next row's SetLanguage(1) would find 1 already in force and return without
    // loading anything from that row's folder.
    lang()->Release();
    CTextRes::DestroyInstance();
  }
}

TEST_F(LangPublicTest, FailedFirstChangeLeavesNoLibrary) {
  std::filesystem::remove_all(home.Path("lang/langEn"));
  // Read beforehand and not assumed, because the current language outlives the language object and
  // may still hold what an earlier test set.
  int current = GetCurrentLanguage();
  EXPECT_FALSE(lang()->SetLanguage(2));
  EXPECT_EQ(lang()->GetLanguage(), CLangPublic::kNoLanguage);
  EXPECT_EQ(GetCurrentLanguage(), current);
  EXPECT_EQ(GetLangLibrary(), nullptr);
  EXPECT_EQ(LoadLangString(100), CString());
}

TEST_F(LangPublicTest, LongStringsAreCutTo1023Characters) {
  std::string smile = "\xF0\x9F\x98\x80";  // one character outside the 16-bit range: two code units
  // The third string is 1022 letters and a surrogate pair, 1024 code units in all. A plain cut at
  // 1023 would leave half the pair, so the whole pair goes and 1022 remain. The second string is
  // exactly at the limit and stays whole.
  home.Write("lang/langGB/strings.txt", "1\t" + std::string(1500, 'a') + "\n2\t" + std::string(1023, 'b') + "\n3\t" +
                                            std::string(1022, 'c') + smile + "\n");
  ASSERT_TRUE(lang()->SetLanguage(0));
  struct Case {
    UINT id;
    int length;
  } cases[] = {{1, 1023}, {2, 1023}, {3, 1022}};  // never half of a pair
  for (const auto& c : cases) EXPECT_EQ(LoadLangString(c.id).GetLength(), c.length) << c.id;
}

TEST_F(LangPublicTest, EveryRegisteredWindowHearsInRegistrationOrder) {
  // Shared by both windows' handlers, so it records the order across windows, which the separate
  // counts could not show.
  std::vector<char> order;
  RecordingWindow a, b;
  a.onMessage = [&](UINT m, WPARAM k, LPARAM) {
    if (m == kDataChanged && k == 23) order.push_back('a');
    return 0;
  };
  b.onMessage = [&](UINT m, WPARAM k, LPARAM) {
    if (m == kDataChanged && k == 23) order.push_back('b');
    return 0;
  };
  lang()->AddWnd(a.hwnd);
  lang()->AddWnd(b.hwnd);
  // Registering a window again is not merged with its first entry: a is told twice, once before b
  // and once after it.
  lang()->AddWnd(a.hwnd);
  ASSERT_TRUE(lang()->SetLanguage(1));
  // Still empty because the notices are posted; the handlers run only inside PumpMessages.
  EXPECT_TRUE(order.empty());
  PumpMessages();
  EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'a'}));
  EXPECT_EQ(Notices(a), 2u);
  EXPECT_EQ(Notices(b), 1u);
}

TEST_F(LangPublicTest, ReleaseFreesTheLibraryAndTheObject) {
  ASSERT_TRUE(lang()->SetLanguage(2));
  lang()->Release();
  // The loaded strings go with the library, so id 100 gives an empty string afterwards.
  EXPECT_EQ(GetLangLibrary(), nullptr);
  EXPECT_EQ(LoadLangString(100), CString());
  EXPECT_EQ(GetCurrentLanguage(), 2);                          // the current language keeps its value
  EXPECT_EQ(lang()->GetLanguage(), CLangPublic::kNoLanguage);  // a new object
}

// Beside the program's own words, every switch of language reaches the toolkit's own (the standard
// buttons of boxes and file dialogs; Debian's Qt translations) and what the web requests ask for.
TEST_F(LangPublicTest, TheToolkitsWordsAndTheWebRequestsFollowTheLanguage) {
  // The button box below is a widget, and Qt needs its application object before any widget is
  // made.
  EnsureGuiApp();
  const struct {
    int language;
    const char16_t* ok;
    const char16_t* cancel;
    const char* accept;
  } cases[] = {{1, u"確定", u"取消", "zh-TW"}, {2, u"OK", u"Cancel", "en"}, {0, u"确定", u"取消", "zh-CN"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(lang()->SetLanguage(c.language));
    // Made anew after each switch, so its button texts are looked up under the language just set.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QString::fromUtf16(c.ok)) << c.language;
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf16(c.cancel)) << c.language;
    EXPECT_EQ(RequestAcceptLanguage(), c.accept) << c.language;
  }
}

}  // namespace

// The user's choice is what the next start comes up in; a refused choice stores nothing.
TEST_F(LangPublicTest, AChosenLanguageIsTheNextStartsLanguage) {
  // A refused choice leaves what was there: -1 over a stored 2 still starts in 2, and 3 without a
  // file falls back to the code page's 1. In the simplified-only row the request for 2 is
  // accepted, but 0 is stored.
  struct Case {
    const char* userIni;  // null: no User.ini yet
    int chosen;
    bool onlyChSimple;
    bool accepted;
    int nextStart;  // what LoadLanguage gives afterwards (code page 950: 1 without a stored choice)
  } cases[] = {
      {nullptr, 2, false, true, 2},
      {"[INFO]\nnLang=2\nLastEnv=demo\n", 0, false, true, 0},
      {"[INFO]\nnLang=0\n", 1, false, true, 1},
      {"[INFO]\nnLang=1\n", 2, true, true, 0},  // the simplified-only edition stores what is in force
      {nullptr, 3, false, false, 1},
      {"[INFO]\nnLang=2\n", -1, false, false, 2},
  };
  // Under 950 a start without a stored choice gives 1, so a result of 0 or 2 must have come from
  // the file.
  SetACPForTest(950);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::filesystem::remove(home.Path("UserData/User.ini"));
    if (c.userIni) home.Write("UserData/User.ini", c.userIni);
    OnlyChSimple(c.onlyChSimple);
    EXPECT_EQ(lang()->ChooseLanguage(c.chosen), c.accepted);
    // Ending both objects stands in for leaving the program; the LoadLanguage below then has only
    // the files to go by.
    lang()->Release();
    delete CClientConfig::GetInstance();
    // The restriction is lifted before the next start. Otherwise it would force 0 by itself and
    // hide whether 0 or 2 had been stored.
    OnlyChSimple(false);
    EXPECT_TRUE(lang()->LoadLanguage());
    EXPECT_EQ(lang()->GetLanguage(), c.nextStart);
    lang()->Release();
    delete CClientConfig::GetInstance();
    // The other keys of the file stay.
    if (c.userIni && std::string(c.userIni).find("LastEnv") != std::string::npos)
      EXPECT_NE(home.Read("UserData/User.ini").find("LastEnv=demo"), std::string::npos);
  }
}
