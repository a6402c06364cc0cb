// A trader draws a segment on the intraday chart of the default page with the mouse: the line is
// stored in the account's file for the product, the tool goes back to "no tool", the line shows
// its handles under the pointer, and after the terminal is started again the same product's
// intraday chart shows the line again. A line pressed, dragged and released moves with the pointer.
#include <vector>

#include "ChartE2eKit.h"
#include "chartview/KLineView.h"
#include "core/XmlDocument.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "intraday/FenShiWnd.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/CursorService.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class DrawLineE2e : public E2eTest {
 protected:
  // The walk starts at a Wednesday noon, with half a day of minutes on the intraday chart: in the
  // first minutes of a session the data ends a few pixels right of the chart's start, and a line
  // dragged right stops at the last minute there is (a drag of 40 px moved it 6).
  DrawLineE2e() { brokerOptions.start = 1797422400; }  // 2026-12-16 12:00 UTC

  // Logs in as 80001, makes the default page's chart active with a click and turns it to its
  // intraday chart with Enter unless it shows it already; the chart, or null when a step failed (the failure is recorded).
  CKLineView* OpenIntraday() {
    if (!LogIn(u"80001", u"demo123")) {
      ADD_FAILURE() << "the main frame did not show";
      return nullptr;
    }
    TerminalRun& t = Terminal();
    CKLineView* chart = DefaultPageChart(t.Frame()->GetMainView());
    if (!chart) {
      ADD_FAILURE() << "the default page has no chart";
      return nullptr;
    }
    // The page stored at exit brings the chart back in the mode it was left in.
    if (!RunAdvancing(t, Broker(), [&] {
          return chart->GetProductId() != 0 &&
                 (chart->GetDisplayMode() == CKLineView::kModeIntraday || chart->GetKLineWnd()->HasBars());
        })) {
      ADD_FAILURE() << "the chart's bars did not come: product " << chart->GetProductId() << ", bars "
                    << chart->GetKLineWnd()->BarCount();
      return nullptr;
    }
    if (!ClickChartActive(t, chart)) {
      ADD_FAILURE() << "the clicked chart is not active";
      return nullptr;
    }
    if (chart->GetDisplayMode() != CKLineView::kModeIntraday) input::Key(chart->GetScreen()->m_hWnd, Qt::Key_Return);
    CFenShiWnd* intraday = chart->GetFenShiWnd();
    if (!RunAdvancing(t, Broker(), [&] {
          return chart->GetDisplayMode() == CKLineView::kModeIntraday && intraday->m_bData &&
                 chart->m_fenShiManagers[0]->Chart() && chart->m_fenShiManagers[0]->Chart()->DataCount() > 20;
        })) {
      ADD_FAILURE() << "Enter did not show the intraday chart with data (mode " << chart->GetDisplayMode() << ")";
      return nullptr;
    }
    return chart;
  }
};

TEST_F(DrawLineE2e, ASegmentDrawnOnTheIntradayChartIsStoredAndShownAfterARestart) {
  StartTerminal();
  CKLineView* chart = OpenIntraday();
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();
  CDrawLineMgr* mgr = chart->m_fenShiManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const int product = chart->GetProductId();
  const RECT plot = lineChart->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;

  // The segment tool, as the tool strip's command chooses it.
  GetKLineWndShared().currentTool[1] = linetool::kSegment;
  // Two points inside the data and the plot.
  const int lastX = int(lineChart->IndexToX(lineChart->DataCount() - 1));
  const int x1 = plot.left + (lastX - plot.left) / 4, x2 = plot.left + (lastX - plot.left) * 3 / 4;
  const int y1 = plot.top + (plot.bottom - plot.top) / 4, y2 = plot.top + (plot.bottom - plot.top) * 2 / 3;
  CFenShiWnd* intraday = chart->GetFenShiWnd();
  ClickLineEnds(t, host, ChartPointOnScreen(chart, intraday, x1, y1), ChartPointOnScreen(chart, intraday, x2, y2));
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no line was stored";
  EXPECT_EQ(GetKLineWndShared().currentTool[1], linetool::kNone);

  // The account's file of the product holds the segment.
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  EXPECT_NE(path.ToUtf8().find("UserData/80001/FenShi_DrawLineData/" + std::to_string(product) + ".xml"),
            std::string::npos)
      << path.ToUtf8();
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].type, linetool::kSegment);
  const DrawLineItem drawn = stored[0];

  // Hovering the line shows its handles.
  const POINT mid = ChartPointOnScreen(chart, intraday, (mgr->m_lines[0].points[0].x + mgr->m_lines[0].points[1].x) / 2,
                                      (mgr->m_lines[0].points[0].y + mgr->m_lines[0].points[1].y) / 2);
  input::Move(host, mid.x + 10, mid.y + 10);
  input::Move(host, mid.x, mid.y);
  EXPECT_TRUE(t.RunUntil([&] { return mgr->isHovering == TRUE; }, 10s)) << "the line is not hovered";
  // The pointer over a line is the program folder's hover cursor.
  const HCURSOR hover = CFenShiDrawLineMgr::GetCursor(CFenShiDrawLineMgr::kHoverCursor);
  EXPECT_NE(hover, nullptr);
  EXPECT_TRUE(t.RunUntil([&] { return ::GetCursor() == hover; }, 10s));
  EXPECT_FALSE(t.RenderPng(chart, "e2e-drawline-hovered.png").empty());

  // The next day: the terminal again, the same product's intraday chart shows the line.
  t.Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  chart = OpenIntraday();
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->GetProductId(), product);
  mgr = chart->m_fenShiManagers[0];
  ASSERT_TRUE(Terminal().RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "the line did not come back";
  EXPECT_EQ(mgr->m_lines[0].type, linetool::kSegment);
  EXPECT_EQ(mgr->m_lines[0].beginTime, drawn.beginTime);
  EXPECT_EQ(mgr->m_lines[0].beginPrice, drawn.beginPrice);
  EXPECT_EQ(mgr->m_lines[0].endTime, drawn.endTime);
  EXPECT_EQ(mgr->m_lines[0].endPrice, drawn.endPrice);
  EXPECT_FALSE(Terminal().RenderPng(chart, "e2e-drawline-after-restart.png").empty());
}

