// A trader works the default page's K-line chart through its context menu: 15-minute bars, three
// panes, the log axis, EURUSD superimposed through the product dialog, then the intraday chart
// over three days; back on the K-line chart the period-cycling key steps through the user's
// period order; a cancelled custom period leaves the title bar and the tool bar as they were, and
// three hours chosen in the custom period dialog give three-hour bars.
#include <string>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Menu.h"
#include "quoteboard/DlgProduct.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/dialogs/RenYiZhouqi.h"

namespace e2e {
namespace {

constexpr int kKLineCmdEuro = 0x313131;   // EURUSD
constexpr int kKLineCmdPound = 0x323131;  // GBPUSD

// Right-clicks the middle of the chart shown and picks `id` from the context menu as a user
// would; false when the menu did not hold it.
bool KLineCmdChoose(CKLineView* chart, UINT id) {
  bool found = false;
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    QAction* action = FindMenuAction(menu, id);
    found = found || action != nullptr;
    return action;
  });
  CVirtualWnd* shown = chart->GetDisplayMode() == CKLineView::kModeIntraday ? static_cast<CVirtualWnd*>(chart->GetFenShiWnd())
                                                                              : chart->GetKLineWnd();
  RECT r{};
  chart->GetScreen()->GetChildRect(&r, shown);
  POINT at{};
  chart->GetScreen()->ChildToHost(&at, shown, (r.right - r.left) / 2, (r.bottom - r.top) / 3);
  HWND host = chart->GetScreen()->m_hWnd;
  input::Move(host, at.x, at.y);
  input::Click(host, at.x, at.y, Qt::RightButton);
  SetMenuChooser({});
  return found;
}

}  // namespace

class KLineCommandsE2e : public E2eTest {};

