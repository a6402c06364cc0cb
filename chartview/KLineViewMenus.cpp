// The K-line view's menus: the context menu of each display mode (built by command ids from the
// language menus and the layout of ChartMenuLayout), the indicator menu, the chart-combination
// popup and the pane-count popup.
#include <algorithm>

#include "chartview/KLineView.h"
#include "chartwnd/MainViewServices.h"
#include "core/Config.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/CursorService.h"
#include "shell/app/CorvaneApp.h"

namespace {

// The menu that the pane-count popup shows while it is open (one at a time, program-wide).
CMenu* g_paneCountMenu = nullptr;

// Texts the menus take by id: a few come from the language string table, the rest from the text
// library.
CString MenuText(UINT id) {
  switch (id) {
    case 4142:
    case 5113:
    case 5114: return LoadLangString(id);
    default: return LoadTextRes(id);
  }
}

// The pane-count item texts: one chart, then "<n> charts" as "+1".."+4".
CString PaneCountText(int count) {
  if (count <= 1) return LoadTextRes(7166);
  return LoadTextRes(7168) + FormatString(u"+%d", count - 1);
}

// The title of the popup of `menu` (at any depth) that holds command `id` itself.
bool PopupTitle(HMENU menu, UINT id, CString* title) {
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    if (!sub) continue;
    const int m = ::GetMenuItemCount(sub);
    for (int k = 0; k < m; ++k)
      if (!::GetSubMenu(sub, k) && ::GetMenuItemID(sub, k) == id) {
        CMenu::FromHandle(menu)->GetMenuString(UINT(i), *title, MF_BYPOSITION);
        return true;
      }
    if (PopupTitle(sub, id, title)) return true;
  }
  return false;
}

// The resource's popup that holds the indicator placeholders (42999).
HMENU IndicatorSource(HMENU menu) {
  const int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = ::GetSubMenu(menu, i);
    if (!sub) continue;
    for (int k = 0, m = ::GetMenuItemCount(sub); k < m; ++k)
      if (::GetMenuItemID(sub, k) == 42999) return sub;
    if (HMENU found = IndicatorSource(sub)) return found;
  }
  return nullptr;
}

}  // namespace

ChartMenuState CKLineView::GetMenuState() const {
  ChartMenuState s;
  const CKLineWnd& k = *m_pKLineWnd;
  CConfig* config = CConfig::GetInstance();
  s.mode = m_nDisplayMode;
  s.crossCursor = m_nDisplayMode == kModeKLine    ? k.m_bCrossCursor != FALSE
                  : m_nDisplayMode == kModeIntraday ? m_pFenShiWnd->m_bCrossCursor != FALSE
                                                    : m_pTickWnd->m_bCrossCursor != FALSE;
  s.reverse = k.m_bReverse != FALSE;
  s.subReverse = k.m_bSubReverse != FALSE;
  s.coordinateType = k.m_nCoordinateType;
  s.klineType = k.m_nKlineType;
  s.period = k.m_nPeriod;
  s.paneCount = GetVisiblePaneCount();
  s.indicatorOverlay = k.m_bIndicatorOverlay != FALSE;
  s.overlayProduct = !k.m_overlays.empty();
  s.exRights = config->m_nExRights;
  s.solidRising = config->GetSwitch(CConfig::kSwitchSolidRisingCandle) != 0;
  s.hollowFalling = config->GetSwitch(CConfig::kSwitchHollowFallingCandle) != 0;
  s.smooth = config->GetSwitch(CConfig::kSwitchSmoothLine) != 0;
  s.dealLines = m_pOrderLines->m_bShowDealLine != FALSE;
  const CFenShiWnd& f = *m_pFenShiWnd;
  s.intradayCurrentDays = f.m_bData && f.LoadedDays() > 0 && f.m_nShownDay == 0;
  s.dayCount = f.m_nDayCount;
  s.infoBar = m_bInfoBar != FALSE;
  s.strip = m_bStrip != FALSE;
  s.title = m_bTitle != FALSE;
  s.linkage = m_bLinkage != FALSE;
  s.chartCombo = CUserUsageHabit::GetInstance()->m_nChartMode;
  return s;
}

void CKLineView::AddChartComboMenu(CMenu* menu) {
  if (!menu) return;
  HMENU popup = ::CreatePopupMenu();
  const UINT texts[] = {33454, 33457, 33460};
  const int combo = CUserUsageHabit::GetInstance()->m_nChartMode;
  for (int i = 0; i < 3; ++i)
    ::AppendMenuW(popup, MF_STRING | (combo == i ? MF_CHECKED : 0), UINT_PTR(8006 + i),
                  LoadTextRes(texts[i]).GetString());
  menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), LoadTextRes(63511).GetString());
}

void CKLineView::BuildIndicatorPopups(CMenu* popup, int mode) const {
  IMainViewServices* builder = GetMainViewServices();
  if (!builder || !popup) return;
  if (mode == kModeKLine) {
    builder->BuildIndicatorMenu(popup, 0, 1, 0, LoadLangString(6068), nullptr);
    builder->BuildIndicatorMenu(popup, 1, 0, 0, LoadLangString(6069), nullptr);
    builder->BuildIndicatorMenu(popup, 2, 0, 1, LoadLangString(6070), nullptr);
    builder->BuildCustomIndicatorMenu(popup, 3, nullptr);
    return;
  }
  const std::vector<CString>& names = GetIndicatorNameList(mode == kModeIntraday ? 0 : 1);
  builder->BuildIndicatorMenu(popup, 0, 0, 0, LoadLangString(6069), &names);
  builder->BuildIndicatorMenu(popup, 1, 0, 1, LoadLangString(6070), &names);
  builder->BuildCustomIndicatorMenu(popup, 2, &names);
}

