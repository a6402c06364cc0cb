/*
 * Checks CTextRes against small tables written to a temporary home, looking ids up through the
 * shared instance while the language type changes. The instance outlives a single test, so each
 * test sets its files up first and the fixture destroys the instance afterwards.
 */
#include <gtest/gtest.h>

#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

namespace {

// A program folder whose Lexora tables hold distinct texts per language.
class TextResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Id 500 is in this table alone, so a lookup under another language that fell back to this one
    // would show up as "gb-500".
    home.Write("lang/langGB/lexora.txt", "60739\tgb-60739\n500\tgb-500\n");
    home.Write("lang/langBig5/lexora.txt", "60739\tbig5-60739\n");
    home.Write("lang/langEn/lexora.txt", "60739\ten-60739\n");
  }
  void TearDown() override { CTextRes::DestroyInstance(); }
  TempHome home;
};

TEST_F(TextResTest, TextsFollowTheLanguageTypeLastSet) {
  CTextRes* res = CTextRes::GetInstance();
  EXPECT_EQ(res, CTextRes::GetInstance());
  EXPECT_EQ(res->GetLangType(), 0);
  struct Case {
    int set;
    int type;
    const char16_t* text60739;
  } cases[] = {
      {2, 2, u"en-60739"},  {1, 1, u"big5-60739"}, {0, 0, u"gb-60739"}, {3, 0, u"gb-60739"},  // outside 0-2: ignored
      {-1, 0, u"gb-60739"},
  };
  // The rows share one instance, so their order matters: 3 and -1 expect type 0 because the row
  // before them set 0; right after the 2 row they would leave 2.
  for (const auto& c : cases) {
    res->SetLangType(c.set);
    EXPECT_EQ(res->GetLangType(), c.type) << c.set;
    EXPECT_EQ(res->LoadStringW(60739, 1), CString(c.text60739)) << c.set;
    // Starting from "old" shows that the call replaces the text, and below that an unknown id
    // clears it.
    CString out = u"old";
    res->LoadStringW(out, 60739, 1);
    EXPECT_EQ(out, CString(c.text60739)) << c.set;
  }
}

TEST_F(TextResTest, UnknownIdGivesEmptyTextNeverAnotherLanguage) {
  CTextRes* res = CTextRes::GetInstance();
  EXPECT_EQ(res->LoadStringW(500, 1), CString(u"gb-500"));
  res->SetLangType(2);
  EXPECT_EQ(res->LoadStringW(500, 1), CString());
  EXPECT_EQ(res->LoadStringW(12345, 1), CString());
  CString out = u"old";
  res->LoadStringW(out, 12345, 1);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(TextResTest, DestroyInstanceFreesAndALaterGetInstanceReadsAgain) {
  CTextRes::GetInstance()->SetLangType(2);
  CTextRes::DestroyInstance();
  CTextRes::DestroyInstance();  // twice is harmless
  // Rewritten while no instance exists, so "en-new" can only come from a fresh read.
  home.Write("lang/langEn/lexora.txt", "60739\ten-new\n");
  CTextRes* res = CTextRes::GetInstance();
  EXPECT_EQ(res->GetLangType(), 0);
  res->SetLangType(2);
  EXPECT_EQ(res->LoadStringW(60739, 1), CString(u"en-new"));
}

TEST_F(TextResTest, UnreadableTableLeavesOnlyThatLanguageEmpty) {
  // The file gets a single backslash before the q, and the lookup is expected to come back as
  // empty as for the missing English file.
  home.Write("lang/langBig5/lexora.txt", "60739\tbad\\q\n");
  std::filesystem::remove(home.Path("lang/langEn/lexora.txt"));
  CTextRes* res = CTextRes::GetInstance();
  EXPECT_EQ(res->LoadStringW(60739, 1), CString(u"gb-60739"));
  res->SetLangType(1);
  EXPECT_EQ(res->LoadStringW(60739, 1), CString());
  res->SetLangType(2);
  EXPECT_EQ(res->LoadStringW(60739, 1), CString());
}

}  // namespace
