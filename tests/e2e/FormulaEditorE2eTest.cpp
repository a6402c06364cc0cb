// A trader adds a zero line to MACD on the day chart of the default page: a click on MACD's lines
// selects its sub-pane, the indicator menu's edit command opens the formula editor, "0;" typed as
// the reference lines passes the test, OK (confirmed for a system formula) stores it; the
// registry's MACD holds the line, the charts are told and the chart computes MACD again.
#include <QTest>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "chartview/KLineView.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/DlgMessage.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "kline/KLineWnd.h"
#include "marketdata/FormulaRegistry.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class FormulaEditorE2e : public E2eTest {};

TEST_F(FormulaEditorE2e, AZeroLineAddedToMacdInTheEditorIsStoredAndTheChartRecomputes) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ClickIndicatorLines(t, Broker(), u"MACD", &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* kline = chart->GetKLineWnd();
  IndicatorResultSet* macd = kline->m_subSets[std::size_t(SubPaneShowing(kline, u"MACD") - 1)].get();

  RecordingWnd listener;
  ASSERT_TRUE(listener.CreatePopup({0, 0, 10, 10}));
  CConfig::GetInstance()->AddWnd(listener.m_hWnd);
  const std::int64_t runsBefore = CFormulaRegistry::GetRunCount();

  // The edit command; the editor and the system-formula question are answered as the user does.
  bool edited = false;
  std::vector<CString> questions;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* box = dynamic_cast<CDlgMessage*>(&d)) {
      questions.push_back(box->m_strMessage);
      return 1;
    }
    auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(&d);
    if (!editor) return IDCANCEL;
    edited = true;
    t.RunFor(100ms);
    CWnd* lines = editor->GetDlgItem(int(CKlineDlgEditScreenStock::kLinesId));
    lines->SetFocus();
    lines->SendMessage(EM_SETSEL, 0, -1);
    QTest::keyClicks(input::Widget(lines->m_hWnd), "0;");
    CString typed;
    lines->GetWindowText(typed);
    EXPECT_EQ(typed, CString(u"0;"));
    CRect test;
    editor->m_buttons[CKlineDlgEditScreenStock::kTestButton].GetClientRect(&test);
    input::Click(editor->m_buttons[CKlineDlgEditScreenStock::kTestButton].m_hWnd, test.CenterPoint().x,
                 test.CenterPoint().y);
    CString result;
    EXPECT_TRUE(t.RunUntil([&] {
      editor->GetDlgItemText(int(CKlineDlgEditScreenStock::kResultId), result);
      return result == CString(u"測試通過!");
    }, 10s)) << "the test said " << result.ToUtf8();
    EXPECT_FALSE(t.RenderPng(editor, "e2e-editor-macd.png").empty());
    CRect ok;
    editor->m_buttons[CKlineDlgEditScreenStock::kOkButton].GetClientRect(&ok);
    input::Click(editor->m_buttons[CKlineDlgEditScreenStock::kOkButton].m_hWnd, ok.CenterPoint().x, ok.CenterPoint().y);
    EXPECT_TRUE(t.RunUntil([&] { return !editor->IsModalLoopRunning(); }, 10s)) << "OK did not close the editor";
    return IDCANCEL;
  });
  chart->SendMessage(WM_COMMAND, 33417, 0);
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_TRUE(edited) << "the editor did not open";
  EXPECT_EQ(questions, std::vector<CString>{CString(u"這是系統公式，確定要修改嗎？")}) << "the system formula's question";

  {
    CFormulaRegistry* registry = GetFormulaSetRegistry();
    ASSERT_NE(registry, nullptr);
    CScopedLock lock(registry->Lock());
    const CFormularContent* record = registry->FindFormula(u"MACD");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hLines[0], 0.f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(record->hLines[1]), 0xE258D727u) << "the end marker follows";
  }
  EXPECT_TRUE(t.RunUntil([&] {
    for (const LoggedMsg& m : listener.Of(0x401))
      if (m.wParam == 24) return true;
    return false;
  }, 10s)) << "kind 24 was not posted";
  EXPECT_TRUE(t.RunUntil([&] { return CFormulaRegistry::GetRunCount() > runsBefore && macd->lineCount > 0; }, 10s))
      << "MACD was not computed again";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-editor-macd-chart.png").empty());
}

}  // namespace e2e
