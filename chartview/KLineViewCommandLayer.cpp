/*
 * Carries out the chart view's menu, hot-key and title-bar commands. OnCommand maps a command id
 * to a handler, which works on the parts of the view passed in; its answer says whether the id
 * belongs here, not whether anything changed. Day and period handlers write the new state into a
 * chart window first and switch the display mode afterwards. Program-wide choices go through
 * CConfig, CUserUsageHabit or the tool strip instead of the view, and calls to the surrounding
 * program go through KLineViewPort. Nothing here runs for a view until RegisterKLineViewCommands
 * has installed the layer.
 */
#include "chartview/KLineViewCommandLayer.h"

#include <ctime>
#include <vector>

#include "chartview/KLineView.h"
#include "chartview/KLineViewPort.h"
#include "chartwnd/ChartOrderOpener.h"
#include "controls/SelectDayDlg.h"
#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "core/UserUsageHabit.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/Clock.h"
#include "quoteboard/DlgProduct.h"

namespace {

// The messages the commands post: the main view's watch-list request and the tool strip's codes.
constexpr UINT kKLineCommandWatchBlockRequest = 0x52C;
constexpr UINT kKLineCommandToolStripCode = 0x465;
// The appearance notice every chart repaints on.
constexpr int kKLineCommandAppearanceKind = 16;
// The most products a watch-list block holds.
constexpr int kKLineCommandBlockLimit = 50;

// Packs the three type bytes low byte first, the form SetProduct expects: bytes 1, 2, 3 give
// 0x030201.
int KLineCommandTypeWord(const CodeDictItem& item) {
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

}  // namespace

// ---------------------------------------------------------------- dispatch

BOOL CKLineViewCommandLayer::OnCommand(CKLineView& view, UINT id) {
  CKLineWnd& kline = *view.m_pKLineWnd;
  const int mode = view.m_nDisplayMode;
  switch (id) {
    case 33233: case 33232: case 33231: case 33337: case 33380: OnChartKind(view, id); return TRUE;
    case 33346: case 33340: case 33341: case 33342: case 33343: case 33344: OnIntradayDaysCommand(view, id); return TRUE;
    case 33345: OnSelectIntradayDay(view); return TRUE;
    case 32899: OnCustomPeriod(view); return TRUE;
    case 32971: OnStepPeriod(view, false); return TRUE;
    case 33479: OnStepPeriod(view, true); return TRUE;
    case 33471: case 33472: case 33473: case 33474: case 33477: case 33478: case 33480:
      view.SetKlineTypeByCommand(id);
      return TRUE;
    // The ids run in pane order from 33324, so 33324 asks for 1 pane and 33328 for 5.
    case 33324: case 33325: case 33326: case 33327: case 33328: OnPaneCountCommand(view, id); return TRUE;
    case 33365: case 33370: case 33369: case 33371: case 33373: OnCoordinateCommand(view, id); return TRUE;
    case 33362: OnOverlayProduct(view); return TRUE;
    case 33363: kline.ClearOverlays(); return TRUE;
    case 33245: case 33246: case 33247:
      // Program-wide: the painting of every chart reads it; this chart reloads its bars now.
      CConfig::GetInstance()->m_nExRights = int(id) - 33245;
      kline.SetActive(TRUE);
      return TRUE;
    case 33350: case 50232: case 33351: OnBarsCommand(view, id); return TRUE;
    case 33443: OnCrossCursor(view); return TRUE;
    // Product linkage between views, kept in the view's own m_bLinkage. Command 33347 below flips
    // a different flag, the K-line window's, so the two can be on or off independently.
    case CKLineView::kLinkageCommand: view.OnLinkage(); return TRUE;
    case 33347:
      // The time linkage only; a pending lead is dropped when it is switched off.
      if (kline.m_bLinkage && kline.m_bLinkagePending) kline.m_bLinkagePending = FALSE;
      kline.m_bLinkage = !kline.m_bLinkage;
      return TRUE;
    case 33244: OnChangeProduct(view); return TRUE;
    case 33688: OnAddToWatchList(view); return TRUE;
    case 8000: ChartOrderOpener().OpenOrderDialog(view.m_nProductId, 0, 0); return TRUE;
    case 8001: case 8002: case 8003: OnChartSwitchCommand(id); return TRUE;
    case 8004:
      // The switch is flipped in every mode, but pane titles are rebuilt only while the K-line
      // chart is the one on show.
      view.m_pOrderLines->SetShowDealLine(!view.m_pOrderLines->m_bShowDealLine);
      if (mode == CKLineView::kModeKLine) kline.ResetPaneTitles();
      return TRUE;
    case 8006: case 8007: case 8008: OnChartLayoutCommand(id); return TRUE;
    // Shares the periodic refresh's 5000 ms limit, so a request made too soon after the last
    // reload does nothing.
    case 5005: view.OnPeriodicQuery(); return TRUE;
    // Claimed without any action, so that the caller does not treat the id as unknown. The range
    // 9600 to 9620 below is handled likewise.
    case 33352: return TRUE;
    default: break;
  }
  // The id itself travels in wParam and the product in lParam, so the main view can tell the seven
  // requests apart. Without a main view the command is still claimed, but nothing is sent.
  if (id >= 32760 && id <= 32766) {
    const HWND mainView = KLineViewPort().GetMainViewWindow();
    if (mainView) ::PostMessageW(mainView, kKLineCommandWatchBlockRequest, WPARAM(id), LPARAM(view.m_nProductId));
    return TRUE;
  }
  if (id >= 40012 && id <= 40023) {
    OnPriceLineCommand(view, id);
    return TRUE;
  }
  if (id >= 9513 && id <= 9518) {
    // The title bar numbers these clicks 13 to 18: 9513 becomes 13 and 9518 becomes 18.
    view.m_pTitleWnd->OnClick(int(id) - 9500);
    return TRUE;
  }
  if (id >= 9600 && id <= 9620) return TRUE;
  return FALSE;
}

// ---------------------------------------------------------------- chart kinds and days

void CKLineViewCommandLayer::OnChartKind(CKLineView& view, UINT id) {
  CFenShiWnd& intraday = *view.m_pFenShiWnd;
  switch (id) {
    case 33233: view.SwitchChartMode(CKLineView::kModeKLine); break;
    case 33231: view.SwitchChartMode(CKLineView::kModeTick); break;
    case 33232:
    case 33380:
      // 33380 opens the day under the K-line chart's cross cursor (0 without one: today).
      intraday.m_nShownDay = id == 33380 ? int(view.m_pKLineWnd->GetCursorDayTime()) : 0;
      // The day and count must be set before the reload, which reads both. The reload cannot be
      // left to SwitchChartMode, because that does nothing when the intraday chart is already
      // showing.
      intraday.m_nDayCount = 1;
      view.ReloadIntraday();
      view.SwitchChartMode(CKLineView::kModeIntraday);
      break;
    case 33337: view.LeaveChartByEscape(); break;
    default: break;
  }
}

// Shows the latest days, dropping any day picked earlier. 33346 lies outside the run and stands
// for one day; the others subtract 33338, so 33340 gives 2 days and 33344 gives 6. The display
// mode is left alone.
void CKLineViewCommandLayer::OnIntradayDaysCommand(CKLineView& view, UINT id) {
  CFenShiWnd& intraday = *view.m_pFenShiWnd;
  intraday.m_nShownDay = 0;
  intraday.m_nDayCount = id == 33346 ? 1 : int(id) - 33338;
  view.ReloadIntraday();
}

void CKLineViewCommandLayer::OnSelectIntradayDay(CKLineView& view) {
  CSelectDayDlg dialog(&view);
  if (dialog.DoModal() != IDOK) return;
  // The picked calendar date's midnight, counted as UTC seconds.
  std::tm day{};
  // std::tm counts years from 1900 and months from 0. As an example, 2 January 1970 becomes year
  // 70, month 0, day 2, and converts to 86400.
  day.tm_year = int(dialog.m_date.wYear) - 1900;
  day.tm_mon = int(dialog.m_date.wMonth) - 1;
  day.tm_mday = int(dialog.m_date.wDay);
  const __time64_t midnight = _mkgmtime64(&day);
  // A failed conversion returns -1; the test also turns away dates before 1970. The chart then
  // keeps its present day.
  if (midnight < 0) return;
  CFenShiWnd& intraday = *view.m_pFenShiWnd;
  intraday.m_nShownDay = int(midnight);
  intraday.m_nDayCount = 1;
  view.ReloadIntraday();
}

// ---------------------------------------------------------------- periods

void CKLineViewCommandLayer::OnCustomPeriod(CKLineView& view) {
  IKLineViewPort& port = KLineViewPort();
  const int kind = port.RunCustomPeriodDialog(&view);
  // Only these three kinds count as a choice. Any other result is treated as a cancelled dialog
  // and falls through to the code that puts the title bar and tool bar back.
  if (kind == klineperiod::kCustomMinutes || kind == klineperiod::kCustomHours || kind == klineperiod::kCustomDays) {
    // The period is set before the switch so that the K-line chart already has it when it comes
    // up.
    view.m_pKLineWnd->SetPeriod(kind, TRUE);
    view.SwitchChartMode(CKLineView::kModeKLine);
    port.MarkToolBarCommand(32899);
    return;
  }
  // The title bar shows the custom entry only when the user picked it there: then its caption goes
  // back. From the menus or the hot keys it never changed and stays.
  CTitleWnd& title = *view.m_pTitleWnd;
  if (title.m_nSelectedPeriod == CTitleWnd::kCustomEntry) title.RestorePeriodCaption();
  port.RestoreToolBarCommand();
}

// Finds the nearest enabled entry after or before the current one, wrapping round the end.
// Disabled entries are skipped, yet a disabled current entry still serves as the starting point.
// With kinds 0, 1, 5, 15 and 5 disabled, next from 1 gives 15, and previous from 0 wraps to 15.
// When the current entry is the only enabled one it is returned again; -1 means the list is empty
// or wholly disabled.
int CKLineViewCommandLayer::StepPeriodCycle(const std::vector<CycleEntry>& cycle, int current, bool next) {
  const int n = int(cycle.size());
  if (n == 0) return -1;
  if (next) {
    // Used when the current kind is not in the list: the search then starts at the second entry,
    // as if the first were current.
    int start = 1;
    for (int i = 0; i < n; ++i)
      if (cycle[std::size_t(i)].kind == current) {
        start = i + 1;
        break;
      }
    for (int i = start; i < n; ++i)
      if (cycle[std::size_t(i)].enabled) return cycle[std::size_t(i)].kind;
    // The wrap scans the whole list, which is harmless because everything from start onwards has
    // just been found disabled.
    for (int i = 0; i < n; ++i)
      if (cycle[std::size_t(i)].enabled) return cycle[std::size_t(i)].kind;
    return -1;
  }
  // The mirror of the forward case: an unlisted kind is treated as if the last entry were current.
  // With a single entry this is -1, so the first loop is skipped and the wrap decides.
  int start = n - 2;
  for (int i = n - 1; i >= 0; --i)
    if (cycle[std::size_t(i)].kind == current) {
      start = i - 1;
      break;
    }
  for (int i = start; i >= 0; --i)
    if (cycle[std::size_t(i)].enabled) return cycle[std::size_t(i)].kind;
  for (int i = n - 1; i >= 0; --i)
    if (cycle[std::size_t(i)].enabled) return cycle[std::size_t(i)].kind;
  return -1;
}

// Steps through the user's configured period order, in which code 0 stands for the tick chart.
// That lets one cycle cross between the tick and K-line charts; the intraday chart and the full
// tick list do not take part.
void CKLineViewCommandLayer::OnStepPeriod(CKLineView& view, bool next) {
  const int mode = view.m_nDisplayMode;
  if (mode != CKLineView::kModeKLine && mode != CKLineView::kModeTick) return;
  std::vector<CycleEntry> cycle;
  for (const PeriodItem& item : CConfig::GetInstance()->GetPeriodOrder()) cycle.push_back({item.code, item.shown});
  const int current = mode == CKLineView::kModeKLine ? view.m_pKLineWnd->GetPeriodKind() : 0;
  const int kind = StepPeriodCycle(cycle, current, next);
  if (kind < 0) return;
  if (kind == 0) {
    view.SwitchChartMode(CKLineView::kModeTick);
    return;
  }
  // The period goes in first, so a step out of the tick chart brings up the K-line chart with the
  // new period. Within K-line mode no switch is needed.
  view.m_pKLineWnd->SetPeriod(kind, FALSE);
  if (mode == CKLineView::kModeTick) view.SwitchChartMode(CKLineView::kModeKLine);
}

// ---------------------------------------------------------------- panes and axes

void CKLineViewCommandLayer::OnPaneCountCommand(CKLineView& view, UINT id) { view.ApplyPaneCount(int(id) - 33323); }

// The axis type ids are not in numerical order: 33365, 33370 and 33369 set types 0, 1 and 2. These
// and the main pane's reversal are ignored outside K-line mode.
void CKLineViewCommandLayer::OnCoordinateCommand(CKLineView& view, UINT id) {
  CKLineWnd& kline = *view.m_pKLineWnd;
  const bool klineMode = view.m_nDisplayMode == CKLineView::kModeKLine;
  switch (id) {
    case 33365: if (klineMode) kline.SetCoordinateType(0); break;
    case 33370: if (klineMode) kline.SetCoordinateType(1); break;
    case 33369: if (klineMode) kline.SetCoordinateType(2); break;
    case 33371: if (klineMode) kline.SetCoordinateReverse(!kline.m_bReverse); break;
    case 33373:
      // Sub-panes turn upside down only with the main pane or after it: the first time asks.
      if (!kline.m_bReverse && !kline.m_bSubReverse) {
        if (ShowMessageBox(LoadLangString(6076).GetString(), MB_YESNO, view.m_hWnd) != 1) return;
        kline.SetCoordinateReverse(TRUE);
      }
      // If the sub-panes are already reversed, this turns them upright without a question and
      // leaves the main pane as it is.
      kline.SetSubCoordinateReverse(!kline.m_bSubReverse);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- products

void CKLineViewCommandLayer::OnOverlayProduct(CKLineView& view) {
  CDlgProduct dialog(&view);
  dialog.m_nMode = CDlgProduct::kModeOverlay;
  // OK alone is not enough, since the dialog may close with no entry selected.
  if (dialog.DoModal() != IDOK || !dialog.GetSelectedEntry()) return;
  view.m_pKLineWnd->SetOverlay(dialog.GetSelectedEntry()->nCodeId);
}

void CKLineViewCommandLayer::OnChangeProduct(CKLineView& view) {
  CDlgProduct dialog(&view);
  dialog.m_nMode = CDlgProduct::kModeChart;
  if (dialog.DoModal() != IDOK || !dialog.GetSelectedEntry()) return;
  const int id = dialog.GetSelectedEntry()->nCodeId;
  const int type = KLineCommandTypeWord(*dialog.GetSelectedEntry());
  if (id == -1) return;
  if (!view.m_bLinkage) {
    // Cleared before the product changes: stepping to the next or previous product then follows
    // the category instead of a watch-list block. kModeNone keeps the display mode, and FALSE lets
    // the drawn lines go.
    view.m_bWatchBlock = FALSE;
    view.SetProduct(id, type, CKLineView::kModeNone, FALSE);
    return;
  }
  IKLineViewPort& port = KLineViewPort();
  // A local copy, so inserting this view below does not alter the port's own list.
  std::vector<CKLineView*> linked = port.GetLinkedViews();
  // Without a main view the map is empty: the linked view still takes its own product.
  if (std::find(linked.begin(), linked.end(), &view) == linked.end()) linked.insert(linked.begin(), &view);
  for (CKLineView* each : linked) {
    each->m_bWatchBlock = FALSE;
    each->SetProduct(id, type, CKLineView::kModeNone, FALSE);
    if (port.HasTradeController() && port.HasMainView()) ShowCodeInLinkedCharts(id, 0);
  }
}

void CKLineViewCommandLayer::OnAddToWatchList(CKLineView& view) {
  // A full block is told, as the main view's watch-list request tells it; success and a product
  // already in the block stay silent.
  if (KLineViewPort().AddToWatchBlock(kCustomBlockName, view.m_nProductId) != kWatchBlockFull) return;
  ShowMessageBox(FormatString(LoadLangString(50204).GetString(), kKLineCommandBlockLimit).GetString(), 0, view.m_hWnd);
}

// ---------------------------------------------------------------- bars and cursor

void CKLineViewCommandLayer::OnBarsCommand(CKLineView& view, UINT id) {
  CConfig* config = CConfig::GetInstance();
  CVirtualScreen& screen = view.m_screen;
  switch (id) {
    case 33350:
      if (view.m_nDisplayMode == CKLineView::kModeFullTicks) return;
      view.m_bInfoBar = !view.m_bInfoBar;
      config->m_nInfoBar = view.m_bInfoBar;
      break;
    case 50232:
      if (view.m_nDisplayMode == CKLineView::kModeFullTicks) return;
      view.m_bStrip = !view.m_bStrip;
      // The rule and the window it borders are shown or hidden together, otherwise a stray line
      // would remain.
      screen.ShowChild(&view.m_stripRule, view.m_bStrip);
      screen.ShowChild(view.m_pSwitchWnd.get(), view.m_bStrip);
      config->m_nIndicatorStrip = view.m_bStrip;
      break;
    case 33351:
      // This page only: the program-wide title switch stays.
      view.m_bTitle = !view.m_bTitle;
      screen.ShowChild(&view.m_titleRule, view.m_bTitle);
      screen.ShowChild(view.m_pTitleWnd.get(), view.m_bTitle);
      break;
    default: return;
  }
  view.RecalcLayout();
}

void CKLineViewCommandLayer::OnCrossCursor(CKLineView& view) {
  // The intraday and tick charts keep their cursor the same way and repaint on the screen.
  const auto toggleOnScreen = [&view](auto& chart) {
    chart.m_bCrossCursor = !chart.m_bCrossCursor;
    chart.SaveState(nullptr);
    chart.BuildCursorInfo();
    view.m_screen.InvalidateChild(0, &chart, nullptr);
  };
  switch (view.m_nDisplayMode) {
    case CKLineView::kModeKLine: {
      CKLineWnd& kline = *view.m_pKLineWnd;
      kline.m_bCrossCursor = !kline.m_bCrossCursor;
      kline.SaveState(nullptr);
      kline.BuildCursorInfo();
      // The K-line chart goes through its pane titles here, where the other two charts are
      // invalidated on the screen.
      kline.ResetPaneTitles();
      break;
    }
    case CKLineView::kModeIntraday: toggleOnScreen(*view.m_pFenShiWnd); break;
    case CKLineView::kModeTick: toggleOnScreen(*view.m_pTickWnd); break;
    default: break;
  }
}

// ---------------------------------------------------------------- price lines, switches, layout

int CKLineViewCommandLayer::ToolStripCodeOfPriceLine(UINT id) {
  switch (id) {
    case 40012: return 109;
    case 40013: return 110;
    case 40014: case 40023: return 104;
    case 40015: return 111;
    case 40016: return 112;
    case 40017: return 113;
    default: return 0;
  }
}

void CKLineViewCommandLayer::OnPriceLineCommand(CKLineView& view, UINT id) {
  // The strip owns the program-wide switches: it flips, stores and hands them to every chart.
  const HWND strip = KLineViewPort().GetToolStripWindow();
  // Without a live strip window the whole command is dropped, including the order-line reload
  // below.
  if (!strip || !::IsWindow(strip)) return;
  if (const int code = ToolStripCodeOfPriceLine(id)) ::PostMessageW(strip, kKLineCommandToolStripCode, WPARAM(code), 0);
  if (view.m_nDisplayMode != CKLineView::kModeKLine) return;
  CKLineWnd& kline = *view.m_pKLineWnd;
  if (!kline.m_pOrderLines) return;
  // Reached for every id of the range, even one with no strip code, as long as the K-line chart is
  // showing.
  kline.m_pOrderLines->Reload(view.m_nProductId);
  kline.ResetPaneTitles();
}

void CKLineViewCommandLayer::OnChartSwitchCommand(UINT id) {
  CConfig* config = CConfig::GetInstance();
  const int which = id == 8001   ? CConfig::kSwitchHollowFallingCandle
                    : id == 8002 ? CConfig::kSwitchSolidRisingCandle
                                 : CConfig::kSwitchSmoothLine;
  // Flips the stored value between 0 and 1. The notice must come after it, because charts repaint
  // from the stored switch.
  config->SetSwitch(which, config->GetSwitch(which) ? 0 : 1);
  config->NotifyAll(kKLineCommandAppearanceKind, 0);
}

void CKLineViewCommandLayer::OnChartLayoutCommand(UINT id) {
  // 8006, 8007 and 8008 store modes 0, 1 and 2. The choice is kept even when the main window is
  // hidden; only applying it is skipped.
  CUserUsageHabit::GetInstance()->SetChartMode(int(id) - 8006);
  IKLineViewPort& port = KLineViewPort();
  if (port.IsMainWindowVisible()) port.ApplyChartLayout();
}

// ---------------------------------------------------------------- skin

void CKLineViewCommandLayer::OnSkinChanged(CKLineView& view) {
  view.m_pTitleWnd->ApplySkin();
  // The rule under the title takes the skin's frame colour from the palette when it paints.
  view.m_screen.InvalidateChild(0, &view.m_titleRule, nullptr);
  view.m_pKLineWnd->ApplySkinToSplitters();
  view.m_pTickWnd->ApplySkinToSplitters();
  view.m_pFenShiWnd->ApplySkinToSplitters();
  view.m_pOrderLines->OnSkinChanged();
  view.m_palette.LoadImages();
  for (int i = 0; i < 5; ++i) {
    // Each slot is tested because the manager arrays start out filled with null.
    if (view.m_klineManagers[i]) view.m_klineManagers[i]->OnSkinChanged();
    if (view.m_fenShiManagers[i]) view.m_fenShiManagers[i]->OnSkinChanged();
    if (view.m_tickManagers[i]) view.m_tickManagers[i]->OnSkinChanged();
  }
  // The qualified call goes straight to the base class. A virtual call would reach the view's
  // override, which leads back into this layer.
  view.IBusinessWnd::UpdateCaptionButtons();
}

void RegisterKLineViewCommands() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // installed pointer stays valid; calling again installs the same object.
  static CKLineViewCommandLayer layer;
  SetKLineViewCommands(&layer);
}
