// A trader draws a segment on the K-line chart from the analysis menu's item, right-clicks it,
// picks "properties" in the line menu, types another first price and confirms: the line's file
// holds the new price; the Delete key over the line then leaves the file empty. With the text tool
// a click opens the text dialog: cancelled it places nothing, a typed and confirmed line stays on
// the chart and in the pane's file.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "chartview/KLineView.h"
#include "core/LangPublic.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Menu.h"
#include "shell/dialogs/InputText.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

struct LineCommandsHooksReset {
  ~LineCommandsHooksReset() {
    SetMenuChooser(nullptr);
    CDialog::SetModalAnswerer(nullptr);
  }
};

}  // namespace

class DrawLineCommandsE2e : public E2eTest {
 protected:
  // Logs in, waits for the page's K-line chart to show bars and clicks it active; null on failure.
  CKLineView* OpenChart() {
    StartTerminal();
    EXPECT_TRUE(LogIn(u"80001", u"demo123"));
    std::string why;
    CKLineView* chart = ActiveDefaultKLineChart(Terminal(), Broker(), &why);
    if (!chart) ADD_FAILURE() << why;
    return chart;
  }
};

TEST_F(DrawLineCommandsE2e, ASegmentsPropertiesFromItsMenuChangeItsPriceAndTheDeleteKeyRemovesIt) {
  CKLineView* chart = OpenChart();
  ASSERT_TRUE(chart && !HasFailure());
  TerminalRun& t = Terminal();
  CKLineWnd* bars = chart->GetKLineWnd();

  // The analysis menu's segment item, then two clicks in the main pane.
  t.Frame()->PostMessage(WM_COMMAND, 700, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kSegment; }, 10s));
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const RECT plot = lineChart->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;
  auto onScreen = [&](int x, int y) { return ChartPointOnScreen(chart, bars, x, y); };
  const int w = plot.right - plot.left, h = plot.bottom - plot.top;
  ClickLineEnds(t, host, onScreen(plot.left + w / 4, plot.top + h / 4),
                onScreen(plot.left + w * 3 / 4, plot.top + h / 2));
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no line was stored";
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  EXPECT_NE(path.ToUtf8().find("UserData/80001/DrawLineData/" + std::to_string(chart->GetProductId()) + "_"),
            std::string::npos)
      << path.ToUtf8();

  // Hover the line's middle, right-click: the line menu, "properties" picked.
  LineCommandsHooksReset resetHooks;
  std::vector<UINT> items;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* action : menu.actions())
      if (!action->isSeparator()) items.push_back(MenuActionId(action));
    return FindMenuAction(menu, 728);
  });
  double shownPrice = 0;
  std::string dialogPng;
  // A first price inside the pane: the second anchor's, so the line stays on show.
  const float newPrice = mgr->m_lines[0].endPrice;
  const CString newPriceText = FormatString(u"%.5f", double(newPrice));
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* dlg = dynamic_cast<CDlgDrawlineProprety*>(&d);
    if (!dlg) return IDCANCEL;
    shownPrice = dlg->m_dBeginPrice;
    dialogPng = t.RenderPng(dlg, "e2e-line-properties.png");
    dlg->SetDlgItemText(CDlgDrawlineProprety::kBeginPriceId, newPriceText);
    dlg->SendMessage(CDlgDrawlineProprety::kOkMessage, 0, 0);
    return IDOK;
  });
  const POINT p1 = mgr->m_lines[0].points[0], p2 = mgr->m_lines[0].points[1];
  const POINT mid = onScreen((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
  input::Move(host, mid.x + 6, mid.y + 6);
  input::Move(host, mid.x, mid.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->isHovering == TRUE; }, 10s)) << "the line is not hovered";
  input::Click(host, mid.x, mid.y, Qt::RightButton);
  ASSERT_TRUE(t.RunUntil([&] { return std::abs(mgr->m_lines[0].beginPrice - newPrice) < 1e-5f; }, 10s))
      << "the dialog's price did not reach the line";
  EXPECT_EQ(items, (std::vector<UINT>{727, 729, 728}));
  EXPECT_GT(shownPrice, 0);
  EXPECT_FALSE(dialogPng.empty());
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NEAR(stored[0].beginPrice, newPrice, 1e-5);
  EXPECT_NE(std::abs(shownPrice - double(newPrice)), 0.0) << "the price was changed";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-line-properties-chart.png").empty());

  // The Delete key over the line: the file keeps only its declaration.
  const POINT q1 = mgr->m_lines[0].points[0], q2 = mgr->m_lines[0].points[1];
  const POINT on = onScreen((q1.x + q2.x) / 2, (q1.y + q2.y) / 2);
  input::Move(host, on.x + 6, on.y + 6);
  input::Move(host, on.x, on.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->isHovering == TRUE; }, 10s)) << "the moved line is not hovered";
  input::Key(host, Qt::Key_Delete);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.empty(); }, 10s)) << "the Delete key left the line";
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  EXPECT_TRUE(stored.empty());
}

