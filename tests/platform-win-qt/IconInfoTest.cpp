// Icon information with hot spots, the colour tables of palettised DIBs, and the router's input
// hooks that stand in for the desktop-wide mouse and keyboard hooks.
#include <gtest/gtest.h>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/Resources.h"
#include "support/WndTestKit.h"

namespace {

TEST(IconInfoTest, HotSpotAndBitmaps) {
  EnsureGuiApp();
  HICON art = LoadIconResource(1598);  // 32 x 32 with its hot spot at (16, 16)
  ASSERT_NE(art, nullptr);
  QImage square(10, 6, QImage::Format_ARGB32_Premultiplied);
  square.fill(0xFF102030u);
  square.setPixel(0, 0, 0u);  // one transparent pixel
  // No hot spot is given for this icon, so its centre is expected: 10 / 2 = 5 and 6 / 2 = 3.
  HICON plain = vgdi::BitmapFromImage(square);
  const struct {
    HICON icon;
    DWORD hotX, hotY;
    int width, height;
  } cases[] = {{art, 16, 16, 32, 32}, {plain, 5, 3, 10, 6}};
  for (const auto& c : cases) {
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(c.icon, &info));
    EXPECT_TRUE(info.fIcon);
    EXPECT_EQ(info.xHotspot, c.hotX);
    EXPECT_EQ(info.yHotspot, c.hotY);
    BITMAP colour{}, mask{};
    ASSERT_TRUE(GetObject(info.hbmColor, sizeof colour, &colour));
    ASSERT_TRUE(GetObject(info.hbmMask, sizeof mask, &mask));
    EXPECT_EQ(colour.bmWidth, c.width);
    EXPECT_EQ(mask.bmHeight, c.height);
    EXPECT_EQ(mask.bmBitsPixel, 1);
    // The AND mask is set where the icon is transparent.
    EXPECT_EQ(vgdi::ImageOf(info.hbmMask)->pixelIndex(0, 0), 1);
    EXPECT_EQ(vgdi::ImageOf(info.hbmMask)->pixelIndex(c.width / 2, c.height / 2), 0);
    // GetIconInfo hands out two bitmaps that belong to the caller, so each round deletes both.
    EXPECT_TRUE(DeleteObject(info.hbmColor));
    EXPECT_TRUE(DeleteObject(info.hbmMask));
  }
  ICONINFO none;
  EXPECT_FALSE(GetIconInfo(nullptr, &none));
  DestroyIcon(art);
  DestroyIcon(plain);
}

TEST(IconInfoTest, ThePaletteOfAnEightBitDibChangesItsColours) {
  EnsureGuiApp();
  // BITMAPINFO declares room for a single colour, so this struct puts four entries right behind
  // the header and is cast for the call.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[4];
  } info{};
  info.header.biWidth = 2;
  // A negative height means top-down rows; with one row, byte 1 of the bits is pixel (1, 0).
  info.header.biHeight = -1;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 4;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  static_cast<std::uint8_t*>(bits)[1] = 3;
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, dib);
  // RGBQUAD stores blue, green, red, so the second entry reads back as RGB(0x40, 0x50, 0x60).
  const RGBQUAD table[2] = {{0x30, 0x20, 0x10, 0}, {0x60, 0x50, 0x40, 0}};
  // From entry 2 only entries 2 and 3 remain. The first colour goes to entry 2 and the second to
  // entry 3, the index pixel 1 holds; pixel 0 uses entry 0 and stays black.
  EXPECT_EQ(SetDIBColorTable(mem, 2, 5, table), 2u);  // cut to the table's four entries
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0x40, 0x50, 0x60));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
  // Entry 4 is one past the last of four, so nothing is set.
  EXPECT_EQ(SetDIBColorTable(mem, 4, 1, table), 0u);
  HDC plain = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SetDIBColorTable(plain, 0, 1, table), 0u);  // no palettised bitmap selected
  DeleteDC(plain);
  // The DC goes before the bitmap, because a bitmap should not be deleted while a DC has it
  // selected.
  DeleteDC(mem);
  DeleteObject(dib);
}

class InputHookTest : public WndTest {};

TEST_F(InputHookTest, HooksSeeInputFirstAndCannotSwallowIt) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreatePopup({50, 50, 250, 150}));
  PumpMessages();
  std::vector<std::string> seen;
  // Declared ahead of the first hook, whose lambda captures it by reference; the real id is filled
  // in when the second hook is added.
  int second = 0;
  const int first = CInputRouter::AddInputHook([&](const MSG& m) {
    if (m.message == WM_LBUTTONDOWN) {
      seen.push_back("first " + std::to_string(m.pt.x) + "," + std::to_string(m.pt.y));
      CInputRouter::RemoveInputHook(second);  // removed while the hooks run: not called
    }
  });
  second = CInputRouter::AddInputHook([&](const MSG& m) {
    if (m.message == WM_LBUTTONDOWN) seen.push_back("second");
  });
  wnd.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_LBUTTONDOWN) seen.push_back("window");
    return false;
  };
  // Hooks see screen coordinates: the window's corner (50, 50) plus the client point (10, 20)
  // gives 60,70.
  input::Press(wnd.m_hWnd, 10, 20);
  input::Release(wnd.m_hWnd, 10, 20);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 60,70", "window"}));
  // Only the first hook is left, as it took the second one out during the press.
  EXPECT_EQ(CInputRouter::InputHookCount(), 1);
  CInputRouter::RemoveInputHook(first);
  EXPECT_EQ(CInputRouter::InputHookCount(), 0);
}

}  // namespace
