// A trader writes an indicator of their own in the formula manager: the main menu's manager
// command opens it, New in a category opens the editor, "MYMA" with parameter N is typed, tested
// and saved, then marked as a common indicator. The registry holds it as common, the charts are
// told, the chart's indicator strip lists it on its common tab, and after the terminal is started
// again the next day MYMA is still there.
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "chartview/KLineView.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "marketdata/FormulaRegistry.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

void ManagerE2eType(CWnd* edit, const char* text) {
  edit->SetFocus();
  QTest::keyClicks(input::Widget(edit->m_hWnd), text);
}

bool ManagerE2eRegistered(const CString& name, int* common = nullptr) {
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return false;
  CScopedLock lock(registry->Lock());
  const CFormularContent* f = registry->FindFormula(name);
  if (f && common) *common = f->isCommon;
  return f != nullptr;
}

}  // namespace

class FormulaManagerE2e : public E2eTest {};

TEST_F(FormulaManagerE2e, AFormulaWrittenInTheManagerBecomesCommonAndSurvivesARestart) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CKLineView* chart = DefaultPageChart(t.Frame()->GetMainView());
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return GetFormulaSetRegistry() && GetFormulaSetRegistry()->GetFormulaCount() > 0; }))
      << "no formula set loaded";
  ASSERT_FALSE(ManagerE2eRegistered(u"MYMA"));
  RecordingWnd listener;
  ASSERT_TRUE(listener.CreatePopup({0, 0, 10, 10}));
  CConfig::GetInstance()->AddWnd(listener.m_hWnd);

  bool managed = false, edited = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(&d)) {
      edited = true;
      t.RunFor(100ms);
      ManagerE2eType(editor->GetDlgItem(int(CKlineDlgEditScreenStock::kNameId)), "MYMA");
      const char* row[4] = {"N", "100", "1", "5"};
      for (std::size_t c = 0; c < 4; ++c)
        ManagerE2eType(editor->GetDlgItem(int(CKlineDlgEditScreenStock::kGridIds[0][c])), row[c]);
      ManagerE2eType(&editor->m_body, "A:MA(CLOSE,N);");
      ClickMiddle(editor->m_buttons[CKlineDlgEditScreenStock::kTestButton]);
      CString result;
      EXPECT_TRUE(t.RunUntil([&] {
        editor->GetDlgItemText(int(CKlineDlgEditScreenStock::kResultId), result);
        return result == CString(u"測試通過!");
      }, 10s)) << "the test said " << result.ToUtf8();
      ClickMiddle(editor->m_buttons[CKlineDlgEditScreenStock::kOkButton]);
      EXPECT_TRUE(t.RunUntil([&] { return !editor->IsModalLoopRunning(); }, 10s)) << "the editor stayed open";
      return IDCANCEL;
    }
    auto* manager = dynamic_cast<CKlineIndicatorsManage*>(&d);
    if (!manager) return IDCANCEL;
    managed = true;
    t.RunFor(100ms);
    CKlineTreeCtl& tree = manager->m_tree;
    // The first category node, then New.
    HTREEITEM category = tree.GetRootItem();
    EXPECT_NE(category, nullptr);
    tree.SelectItem(category);
    t.RunFor(50ms);
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kNewButton]);
    EXPECT_TRUE(t.RunUntil([&] { return ManagerE2eRegistered(u"MYMA"); }, 20s)) << "MYMA was not saved";
    // MYMA selected in the tree and made common.
    HTREEITEM myma = nullptr;
    for (HTREEITEM c = tree.GetChildItem(category); c; c = tree.GetNextSiblingItem(c))
      if (tree.NameOf(c) == u"MYMA") myma = c;
    EXPECT_NE(myma, nullptr) << "MYMA is not under the category";
    tree.SelectItem(myma);
    t.RunFor(50ms);
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kCommonButton]);
    int common = 0;
    EXPECT_TRUE(t.RunUntil([&] { return ManagerE2eRegistered(u"MYMA", &common) && common == 1; }, 10s));
    EXPECT_FALSE(t.RenderPng(manager, "e2e-manager-myma.png").empty());
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kOkButton]);
    EXPECT_TRUE(t.RunUntil([&] { return !manager->IsModalLoopRunning(); }, 10s)) << "OK did not close the manager";
    return IDCANCEL;
  });
  t.Frame()->SendMessage(WM_COMMAND, 33333, 0);
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_TRUE(managed) << "the manager did not open";
  ASSERT_TRUE(edited) << "the editor did not open";
  int common = 0;
  ASSERT_TRUE(ManagerE2eRegistered(u"MYMA", &common));
  EXPECT_EQ(common, 1);
  EXPECT_TRUE(t.RunUntil([&] {
    for (const LoggedMsg& m : listener.Of(0x401))
      if (m.wParam == 24) return true;
    return false;
  }, 10s)) << "kind 24 was not posted";

  // The chart's strip lists MYMA on its common tab.
  CZhiBiaoSwitchWnd* strip = chart->GetSwitchWnd();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(t.RunUntil([&] {
    strip->Rebuild();
    for (const StripItem& item : strip->m_items)
      if (item.name == u"MYMA") return strip->m_bFirstTab == TRUE;
    return false;
  }, 10s)) << "the strip does not list MYMA";
  EXPECT_FALSE(t.RenderPng(chart, "e2e-manager-strip.png").empty());

  // The next day: MYMA is still registered (the user's formula set was written at exit).
  // The exit question answered with its confirming button.
  CDialog::SetModalAnswerer([](CDialog&) -> INT_PTR { return IDOK; });
  t.Frame()->SendMessage(WM_CLOSE, 0, 0);
  CDialog::SetModalAnswerer(nullptr);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login failed";
  EXPECT_TRUE(Terminal().RunUntil([&] { return ManagerE2eRegistered(u"MYMA"); }, 30s)) << "MYMA was lost";
}

}  // namespace e2e