TEST_F(DrawLineCommandsE2e, TheTextToolsDialogTakesATypedLineThatStaysOnTheChartAndInItsFile) {
  CKLineView* chart = OpenChart();
  ASSERT_TRUE(chart && !HasFailure());
  TerminalRun& t = Terminal();
  CKLineWnd* bars = chart->GetKLineWnd();
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  ASSERT_NE(mgr->Chart(), nullptr);
  const RECT plot = mgr->Chart()->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;
  const POINT at = ChartPointOnScreen(chart, bars, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);

  // The first click is cancelled in the dialog: nothing is placed and the tool is let go.
  LineCommandsHooksReset resetHooks;
  CString caption, shownText = u"?";
  COLORREF shownColour = 0;
  std::string dialogPng;
  bool confirm = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* dlg = dynamic_cast<CInputText*>(&d);
    if (!dlg) return IDCANCEL;
    dlg->GetWindowText(caption);
    dlg->GetDlgItemText(CInputText::kTextEditId, shownText);
    shownColour = dlg->m_clrText;
    CWnd* edit = dlg->GetDlgItem(int(CInputText::kTextEditId));
    if (!edit) return IDCANCEL;
    edit->SetFocus();
    QTest::keyClicks(input::Widget(edit->m_hWnd), QString::fromUtf8("Support 2350"));
    dialogPng = t.RenderPng(dlg, "e2e-line-text-input.png");
    CWnd* button = dlg->GetDlgItem(confirm ? IDOK : IDCANCEL);
    if (!button) return IDCANCEL;
    CRect rc;
    button->GetClientRect(&rc);
    input::Click(button->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    t.RunUntil([&] { return !dlg->IsModalLoopRunning(); }, 10s);
    return IDCANCEL;
  });
  t.Frame()->PostMessage(WM_COMMAND, 718, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kText; }, 10s));
  input::Move(host, at.x, at.y);
  input::Click(host, at.x, at.y);
  ASSERT_TRUE(t.RunUntil([&] { return GetKLineWndShared().currentTool[0] != linetool::kText; }, 10s))
      << "the cancelled text kept the tool";
  EXPECT_EQ(caption, CString(u"請輸入文字"));
  EXPECT_TRUE(shownText.IsEmpty()) << shownText.ToUtf8();
  EXPECT_EQ(shownColour, COLORREF(0x0000FF));
  EXPECT_TRUE(mgr->m_lines.empty());

  // Again, typed and confirmed: the text stands at the click, in red, and in the pane's file.
  confirm = true;
  t.Frame()->PostMessage(WM_COMMAND, 718, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kText; }, 10s));
  input::Click(host, at.x, at.y);
  ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no text was placed";
  const DrawLineItem& line = mgr->m_lines[0];
  EXPECT_EQ(line.type, linetool::kText);
  EXPECT_EQ(line.text, CString(u"Support 2350"));
  EXPECT_EQ(line.Color(), COLORREF(0x0000FF));
  EXPECT_EQ(line.points[0].y, (plot.top + plot.bottom) / 2);
  EXPECT_FALSE(dialogPng.empty());
  CString path;
  ASSERT_TRUE(mgr->GetFilePath(path));
  std::vector<DrawLineItem> stored;
  ASSERT_EQ(DrawLineFile::Load(path, stored, 0), DrawLineFile::Read::kRead);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].text, CString(u"Support 2350"));
  EXPECT_FALSE(t.RenderPng(chart, "e2e-line-text-chart.png").empty());
}

}  // namespace e2e
