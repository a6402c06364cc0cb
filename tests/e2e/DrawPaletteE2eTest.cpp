// A trader opens the drawing-tool palette from the chart's title bar, picks the segment there and
// draws it on the K-line chart: the line is stored and the palette lets go of the tool; a colour
// chosen with the palette's colour button is the colour of the next line; the close button hides
// the palette and drops the tool.
#include <QFile>

#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "chartview/KLineView.h"
#include "drawlines/DlgDrawTool.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/CommonDialog.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

std::string DrawPaletteReadFile(const CString& path) {
  QFile f(QString::fromStdString(path.ToUtf8()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

struct DrawPaletteColourReset {
  ~DrawPaletteColourReset() { SetColorDialogService(nullptr); }
};

}  // namespace

class DrawPaletteE2e : public E2eTest {};

TEST_F(DrawPaletteE2e, ASegmentPickedOnThePaletteIsDrawnInTheChosenColourAndTheCloseButtonDropsTheTool) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ActiveDefaultKLineChart(t, Broker(), &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* bars = chart->GetKLineWnd();
  HWND host = chart->GetScreen()->m_hWnd;

  // The title bar's drawing-tool button shows the palette beside the product box.
  ASSERT_TRUE(OpenDrawPalette(t, chart, &why)) << why;
  CDlgDrawTool& palette = chart->m_palette;
  RECT box{}, placed{};
  chart->GetTitleWnd()->GetProductBoxScreenRect(&box);
  palette.GetWindowRect(&placed);
  // Beside the product box and below the title strip, whose lists it leaves free.
  RECT strip{};
  chart->GetScreen()->GetNodeRect(&strip, chart->GetScreen()->FindNode(chart->GetTitleWnd()));
  POINT stripBottom{strip.left, strip.bottom};
  chart->GetScreen()->ClientToScreen(&stripBottom);
  EXPECT_EQ(placed.left, box.right);
  EXPECT_EQ(placed.top, stripBottom.y);

  // The palette's segment button, then two clicks in the main pane.
  auto clickTool = [&](int group, int index) {
    const CRect r(palette.ItemRect(group, index));
    input::Move(palette.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    input::Click(palette.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  };
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const RECT plot = lineChart->PlotRect(0);
  auto drawSegment = [&](int row) {
    const int w = plot.right - plot.left, h = plot.bottom - plot.top;
    ClickLineEnds(t, host, ChartPointOnScreen(chart, bars, plot.left + w / 4, plot.top + h * row / 6),
                  ChartPointOnScreen(chart, bars, plot.left + w * 3 / 4, plot.top + h * (row + 1) / 6));
  };
  const std::size_t before = mgr->m_lines.size();
  clickTool(0, 1);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kSegment; }, 10s))
      << "the palette's segment button did not reach the chart";
  EXPECT_EQ(palette.m_nSelGroup, 0);
  EXPECT_EQ(palette.m_nSelIndex, 1);
  EXPECT_FALSE(t.RenderPng(&palette, "e2e-palette-segment-selected.png").empty());
  drawSegment(1);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == before + 1; }, 10s)) << "no line was stored";
  ASSERT_TRUE(t.RunUntil([&] { return palette.m_nSelIndex == -1; }, 10s)) << "the palette kept the tool";
  EXPECT_EQ(mgr->m_lines.back().type, linetool::kSegment);
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  const std::string expectedName = "UserData/80001/DrawLineData/" + std::to_string(chart->GetProductId()) + "_";
  EXPECT_NE(path.ToUtf8().find(expectedName), std::string::npos) << path.ToUtf8();
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), before + 1);
  EXPECT_EQ(stored.back().type, linetool::kSegment);

  // The colour button, answered green: the next line is stored green.
  DrawPaletteColourReset resetColour;
  SetColorDialogService([](COLORREF, COLORREF* chosen) {
    *chosen = 0x00FF00;
    return true;
  });
  CRect colour;
  palette.m_btnColour.GetClientRect(&colour);
  input::Click(palette.m_btnColour.m_hWnd, colour.CenterPoint().x, colour.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_clrDraw == COLORREF(0x00FF00); }, 10s))
      << "the chosen colour did not reach the chart's managers";
  clickTool(0, 1);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kSegment; }, 10s));
  drawSegment(3);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == before + 2; }, 10s)) << "no second line";
  const std::string file = DrawPaletteReadFile(path);
  EXPECT_NE(file.find("color=\"00FF00\""), std::string::npos) << file;
  EXPECT_FALSE(t.RenderPng(&palette, "e2e-palette-green.png").empty());
  EXPECT_FALSE(t.RenderPng(chart, "e2e-palette-chart-lines.png").empty());

  // A tool picked and then the close button: the palette hides and the chart has no tool.
  clickTool(1, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] != linetool::kNone; }, 10s));
  CRect close;
  palette.m_btnClose.GetClientRect(&close);
  input::Click(palette.m_btnClose.m_hWnd, close.CenterPoint().x, close.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return palette.IsWindowVisible() == FALSE; }, 10s));
  EXPECT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == 34; }, 10s));
}

}  // namespace e2e
