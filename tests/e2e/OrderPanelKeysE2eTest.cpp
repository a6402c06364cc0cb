// The order panel by the keyboard: Tab walks its controls docked and floating, round and back,
// whatever control holds the keys (a list, a tab strip, a skin button); after F12 floats or docks
// it, or its floating window's close puts it away, the keys are on a window that takes them and
// the hot keys act there; the chart's indicator settings opened over the floating panel leave the
// keys on the chart.
#include <algorithm>
#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "quoteboard/DLGKeyAngel.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"

namespace e2e {
namespace {

CDlgIndent* KeysPanel() { return g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr; }

// The controls Tab reaches from the positions list, once round, by their ids (-1: a window that
// is not the panel's).
std::vector<int> TabWalk(TerminalRun& t, CDlgIndent& panel, bool back) {
  std::vector<int> walk;
  const HWND start = ::GetFocus();
  for (int i = 0; i < 30; ++i) {
    const HWND f = ::GetFocus();
    walk.push_back(f && (f == panel.m_hWnd || ::IsChild(panel.m_hWnd, f)) ? ::GetDlgCtrlID(f) : -1);
    input::Key(f ? f : panel.m_hWnd, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::KeyboardModifiers());
    t.RunFor(std::chrono::milliseconds(0));
    if (::GetFocus() == start || walk.back() == -1) break;
  }
  return walk;
}

}  // namespace

class OrderPanelKeysE2e : public E2eTest {};

TEST_F(OrderPanelKeysE2e, TabWalksThePanelDockedAndFloatingAndItsMovesLeaveTheKeysWhereTheyAct) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  CPaneManager& host = view->m_wndPaneManager;
  ASSERT_NE(GetPaneDragController(), nullptr);
  CDragWnd& floating = GetPaneDragController()->m_floatWnd;
  CDlgIndent* panel = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    panel = KeysPanel();
    return panel && panel->m_hWnd && host.GetContent() == panel->m_hWnd && panel->IsWindowVisible();
  })) << "the panel was not docked after the login";
  const HWND list = panel->m_gridPositions.m_hWnd;
  // The positions page as the panel shows it: the list, the summary of its products beside it
  // (docked, where there is room for it), the summary bar (持倉匯總《), the account column's hide
  // and deposit buttons, the page tabs, 批量平倉 and 平倉確認.
  const int list_ = int(CDlgIndent::kPositionsGrid), summary = int(CDlgIndent::kPositionSummary),
            bar = int(CDlgIndent::kExpandButton), hide = int(CDlgIndent::kAccountHideButton),
            deposit = int(CDlgIndent::kDepositButton), tabs = 6004, batch = int(CDlgIndent::kBatchButton),
            closeMode = int(CDlgIndent::kCloseModeButton);
  const auto walks = [&](const char* where, const std::vector<int>& expected) {
    SCOPED_TRACE(where);
    ::SetFocus(list);
    t.RunFor(std::chrono::milliseconds(0));
    ASSERT_EQ(::GetFocus(), list);
    EXPECT_EQ(TabWalk(t, *panel, false), expected) << "the Tab walk";
    EXPECT_EQ(::GetFocus(), list) << "Tab did not come back to the list";
    std::vector<int> back = TabWalk(t, *panel, true);
    ASSERT_FALSE(back.empty());
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(back, expected) << "Shift+Tab does not walk back the same way";
  };
  walks("docked", {list_, summary, bar, hide, deposit, tabs, batch, closeMode});

  // On the tabs, Right and Left pick the page after and before, as a click on its tab does; the
  // page's tab shows the keyboard's mark there.
  const HWND strip = ::GetDlgItem(panel->m_hWnd, tabs);
  ASSERT_NE(strip, nullptr);
  ::SendMessageW(frame->m_hWnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  ::SetFocus(list);
  ::InvalidateRect(strip, nullptr, FALSE);
  t.RunFor(std::chrono::milliseconds(0));
  const QImage away = RenderWindow(strip);
  ::SetFocus(strip);
  ::InvalidateRect(strip, nullptr, FALSE);
  t.RunFor(std::chrono::milliseconds(0));
  EXPECT_NE(RenderWindow(strip), away) << "the tabs draw no mark with the keys";
  EXPECT_FALSE(t.RenderPng(panel, "e2e-order-panel-keys-on-tabs.png").empty());
  for (const auto& [key, page] : {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Right, 2}, std::pair{Qt::Key_Left, 1},
                                  std::pair{Qt::Key_Left, 0}, std::pair{Qt::Key_Left, 0}}) {
    input::Key(strip, key);
    t.RunFor(std::chrono::milliseconds(0));
    EXPECT_EQ(panel->CurrentPage(), page);
  }
  EXPECT_EQ(::GetFocus(), strip);

  // Where the keys are after each move of the panel, and whether they act there.
  const auto keysOn = [&](HWND top) { const HWND f = ::GetFocus(); return f && ::GetAncestorWindow(f) == top && ::IsWindowVisible(f); };
  ::SetFocus(list);
  input::Key(list, Qt::Key_F12);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateFloating && floating.IsWindowVisible(); }))
      << "F12 did not float the panel";
  ASSERT_TRUE(t.RunUntil([&] { return ::GetFocus() == list; }, 10s)) << "floated, the keys are not on the list it had";
  EXPECT_EQ(::GetActiveWindow(), floating.m_hWnd);
  walks("floating", {list_, bar, hide, deposit, tabs, batch, closeMode});

  // On a skin button of the floating panel, F12 docks it: the keys come to the main window.
  ::SetFocus(::GetDlgItem(panel->m_hWnd, CDlgIndent::kBatchButton));
  input::Key(::GetFocus(), Qt::Key_F12);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateDocked && host.GetContent() == panel->m_hWnd; }))
      << "F12 on the floating panel did not dock it";
  ASSERT_TRUE(t.RunUntil([&] { return keysOn(frame->m_hWnd); }, 10s)) << "docked, the keys are on no window of the main window";
  EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
  CDLGKeyAngel* wizard = GetKeyWizard();
  ASSERT_NE(wizard, nullptr);
  input::Key(::GetFocus(), Qt::Key_5);
  EXPECT_TRUE(t.RunUntil([&] { return wizard->IsWindowVisible() != FALSE; }, 10s)) << "a digit after the dock opened no wizard";
  input::Key(::GetFocus() ? ::GetFocus() : wizard->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !wizard->IsWindowVisible(); }, 10s));

  // Floated again from the list, then put away by the floating window's close: the keys go to the
  // page of the main window.
  ::SetFocus(list);
  input::Key(list, Qt::Key_F12);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateFloating && floating.IsWindowVisible(); }));
  ASSERT_TRUE(t.RunUntil([&] { return floating.m_btnClose.IsWindowVisible(); }));
  CRect button;
  floating.m_btnClose.GetClientRect(&button);
  input::Click(floating.m_btnClose.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateClosed && !floating.IsWindowVisible(); }));
  IBusinessWnd* page = GetActiveBusinessWnd();
  ASSERT_TRUE(page && page->m_hWnd);
  EXPECT_TRUE(t.RunUntil([&] { return ::GetFocus() == page->m_hWnd || ::IsChild(page->m_hWnd, ::GetFocus()); }, 10s))
      << "closed, the keys are not on the page";
  EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
}

