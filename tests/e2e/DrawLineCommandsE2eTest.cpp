// A trader draws a segment on the K-line chart from the analysis menu's item, right-clicks it,
// picks "properties" in the line menu, types another first price and confirms: the line's file
// holds the new price; the Delete key over the line then leaves the file empty.
#include <QAction>
#include <QMenu>

#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "chartwnd/VirtualScreen.h"
#include "core/LangPublic.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineView.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Menu.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

CKLineView* LineCommandsChart(CMainView* view) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindKLine, found);
  return found.empty() ? nullptr : dynamic_cast<CKLineView*>(found.front());
}

struct LineCommandsHooksReset {
  ~LineCommandsHooksReset() {
    SetMenuChooser(nullptr);
    CDialog::SetModalAnswerer(nullptr);
  }
};

}  // namespace

class DrawLineCommandsE2e : public E2eTest {};

TEST_F(DrawLineCommandsE2e, ASegmentsPropertiesFromItsMenuChangeItsPriceAndTheDeleteKeyRemovesIt) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CKLineView* chart = LineCommandsChart(t.Frame()->GetMainView());
  ASSERT_NE(chart, nullptr);
  CKLineWnd* bars = chart->GetKLineWnd();
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    return chart->GetProductId() != 0 && bars->HasBars();
  }));
  CRect area;
  chart->GetClientRect(&area);
  input::Click(chart->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return GetActiveBusinessWnd() == chart; }, 10s));
  ASSERT_EQ(chart->GetDisplayMode(), CKLineView::kModeKLine);

  // The analysis menu's segment item, then two clicks in the main pane.
  t.Frame()->PostMessage(WM_COMMAND, 700, 0);
  ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kSegment; }, 10s));
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  IDrawLineChart* lineChart = mgr->Chart();
  ASSERT_NE(lineChart, nullptr);
  const RECT plot = lineChart->PlotRect(0);
  HWND host = chart->GetScreen()->m_hWnd;
  auto onScreen = [&](int x, int y) {
    POINT p{};
    chart->GetScreen()->ChildToHost(&p, bars, x, y);
    return p;
  };
  const int w = plot.right - plot.left, h = plot.bottom - plot.top;
  const POINT a = onScreen(plot.left + w / 4, plot.top + h / 4), b = onScreen(plot.left + w * 3 / 4, plot.top + h / 2);
  input::Move(host, a.x, a.y);
  input::Click(host, a.x, a.y);
  t.RunFor(50ms);
  input::Move(host, (a.x + b.x) / 2, (a.y + b.y) / 2);
  input::Move(host, b.x, b.y);
  t.RunFor(50ms);
  input::Click(host, b.x, b.y);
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

}  // namespace e2e
