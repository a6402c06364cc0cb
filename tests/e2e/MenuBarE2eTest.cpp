// The menu bar during a trader's session: the chart made active brings its analysis popup after
// the chart popup; a minor indicator picked there shows in the chart, the reference-line item
// stores the level typed in its dialog, and the quote board made active takes the popup away.
#include <QAction>
#include <QMenu>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "chartwnd/ReferenceLineDlg.h"
#include "demoserver/Broker.h"
#include "platform/wire/MarketCommands.h"
#include "core/LangPublic.h"
#include "core/StoredBlobs.h"
#include "quoteboard/DLGKeyAngel.h"
#include "shell/app/DlgHotKey.h"
#include "shell/app/DlgSysSetting.h"
#include "kline/ReferenceLineFile.h"
#include "platform/win/qt/Menu.h"
#include "quoteboard/ReportView.h"
#include "shell/frame/MenuBar.h"

namespace e2e {

namespace {

// The first minor-indicator action (43000 + n) of the menu or its sub-menus whose text starts
// with `prefix`.
QAction* MenuBarE2eMinor(QMenu& menu, const QString& prefix) {
  for (QAction* a : menu.actions()) {
    if (a->menu())
      if (QAction* found = MenuBarE2eMinor(*a->menu(), prefix)) return found;
    const UINT id = MenuActionId(a);
    if (!a->menu() && id >= 43000 && id < 45000 && a->text().startsWith(prefix)) return a;
  }
  return nullptr;
}

}  // namespace

class MenuBarE2e : public E2eTest {
 protected:
  // Logs in as 80001 and waits for the default page's chart to show bars (in the K-line mode when
  // `klineMode`) under a frame with its view and menu bar; the chart, or null with the failure
  // recorded.
  CKLineView* LogInToChart(bool klineMode) {
    StartTerminal();
    if (!LogIn(u"80001", u"demo123")) return ADD_FAILURE() << "the main frame did not show", nullptr;
    CMainFrame* frame = Terminal().Frame();
    if (!frame->GetMainView() || !frame->GetMenuBar()) return ADD_FAILURE() << "no view or menu bar", nullptr;
    std::string why;
    CKLineView* chart = DefaultChartWithBars(Terminal(), Broker(), klineMode, &why);
    if (!chart) ADD_FAILURE() << why;
    return chart;
  }
  // Opens the menu bar's entry `index` as a click does; `choose` picks in the popup shown. The
  // command picked is posted to the frame, as a popup's commands are: wait for what it does.
  void Pick(CMenuBar* bar, int index, const std::function<QAction*(QMenu&)>& choose) {
    bool asked = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      asked = true;
      return choose(menu);
    });
    const CRect rc = bar->GetControlRect(index);
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    EXPECT_TRUE(Terminal().RunUntil([&] { return asked; }, 10s)) << "entry " << index << " opened no popup";
    SetMenuChooser(nullptr);
  }
  std::vector<std::string> BarTexts(CMenuBar* bar) {
    std::vector<std::string> out;
    for (int i = 0; i < bar->GetControlCount(); ++i) out.push_back(bar->GetControlText(i).ToUtf8());
    return out;
  }
};

