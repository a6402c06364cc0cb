// A trader orders the periods the period-cycling key steps through: in the period cycle dialog
// opened on the running frame, the 1-minute entry is switched off by its box, the day entry moved
// up twice; OK takes the new order at once and the next login reads the same order back.
#include <filesystem>
#include <utility>
#include <vector>

#include "E2eHarness.h"
#include "core/Config.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

using PeriodCycleOrder = std::vector<std::pair<int, int>>;

PeriodCycleOrder PeriodCycleNow() {
  PeriodCycleOrder out;
  for (const PeriodItem& p : CConfig::GetInstance()->GetPeriodOrder()) out.push_back({p.code, p.shown});
  return out;
}

void PeriodCycleClickItem(CDlgZhouQiCiXu& d, int index, int x) {
  RECT r{};
  d.m_list.GetItemRect(index, &r);
  input::Click(d.m_list.m_hWnd, x, (r.top + r.bottom) / 2);
  ::UpdateWindow(d.m_list.m_hWnd);
}

void PeriodCycleClickButton(CDlgZhouQiCiXu& d, UINT id) {
  HWND button = ::GetDlgItem(d.m_hWnd, int(id));
  ASSERT_NE(button, nullptr);
  RECT r{};
  ::GetClientRect(button, &r);
  input::Click(button, r.right / 2, r.bottom / 2);
}

}  // namespace

class PeriodCycleE2e : public E2eTest {};

TEST_F(PeriodCycleE2e, ANewOrderAndAnEntrySwitchedOffStayAfterTheNextLogin) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  const PeriodCycleOrder before = PeriodCycleNow();
  ASSERT_EQ(before.size(), 15u);
  constexpr int kOneMinute = 35, kDay = 5;
  int oneMinute = -1, day = -1;
  for (int i = 0; i < int(before.size()); ++i) {
    if (before[std::size_t(i)].first == kOneMinute) oneMinute = i;
    if (before[std::size_t(i)].first == kDay) day = i;
  }
  ASSERT_GE(oneMinute, 0);
  ASSERT_GE(day, 2);

  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* dialog = dynamic_cast<CDlgZhouQiCiXu*>(&d);
    if (!dialog) return IDOK;
    t.RunFor(200ms);  // shown and painted, as the user sees it before the first click
    ::UpdateWindow(dialog->m_list.m_hWnd);
    PeriodCycleClickItem(*dialog, oneMinute, 8);  // its box
    PeriodCycleClickItem(*dialog, day, 60);       // its name
    PeriodCycleClickButton(*dialog, CDlgZhouQiCiXu::kUpId);
    PeriodCycleClickButton(*dialog, CDlgZhouQiCiXu::kUpId);
    ::RedrawWindow(dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(t.RenderPng(dialog, "e2e-period-cycle-dialog.png").empty());
    PeriodCycleClickButton(*dialog, IDOK);
    return IDOK;
  });
  // As the main view's command 33364 opens it.
  CDlgZhouQiCiXu dialog(t.Frame()->GetMainView());
  EXPECT_EQ(dialog.DoModal(), IDOK);

  PeriodCycleOrder want = before;
  want[std::size_t(oneMinute)].second = 0;
  const auto moved = want[std::size_t(day)];
  want.erase(want.begin() + day);
  want.insert(want.begin() + day - 2, moved);
  EXPECT_EQ(PeriodCycleNow(), want);

  // The next day: the order comes back from the user's store.
  t.Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  EXPECT_EQ(PeriodCycleNow(), want);
}

}  // namespace e2e
