// The owner-drawn picture menu: records per position, pop-ups copied from their source, the
// separators' size, and the pixels of each entry's drawing.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "controls/PngMenu.h"
#include "core/ImageHelpers.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"
#include "support/GuiApp.h"

namespace {

// The ids in the order of the records, so that one comparison checks number, order and identity at
// once.
std::vector<UINT_PTR> PngMenuIds(const CPngMenu& menu) {
  std::vector<UINT_PTR> out;
  for (const tagPNGMENUITEM* r : menu.m_items) out.push_back(r->id);
  return out;
}

}  // namespace

// Fixture with an empty pop-up menu. Draw calls the menu's DrawItem directly on a bitmap, so no
// menu has to be shown to test the pixels.
class PngMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ASSERT_TRUE(menu.CreatePopupMenu());
  }
  // Draws the record's entry (120 x 36) into a fresh image with the given state.
  QImage Draw(tagPNGMENUITEM* record, UINT state) {
    // The bitmap is larger than the 120 x 36 entry so that drawing beyond the entry can be probed
    // too, such as the right frame at x = 121. The fill 0xFF00FF is none of the expected colours,
    // so a pixel left undrawn fails its probe.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, 130, 40);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 130, 40, 0xFF00FF);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = UINT(record->id);
    dis.itemState = state;
    dis.hDC = dc.m_hDC;
    dis.rcItem = RECT{0, 0, 120, 36};
    // DrawItem gets the entry's record through itemData, the same pointer the menu stores with its
    // items.
    dis.itemData = reinterpret_cast<ULONG_PTR>(record);
    menu.DrawItem(&dis);
    // The old bitmap goes back into the DC before the local one is destroyed. The copy returned
    // below has pixels of its own, as bmp ends with this function.
    dc.SelectObject(old);
    return vgdi::ImageOf(HBITMAP(bmp))->copy();
  }
  static COLORREF Pixel(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  // Whether any pixel of the rectangle has exactly the colour.
  static bool Holds(const QImage& image, const QRect& area, COLORREF colour) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
    // QRect(46, 6, 70, 26) covers x 46 to 115 and y 6 to 31.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (Pixel(image, x, y) == colour) return true;
    return false;
  }

  CPngMenu menu;
};

TEST_F(PngMenuTest, RecordsFollowThePositionsAndPopupsCopyTheirSource) {
  // Without MF_BYPOSITION the call is refused, and neither the records nor the menu itself gains
  // an entry; the two must stay the same length.
  EXPECT_FALSE(menu.AppendItem(0, MF_STRING, 100, u"no position"));
  EXPECT_TRUE(menu.m_items.empty());
  EXPECT_EQ(menu.GetMenuItemCount(), 0u);

  ASSERT_TRUE(menu.AppendItem(0, MF_BYPOSITION, 101, u"A"));
  ASSERT_TRUE(menu.AppendItem(1, MF_BYPOSITION, 103, u"C"));
  // Inserted at position 1, B pushes C on to 2. The records must shift with the menu's items,
  // giving 101, 102, 103.
  ASSERT_TRUE(menu.AppendItem(1, MF_BYPOSITION, 102, u"B"));
  ASSERT_TRUE(menu.AppendItem(3, MF_BYPOSITION | MF_SEPARATOR, 0, u""));
  // A source pop-up: a greyed entry, a separator and a pop-up of its own.
  CMenu source, inner;
  source.CreatePopupMenu();
  inner.CreatePopupMenu();
  inner.AppendMenu(MF_STRING, 301, u"deep");
  source.AppendMenu(MF_STRING | MF_GRAYED, 201, u"grey");
  source.AppendMenu(MF_SEPARATOR);
  // Detach gives the inner menu's handle to source, so the local object no longer owns it and
  // cannot destroy it a second time.
  source.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(inner.Detach()), u"inner");
  // A pop-up is passed by its handle in place of an id, and its record keeps that value as its id.
  // Source is not detached: it still owns its handle, as the new sub-menu has records of its own.
  const UINT_PTR sourceHandle = reinterpret_cast<UINT_PTR>(source.m_hMenu);
  ASSERT_TRUE(menu.AppendItem(4, MF_BYPOSITION | MF_POPUP, sourceHandle, u"more"));

  EXPECT_EQ(PngMenuIds(menu), (std::vector<UINT_PTR>{101, 102, 103, 0, sourceHandle}));
  // The kinds are 0 for a text entry, 1 for a separator and 2 for a pop-up.
  const struct {
    int kind;
    const char16_t* text;
  } want[] = {{0, u"A"}, {0, u"B"}, {0, u"C"}, {1, u""}, {2, u"more"}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(menu.m_items[k]->kind, want[k].kind) << k;
    EXPECT_EQ(menu.m_items[k]->text, want[k].text) << k;
    EXPECT_TRUE(menu.m_items[k]->enabled) << k;
    EXPECT_TRUE(menu.GetMenuState(UINT(k), MF_BYPOSITION) & MF_OWNERDRAW) << k;
    // The menu hands each entry's record to its owner.
    const auto* items = GetMenuItems(menu.m_hMenu);
    EXPECT_EQ((*items)[k].itemData, reinterpret_cast<ULONG_PTR>(menu.m_items[k])) << k;
  }
  CPngMenu* sub = menu.m_items[4]->subMenu;
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->m_items.size(), 3u);
  EXPECT_EQ(sub->m_items[0]->id, 201u);
  EXPECT_TRUE(sub->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) << "the source's state is kept";
  EXPECT_EQ(sub->m_items[1]->kind, 1);
  EXPECT_EQ(sub->m_items[2]->kind, 2);
  // The copy goes down further levels: the pop-up inside the source has become a sub-menu with
  // records too.
  ASSERT_NE(sub->m_items[2]->subMenu, nullptr);
  EXPECT_EQ(PngMenuIds(*sub->m_items[2]->subMenu), (std::vector<UINT_PTR>{301}));

  // Destroyed: records, sub-menus and handle go together; the menu can be built again.
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_TRUE(menu.m_items.empty());
  EXPECT_EQ(menu.m_pFirstItem, nullptr);
  EXPECT_FALSE(menu.AppendItem(0, MF_BYPOSITION, 1, u"no menu"));
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_TRUE(menu.AppendItem(0, MF_BYPOSITION, 1, u"again"));
}