TEST_F(MenuBarE2e, TheChartsAnalysisPopupPicksAnIndicatorAndAReferenceLine) {
  CKLineView* chart = LogInToChart(true);
  ASSERT_NE(chart, nullptr) << "no day chart";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  CMenuBar* bar = frame->GetMenuBar();
  CKLineWnd* kline = chart->GetKLineWnd();
  // The page opens with its chart active: the quote board clicked first shows the bar without it.
  std::vector<IBusinessWnd*> boards;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindQuoteBoard, boards);
  ASSERT_FALSE(boards.empty());
  auto clickBoard = [&] {
    CRect boardArea;
    boards.front()->GetClientRect(&boardArea);
    input::Click(boards.front()->m_hWnd, boardArea.CenterPoint().x, boardArea.CenterPoint().y);
    return t.RunUntil([&] { return GetActiveBusinessWnd() == boards.front() && view->m_nMenuSlots[2] == -1; }, 10s);
  };
  ASSERT_TRUE(clickBoard()) << "the analysis popup stayed with the quote board active";
  const std::vector<std::string> before = BarTexts(bar);

  // The chart clicked: the analysis popup stands after the chart popup.
  CRect area;
  chart->GetClientRect(&area);
  input::Click(chart->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return GetActiveBusinessWnd() == chart && view->m_nMenuSlots[2] == 2; }, 10s))
      << "the active chart brought no analysis popup";
  const std::string analysis = MenuDisplayText(CString(u"分析(&A)")).ToUtf8();
  std::vector<std::string> expected = before;
  expected.insert(expected.begin() + 2, analysis);
  EXPECT_EQ(BarTexts(bar), expected);

  // A minor indicator from its category popup: the chart's sub-pane shows KDJ.
  ASSERT_FALSE(kline->m_nCurrentSubPane > 0 && SubPaneShowing(kline, u"KDJ") == kline->m_nCurrentSubPane)
      << "the current sub-pane shows KDJ already";
  Pick(bar, 2, [&](QMenu& menu) -> QAction* {
    QAction* kdj = MenuBarE2eMinor(menu, "KDJ ");
    menu.adjustSize();
    menu.grab().save(QString::fromStdString(TestOutputFolder() + "/e2e-menubar-analysis-popup.png"));
    t.RenderPng(frame, "e2e-menubar-frame-popup-open.png");
    EXPECT_NE(kdj, nullptr) << "no KDJ among the minor indicators";
    return kdj;
  });
  EXPECT_TRUE(t.RunUntil([&] { return kline->m_nCurrentSubPane > 0 && SubPaneShowing(kline, u"KDJ") == kline->m_nCurrentSubPane; },
                         10s))
      << "the current sub-pane " << kline->m_nCurrentSubPane << " does not show KDJ";
  t.RenderPng(frame, "e2e-menubar-after-kdj.png");

  // The reference-line item: the level typed into its dialog is stored for the product.
  const KLineResult& shown = kline->m_kline;
  const float level = std::round((shown.minLow + (shown.maxHigh - shown.minLow) * 0.5f) * 100.0f) / 100.0f;
  bool dialog = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (!dynamic_cast<CReferenceLineDlg*>(&d)) return IDCANCEL;
    dialog = true;
    d.SetDlgItemText(int(CReferenceLineDlg::kFirstEditId), FormatString(u"%.2f", double(level)));
    d.SendMessage(WM_COMMAND, IDOK, 0);
    return IDOK;
  });
  Pick(bar, 2, [](QMenu& menu) { return FindMenuAction(menu, CKLineView::kReferenceLineCommand); });
  EXPECT_TRUE(t.RunUntil([&] { return dialog; }, 10s)) << "the reference-line dialog did not open";
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(ReferenceLineFile::Load(chart->GetProductId()), std::vector<float>{level});

  // The quote board clicked: the popup leaves the menu bar.
  EXPECT_TRUE(clickBoard()) << "the analysis popup stayed";
  EXPECT_EQ(BarTexts(bar), before);
  EXPECT_EQ(frame->m_hChartMenu, nullptr);
}

TEST_F(MenuBarE2e, TheMenuBarRefreshesThePageOpensTheOptionsAndExits) {
  CKLineView* chart = LogInToChart(false);
  ASSERT_NE(chart, nullptr) << "no chart";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  CMenuBar* bar = frame->GetMenuBar();
  auto barRequests = [&] {
    return Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kMarket, wire::CMD_MKT_REQ_KLINE).size(); });
  };

  // "数据刷新": the page windows ask for their data again; each asks at most every 5 s. Their
  // clocks are first set to now, so the page's own periodic query finds none due while the test
  // watches it stay quiet, then set back as if the user had waited, right before the pick.
  // The page settles first: windows that still wait for their bars ask again as quotes come in
  // (the chart that follows the board's first product does), and a chart whose width changed
  // asks again on its next 500 ms tick, so every bar request sent is answered and no chart has
  // such an ask pending before the quiet watch begins.
  ASSERT_TRUE(t.RunUntil([&] {
    for (const auto& [id, wnd] : view->m_layout.m_registry)
      if (auto* page = dynamic_cast<CKLineView*>(wnd); page && page->GetKLineWnd()->m_bReloadOnTimer) return false;
    std::size_t sent = 0, answered = 0;
    for (const std::string& line : t.LogTexts()) {
      sent += line.rfind("REQ KLine,", 0) == 0 ? 1 : 0;
      answered += line.rfind("Recv KLine,", 0) == 0 ? 1 : 0;
    }
    return sent > 0 && answered >= sent;
  })) << "bar requests stay unanswered";
  for (const auto& [id, wnd] : view->m_layout.m_registry) wnd->m_dwLastQueryTick = ::GetTickCount();
  const std::size_t before = barRequests();
  t.RunFor(500ms);
  ASSERT_EQ(barRequests(), before) << "the page asks for bars by itself";
  for (const auto& [id, wnd] : view->m_layout.m_registry) wnd->m_dwLastQueryTick = ::GetTickCount() - 6000;
  Pick(bar, 1, [&](QMenu& menu) {
    menu.adjustSize();
    menu.grab().save(QString::fromStdString(TestOutputFolder() + "/e2e-menubar-chart-popup.png"));
    return FindMenuAction(menu, ID_REFRESH_DATA);
  });
  EXPECT_TRUE(t.RunUntil([&] { return barRequests() > before; }, 10s)) << "no market request after the refresh";

  // "系统设置": the options dialog opens over the frame; the user closes it.
  bool options = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (!dynamic_cast<CDlgSysSetting*>(&d)) return IDCANCEL;
    options = true;
    EXPECT_EQ(d.GetParent(), frame);
    t.RenderPng(&d, "e2e-menubar-options.png");
    t.RenderPng(frame, "e2e-menubar-frame-with-options.png");
    return IDCANCEL;
  });
  Pick(bar, 0, [&](QMenu& menu) {
    menu.adjustSize();
    menu.grab().save(QString::fromStdString(TestOutputFolder() + "/e2e-menubar-system-popup.png"));
    return FindMenuAction(menu, ID_SYSTEM_SETTINGS);
  });
  EXPECT_TRUE(t.RunUntil([&] { return options; }, 10s)) << "the options dialog did not open";
  CDialog::SetModalAnswerer(nullptr);

  // "退出": the close path ends the program without the exit question.
  bool asked = false;
  CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
    asked = true;
    return IDCANCEL;
  });
  Pick(bar, 0, [](QMenu& menu) { return FindMenuAction(menu, ID_APP_EXIT); });
  EXPECT_TRUE(t.RunUntil([&] { return t.App().m_pMainWnd == nullptr; }, 20s)) << "the frame stayed";
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_FALSE(asked) << "the exit asked a question";
}

