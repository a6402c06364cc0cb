/*
 * Draws and runs a strip with two tabs, a row of formula names and a settings cell, for whichever
 * chart the view displays: K-line (mode 0), intraday (1) or tick (2). Rebuild copies the formulas
 * that fit the tab and mode into m_items, Draw lays them out and records m_rcMore and
 * m_rcSettings, and OnLButtonDown tests clicks against those rects, so hit testing depends on the
 * last paint. A click changes the chart first and then calls Rebuild, which reads the selection
 * back from the chart instead of tracking it here.
 */
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "controls/TextContrast.h"

#include <algorithm>
#include <map>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/MainViewServices.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/DataChangeKind.h"
#include "core/ScopedLock.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/MenuModel.h"
#include "platform/win/qt/CursorService.h"

namespace {

constexpr int kBackEntry = 59, kActiveFill = 61, kInactiveText = 64, kActiveText = 65;
constexpr int kFirstTabText = 60781, kSecondTabText = 60784, kSettingsText = 8009;
constexpr int kFormulaChangedKind = 24;

// Set through SetStripSettingDialog; while it is empty OpenSettings returns at once and a click on
// the settings cell has no effect.
StripSettingDialog g_settingDialog;

// What the strip needs of a formula, copied under the registry's lock.
struct FormulaFlags {
  bool system = false;
  bool common = false;
  bool userTab = false;
  int mainChart = 0;
  bool kline = false;     // a K-line period slot (2-13) is enabled
  bool intraday = false;  // usable on the intraday and tick charts (slot 0 or 1)
};

// Draws only the text. Callers fill the cell first, because the text colour is chosen for the
// cell's centre on this DC.
void DrawCell(CDC* dc, const CString& text, const CRect& rc, COLORREF colour) {
  dc->SetTextColor(ReadableTextColourAt(dc, colour, rc.CenterPoint()));
  CRect r = rc;
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void SetStripSettingDialog(StripSettingDialog dialog) { g_settingDialog = std::move(dialog); }

// This font serves the tabs and the settings cell; the item names use the caption font that Draw
// creates on each pass.
CZhiBiaoSwitchWnd::CZhiBiaoSwitchWnd() {
  m_font.CreateFont(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}

void CZhiBiaoSwitchWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
}

void CZhiBiaoSwitchWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

// Without a chart view this gives 0, the same value as the K-line mode, so callers need no
// separate case for a missing view.
int CZhiBiaoSwitchWnd::DisplayMode() const {
  IChartView* view = FindChartView(m_pScreen);
  return view ? view->GetDisplayMode() : 0;
}

void CZhiBiaoSwitchWnd::Rebuild() {
  const int mode = DisplayMode();
  IChartView* view = FindChartView(m_pScreen);
  CString current;
  std::vector<CString> overlays;
  if (mode == 0) {
    if (auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd)) {
      current = kline->GetSelectedIndicatorName();
      overlays = kline->CopyMainIndicators();
    }
  } else if (mode == 1) {
    if (auto* intraday = dynamic_cast<IIntradayChart*>(m_pFenShiWnd)) current = intraday->GetSelectedIndicatorName();
  } else if (mode == 2) {
    if (auto* tick = dynamic_cast<ITickChart*>(m_pTickWnd)) current = tick->GetSelectedIndicatorName();
  }

  // Keyed by name, so the strip lists formulas in name order, and emplace keeps the first of two
  // formulas with the same name.
  m_items.clear();
  // Names and flags are copied under the K-line store's lock; the strip draws from the copy.
  std::map<CString, FormulaFlags> formulas;
  if (CFormulaRegistry* registry = GetFormulaSetRegistry()) {
    CScopedLock lock(registry->Lock());
    for (int i = 0; i < registry->GetFormulaCount(); ++i) {
      const CFormularContent* f = registry->GetFormulaAt(i);
      if (!f) continue;
      const bool kline = std::any_of(f->periodEnabled.begin() + 2, f->periodEnabled.begin() + 14,
                                     [](std::uint8_t b) { return b != 0; });
      formulas.emplace(f->name, FormulaFlags{f->isSystem != 0, f->isCommon != 0, f->IsOnUserTab(), f->onMainChart,
                                             kline, f->GetType() == 0});
    }
  }
  std::vector<CString> offered;
  if (view && mode == 1) offered = view->GetIntradayIndicatorNames();
  if (view && mode == 2) offered = view->GetTickIndicatorNames();
  auto contains = [](const std::vector<CString>& list, const CString& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (const auto& [name, f] : formulas) {
    // On the intraday and tick charts a system formula must also be in the view's own list; the
    // user's formulas skip this test and meet the one on the chart type below.
    if ((mode == 1 || mode == 2) && f.system && !contains(offered, name)) continue;
    // The first tab takes every common formula, the second the non-system ones marked for the user
    // tab. A user formula with both marks can therefore appear on both tabs.
    if (m_bFirstTab ? !f.common : (!f.userTab || f.system)) continue;
    // The user's own formulas are offered on the charts that can run them.
    if (!m_bFirstTab && !(mode == 0 ? f.kline : f.intraday)) continue;
    StripItem item{name, f.mainChart, 0};
    // Main-chart formulas are looked up in a list, so several can be lit at once; the others are
    // compared with the one current indicator name.
    item.selected = f.mainChart ? contains(overlays, name) : name == current;
    m_items.push_back(item);
  }
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

// How many names get a cell of their own. One slot is kept for the settings cell, and a second for
// ">>" when the names do not all fit. With 10 slots, 9 items are all drawn and settings takes the
// tenth; with 10 items only 8 are drawn, then ">>" and settings. A strip too narrow for two slots
// gives 0, not a negative count.
int CZhiBiaoSwitchWnd::DrawnItemCount() const {
  const int slots = (m_nWidth - kSlotsLeft) / kSlotStep;
  const int n = int(m_items.size());
  return n >= slots ? std::max(0, slots - 2) : n;
}

void CZhiBiaoSwitchWnd::DrawTabs(CDC* dc) {
  IPalettePort& palette = PalettePort();
  CFont* old = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  const struct {
    CRect rc;
    int text;
    bool active;
  } tabs[] = {{CRect(0, 0, 60, m_nHeight), kFirstTabText, m_bFirstTab != FALSE},
              {CRect(61, 0, 137, m_nHeight), kSecondTabText, m_bFirstTab == FALSE}};
  for (const auto& t : tabs) {
    dc->FillSolidRect(&t.rc, palette.GetColor(t.active ? kActiveFill : kBackEntry));
    DrawCell(dc, LoadTextRes(UINT(t.text)), t.rc, palette.GetColor(t.active ? kActiveText : kInactiveText));
  }
  dc->SelectObject(old);
}

// Also records where the cell was drawn, which is the rect OnLButtonDown tests; each call replaces
// the one before.
void CZhiBiaoSwitchWnd::DrawSettingButton(CDC* dc, const CRect& rc) {
  IPalettePort& palette = PalettePort();
  dc->FillSolidRect(&rc, palette.GetColor(kBackEntry));
  CFont* old = dc->SelectObject(&m_font);
  dc->SetBkMode(TRANSPARENT);
  DrawCell(dc, LoadTextRes(kSettingsText), rc, palette.GetColor(kInactiveText));
  dc->SelectObject(old);
  m_rcSettings = rc;
}

void CZhiBiaoSwitchWnd::Draw(int layer, CDC* dc) {
  DrawTabs(dc);
  const int h = m_nHeight;
  if (layer != 0) {
    // The tabs come back over the layer-0 fill on every pass; so does an empty strip's settings cell.
    if (m_items.empty()) DrawSettingButton(dc, CRect(kItemStart, 0, kItemStart + kSlotWidth, h));
    return;
  }
  IPalettePort& palette = PalettePort();
  dc->FillSolidRect(0, 0, m_nWidth, h, palette.GetColor(kBackEntry));
  const LOGFONTW lf = CaptionStylePort().GetFont(0);
  CFont itemFont;
  itemFont.CreateFontIndirect(&lf);
  CFont* old = dc->SelectObject(&itemFont);
  dc->SetBkMode(TRANSPARENT);
  auto slot = [&](int i) { return CRect(kSlotsLeft + kSlotStep * i, 0, kSlotsLeft + kSlotStep * i + kSlotWidth, h); };
  const int drawn = DrawnItemCount();
  for (int i = 0; i < drawn; ++i) {
    const StripItem& item = m_items[std::size_t(i)];
    const CRect rc = slot(i);
    if (item.selected) dc->FillSolidRect(&rc, palette.GetColor(kActiveFill));
    DrawCell(dc, item.name, rc, palette.GetColor(item.selected ? kActiveText : kInactiveText));
  }
  int next = drawn;
  // Emptied on each layer-0 pass, so that once all names fit, no click can hit a ">>" cell left
  // from an earlier layout.
  m_rcMore.SetRectEmpty();
  if (drawn < int(m_items.size())) {
    m_rcMore = slot(next++);
    DrawCell(dc, u">>", m_rcMore, palette.GetColor(kInactiveText));
  }
  // itemFont is destroyed when this function returns and must be out of the DC by then;
  // DrawSettingButton selects its own font.
  dc->SelectObject(old);
  DrawSettingButton(dc, slot(next));
}

void CZhiBiaoSwitchWnd::OpenSettings() {
  if (!g_settingDialog) return;
  // The dialog belongs to the strip's chart, and once it has gone the keys are on that chart,
  // whichever window was active when the pointer pressed the cell (the floating order panel).
  CWnd* own = FindChartViewWnd(m_pScreen);
  const int changed = g_settingDialog(m_bFirstTab ? 0 : 1, own);
  if (own && ::IsWindow(own->m_hWnd) && own->IsWindowVisible()) {
    if (CWnd* top = own->GetTopLevelParent()) top->SetForegroundWindow();
    own->SetFocus();
  }
  // Only a result of 1 counts as a change. The focus has gone back to the chart by now in either
  // case.
  if (changed != 1) return;
  Rebuild();
  IMainViewServices* mainView = GetMainViewServices();
  if (!mainView) return;
  // This strip has just been rebuilt, so its own chart window is left out. The others get a posted
  // message and handle it later, in their own message processing.
  for (CWnd* wnd : mainView->CollectBusinessWnds(2))
    if (wnd && wnd != own && wnd->m_hWnd) wnd->PostMessage(kDataChangeMessage, kFormulaChangedKind, 0);
}

// Stores the visible pane count for the view's page, for the given mode and the modes numbered
// after it. With 3 panes on the K-line chart all three counts become 3; a later save of 2 from the
// intraday chart sets the intraday and tick counts to 2 and leaves the K-line count at 3. Call it
// after the indicator change, since it reads the count from the chart at that moment.
void CZhiBiaoSwitchWnd::SavePaneCounts(int mode) {
  IChartView* view = FindChartView(m_pScreen);
  if (!view) return;
  const int page = view->GetChartNumber();
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  if (mode == 0) {
    auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd);
    if (!kline) return;
    const int count = kline->GetVisiblePaneCount();
    habit->SetKLineViewCount(page, count);
    habit->SetFenshiViewCount(page, count);
    habit->SetTickViewCount(page, count);
  } else if (mode == 1) {
    auto* intraday = dynamic_cast<IIntradayChart*>(m_pFenShiWnd);
    if (!intraday) return;
    const int count = intraday->GetVisiblePaneCount();
    habit->SetFenshiViewCount(page, count);
    habit->SetTickViewCount(page, count);
  } else if (mode == 2) {
    auto* tick = dynamic_cast<ITickChart*>(m_pTickWnd);
    if (tick) habit->SetTickViewCount(page, tick->GetVisiblePaneCount());
  }
}

// `index` must be a valid position in m_items; OnLButtonDown checks this. The item is copied
// because Rebuild empties m_items, which would leave a reference dangling.
void CZhiBiaoSwitchWnd::ClickItem(int index) {
  const StripItem item = m_items[std::size_t(index)];
  const int mode = DisplayMode();
  auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd);
  const int tab = m_bFirstTab ? 0 : 1;
  // A lit main-chart formula is taken off the K-line chart by a second click. A lit formula that
  // is not a main-chart one stays as it is, and the click only rebuilds the strip.
  if (item.selected) {
    if (item.mainChart) {
      if (mode == 0 && kline) {
        kline->NotifyStripChanged(tab);
        kline->RemoveMainIndicator(item.name);
      } else if (mode == 1) {
        if (auto* intraday = dynamic_cast<IIntradayChart*>(m_pFenShiWnd)) intraday->RemoveMainIndicator(item.name);
      }
    }
  } else if (mode == 0) {
    if (kline) {
      // The chart is told which tab is in use before its indicator changes, here as in the removal
      // above.
      kline->NotifyStripChanged(tab);
      kline->SelectIndicator(item.name);
    }
    SavePaneCounts(0);
  } else if (mode == 1) {
    if (auto* intraday = dynamic_cast<IIntradayChart*>(m_pFenShiWnd)) intraday->SetSubChartIndicator(item.name);
    SavePaneCounts(1);
  } else if (mode == 2) {
    if (auto* tick = dynamic_cast<ITickChart*>(m_pTickWnd)) tick->SetSubChartIndicator(item.name);
    SavePaneCounts(2);
  }
  Rebuild();
}

void CZhiBiaoSwitchWnd::OnLButtonDown(int x, int y) {
  const POINT p{x, y};
  // Tested before the item cells, because the settings slot can have a number below the item
  // count: with 10 slots and 10 items it is slot 9, which would otherwise be taken for item 9.
  if (m_rcSettings.PtInRect(p)) {
    OpenSettings();
    return;
  }
  if (x > kItemStart) {
    if (x > m_rcSettings.right) return;
    int k = (x - kItemStart) / kSlotStep;
    // Ignores the blank space after the last name. The ">>" cell passes, since it stands in the
    // slot of the first name left out.
    if (k >= int(m_items.size())) return;
    if (m_rcMore.PtInRect(p)) {
      CMenu menu;
      menu.CreatePopupMenu();
      for (int i = DrawnItemCount(); i < int(m_items.size()); ++i) {
        const StripItem& item = m_items[std::size_t(i)];
        // Menu ids are the item index plus 1, because TrackPopupMenu with TPM_RETURNCMD returns 0
        // when nothing is chosen. Item 8 gets id 9, and the result 9 is turned back into 8 below.
        menu.AppendMenu(MF_STRING | (item.selected ? MF_CHECKED : 0), UINT_PTR(i + 1), item.name);
      }
      POINT cursor{};
      ::GetCursorPos(&cursor);
      const int chosen = int(menu.TrackPopupMenu(TPM_NONOTIFY | TPM_RETURNCMD, cursor.x, cursor.y,
                                                 m_pScreen ? m_pScreen->m_hWnd : nullptr));
      if (chosen <= 0) return;
      k = chosen - 1;
    }
    ClickItem(k);
    return;
  }
  const BOOL first = x <= 62;
  const bool changed = first != m_bFirstTab;
  m_bFirstTab = first;
  // Only the K-line chart is told of a tab change, and only when the tab really differs; a click
  // on the active tab still rebuilds the list.
  if (changed && DisplayMode() == 0)
    if (auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd)) kline->NotifyStripChanged(first ? 0 : 1);
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
  Rebuild();
}