// The chart's indicator strip pressed while the floating panel has the keys: its settings open
// over the chart, and once Escape has closed them the keys are on the chart, not the panel.
TEST_F(OrderPanelKeysE2e, TheStripsSettingsOverTheFloatingPanelLeaveTheKeysOnTheChart) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CPaneManager& host = frame->GetMainView()->m_wndPaneManager;
  CDragWnd& floating = GetPaneDragController()->m_floatWnd;
  CDlgIndent* panel = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    panel = KeysPanel();
    return panel && panel->m_hWnd && host.GetContent() == panel->m_hWnd && panel->IsWindowVisible();
  }));
  const HWND list = panel->m_gridPositions.m_hWnd;
  ::SetFocus(list);
  input::Key(list, Qt::Key_F12);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateFloating && floating.IsWindowVisible(); }));
  ASSERT_TRUE(t.RunUntil([&] { return ::GetFocus() == list; }, 10s)) << "floated, the keys are not on its list";
  CKLineView* chart = DefaultPageChart(frame->GetMainView());
  ASSERT_NE(chart, nullptr);
  CZhiBiaoSwitchWnd* strip = chart->GetSwitchWnd();
  ASSERT_NE(strip, nullptr);
  bool opened = false;
  HWND owner = nullptr;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (!dynamic_cast<CDlgZhibiaoSetting*>(&d)) return IDCANCEL;
    opened = true;
    owner = ::GetParent(d.m_hWnd);
    t.RunFor(std::chrono::milliseconds(0));
    input::Key(::GetFocus() ? ::GetFocus() : d.m_hWnd, Qt::Key_Escape);
    EXPECT_TRUE(t.RunUntil([&] { return !d.IsModalLoopRunning(); }, 10s)) << "Escape left the settings up";
    return IDCANCEL;
  });
  strip->OnLButtonDown(strip->m_rcSettings.CenterPoint().x, strip->m_rcSettings.CenterPoint().y);
  t.RunFor(std::chrono::milliseconds(0));
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_TRUE(opened) << "the strip's settings did not open";
  // A dialog belongs to a top-level window: the chart's, not the floating panel's.
  EXPECT_EQ(owner, frame->m_hWnd) << "the settings do not belong to the chart's window";
  EXPECT_TRUE(t.RunUntil([&] { return ::GetFocus() == chart->m_hWnd || ::IsChild(chart->m_hWnd, ::GetFocus()); }, 10s))
      << "the keys are not on the chart";
  EXPECT_EQ(::GetActiveWindow(), frame->m_hWnd);
}

}  // namespace e2e
