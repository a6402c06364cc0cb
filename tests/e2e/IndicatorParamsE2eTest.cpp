// A trader tunes MACD on the day chart of the default page: a click on MACD's lines selects its
// sub-pane, the indicator menu's parameter command opens the parameter dialog, the first value is
// typed over and applied to every period; the registry's record holds it in every period slot,
// the charts are told that formulas changed and the chart's MACD title shows the new value.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "chartview/KLineView.h"
#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "kline/KLineWnd.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/DC.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class IndicatorParamsE2e : public E2eTest {};

TEST_F(IndicatorParamsE2e, MacdsFirstValueSetForEveryPeriodReachesTheRegistryAndTheChartTitle) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ClickIndicatorLines(t, Broker(), u"MACD", &why);
  ASSERT_NE(chart, nullptr) << why;
  ASSERT_EQ(chart->GetKLineWnd()->GetPeriodKind(), klineperiod::kDay);

  // Who hears that formulas changed.
  RecordingWnd listener;
  ASSERT_TRUE(listener.CreatePopup({0, 0, 10, 10}));
  CConfig::GetInstance()->AddWnd(listener.m_hWnd);

  // The indicator menu's command; the dialog is driven as the user drives it.
  bool shown = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* params = dynamic_cast<CKlineDlgChangeIndexParam*>(&d);
    if (!params) return IDCANCEL;
    shown = true;
    t.RunFor(100ms);
    CString caption;
    params->GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"MACD參數設置(日線)")) << "the day's slot";
    CFloatEdit& first = params->m_edits[0];
    first.SetFocus();
    t.RunFor(50ms);
    QTest::keyClicks(input::Widget(first.m_hWnd), "10");
    CString typed;
    first.GetWindowText(typed);
    EXPECT_EQ(typed, CString(u"10"));
    CRect box;
    params->m_chkAllPeriods.GetClientRect(&box);
    input::Click(params->m_chkAllPeriods.m_hWnd, 6, box.CenterPoint().y);
    EXPECT_TRUE(t.RunUntil([&] { return params->m_bAllPeriods; }, 10s)) << "the all-periods box did not tick";
    EXPECT_FALSE(t.RenderPng(params, "e2e-params-macd.png").empty());
    CRect ok;
    params->m_btnOk.GetClientRect(&ok);
    input::Click(params->m_btnOk.m_hWnd, ok.CenterPoint().x, ok.CenterPoint().y);
    EXPECT_TRUE(t.RunUntil([&] { return !params->IsModalLoopRunning(); }, 10s)) << "OK did not close the dialog";
    return IDCANCEL;
  });
  chart->SendMessage(WM_COMMAND, 33416, 0);
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_TRUE(shown) << "the parameter dialog did not open";

  // Every period slot of MACD's first row holds 10.
  {
    CFormulaRegistry* registry = GetFormulaSetRegistry();
    ASSERT_NE(registry, nullptr);
    CScopedLock lock(registry->Lock());
    const CFormularContent* record = registry->FindFormula(u"MACD");
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->periodParams.empty());
    for (std::size_t slot = 0; slot < 16; ++slot) EXPECT_EQ(record->periodParams[0][slot], 10) << slot;
  }
  EXPECT_TRUE(t.RunUntil([&] {
    for (const LoggedMsg& m : listener.Of(0x401))
      if (m.wParam == 24) return true;
    return false;
  }, 10s)) << "kind 24 was not posted";

  // The chart's MACD title shows the new first value.
  std::vector<std::u16string> texts;
  EXPECT_TRUE(t.RunUntil([&] {
    texts.clear();
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c.text); });
    chart->GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 4000, 4000});
    ::UpdateWindow(chart->GetScreen()->m_hWnd);
    SetDrawTextHook(nullptr);
    for (const std::u16string& s : texts)
      if (s.rfind(u"MACD(10,26,9)", 0) == 0) return true;
    return false;
  }, 10s)) << "no title MACD(10,26,9)";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-params-macd-chart.png").empty());
}

}  // namespace e2e
