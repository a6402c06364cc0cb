/*
 * Checks the text format that menus are loaded from. Tables given as strings cover faults,
 * escapes, flags and line ends; the parsed result is inspected by loading a menu and asking the
 * menu functions about it. The last test reads the shipped tables from the source folder and
 * compares their structure between languages. A menu loaded from a table belongs to the caller, so
 * the tests destroy what they load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/win/MenuTable.h"

namespace {

TEST(MenuTableTest, FaultsNameTheLineAndChangeNothing) {
  struct Case {
    const char* table;
    const char* error;  // the text after "source:"
  } cases[] = {
      {"item\t5\tx\n", "1: \"item\" outside a menu"},
      {"menu\t1\nitem\t5\tx\n", "2: the file ends inside a menu; \"end\" is missing"},
      {"menu\t1\nmenu\t2\nend\n", "2: a menu opens inside another; \"end\" is missing"},
      {"menu\t1\nend\nmenu\t1\nend\n", "3: menu 1 appears twice"},
      {"menu\tx\nend\n", "1: \"menu\" takes one decimal id"},
      {"end\n", "1: \"end\" without an open menu"},
      {"menu\t1\n\titem\t0\tzero\nend\n", "2: the command id is not a number from 1 to 65535"},
      {"menu\t1\n\titem\t65536\tbig\nend\n", "2: the command id is not a number from 1 to 65535"},
      {"menu\t1\n\titem\t5\n", "2: \"item\" takes an id, a text and optional flags"},
      {"menu\t1\n\titem\t5\tx\tbold\nend\n", "2: unknown flag \"bold\""},
      {"menu\t1\n\tpopup\tP\tgrayed,hidden\nend\nend\n", "2: unknown flag \"hidden\""},
      {"menu\t1\n\tbutton\t5\tx\nend\n", "2: unknown keyword \"button\""},
      {"menu\t1\n\titem\t5\ta\\qb\nend\n", "2: unknown escape \\q"},
      {"menu\t1\n\titem\t5\tab\\\nend\n", "2: a backslash ends the text"},
      {"menu\t1\n\titem\t5\t\xC3\x28\nend\n", "2: the text is not UTF-8"},
      {"menu\t1\n\tseparator\tx\nend\n", "2: \"separator\" takes nothing"},
  };
  for (const Case& c : cases) {
    CMenuTable table;
    // A good table goes in first, so that the failed parse has something it could damage.
    ASSERT_TRUE(table.Parse("menu\t7\nitem\t1\tkept\nend\n", u"t"));
    CString error;
    EXPECT_FALSE(table.Parse(c.table, u"t", &error)) << c.table;
    // The message is the source name, the line counted from 1, and the reason, such as "t:3: menu
    // 1 appears twice".
    EXPECT_EQ(error.ToUtf8(), std::string("t:") + c.error) << c.table;
    EXPECT_EQ(table.Ids(), std::vector<UINT>{7}) << c.table;
  }
}

TEST(MenuTableTest, EscapesFlagsIndentationAndLineEnds) {
  CMenuTable table;
  CString error;
  // One input combines a byte order mark, a comment, an empty line, CR LF line ends and
  // indentation by spaces. Real tabs part the fields, while the two characters \t inside the text
  // stand for a tab and a doubled backslash for a single one.
  ASSERT_TRUE(table.Parse("\xEF\xBB\xBF# comment\r\n\r\nmenu\t3\r\n  popup\t&A\tgrayed\r\n    item\t9\tB&&C\\tCtrl+\\\\\t"
                          "checked,grayed\r\n  end\r\nend\r\n",
                          u"t", &error))
      << error.ToUtf8();
  HMENU menu = table.LoadMenu(3);
  ASSERT_NE(menu, nullptr);
  // The popup has one entry, so its count adds 1 << 8 to the flags.
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_POPUP | MF_GRAYED | (1u << 8));
  EXPECT_EQ(GetMenuState(menu, 9, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
  CString text;
  CMenu::FromHandle(menu)->GetMenuString(9, text, MF_BYCOMMAND);
  // "&&" stays doubled, because the table only resolves backslash escapes.
  EXPECT_EQ(text, CString(u"B&&C\tCtrl+\\"));
  DestroyMenu(menu);
}

// The tables the program ships: they read, and every language has the same menus with the same
// entries and command ids; only the texts differ.
TEST(MenuTableTest, ShippedTablesAgreeAcrossLanguages) {
  std::string folder = std::string(VRM2_SOURCE_DIR) + "/resources/lang/";
  // The model with its texts left out.
  std::function<std::string(HMENU)> shape = [&shape](HMENU menu) {
    // Id and flags of the entries are written in order, with sub-menus in brackets, so a missing,
    // moved or differently grayed entry changes the string. Texts are only checked for being
    // present.
    std::string out;
    for (const MenuItem& item : *GetMenuItems(menu)) {
      EXPECT_TRUE((item.flags & MF_SEPARATOR) || !item.text.IsEmpty());
      out += std::to_string(item.id) + "/" + std::to_string(item.flags);
      if (item.subMenu) out += "[" + shape(item.subMenu) + "]";
      out += " ";
    }
    return out;
  };
  // The map is keyed by menu id, so the order of menus within a file plays no part in the
  // comparison.
  std::map<UINT, std::string> reference;  // the first library's
  bool first = true;
  for (const char* library : {"langGB", "langBig5", "langEn"}) {
    CMenuTable table;
    CString error;
    ASSERT_TRUE(table.Load(CString(folder + library + "/menus.txt"), &error)) << error.ToUtf8();
    std::map<UINT, std::string> shapes;
    for (UINT id : table.Ids()) {
      HMENU menu = table.LoadMenu(id);
      shapes[id] = shape(menu);
      DestroyMenu(menu);
    }
    // The first library sets the reference and then matches itself; the real comparisons start
    // with the second.
    if (first) {
      reference = shapes;
      first = false;
    }
    EXPECT_EQ(shapes, reference) << library;
  }
}

}  // namespace
