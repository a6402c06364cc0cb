// What the window shows after many partial repaints (cross-hair moves and quotes that move the
// newest bar) is what one full repaint of the same state shows, pixel for pixel: painting only
// the dirty areas leaves nothing stale behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "KLineChartKit.h"
#include "core/LangPublic.h"
#include "kline/KLineWnd.h"
#include "platform/lexora/TextRes.h"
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

// The cross hair over a chart with titles in every pane (MA over the bars, MACD and RSI below) and
// the box's captions in the program's language: after each move (or quote moving the newest bar)
// the window shows what one full repaint of the same state shows. Each row goes on from the row
// before it.
TEST_F(KLinePartialRepaintTest, EachCrossHairMoveLeavesWhatAFullRepaintShows) {
  std::error_code ec;
  std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                        std::filesystem::copy_options::recursive, ec);
  CTextRes::DestroyInstance();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  store.AddFormula(u"MA", true);
  store.AddFormula(u"MACD");
  store.AddFormula(u"RSI");
  // 340 wide on the 400-wide screen: the pointer can leave the chart for the screen beside it.
  CKLineWnd& w = Chart({{100, 103, 97, 101}, {101, 106, 100, 105}}, 0, 340);
  w.SetPaneCount(3);
  w.SelectIndicator(u"MA");
  w.m_nCurrentSubPane = 1;
  w.SelectIndicator(u"MACD");
  w.m_nCurrentSubPane = 2;
  w.SelectIndicator(u"RSI");
  w.RecalcAllIndicators();
  w.m_bCrossCursor = TRUE;
  w.m_bShowBidLine = w.m_bShowAskLine = TRUE;
  Quote(w, 104);
  for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
  Paint();
  ASSERT_FALSE(w.m_mainTitleButtons.empty());
  ASSERT_GE(w.m_panes[2]->titleButtons.size(), 2u);

  const int centre = w.m_nBarWidth / 2, left = w.GetKLineLeftAxisWidth(), right = w.GetKLinePlotRight();
  const int sub1 = w.GetPaneTop(1), sub2 = w.GetPaneTop(2);
  const struct {
    const char* where;
    int x, y;
    UINT message;  // 0: a quote at `y` / 10 moves the newest bar instead
  } moves[] = {
      {"inside the main pane, on a bar", X(w, 5) + centre, Y(w, 100), WM_MOUSEMOVE},
      {"one bar on", X(w, 6) + centre, Y(w, 101), WM_MOUSEMOVE},
      {"over the first sub-pane", X(w, 8) + centre, sub1 + w.m_panes[1]->height / 2, WM_MOUSEMOVE},
      {"on the second sub-pane's title", X(w, 9) + centre, sub2 + 3, WM_MOUSEMOVE},
      {"on the border between the panes", X(w, 9) + centre, sub1, WM_MOUSEMOVE},
      {"near the box, which changes sides", left + 2, Y(w, 102), WM_MOUSEMOVE},
      {"on the plot's right edge", right - 1, Y(w, 103), WM_MOUSEMOVE},
      {"on the newest bar", X(w, 11) + centre, Y(w, 105), WM_MOUSEMOVE},
      {"a quote under the cursor", 0, 1055, 0},
      {"a bar back", X(w, 10) + centre, Y(w, 103), WM_MOUSEMOVE},
      {"a quote beside the cursor", 0, 1045, 0},
      {"on the newest bar again", X(w, 11) + centre, Y(w, 104), WM_MOUSEMOVE},
      {"over the value axis", right + 10, Y(w, 101), WM_MOUSEMOVE},
      {"back on a bar", X(w, 3) + centre, Y(w, 99), WM_MOUSEMOVE},
      {"beside the chart", 370, 100, WM_MOUSEMOVE},
      {"back over the chart", X(w, 4) + centre, Y(w, 100), WM_MOUSEMOVE},
      {"out of the screen", 0, 0, WM_MOUSELEAVE},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.where);
    if (move.message) Mouse(move.message, move.x, move.y);
    else Quote(w, float(move.y) / 10);
    Paint();
    const std::vector<DWORD> partial = WindowPixels();
    if (move.message == WM_MOUSEMOVE && move.x < 340) { EXPECT_TRUE(w.m_bMouseInside); }
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
    int first = -1;
    EXPECT_EQ(KLinePartialDiffering(partial, WindowPixels(), &first), 0)
        << "first at x " << first % kWidth << ", y " << first / kWidth;
  }
  // The chart as the cursor showed it on a bar, to look at.
  Mouse(WM_MOUSEMOVE, X(w, 6) + centre, Y(w, 101));
  Paint();
  const std::vector<DWORD> shown = WindowPixels();
  QDir().mkpath(QString(VRM2_TEST_OUTPUT_DIR) + "/kline");
  EXPECT_TRUE(QImage(reinterpret_cast<const uchar*>(shown.data()), kWidth, kHeight, QImage::Format_RGB32)
                  .save(QString(VRM2_TEST_OUTPUT_DIR) + "/kline/cross-hair-titles.png"));
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
}

}  // namespace