TEST_F(MenuBarE2e, HotKeysOpenTheWizardAndAKeyChangedInTheDialogWorks) {
  CKLineView* chart = LogInToChart(false);
  ASSERT_NE(chart, nullptr) << "no bars";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMenuBar* bar = frame->GetMenuBar();
  CKLineWnd* kline = chart->GetKLineWnd();
  auto advancing = [&](const std::function<bool()>& done) { return RunAdvancing(t, Broker(), done); };
  ASSERT_TRUE(ClickChartActive(t, chart));
  ASSERT_TRUE(t.RunUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }, 10s));

  // "2" opens the keyboard wizard with it; its Enter runs "2+ENTER", five-minute bars.
  CDLGKeyAngel* wizard = GetKeyWizard();
  ASSERT_NE(wizard, nullptr);
  input::Key(::GetFocus() ? ::GetFocus() : chart->m_hWnd, Qt::Key_2);
  ASSERT_TRUE(t.RunUntil([&] { return wizard->IsWindowVisible() != FALSE; }, 10s)) << "no wizard";
  t.RenderPng(frame, "e2e-hotkeys-wizard.png");
  input::Key(::GetFocus() ? ::GetFocus() : wizard->m_hWnd, Qt::Key_Return);
  EXPECT_TRUE(advancing([&] { return kline->GetPeriodKind() == klineperiod::kMinute5 && kline->HasBars(); }))
      << "the chart shows period " << kline->GetPeriodKind();

  // The dialog from the menu: item 4 gets CTRL+9, stored at once.
  bool shown = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* dialog = dynamic_cast<CDlgHotKey*>(&d);
    if (!dialog) return IDCANCEL;
    shown = true;
    int row = -1;
    for (std::size_t i = 0; i < dialog->m_rowIds.size(); ++i)
      if (dialog->m_rowIds[i] == 4) row = int(i) + 1;
    EXPECT_GT(row, 0);
    if (row > 0) dialog->m_grid.FinishCellEdit(row, 1, u"ctrl+9");
    t.RenderPng(dialog, "e2e-hotkeys-dialog.png");
    dialog->OnOK();
    return IDOK;
  });
  Pick(bar, 0, [](QMenu& menu) { return FindMenuAction(menu, ID_HOT_KEYS); });
  // The popup posts its command: the dialog opens once the frame takes it from the queue.
  const bool opened = t.RunUntil([&] { return shown; }, 10s);
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_TRUE(opened) << "the hot-key dialog did not open";
  const std::optional<BlobBytes> blob = LoadUserConfigBlob(DB_CONFIG_HOT_KEY);
  ASSERT_TRUE(blob.has_value());
  CString stored;
  for (std::size_t at = 0; at + sizeof(HotKeyItem) <= blob->size(); at += sizeof(HotKeyItem)) {
    HotKeyItem item;
    std::memcpy(&item, blob->data() + at, sizeof(HotKeyItem));
    if (item.id == 4) stored = CString(item.keys);
  }
  EXPECT_EQ(stored, CString(u"CTRL+9"));

  // Day bars, then Ctrl+9: five-minute bars again.
  chart->PostMessage(WM_COMMAND, MAKEWPARAM(32896, 0), 0);
  ASSERT_TRUE(advancing([&] { return kline->GetPeriodKind() == klineperiod::kDay; }));
  ASSERT_TRUE(ClickChartActive(t, chart));
  ASSERT_TRUE(t.RunUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }, 10s))
      << "the frame is not the active window";
  input::Key(::GetFocus() ? ::GetFocus() : chart->m_hWnd, Qt::Key_9, Qt::ControlModifier);
  EXPECT_TRUE(advancing([&] { return kline->GetPeriodKind() == klineperiod::kMinute5; }))
      << "Ctrl+9 left period " << kline->GetPeriodKind();
}

}  // namespace e2e