// MeasureItem goes by the id: 0, which separators carry, gets 16 x 2. For another id the size
// already in the structure stays as it was.
TEST_F(PngMenuTest, SeparatorsMeasureSixteenByTwo) {
  struct Case {
    UINT id;
    UINT width, height;
  } cases[] = {{0, 16, 2}, {8525, 120, 36}};
  for (const Case& c : cases) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = c.id;
    mis.itemWidth = 120;
    mis.itemHeight = 36;
    menu.MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, c.width) << c.id;
    EXPECT_EQ(mis.itemHeight, c.height) << c.id;
  }
}

// The pictures depend on the record, on its place as first or last entry and on the item state, so
// the cases vary these one by one.
TEST_F(PngMenuTest, EachEntryDrawsItsBackgroundFrameTextAndIcon) {
  const std::string iconFile = (std::filesystem::temp_directory_path() / "vrm2-pngmenu-icon.png").string();
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(QColor(200, 0, 0));
  ASSERT_TRUE(icon.save(QString::fromStdString(iconFile)));
  for (UINT id : {1u, 2u, 3u}) ASSERT_TRUE(menu.AppendItem(id - 1, MF_BYPOSITION, id, u"Entry"));
  tagPNGMENUITEM* first = menu.m_items[0];
  tagPNGMENUITEM* middle = menu.m_items[1];
  tagPNGMENUITEM* last = menu.m_items[2];
  // The first and last entry are drawn differently, and DrawItem knows them by these two pointers,
  // which the test sets itself.
  menu.m_pFirstItem = first;
  menu.m_pLastItem = last;
  // Only the middle record gets an icon.
  ASSERT_TRUE(LoadImageFromFile(CString::FromUtf8(iconFile).GetString(), &middle->icon));

  struct Probe {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  // The icon of 16 x 16 starts at x = 10 and y = (36 - 16) / 2 = 10, so (12, 18) is inside it. The
  // separator line is the entry's last row, 35, from x = 48 on; it is missing on the last entry
  // and on a selected one.
  struct Case {
    const char* name;
    tagPNGMENUITEM* record;
    UINT state;
    std::vector<Probe> probes;
    COLORREF text;
  } cases[] = {
      {"middle, normal", middle, 0,
       {{"icon column", 5, 5, 0xE6E6E6},
        {"white body", 100, 4, 0xFFFFFF},
        {"icon at (10, centred)", 12, 18, RGB(200, 0, 0)},
        {"separator line", 60, 35, 0xE6E6E6},
        {"no line left of L + 48", 44, 35, 0xFFFFFF},
        {"side frame", 1, 30, 0xE6E6E6}},
       0x333333},
      {"middle, selected", middle, ODS_SELECTED,
       {{"selected body", 100, 4, 0xEFE7DA}, {"no icon column", 30, 5, 0xEFE7DA}, {"no separator line", 60, 35, 0xEFE7DA}},
       0x333333},
      {"first, normal", first, 0, {{"top frame", 60, 1, 0xE6E6E6}, {"separator line", 60, 35, 0xE6E6E6}}, 0x333333},
      {"last, normal", last, 0, {{"no separator line", 60, 35, 0xFFFFFF}, {"right frame", 121, 20, 0xE6E6E6}}, 0x333333},
  };
  for (const Case& c : cases) {
    const QImage image = Draw(c.record, c.state);
    for (const Probe& p : c.probes) EXPECT_EQ(Pixel(image, p.x, p.y), p.colour) << c.name << ": " << p.what;
    // Smoothed glyph edges have mixed colours and their places depend on the font, so it is enough
    // that one pixel right of the icon has the exact text colour.
    EXPECT_TRUE(Holds(image, QRect(46, 6, 70, 26), c.text)) << c.name << ": text colour";
  }
  // Drawn once disabled, an entry stays disabled: white, no icon column, grey text.
  Draw(middle, ODS_GRAYED);
  // Drawing with ODS_GRAYED writes to the record, and a later draw with state 0 does not undo it.
  // This part must therefore follow the cases above, which need the middle entry enabled.
  EXPECT_FALSE(middle->enabled);
  const QImage again = Draw(middle, 0);
  EXPECT_EQ(Pixel(again, 5, 5), 0xFFFFFFu);
  EXPECT_TRUE(Holds(again, QRect(46, 6, 70, 26), 0x808080));
  EXPECT_FALSE(Holds(again, QRect(46, 6, 70, 26), 0x333333));
  // A menu of one entry draws it with the first entry's frame.
  menu.m_pLastItem = first;
  EXPECT_EQ(Pixel(Draw(first, 0), 60, 1), 0xE6E6E6u);
  std::filesystem::remove(iconFile);
}