// A segment pressed, dragged and released moves with the pointer and stays where it was
// released; afterwards nothing follows the pointer. Then one end pressed, dragged and released
// moves that end alone.
TEST_F(DrawLineE2e, APressDragReleaseMovesTheLineAndNothingFollowsThePointerAfterwards) {
  StartTerminal();
  CKLineView* chart = OpenIntraday();
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();
  CDrawLineMgr* mgr = chart->m_fenShiManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const RECT plot = lineChart->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;
  CFenShiWnd* intraday = chart->GetFenShiWnd();
  auto* gestures = dynamic_cast<DrawLineGestures<CFenShiDrawLineMgr>*>(mgr);
  ASSERT_NE(gestures, nullptr);

  GetKLineWndShared().currentTool[1] = linetool::kSegment;
  const int lastX = int(lineChart->IndexToX(lineChart->DataCount() - 1));
  const int x1 = plot.left + (lastX - plot.left) / 4, x2 = plot.left + (lastX - plot.left) / 2;
  const int y1 = plot.top + (plot.bottom - plot.top) / 3, y2 = plot.top + (plot.bottom - plot.top) / 2;
  ClickLineEnds(t, host, ChartPointOnScreen(chart, intraday, x1, y1), ChartPointOnScreen(chart, intraday, x2, y2));
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no line was stored";
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  std::vector<DrawLineItem> before;
  ASSERT_EQ(DrawLineFile::Load(path, before, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(before.size(), 1u);

  // Press on the middle of the line, drag 40 right and 30 down in steps, release.
  const POINT a0 = mgr->m_lines[0].points[0], b0 = mgr->m_lines[0].points[1];
  const int mx = (a0.x + b0.x) / 2, my = (a0.y + b0.y) / 2;
  const POINT mid = ChartPointOnScreen(chart, intraday, mx, my);
  input::Move(host, mid.x + 10, mid.y + 10);
  input::Move(host, mid.x, mid.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->isHovering == TRUE; }, 10s)) << "the line is not hovered";
  const int dx = 40, dy = 30;
  input::Press(host, mid.x, mid.y);
  t.RunFor(std::chrono::milliseconds(30));
  for (int step = 1; step <= 4; ++step) {
    input::Move(host, mid.x + dx * step / 4, mid.y + dy * step / 4);
    t.RunFor(std::chrono::milliseconds(30));
  }
  input::Release(host, mid.x + dx, mid.y + dy);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->isMoving == FALSE; }, 10s)) << "the line still follows the pointer";
  EXPECT_FALSE(gestures->gestures.outlineShown);
  // Moved by the drag (the x snaps to the nearest minute).
  const POINT a1 = mgr->m_lines[0].points[0], b1 = mgr->m_lines[0].points[1];
  EXPECT_NEAR(a1.y - a0.y, dy, 1);
  EXPECT_NEAR(b1.y - b0.y, dy, 1);
  EXPECT_NEAR(a1.x - a0.x, dx, 6);
  EXPECT_NEAR(b1.x - b0.x, dx, 6);
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), 1u);
  // The file holds the moved line: 30 pixels down is a lower price.
  EXPECT_LT(stored[0].beginPrice, before[0].beginPrice);
  EXPECT_EQ(stored[0].beginTime, mgr->m_lines[0].beginTime);
  EXPECT_NEAR(stored[0].beginPrice, mgr->m_lines[0].beginPrice, 1e-4);
  const DrawLineItem dropped = mgr->m_lines[0];
  t.RunFor(std::chrono::milliseconds(300));

  // Afterwards the pointer wanders off and clicks elsewhere: the line stays put.
  const POINT away = ChartPointOnScreen(chart, intraday, plot.left + 5, plot.bottom - 5);
  input::Move(host, away.x, away.y);
  t.RunFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(mgr->isMoving);
  EXPECT_FALSE(gestures->gestures.outlineShown) << "an outline follows the pointer";
  input::Click(host, away.x, away.y);
  t.RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(mgr->m_lines[0].beginTime, dropped.beginTime);
  EXPECT_EQ(mgr->m_lines[0].beginPrice, dropped.beginPrice);
  EXPECT_EQ(mgr->m_lines[0].endTime, dropped.endTime);
  EXPECT_EQ(mgr->m_lines[0].endPrice, dropped.endPrice);
  EXPECT_FALSE(t.RenderPng(chart, "e2e-drawline-dragged.png").empty());

  // One end: onto the handle, press, drag 30 up, release: that end moved, the other did not.
  const POINT b2 = mgr->m_lines[0].points[1];
  const POINT end = ChartPointOnScreen(chart, intraday, b2.x, b2.y);
  input::Move(host, end.x - 8, end.y);
  input::Move(host, end.x, end.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->onHandle == TRUE; }, 10s)) << "the end's handle is not under the pointer";
  input::Press(host, end.x, end.y);
  t.RunFor(std::chrono::milliseconds(30));
  for (int step = 1; step <= 3; ++step) {
    input::Move(host, end.x, end.y - 10 * step);
    t.RunFor(std::chrono::milliseconds(30));
  }
  input::Release(host, end.x, end.y - 30);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->onHandle == FALSE && mgr->isPlacing == FALSE; }, 10s))
      << "the end still follows the pointer";
  EXPECT_FALSE(gestures->gestures.outlineShown);
  EXPECT_NEAR(mgr->m_lines[0].points[1].y - b2.y, -30, 1);
  EXPECT_GT(mgr->m_lines[0].endPrice, dropped.endPrice) << "the end went up";
  // The other end stays where it was (give or take the snap of its x to the chart's points).
  EXPECT_NEAR(mgr->m_lines[0].points[0].x, dropped.points[0].x, 4);
  EXPECT_NEAR(mgr->m_lines[0].points[0].y, dropped.points[0].y, 1);
}

}  // namespace e2e