void CKLineView::ShowContextMenu() {
  // At the pointer when it is over the chart (a right click); opened by the keys with the pointer
  // elsewhere, in the chart's middle.
  POINT at{};
  ::GetCursorPos(&at);
  CRect chart;
  GetWindowRect(&chart);
  if (!chart.PtInRect(at)) at = chart.CenterPoint();
  const ChartMenuState state = GetMenuState();
  const bool indicatorMenu = state.mode >= kModeKLine && state.mode <= kModeTick && !CurrentFormulaName().IsEmpty();
  CMenu menu;
  if (indicatorMenu) {
    if (!menu.Attach(LoadLangMenuHandle(157))) return;
    CMenu* first = menu.GetSubMenu(0);
    if (!first) return;
    for (UINT id : ChartMenuChecks(state, true)) first->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    first->TrackPopupMenu(0, at.x, at.y, m_hWnd);
    return;
  }
  const UINT resourceId = ChartMenuResource(state.mode);
  if (!resourceId) return;
  CMenu resource;
  if (!resource.Attach(LoadLangMenuHandle(resourceId))) return;
  HMENU source = resource.GetSafeHmenu();
  menu.CreatePopupMenu();
  // Every entry by command: a command the language menu does not hold is left out.
  auto textOf = [source](UINT id) {
    CString text;
    CMenu::FromHandle(source)->GetMenuString(id, text, MF_BYCOMMAND);
    return text;
  };
  for (const ChartMenuEntry& e : ChartMenuLayout(state.mode)) {
    switch (e.kind) {
      case ChartMenuEntry::kCommand: {
        CString text = e.textId ? MenuText(e.textId) : textOf(e.id);
        if (e.id == 50232) text = LanguageText(u"指标栏", u"指標欄", u"Indicator Strip");
        if (e.textId == 0 && text.IsEmpty()) break;
        menu.AppendMenu(MF_STRING, e.id, text.GetString());
        break;
      }
      case ChartMenuEntry::kSeparator: menu.AppendMenu(MF_SEPARATOR); break;
      case ChartMenuEntry::kPopup: {
        CString title;
        if (!PopupTitle(source, e.id, &title)) break;
        HMENU popup = ::CreatePopupMenu();
        for (UINT id : e.children) {
          if (id == 0) {
            ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            continue;
          }
          const CString text = id >= 33324 && id <= 33328 ? PaneCountText(int(id) - 33323) : textOf(id);
          if (!text.IsEmpty()) ::AppendMenuW(popup, MF_STRING, id, text.GetString());
        }
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title.GetString());
        break;
      }
      case ChartMenuEntry::kIndicators: {
        HMENU placeholders = IndicatorSource(source);
        if (!placeholders) break;
        CString title;
        PopupTitle(source, 42999, &title);
        HMENU popup = ::CreatePopupMenu();
        for (int i = 0, n = ::GetMenuItemCount(placeholders); i < n; ++i) {
          CString text;
          CMenu::FromHandle(placeholders)->GetMenuString(UINT(i), text, MF_BYPOSITION);
          const UINT id = ::GetMenuItemID(placeholders, i);
          // The K-line chart has a main-chart group; the intraday and tick charts do not.
          if (id == 41999 && state.mode != kModeKLine) continue;
          ::AppendMenuW(popup, MF_STRING | MF_GRAYED, id, text.GetString());
        }
        BuildIndicatorPopups(CMenu::FromHandle(popup), state.mode);
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title.GetString());
        break;
      }
      case ChartMenuEntry::kChartCombo: AddChartComboMenu(&menu); break;
    }
  }
  for (UINT id : ChartMenuChecks(state, false)) menu.CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
  menu.TrackPopupMenu(0, at.x, at.y, m_hWnd);
}

void CKLineView::ShowPaneCountMenu(POINT clientPoint) {
  if (g_paneCountMenu) return;
  CMenu menu;
  menu.CreatePopupMenu();
  g_paneCountMenu = &menu;
  const int current = GetVisiblePaneCount();
  for (int n = 1; n <= 5; ++n)
    menu.AppendMenu(MF_STRING | (n == current ? MF_CHECKED : 0), UINT_PTR(n), PaneCountText(n).GetString());
  POINT at = clientPoint;
  if (m_hWnd) ::ClientToScreen(m_hWnd, &at);
  const int chosen = int(menu.TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, m_hWnd));
  if (chosen >= 1 && chosen <= 5) ApplyPaneCount(chosen);
  menu.DestroyMenu();
  g_paneCountMenu = nullptr;
  m_screen.InvalidateChild(0, m_pTickWnd.get(), nullptr);
}

void CKLineView::ApplyPaneCount(int n) {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  // The sub-panes' indicators are stored with the count: a start shows the count again and would
  // otherwise fill the panes from the formula list, in another order than the user saw.
  switch (m_nDisplayMode) {
    case kModeKLine:
      m_pKLineWnd->SetPaneCount(n);
      m_pKLineWnd->SaveSubIndicators();
      habit->SetKLineViewCount(m_nChartNumber, n);
      habit->SetFenshiViewCount(m_nChartNumber, n);
      habit->SetTickViewCount(m_nChartNumber, n);
      break;
    case kModeIntraday:
      m_pFenShiWnd->SetPaneCount(n);
      m_pFenShiWnd->SaveSubIndicators();
      habit->SetFenshiViewCount(m_nChartNumber, n);
      habit->SetTickViewCount(m_nChartNumber, n);
      break;
    case kModeTick:
      m_pTickWnd->SetPaneCount(n);
      m_pTickWnd->SaveSubIndicators();
      habit->SetTickViewCount(m_nChartNumber, n);
      break;
    default: break;
  }
  m_pSwitchWnd->Rebuild();
}
