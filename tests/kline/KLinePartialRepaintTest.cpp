// What the window shows after many partial repaints (cross-hair moves and quotes that move the
// newest bar) is what one full repaint of the same state shows, pixel for pixel: painting only
// the dirty areas leaves nothing stale behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <string>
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

// The pixels that differ between the window as painted now and after one full repaint.
int KLinePartialDiffering(const std::vector<DWORD>& partial, const std::vector<DWORD>& full, int* first) {
  int differing = 0;
  *first = -1;
  for (std::size_t i = 0; i < full.size() && i < partial.size(); ++i)
    if ((partial[i] & 0xFFFFFFu) != (full[i] & 0xFFFFFFu)) {
      if (*first < 0) *first = int(i);
      ++differing;
    }
  return differing;
}

TEST_F(KLinePartialRepaintTest, ATickAfterAPaneCountChangeLeavesWhatAFullRepaintShows) {
  const struct {
    int from, to;
  } cases[] = {{1, 4}, {2, 4}, {4, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " panes to " + std::to_string(c.to));
    CKLineWnd& w = Chart({{100, 103, 97, 101}});
    w.SetPaneCount(c.from);
    Quote(w, 101);
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
    // The user switches the pane count; a quote then moves the newest bar, within its range.
    w.SetPaneCount(c.to);
    Paint();
    Quote(w, 101.5f);
    Paint();
    const std::vector<DWORD> partial = WindowPixels();
    // What the user sees after the tick, to look at.
    QDir().mkpath(QString(VRM2_TEST_OUTPUT_DIR) + "/kline");
    EXPECT_TRUE(QImage(reinterpret_cast<const uchar*>(partial.data()), kWidth, kHeight, QImage::Format_RGB32)
                    .save(QString(VRM2_TEST_OUTPUT_DIR) + "/kline/pane-count-tick-" + QString::number(c.from) + "-" +
                          QString::number(c.to) + ".png"));
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
    int first = -1;
    EXPECT_EQ(KLinePartialDiffering(partial, WindowPixels(), &first), 0)
        << "first at x " << first % kWidth << ", y " << first / kWidth;
  }
}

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