namespace e2e {

// The analysis menu's Fibonacci item on the active K-line chart, then two clicks in the main
// pane: the golden section is stored; the snail calendar shows and goes; the line menu's delete
// empties the file; the title bar's drawing-tool button shows the palette, which hides with the
// page.
TEST_F(DrawLineE2e, AGoldenSectionChosenFromTheMenuIsDrawnStoredAndDeleted) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ActiveDefaultKLineChart(t, Broker(), &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* bars = chart->GetKLineWnd();

  t.Frame()->PostMessage(WM_COMMAND, 711, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kGoldenSection; }, 10s));
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const RECT plot = lineChart->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;
  auto onScreen = [&](int x, int y) { return ChartPointOnScreen(chart, bars, x, y); };
  const int w = plot.right - plot.left, h = plot.bottom - plot.top;
  ClickLineEnds(t, host, onScreen(plot.left + w / 3, plot.top + h / 5),
                onScreen(plot.left + w * 2 / 3, plot.top + h * 4 / 5));
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no line was stored";
  EXPECT_EQ(mgr->m_lines[0].type, linetool::kGoldenSection);
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  EXPECT_NE(path.ToUtf8().find("UserData/80001/DrawLineData/"), std::string::npos) << path.ToUtf8();
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].type, linetool::kGoldenSection);

  t.Frame()->PostMessage(WM_COMMAND, 719, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().snailCalendarOn == 1; }, 10s));
  EXPECT_TRUE(t.Frame()->IsCommandChecked(719));
  EXPECT_FALSE(t.RenderPng(chart, "e2e-drawline-golden-section.png").empty());

  // Hover the line's first level, then the line menu's delete.
  const POINT on = onScreen(mgr->m_lines[0].points[0].x + 20, mgr->m_lines[0].points[0].y);
  input::Move(host, on.x + 5, on.y + 5);
  input::Move(host, on.x, on.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->isHovering == TRUE; }, 10s)) << "the line is not hovered";
  t.Frame()->PostMessage(WM_COMMAND, 727, 0);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.empty(); }, 10s));
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  EXPECT_TRUE(stored.empty());

  // The title bar's drawing-tool button: the palette shows at the product box's right edge.
  ASSERT_TRUE(OpenDrawPalette(t, chart, &why)) << why;
  RECT box{}, placed{};
  chart->GetTitleWnd()->GetProductBoxScreenRect(&box);
  chart->m_palette.GetWindowRect(&placed);
  // Beside the product box and below the title strip, whose lists it leaves free.
  RECT strip{};
  chart->GetScreen()->GetNodeRect(&strip, chart->GetScreen()->FindNode(chart->GetTitleWnd()));
  POINT stripBottom{strip.left, strip.bottom};
  chart->GetScreen()->ClientToScreen(&stripBottom);
  EXPECT_EQ(placed.left, box.right);
  EXPECT_EQ(placed.top, stripBottom.y);
  chart->ShowWindow(SW_HIDE);
  EXPECT_FALSE(chart->m_palette.IsWindowVisible());
  chart->ShowWindow(SW_SHOW);
  EXPECT_FALSE(chart->m_palette.IsWindowVisible());
}

}  // namespace e2e
