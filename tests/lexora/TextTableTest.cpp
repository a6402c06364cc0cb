/*
 * Parses byte strings held in memory as tables of id and text, then checks what Find and Ids
 * return. Find answers null for an id without an entry. A failed Parse or Load returns false and
 * writes a message that starts with the source name; for Parse the line number follows, as in
 * "t:2:".
 */
#include <gtest/gtest.h>

#include "platform/lexora/TextTable.h"

namespace {

// The byte-order mark has to be dropped before the first line is judged, or its # would not come
// first. Id 104 has neither text nor line end, yet it is present with an empty string, which
// differs from absent.
TEST(TextTable, LinesEscapesAndComments) {
  CTextTable table;
  CString error;
  ASSERT_TRUE(
      table.Parse("\xEF\xBB\xBF# comment\n"
                  "100\tplain\n"
                  "\n"
                  "101\tline\\nbreak\\ttab\\\\slash\r\n"
                  "102\t\xE6\xB8\xB8\xE5\xAE\xA2 %d %s\n"
                  "103\t#not a comment\n"
                  "104\t",
                  u"t", &error))
      << error;
  struct Case {
    UINT id;
    const char16_t* text;  // null: not in the table
  } cases[] = {
      {100, u"plain"}, {101, u"line\nbreak\ttab\\slash"}, {102, u"游客 %d %s"}, {103, u"#not a comment"}, {104, u""},
      {99, nullptr},
  };
  for (const auto& c : cases) {
    const CString* text = table.Find(c.id);
    if (!c.text) {
      EXPECT_EQ(text, nullptr) << c.id;
    } else {
      ASSERT_NE(text, nullptr) << c.id;
      EXPECT_EQ(*text, CString(c.text)) << c.id;
    }
  }
  EXPECT_EQ(table.Ids(), (std::vector<UINT>{100, 101, 102, 103, 104}));
}

TEST(TextTable, MalformedLinesAreRefusedWithTheirLineAndTheTableKept) {
  struct Case {
    const char* bytes;
    const char16_t* error;
  } cases[] = {
      {"1\tok\n2 no tab\n", u"t:2: no tab between the id and the text"},
      {"x1\ttext\n", u"t:1: the id is not a decimal number"},
      {"\ttext\n", u"t:1: the id is not a decimal number"},
      {"-1\ttext\n", u"t:1: the id is not a decimal number"},
      {"99999999999\ttext\n", u"t:1: the id is not a decimal number"},
      {"1\ta\\qb\n", u"t:1: unknown escape \\q"},
      {"1\tends\\\n", u"t:1: a backslash ends the text"},
      {"1\ta\n# c\n1\tb\n", u"t:3: the id appears twice"},
      {"1\t\xC3\x28\n", u"t:1: the text is not UTF-8"},
      {"1\t\xE6\xB8\n", u"t:1: the text is not UTF-8"},
      {"1\t\xED\xA0\x80\n", u"t:1: the text is not UTF-8"},
  };
  for (const auto& c : cases) {
    CTextTable table;
    // Entry 7 is the witness: after each refused Parse it must still be the only entry, even where
    // good lines came before the bad one.
    ASSERT_TRUE(table.Parse("7\tkept\n", u"t"));
    CString error;
    EXPECT_FALSE(table.Parse(c.bytes, u"t", &error)) << c.bytes;
    EXPECT_EQ(error, CString(c.error)) << c.bytes;
    ASSERT_NE(table.Find(7), nullptr);
    EXPECT_EQ(table.Ids().size(), 1u);
  }
}

TEST(TextTable, MissingFileIsAnError) {
  CTextTable table;
  CString error;
  EXPECT_FALSE(table.Load(u"/nonexistent/lexora.txt", &error));
  EXPECT_EQ(error, CString(u"/nonexistent/lexora.txt: the file cannot be read"));
}

}  // namespace