TEST_F(KLineCommandsE2e, PeriodPanesAxisOverlayDaysAndThePeriodCycleFromTheChartsMenus) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CKLineView* chart = DefaultPageChart(t.Frame()->GetMainView());
  ASSERT_NE(chart, nullptr);
  CKLineWnd* kline = chart->GetKLineWnd();
  const auto advancing = [this](std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  };
  ASSERT_TRUE(t.RunUntil(advancing([&] {
    return chart->GetProductId() != 0 && chart->GetDisplayMode() == CKLineView::kModeKLine && kline->HasBars();
  }))) << "the chart's bars did not come";

  // 15 minutes.
  ASSERT_TRUE(KLineCmdChoose(chart, 32889));
  ASSERT_TRUE(t.RunUntil(advancing([&] { return kline->GetPeriodKind() == 2 && kline->HasBars(); })))
      << "period " << kline->GetPeriodKind();
  EXPECT_FALSE(t.RenderPng(chart, "e2e-kline-cmds-15min.png").empty());

  // Three panes, then the log axis.
  ASSERT_TRUE(KLineCmdChoose(chart, 33326));
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetVisiblePaneCount() == 3; })) << chart->GetVisiblePaneCount();
  const int number = chart->GetChartNumber();
  const CString key = FormatString(u"ViewCount%d", number);
  EXPECT_EQ(GetUserSettingInt(u"klineChart", key, -1), 3);
  EXPECT_EQ(GetUserSettingInt(u"fenshiChart", key, -1), 3);
  EXPECT_EQ(GetUserSettingInt(u"tickChart", key, -1), 3);
  ASSERT_TRUE(KLineCmdChoose(chart, 33369));
  ASSERT_TRUE(t.RunUntil([&] { return kline->m_nCoordinateType == 2; }));

  // Superimpose: the product dialog searched and the row taken as the user would.
  const int other = chart->GetProductId() == kKLineCmdEuro ? kKLineCmdPound : kKLineCmdEuro;
  const CString otherName = other == kKLineCmdEuro ? u"EURUSD" : u"GBPUSD";
  int dialogMode = -9;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    auto* products = dynamic_cast<CDlgProduct*>(&dialog);
    if (!products) return IDCANCEL;
    dialogMode = products->m_nMode;
    products->SearchProducts(otherName);
    for (int row = 1; row < products->m_grid.GetRowCount(); ++row) {
      const int index = int(products->m_grid.GetCell(row, 0)->GetData());
      if (products->m_keptEntries[std::size_t(index)]->nCodeId == other) {
        products->m_grid.SetFocusCell(row, 0);
        products->OnOK();
        return products->m_pSelected ? IDOK : IDCANCEL;
      }
    }
    return IDCANCEL;
  });
  ASSERT_TRUE(KLineCmdChoose(chart, 33362));
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(dialogMode, CDlgProduct::kModeOverlay);
  ASSERT_TRUE(t.RunUntil(advancing([&] { return !kline->m_overlays.empty(); }))) << "nothing superimposed";
  EXPECT_EQ(GetChartInt(number, u"OverlayID", 0), other);
  EXPECT_FALSE(t.RenderPng(chart, "e2e-kline-cmds-overlay.png").empty());

  // The intraday chart, then three days from its own menu.
  ASSERT_TRUE(KLineCmdChoose(chart, 33232));
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetDisplayMode() == CKLineView::kModeIntraday; }));
  ASSERT_TRUE(KLineCmdChoose(chart, 33341));
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetFenShiWnd()->m_nDayCount == 3; }));
  EXPECT_EQ(chart->GetDisplayMode(), CKLineView::kModeIntraday);
  EXPECT_FALSE(t.RenderPng(chart, "e2e-kline-cmds-3days.png").empty());

  // Back to the K-line chart; the period order {15 minutes on, 1 minute off, day on}, stepped as
  // the period-cycling key posts it.
  ASSERT_TRUE(KLineCmdChoose(chart, 33233));
  ASSERT_TRUE(t.RunUntil([&] { return chart->GetDisplayMode() == CKLineView::kModeKLine; }));
  std::vector<PeriodItem>& order = CConfig::GetInstance()->GetPeriodOrder();
  order = {{2, 1, u""}, {35, 0, u""}, {5, 1, u""}};
  chart->PostMessage(WM_COMMAND, 33479, 0);
  ASSERT_TRUE(t.RunUntil(advancing([&] { return kline->GetPeriodKind() == 5 && kline->HasBars(); })))
      << "period " << kline->GetPeriodKind();
  chart->PostMessage(WM_COMMAND, 33479, 0);
  ASSERT_TRUE(t.RunUntil(advancing([&] { return kline->GetPeriodKind() == 2 && kline->HasBars(); })))
      << "period " << kline->GetPeriodKind();

  // The custom period cancelled in its dialog: the title's period caption and the tool bar's
  // button stay.
  CTitleWnd* title = chart->GetTitleWnd();
  CString captionBefore;
  title->m_btnPeriod.GetWindowText(captionBefore);
  CZKToolBar* bar = GetZKToolBar();
  ASSERT_NE(bar, nullptr);
  const int currentBefore = bar->GetCurrentIndex();
  int asked = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (!dynamic_cast<CRenYiZhouqi*>(&d)) return IDCANCEL;
    ++asked;
    return IDCANCEL;
  });
  ASSERT_TRUE(KLineCmdChoose(chart, 32899));
  ASSERT_TRUE(t.RunUntil([&] { return asked == 1; })) << "no custom period dialog";
  CDialog::SetModalAnswerer(nullptr);
  CString captionAfter;
  title->m_btnPeriod.GetWindowText(captionAfter);
  EXPECT_EQ(captionAfter, captionBefore);
  EXPECT_EQ(bar->GetCurrentIndex(), currentBefore);
  EXPECT_EQ(kline->GetPeriodKind(), 2);

  // Three hours chosen in it: the chart shows custom-hour bars and the length is kept.
  std::string dialogPng;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* dialog = dynamic_cast<CRenYiZhouqi*>(&d);
    if (!dialog) return IDCANCEL;
    ++asked;
    dialog->m_comboUnit.SetCurSel(1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CRenYiZhouqi::kUnitComboId, CBN_SELCHANGE),
                        LPARAM(dialog->m_comboUnit.m_hWnd));
    dialog->SetDlgItemText(int(CRenYiZhouqi::kCountEditId), u"3");
    dialog->SendMessage(WM_SIZE, 0, 0);  // places the picture button before the picture is taken
    dialogPng = t.RenderPng(dialog, "e2e-kline-cmds-custom-period.png");
    dialog->SendMessage(CRenYiZhouqi::kOkMessage, 0, 0);  // the picture button's click
    return IDOK;
  });
  ASSERT_TRUE(KLineCmdChoose(chart, 32899));
  ASSERT_TRUE(t.RunUntil([&] { return asked == 2; })) << "no custom period dialog";
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_FALSE(dialogPng.empty());
  EXPECT_EQ(CConfig::GetInstance()->GetCustomPeriodLength(2), 3);
  EXPECT_TRUE(t.RunUntil(advancing([&] { return kline->GetPeriodKind() == klineperiod::kCustomHours && kline->HasBars(); })))
      << "period " << kline->GetPeriodKind();
  EXPECT_FALSE(t.RenderPng(chart, "e2e-kline-cmds-3hours.png").empty());
}

}  // namespace e2e
