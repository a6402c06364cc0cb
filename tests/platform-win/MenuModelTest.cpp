/*
 * Checks the menu functions against a model built from a fixture table. The main fixture loads
 * menu 9001 before a test and destroys it afterwards; Dump turns the whole tree into one line, so
 * a single string comparison shows both the wanted change and that the rest stayed as it was.
 * Further tests cover queries, dead handles, owner-drawn entries and the CMenu wrappers. Ownership
 * runs through all of it: a menu owns the sub-menus attached to it, until one is removed or its
 * owner detaches it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win/MenuModel.h"
#include "platform/win/MenuTable.h"

namespace {

const CString kFixture = CString(VRM2_SOURCE_DIR "/tests/fixtures/menus.txt");

// The model in one line: "Title[...]" for a sub-menu, "-" for a separator, "Text#id" for a
// command (text up to its tab), with "+c" checked, "+g" grayed, "+d" disabled.
std::string Dump(HMENU menu) {
  // The list is borrowed from the model and is null for a handle that is no longer a menu. "dead"
  // keeps that case apart from a live menu without entries, which gives an empty string.
  const std::vector<MenuItem>* items = GetMenuItems(menu);
  if (!items) return "dead";
  std::string out;
  for (const MenuItem& item : *items) {
    if (!out.empty()) out += ' ';
    // Separators leave the loop early, so their id, text and state never reach the dump.
    if (item.flags & MF_SEPARATOR) {
      out += '-';
      continue;
    }
    // The tab parts the label from its shortcut: "&Save\tCtrl+S" has it at index 5, which leaves
    // "&Save". Find gives a negative value when there is no tab, and then the whole text is used.
    int tab = item.text.Find(u'\t');
    out += (tab < 0 ? item.text : item.text.Left(tab)).ToUtf8();
    if (!(item.flags & MF_POPUP)) out += "#" + std::to_string(item.id);
    if (item.flags & MF_CHECKED) out += "+c";
    if (item.flags & MF_GRAYED) out += "+g";
    if (item.flags & MF_DISABLED) out += "+d";
    // Recursion prints the nested entries in brackets, after the state marks of the entry itself,
    // as in "&View+g+d[...]".
    if (item.flags & MF_POPUP) out += "[" + Dump(item.subMenu) + "]";
  }
  return out;
}

// Gives a test its own copy of menu 9001. Only top is owned here; file is a handle to the sub-menu
// inside it and dies with it, so it must not be destroyed separately. A test that destroys top
// itself sets it to null.
class MenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CString error;
    ASSERT_TRUE(table.Load(kFixture, &error)) << error.ToUtf8();
    top = table.LoadMenu(9001);
    ASSERT_NE(top, nullptr);
    file = GetSubMenu(top, 0);
  }
  void TearDown() override { DestroyMenu(top); }

  CMenuTable table;
  HMENU top = nullptr;
  HMENU file = nullptr;  // &File: New, Save, -, Recent[One, Two], Exit (grayed)
};

// The dump of the untouched menu. Rows that must change nothing compare against it, and rows that
// append to the top level add their text at its end.
const std::string kLoaded =
    "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]";

TEST_F(MenuModelTest, LoadMenuBuildsTheTablesMenu) {
  EXPECT_EQ(Dump(top), kLoaded);
  // The fixture holds no menu 4242, and an unknown id gives null instead of an empty menu.
  EXPECT_EQ(table.LoadMenu(4242), nullptr);
  HMENU second = table.LoadMenu(9001);
  EXPECT_NE(second, top);  // every load is a new menu the caller owns
  EXPECT_EQ(Dump(second), kLoaded);
  DestroyMenu(second);
}

// Each row runs one operation on a freshly loaded menu, then compares the returned value and the
// dump of the whole tree. Commands are looked up through nested sub-menus, while a position counts
// only within the menu passed in, separators included.
TEST_F(MenuModelTest, OperationsOnTheModel) {
  struct Case {
    const char* what;
    std::function<DWORD(HMENU top, HMENU file)> op;
    DWORD result;
    std::string after;
  } cases[] = {
      {"insert by position", [](HMENU, HMENU f) { return InsertMenuW(f, 1, MF_BYPOSITION, 150, u"Open"); }, TRUE,
       "&File[&New#101 Open#150 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"insert past the end appends", [](HMENU t, HMENU) { return InsertMenuW(t, 99, MF_BYPOSITION, 150, u"Help"); },
       TRUE, kLoaded + " Help#150"},
      {"insert by command goes into the sub-menu holding it",
       [](HMENU t, HMENU) { return InsertMenuW(t, 112, MF_BYCOMMAND, 150, u"Between"); }, TRUE,
       "&File[&New#101 &Save#102 - &Recent[One#111 Between#150 Two#112] E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"insert before an unknown command", [](HMENU t, HMENU) { return InsertMenuW(t, 999, MF_BYCOMMAND, 150, u"x"); },
       FALSE, kLoaded},
      {"insert a separator", [](HMENU t, HMENU) { return InsertMenuW(t, 202, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr); },
       TRUE, "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[&Tool bar#201+c - &Status bar#202]"},
      {"modify by command sets id, text and state",
       [](HMENU t, HMENU) { return ModifyMenuW(t, 201, MF_BYCOMMAND | MF_STRING, 205, u"Bars"); }, TRUE,
       "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[Bars#205 &Status bar#202]"},
      {"modify a sub-menu entry into a command destroys the sub-menu",
       [](HMENU, HMENU f) {
         // The handle is fetched first because the entry that leads to it is about to go. IsMenu
         // then tells whether the sub-menu died with the entry; FALSE is the wanted answer.
         HMENU recent = GetSubMenu(f, 3);
         ModifyMenuW(f, 3, MF_BYPOSITION | MF_STRING, 160, u"Last");
         return DWORD(IsMenu(recent));
       },
       FALSE, "&File[&New#101 &Save#102 - Last#160 E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"delete a sub-menu entry destroys the sub-menu",
       [](HMENU, HMENU f) {
         // Taken before the deletion, since position 3 holds Exit afterwards and the sub-menu
         // could no longer be reached through File.
         HMENU recent = GetSubMenu(f, 3);
         DeleteMenu(f, 3, MF_BYPOSITION);
         return DWORD(IsMenu(recent));
       },
       FALSE, "&File[&New#101 &Save#102 - E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"remove a sub-menu entry keeps the sub-menu",
       [](HMENU, HMENU f) {
         HMENU recent = GetSubMenu(f, 3);
         // RemoveMenu only unhooks the entry. The sub-menu must still be alive with both its
         // commands, and from here on nobody but the caller can destroy it.
         RemoveMenu(f, 3, MF_BYPOSITION);
         DWORD alive = DWORD(IsMenu(recent) && GetMenuItemCount(recent) == 2);
         DestroyMenu(recent);  // the caller's now
         return alive;
       },
       TRUE, "&File[&New#101 &Save#102 - E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"delete by command reaches nested sub-menus", [](HMENU t, HMENU) { return DWORD(DeleteMenu(t, 111, MF_BYCOMMAND)); },
       TRUE, "&File[&New#101 &Save#102 - &Recent[Two#112] E&xit#103+g] &View[&Tool bar#201+c &Status bar#202]"},
      {"delete a missing position", [](HMENU, HMENU f) { return DWORD(DeleteMenu(f, 5, MF_BYPOSITION)); }, FALSE, kLoaded},
      {"check answers the previous state", [](HMENU t, HMENU) { return CheckMenuItem(t, 202, MF_BYCOMMAND | MF_CHECKED); },
       MF_UNCHECKED, "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[&Tool bar#201+c &Status bar#202+c]"},
      {"uncheck", [](HMENU t, HMENU) { return CheckMenuItem(t, 201, MF_BYCOMMAND | MF_UNCHECKED); }, MF_CHECKED,
       "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View[&Tool bar#201 &Status bar#202]"},
      {"check a missing command", [](HMENU t, HMENU) { return CheckMenuItem(t, 999, MF_CHECKED); }, kNoMenuItem, kLoaded},
      {"enable answers the previous state", [](HMENU t, HMENU) { return DWORD(EnableMenuItem(t, 103, MF_ENABLED)); },
       MF_GRAYED, "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103] &View[&Tool bar#201+c &Status bar#202]"},
      {"gray a sub-menu entry by position",
       [](HMENU t, HMENU) { return DWORD(EnableMenuItem(t, 1, MF_BYPOSITION | MF_GRAYED | MF_DISABLED)); }, MF_ENABLED,
       "&File[&New#101 &Save#102 - &Recent[One#111 Two#112] E&xit#103+g] &View+g+d[&Tool bar#201+c &Status bar#202]"},
      {"a sub-menu that would hold its own parent is refused",
       [](HMENU t, HMENU f) { return DWORD(AppendMenuW(f, MF_POPUP, reinterpret_cast<UINT_PTR>(t), u"Loop")); }, FALSE,
       kLoaded},
  };
  for (const Case& c : cases) {
    // The fixture is rebuilt by hand for each row, so one row's changes cannot leak into the next.
    // The first pass discards the menu that the framework's own SetUp call made.
    TearDown();
    SetUp();
    // The operation has to run before the dump. Its arguments are read after SetUp, so the handles
    // belong to the new menu.
    EXPECT_EQ(c.op(top, file), c.result) << c.what;
    EXPECT_EQ(Dump(top), c.after) << c.what;
  }
}

TEST_F(MenuModelTest, Queries) {
  // Positions in File run from 0 to 4: New, Save, the separator, Recent and Exit. That makes 3 the
  // sub-menu and 5 the first position past the end.
  HMENU recent = GetSubMenu(file, 3);
  // Room for five characters and the closing null. "&Save\tCtrl+S" has 12 characters, so the copy
  // is cut to "&Save" and the reported length is 5.
  char16_t buffer[6];
  // The calls run while the array is being filled, so by the loop below the buffer already holds
  // its text. For a sub-menu entry the state carries the number of entries above the low eight
  // bits: two entries give 2 << 8, or 0x200, next to MF_POPUP.
  struct Case {
    const char* what;
    DWORD got;
    DWORD want;
  } cases[] = {
      {"count of the top", DWORD(GetMenuItemCount(top)), 2},
      {"count of File", DWORD(GetMenuItemCount(file)), 5},
      {"id of a command", GetMenuItemID(file, 1), 102},
      {"id of a separator", GetMenuItemID(file, 2), 0},
      {"id of a sub-menu entry", GetMenuItemID(file, 3), kNoMenuItem},
      {"id past the end", GetMenuItemID(file, 5), kNoMenuItem},
      {"state of a grayed command", GetMenuState(top, 103, MF_BYCOMMAND), MF_GRAYED},
      {"state of a checked command", GetMenuState(top, 201, MF_BYCOMMAND), MF_CHECKED},
      {"state of a separator", GetMenuState(file, 2, MF_BYPOSITION), MF_SEPARATOR},
      {"state of a sub-menu entry carries its count", GetMenuState(file, 3, MF_BYPOSITION), MF_POPUP | (2u << 8)},
      {"state of a missing command", GetMenuState(top, 999, MF_BYCOMMAND), kNoMenuItem},
      {"string length without a buffer", DWORD(GetMenuStringW(top, 102, nullptr, 0, MF_BYCOMMAND)), 12},
      {"string cut to the buffer", DWORD(GetMenuStringW(top, 102, buffer, 6, MF_BYCOMMAND)), 5},
      {"string of a separator", DWORD(GetMenuStringW(file, 2, nullptr, 0, MF_BYPOSITION)), 0},
      {"string of a missing command", DWORD(GetMenuStringW(top, 999, nullptr, 0, MF_BYCOMMAND)), 0},
      {"sub-menu of a command entry", DWORD(GetSubMenu(file, 0) == nullptr), TRUE},
      {"sub-menu of Recent", DWORD(GetSubMenu(file, 3) == recent && GetMenuItemCount(recent) == 2), TRUE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(CString(buffer), CString(u"&Save"));

  // The CString form needs no buffer size and returns the full text, shortcut included. The same
  // string serves twice, which also shows that a call replaces the old content.
  CString text;
  CMenu::FromHandle(top)->GetMenuString(102, text, MF_BYCOMMAND);
  EXPECT_EQ(text, CString(u"&Save\tCtrl+S"));
  CMenu::FromHandle(file)->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString(u"&New\tCtrl+N"));
}

TEST_F(MenuModelTest, DestroyTakesTheSubMenusAndDeadHandlesAreRefused) {
  // Kept from before the destruction, because a dead menu can no longer be asked for its
  // sub-menus.
  HMENU recent = GetSubMenu(file, 3);
  EXPECT_TRUE(DestroyMenu(top));
  for (HMENU dead : {top, file, recent}) {
    EXPECT_FALSE(IsMenu(dead));
    // -1 marks a dead handle; 0 would be the count of a live, empty menu.
    EXPECT_EQ(GetMenuItemCount(dead), -1);
    EXPECT_FALSE(AppendMenuW(dead, MF_STRING, 1, u"x"));
    EXPECT_EQ(CheckMenuItem(dead, 0, MF_BYPOSITION | MF_CHECKED), kNoMenuItem);
    EXPECT_EQ(CMenu::FromHandle(dead), nullptr);
  }
  EXPECT_FALSE(DestroyMenu(top));
  HMENU fresh = CreatePopupMenu();
  EXPECT_NE(fresh, top);  // handles are never reused
  // A dead menu cannot be attached as a sub-menu either, even when the menu that should receive it
  // is alive.
  EXPECT_FALSE(AppendMenuW(fresh, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"dead"));
  DestroyMenu(fresh);
  // Top is already gone, so the fixture's TearDown must not be handed the old handle again.
  top = nullptr;
}

// With MF_OWNERDRAW the last argument is the caller's own data, not text. It is kept as itemData
// and the text stays empty, so the address of any object serves the test.
TEST_F(MenuModelTest, OwnerDrawnEntriesAndBitmapsAreKept) {
  static int record = 0;
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_OWNERDRAW, 501, reinterpret_cast<LPCWSTR>(&record)));
  ASSERT_TRUE(AppendMenuW(popup, MF_SEPARATOR | MF_OWNERDRAW, 0, reinterpret_cast<LPCWSTR>(&record)));
  // A made-up handle value that is only stored and compared here; there is no bitmap behind it.
  auto* bitmap = reinterpret_cast<HBITMAP>(std::uintptr_t(0x77));
  EXPECT_TRUE(SetMenuItemBitmaps(popup, 501, MF_BYCOMMAND, nullptr, bitmap));
  // No entry has the id 502, so there is nothing to attach the bitmap to and the call fails.
  EXPECT_FALSE(SetMenuItemBitmaps(popup, 502, MF_BYCOMMAND, nullptr, bitmap));
  const std::vector<MenuItem>& items = *GetMenuItems(popup);
  EXPECT_EQ(items[0].itemData, reinterpret_cast<ULONG_PTR>(&record));
  EXPECT_TRUE(items[0].text.IsEmpty());
  // The unchecked bitmap comes before the checked one in the call, so the null went to
  // uncheckedBitmap and the handle to checkedBitmap.
  EXPECT_EQ(items[0].checkedBitmap, bitmap);
  EXPECT_EQ(items[0].uncheckedBitmap, nullptr);
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), MF_SEPARATOR | MF_OWNERDRAW);
  // A text change keeps the check bitmaps.
  EXPECT_TRUE(ModifyMenuW(popup, 501, MF_BYCOMMAND | MF_OWNERDRAW, 501, reinterpret_cast<LPCWSTR>(&record)));
  // The list is fetched again after the change instead of reading through the earlier reference.
  EXPECT_EQ(GetMenuItems(popup)->at(0).checkedBitmap, bitmap);
  DestroyMenu(popup);
}

// A CMenu made by the program owns its menu and destroys it at the end of its scope. A handle
// without such an owner gets a temporary wrapper from FromHandle or GetSubMenu, which does not own
// it.
TEST(CMenuTest, OwnersAndTemporaryWrappers) {
  HMENU loose = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // For an owned menu the owner itself comes back, not a second wrapper.
    EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 7, u"Seven");
    // Detach gives up sub's ownership at the moment the parent takes the menu over. Without it,
    // sub's destructor would destroy a menu that the parent still shows.
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"Sub"));
    CMenu* wrapper = menu.GetSubMenu(0);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetMenuItemID(0), 7u);
    EXPECT_EQ(menu.GetSubMenu(0), wrapper);  // one wrapper per menu
    EXPECT_FALSE(CMenu().Attach(menu.m_hMenu));  // one owner at a time

    CMenu kept;
    kept.CreatePopupMenu();
    // After Detach the destructor of kept has nothing to destroy, so this menu must outlive the
    // scope and be destroyed by hand below.
    loose = kept.Detach();
  }  // the owner destroyed its menu and the sub-menu; the detached one lives on
  EXPECT_TRUE(IsMenu(loose));
  CMenu* temporary = CMenu::FromHandle(loose);
  EXPECT_TRUE(temporary->DestroyMenu());  // a wrapper may destroy its menu (and goes with it)
  EXPECT_FALSE(IsMenu(loose));
}

TEST(CMenuTest, LoadMenuAsksTheInstalledLoader) {
  CMenuTable table;
  ASSERT_TRUE(table.Load(kFixture));
  // The loader holds a reference to the local table, so it has to be taken out again before the
  // table goes out of scope.
  SetMenuLoader([&table](UINT id) { return table.LoadMenu(id); });
  {
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(9002));
    EXPECT_EQ(menu.GetMenuItemID(0), 301u);
    CMenu none;
    EXPECT_FALSE(none.LoadMenu(1));
  }
  SetMenuLoader(nullptr);
  // With the loader gone, even id 9002, which loaded a moment ago, is refused.
  CMenu menu;
  EXPECT_FALSE(menu.LoadMenu(9002));
}

}  // namespace
