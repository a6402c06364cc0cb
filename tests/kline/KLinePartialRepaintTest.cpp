// What the window shows after many partial repaints (cross-hair moves and quotes that move the
// newest bar) is what one full repaint of the same state shows, pixel for pixel: painting only
// the dirty areas leaves nothing stale behind.
#include <gtest/gtest.h>

#include <vector>

#include "KLineChartKit.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"

namespace {

using klinechartkit::kKLinePaintGold;

class KLinePartialRepaintTest : public klinechartkit::KLinePaintTest {
 protected:
  // Every pixel the window shows, copied off its back buffer through a window DC.
  std::vector<DWORD> WindowPixels() {
    BITMAPINFO info = klinechartkit::TopDownBitmapInfo(kWidth, kHeight);
    void* bits = nullptr;
    HDC window = ::GetDC(screen.m_hWnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, kWidth, kHeight, window, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> out(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + kWidth * kHeight);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::ReleaseDC(screen.m_hWnd, window);
    return out;
  }
};

TEST_F(KLinePartialRepaintTest, AHundredMovesAndTicksLeaveWhatAFullRepaintShows) {
  CKLineWnd& w = CrossHairChart();

  int differing = 0;
  for (int step = 0; step < 100; ++step) {
    CrossHairStep(step);
    // Quotes inside the range, and some that push the newest bar to a new high or low.
    Quote(w, 97.5f + float((step * 7) % 11) * (step % 10 == 9 ? 1.5f : 0.5f));
    Paint();
    if (step == 49 || step == 99) {
      const std::vector<DWORD> partial = WindowPixels();
      for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
      Paint();
      const std::vector<DWORD> full = WindowPixels();
      ASSERT_EQ(partial.size(), full.size());
      int first = -1;
      differing = 0;
      for (std::size_t i = 0; i < full.size(); ++i)
        if ((partial[i] & 0xFFFFFFu) != (full[i] & 0xFFFFFFu)) {
          if (first < 0) first = int(i);
          ++differing;
        }
      EXPECT_EQ(differing, 0) << "after " << step + 1 << " moves and ticks; first at x " << first % kWidth << ", y "
                              << first / kWidth;
    }
  }
}

}  // namespace
