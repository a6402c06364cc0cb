// The main view's menus beyond loading: the trims, the analysis popup that stands in the menu bar
// while a chart is active, its indicator, formula and view-combination sub-menus (which the
// charts' own menus use too), the hot-key texts behind the item texts and the page check marks.
#include <algorithm>
#include <vector>

#include "chartview/KLineView.h"
#include "chartwnd/ChartView.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/HotKeyItem.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/KLineData.h"
#include "platform/win/qt/CursorService.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"

namespace {

// Commands the trims take out.
constexpr UINT kMenusTraditionalChinese = 32861;
constexpr UINT kMenusDeposit = 33712;
constexpr UINT kMenusCustomerCentre = 33780;
constexpr UINT kMenusDepositButton = 51056;
constexpr UINT kMenusRedBlackStyle = 33212;
constexpr UINT kMenusTradeWebPage = 33843;
constexpr UINT kMenusLiveRoom = 33778;
constexpr UINT kMenusFinanceVideo = 33846;
// Dynamic command bases of the indicator popups.
constexpr UINT kMenusMainChartBase = 41000;
// A command id is its base plus a running count, so the distance to the next base is the room a
// range has: 500 entries from 42000 before the ids reach 42500.
constexpr UINT kMenusCommonMainBase = 42000;
constexpr UINT kMenusCommonMinorBase = 42500;
constexpr UINT kMenusMinorBase = 43000;
constexpr UINT kMenusCustomBase = 45000;
constexpr UINT kMenusPageBase = 40000;
// The view-combination items.
constexpr UINT kMenusComboFirst = 33324;
// Texts.
constexpr UINT kMenusTextCustom = 4172;
constexpr UINT kMenusTextSkipped = 104;
constexpr UINT kMenusTextPrint = 4966;
constexpr UINT kMenusTextExit = 4153;
constexpr UINT kMenusTextCloseWindow = 4967;
constexpr UINT kMenusTextCombo3 = 2037;
// Positions inside the analysis popup.
constexpr int kAnalysisCommon = 3;
constexpr int kAnalysisMainChart = 4;
constexpr int kAnalysisMinor = 5;
constexpr int kAnalysisCustom = 6;
constexpr int kAnalysisCombo = 9;

// The same category in simplified and traditional characters. It is searched for as a substring,
// so a longer category name containing either spelling matches too.
const char16_t* const kMenusPressureCategories[] = {u"压力支撑指标", u"壓力支撐指標"};

int MenusFuncSwitch(const char16_t* key, int def) { return ReadClientIniInt(u"FUNCCTL", key, def); }

CString MenusItemText(CMenu* menu, int position) {
  CString text;
  menu->GetMenuString(UINT(position), text, MF_BYPOSITION);
  return text;
}

CString MenusFormulaText(const CMainView::MenuFormula& f) { return f.name + u"    " + f.description; }

// A null list means no filter. With a list, a formula whose builtIn is 0 still passes, and the
// others must be named in it.
bool MenusPassesFilter(const CMainView::MenuFormula& f, const std::vector<CString>* names) {
  return !names || f.builtIn == 0 || std::find(names->begin(), names->end(), f.name) != names->end();
}

// The display mode of a chart window; -1 for any other window.
int MenusDisplayMode(IBusinessWnd* wnd) {
  auto* chart = dynamic_cast<IChartView*>(wnd);
  return chart ? chart->GetDisplayMode() : -1;
}

}  // namespace

bool CMainView::OrdinalLess::operator()(const CString& a, const CString& b) const { return a < b; }

// A slot holds a position in the menu bar, or -1 while its popup is not there. Callers get null
// for an absent slot, an index outside 0 to 7 or a menu not loaded yet, and must test for it.
CMenu* CMainView::GetSlotPopup(int slot) const {
  if (slot < 0 || slot >= 8 || m_nMenuSlots[slot] < 0 || !m_menuMain.GetSafeHmenu()) return nullptr;
  return m_menuMain.GetSubMenu(m_nMenuSlots[slot]);
}

void CMainView::TrimLoadedMenu() {
  // Deleting by command also searches the popups below the bar, so the entry is found without
  // knowing which popup holds it.
  if (MenusFuncSwitch(u"onlychsimple", 0) != 0) m_menuMain.DeleteMenu(kMenusTraditionalChinese, MF_BYCOMMAND);
  if (CConfig::GetInstance()->IsDemo()) {
    m_menuMain.DeleteMenu(kMenusDeposit, MF_BYCOMMAND);
    m_menuMain.DeleteMenu(kMenusCustomerCentre, MF_BYCOMMAND);
  }
  // The configured deposit button stands in for the deposit entry; a menu whose entry 2 is
  // something else (the English menu, or a demo account's trimmed one) keeps it.
  CMenu* trade = GetSlotPopup(3);
  CClientConfig* config = CClientConfig::GetInstance();
  const int button = config->FindToolbarButton();
  if (trade && button > 0 && trade->GetMenuItemID(2) == kMenusDeposit)
    trade->ModifyMenu(2, MF_BYPOSITION | MF_STRING, kMenusDepositButton, config->GetToolbarButtonName(button));
}

// ---------------------------------------------------------------- the active window

void CMainView::OnActiveWindowChanged(IBusinessWnd* wnd) {
  // A K-line window brings the analysis popup in and has it rebuilt for its mode. Any other
  // window, or none, takes the popup out and hides the drawing palette. The trims at the end run
  // in both cases.
  CMainFrame* frame = GetMainFrame();
  if (wnd && wnd->GetKind() == kBusinessKindKLine) {
    // The popup stays in the menu bar while the chart is active; a chart made active again only
    // rebuilds what its mode needs.
    if (frame) frame->ShowChartMenu(TRUE);
    // The flag passed on greys the main-chart sub-menu: 0 in K-line mode, 1 in intraday and tick
    // mode. RebuildChartMenus looks up the active window itself instead of taking wnd, so wnd must
    // already be the active one here.
    const int mode = MenusDisplayMode(wnd);
    if (mode == CKLineView::kModeKLine) RebuildChartMenus(FALSE);
    else if (mode == CKLineView::kModeIntraday || mode == CKLineView::kModeTick) RebuildChartMenus(TRUE);
    UpdateMenus();
  } else if (m_nMenuSlots[2] != -1) {
    // This destroys the popup itself. The frame's kept menu is destroyed separately below, which
    // frees nothing twice because ShowChartMenu detached the popup from it.
    RemoveAnalysisPopup();
    if (frame && frame->m_hChartMenu) {
      ::DestroyMenu(frame->m_hChartMenu);
      frame->m_hChartMenu = nullptr;
    }
    UpdateMenus();
    // With no mode remembered, the next chart gets a full rebuild even if it shows the same mode
    // as the last one.
    m_nLastChartMode = -1;
    if (frame) {
      CToolBar* palette = frame->GetDrawToolBar();
      if (palette->m_hWnd) frame->ShowControlBar(palette, FALSE, TRUE);
    }
  }
  if (CMenu* system = GetSlotPopup(0)) system->DeleteMenu(kMenusRedBlackStyle, MF_BYCOMMAND);
  if (CMenu* trade = GetSlotPopup(3)) {
    trade->DeleteMenu(kMenusTradeWebPage, MF_BYCOMMAND);
    if (MenusFuncSwitch(u"mn_living", 0) == 0) trade->DeleteMenu(kMenusLiveRoom, MF_BYCOMMAND);
    if (MenusFuncSwitch(u"mn_financevideo", 1) == 0) trade->DeleteMenu(kMenusFinanceVideo, MF_BYCOMMAND);
  }
  if (MenusFuncSwitch(u"mn_rm0item", 0) != 0)
    if (CMenu* system = GetSlotPopup(0); system && system->GetMenuItemCount() >= 5)
      system->DeleteMenu(0, MF_BYPOSITION);
}

void CMainView::InsertAnalysisPopup(HMENU popup, const CString& title) {
  if (m_nMenuSlots[2] != -1 || !popup) return;
  // The popup goes right behind slot 1. With slot 1 at position 1 it lands at 2, and slots that
  // stood at 2 and 3 move to 3 and 4. Absent slots stay at -1, since -1 is never above slot 1's
  // value.
  const int at = m_nMenuSlots[1] + 1;
  if (!m_menuMain.InsertMenu(UINT(at), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title)) return;
  const int after = m_nMenuSlots[1];
  for (int& slot : m_nMenuSlots)
    if (slot > after) ++slot;
  // Set after the shift, or the loop would move the new popup's own slot as well. If the insertion
  // failed, the slot is still -1, which is how ShowChartMenu learns of it.
  m_nMenuSlots[2] = at;
}

void CMainView::RemoveAnalysisPopup() {
  const int at = m_nMenuSlots[2];
  if (at == -1) return;
  // The reverse of the shift in InsertAnalysisPopup: positions behind the popup move down by one,
  // while absent slots and slot 2 itself are not above it and stay.
  for (int& slot : m_nMenuSlots)
    if (slot > at) --slot;
  // DeleteMenu destroys the popup together with its sub-menus, so handles to them must not be used
  // afterwards.
  m_menuMain.DeleteMenu(UINT(at), MF_BYPOSITION);
  m_nMenuSlots[2] = -1;
}

// Brings the analysis popup in line with the active chart's mode. The work is skipped while the
// mode equals the last one built, so whoever removes the popup must reset m_nLastChartMode to -1.
void CMainView::RebuildChartMenus(BOOL grey) {
  IBusinessWnd* active = ::GetActiveBusinessWnd();
  const int mode = MenusDisplayMode(active);
  if (!active || mode < 0 || mode == m_nLastChartMode) return;
  ::ClipCursor(nullptr);
  // Without the popup the method leaves before the mode is remembered, so a later call for the
  // same mode tries again.
  CMenu* analysis = GetSlotPopup(2);
  if (!analysis) return;
  // The combination items are rebuilt before the hot-key pass so that the pass reaches them too.
  BuildChartComboMenu(analysis->GetSubMenu(kAnalysisCombo));
  ApplyHotKeyTexts(&m_menuMain);
  if (CMainFrame* frame = GetMainFrame()) {
    CToolBar* palette = frame->GetDrawToolBar();
    if (palette->m_hWnd) frame->ShowControlBar(palette, m_bDrawPaletteShown, TRUE);
  }
  analysis->EnableMenuItem(kAnalysisMainChart, MF_BYPOSITION | (grey ? MF_GRAYED : MF_ENABLED));
  if (mode <= CKLineView::kModeTick) {
    // Intraday mode filters by name list 0 and tick mode by list 1. K-line mode passes null and so
    // offers all formulas.
    const std::vector<CString>* names = mode == CKLineView::kModeIntraday ? &GetIndicatorNameList(0)
                                        : mode == CKLineView::kModeTick   ? &GetIndicatorNameList(1)
                                                                          : nullptr;
    // The common and main-chart lists are entries inside the sub-menus at 3 and 4, at positions 0
    // and 1. The minor and custom lists are entries 5 and 6 of the analysis popup itself, so it is
    // the parent there.
    BuildIndicatorMenu(analysis->GetSubMenu(kAnalysisCommon), 0, 0, 1, LoadLangString(4169), names);
    BuildIndicatorMenu(analysis->GetSubMenu(kAnalysisMainChart), 1, 1, 0, LoadLangString(4170), names);
    BuildIndicatorMenu(analysis, kAnalysisMinor, 0, 0, LoadLangString(4171), names);
    // Must follow a BuildIndicatorMenu call, because it lists what that call left in m_formulaMap.
    BuildCustomIndicatorMenu(analysis, kAnalysisCustom, nullptr);
  }
  UpdateMenus();
  m_nLastChartMode = mode;
}

// ---------------------------------------------------------------- the builders

void CMainView::BuildIndicatorMenu(CMenu* parent, int position, BYTE mainChart, BYTE common, const CString& title,
                                   const std::vector<CString>* names) {
  // Without a store or a parent the method leaves the old sub-menu and m_formulaMap as they were.
  CKLineData* store = CData::GetInstance()->GetKLineData();
  if (!store || !parent || !parent->GetSafeHmenu()) return;
  // The menus keep texts only: the formulas are copied while the store's lock is held.
  m_formulaMap.clear();
  {
    CFormulaRegistry& registry = store->GetFormulaRegistry();
    // The lock covers the copying alone. The registry's pointers are not used after this block,
    // and the menus are built from the copies with the lock released.
    CScopedLock lock(registry.Lock());
    for (int i = 0, n = registry.GetFormulaCount(); i < n; ++i) {
      const CFormularContent* f = registry.GetFormulaAt(i);
      // Where two formulas share a name, the first in registry order is kept.
      if (!f || m_formulaMap.count(f->name)) continue;
      m_formulaMap.emplace(f->name,
                           MenuFormula{f->name, f->description, f->category, f->isSystem, f->isCommon, f->onMainChart});
    }
  }

  // The old sub-menu is destroyed and the new one put at the same position, so the fixed positions
  // of its neighbours still hold.
  parent->DeleteMenu(UINT(position), MF_BYPOSITION);
  HMENU popup = ::CreatePopupMenu();
  if (!parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title)) {
    ::DestroyMenu(popup);
    // A popup that was not inserted has no owner, so it is destroyed here.
    return;
  }
  UINT n = 0;
  // The two flags choose the content: 0/0 gives minor indicators grouped by category, 1/0 the
  // main-chart ones, 0/1 the common ones of both sorts. The pair 1/1 matches no branch and leaves
  // the popup empty.
  if (mainChart == 0 && common == 0) {
    const std::vector<CString>& categories = GetFormulaGroupList(0);
    std::vector<HMENU> groups;
    for (std::size_t i = 0; i < categories.size(); ++i) {
      HMENU group = ::CreatePopupMenu();
      ::AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(group), categories[i]);
      // A pressure category is greyed as a whole, though its group is still filled below.
      const bool pressure = std::any_of(std::begin(kMenusPressureCategories), std::end(kMenusPressureCategories),
                                        [&](const char16_t* c) { return categories[i].Find(c) >= 0; });
      ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (pressure ? MF_GRAYED : MF_ENABLED));
      groups.push_back(group);
    }
    // Without categories the popup stays empty. The fallback to the last group below relies on
    // there being at least one.
    if (groups.empty()) return;
    const CString defaultCategory = LoadFormulaText(FormulaText::kDefaultCategory);
    for (auto& [name, f] : m_formulaMap) {
      // The default category is written into the map's copy, not into the registry's formula.
      if (f.category.IsEmpty()) f.category = defaultCategory;
      if (f.mainChart != 0 || !MenusPassesFilter(f, names)) continue;
      const auto it = std::find(categories.begin(), categories.end(), f.category);
      // A category missing from the list falls into the last group. The count runs across the
      // groups in map order: three formulas going to groups 0, 1 and 0 get 43000, 43001 and 43002,
      // so group 0 holds 43000 and 43002.
      HMENU group = it == categories.end() ? groups.back() : groups[std::size_t(it - categories.begin())];
      ::AppendMenuW(group, MF_STRING, kMenusMinorBase + n++, MenusFormulaText(f));
    }
  } else if (mainChart == 1 && common == 0) {
    for (const auto& [name, f] : m_formulaMap)
      if (f.mainChart == 1 && MenusPassesFilter(f, names))
        ::AppendMenuW(popup, MF_STRING, kMenusMainChartBase + n++, MenusFormulaText(f));
  } else if (mainChart == 0 && common == 1) {
    for (const auto& [name, f] : m_formulaMap)
      if (f.common != 0 && f.mainChart != 0 && MenusPassesFilter(f, names))
        ::AppendMenuW(popup, MF_STRING, kMenusCommonMainBase + n++, MenusFormulaText(f));
    ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    // The count is not restarted after the separator: with three main-chart entries above, the
    // first entry here is 42503.
    for (const auto& [name, f] : m_formulaMap)
      if (f.common != 0 && f.mainChart == 0 && MenusPassesFilter(f, names))
        ::AppendMenuW(popup, MF_STRING, kMenusCommonMinorBase + n++, MenusFormulaText(f));
  }
}

// Lists the formulas whose builtIn is 0 from the map the last BuildIndicatorMenu call filled. The
// name list is not used, so each chart mode gets the same entries.
void CMainView::BuildCustomIndicatorMenu(CMenu* parent, int position, const std::vector<CString>*) {
  if (!parent || !parent->GetSafeHmenu()) return;
  parent->DeleteMenu(UINT(position), MF_BYPOSITION);
  HMENU popup = ::CreatePopupMenu();
  if (!parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                          LoadLangString(kMenusTextCustom))) {
    ::DestroyMenu(popup);
    return;
  }
  UINT n = 0;
  for (const auto& [name, f] : m_formulaMap)
    if (f.builtIn == 0) ::AppendMenuW(popup, MF_STRING, kMenusCustomBase + n++, MenusFormulaText(f));
  // With nothing to list, the entry stays in place but greyed, which keeps the positions behind it
  // unchanged.
  if (n == 0) parent->EnableMenuItem(UINT(position), MF_BYPOSITION | MF_GRAYED);
}

void CMainView::BuildChartComboMenu(CMenu* combo) {
  auto* chart = dynamic_cast<CKLineView*>(::GetActiveBusinessWnd());
  if (!combo || !combo->GetSafeHmenu() || !chart) return;
  const int panes = chart->GetVisiblePaneCount();
  // K-line mode offers five combinations whatever is showing. The other modes go by their visible
  // panes: three panes add the third entry, while one, two or four leave just the first two, which
  // are never removed.
  const int n = chart->GetDisplayMode() == CKLineView::kModeKLine ? 5 : panes;
  while (combo->GetMenuItemCount() > 2) combo->DeleteMenu(2, MF_BYPOSITION);
  if (n == 3 || n == 5) combo->AppendMenu(MF_STRING, kMenusComboFirst + 2, LoadLangString(kMenusTextCombo3));
  if (n == 5)
    for (UINT i = 3; i < 5; ++i) combo->AppendMenu(MF_STRING, kMenusComboFirst + i, LoadLangString(kMenusTextCombo3 + i - 2));
  // Only the current combination carries the mark.
  for (UINT i = 0; i < combo->GetMenuItemCount(); ++i) combo->CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
  // Entry positions start at 0, so two visible panes mark position 1.
  if (panes >= 1) combo->CheckMenuItem(UINT(panes - 1), MF_BYPOSITION | MF_CHECKED);
  UpdateMenus();
}

// ---------------------------------------------------------------- hot keys and pages

void CMainView::ApplyHotKeyTexts(CMenu* menu) {
  if (!menu || !menu->GetSafeHmenu()) return;
  const CString skipped = LoadLangString(kMenusTextSkipped);
  for (int i = 0, count = int(menu->GetMenuItemCount()); i < count; ++i) {
    const UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
    if (state == kNoMenuItem || (state & MF_SEPARATOR)) continue;
    const CString original = MenusItemText(menu, i);
    CString text = original;
    // The old key text is cut off first, so repeated passes do not pile up: an item reading
    // "Name", a tab and "F5" is looked up as "Name".
    if (const int tab = text.Find(u'\t'); tab >= 0) text = text.Left(tab);
    HMENU sub = ::GetSubMenu(menu->GetSafeHmenu(), i);
    if (text != skipped) {
      // An entry whose key was taken away loses its old key text too.
      GetHotKeyText(text);
      if (text != original) {
        // ModifyMenu sets the state anew, so the check mark and greying are handed back to it.
        const UINT keep = state & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
        if (sub) menu->ModifyMenu(UINT(i), MF_BYPOSITION | MF_POPUP | keep, reinterpret_cast<UINT_PTR>(sub), text);
        else menu->ModifyMenu(UINT(i), MF_BYPOSITION | MF_STRING | keep, menu->GetMenuItemID(i), text);
      }
    }
    // Sub-menus are walked even when the entry's own text was skipped or unchanged.
    if (sub) ApplyHotKeyTexts(CMenu::FromHandle(sub));
  }
}

// Appends a tab and the keys to the text and returns TRUE, or returns FALSE with the text
// untouched. The configured list is tried first, so a key set there wins over the fixed ones
// below.
BOOL CMainView::GetHotKeyText(CString& text) {
  HotKeyList list;
  CConfig::GetInstance()->GetHotKeyList(list);
  // The reversed-axis item is named "启用" in the menus and after its function in the key list.
  CString name = text;
  if (name == u"启用") name = u"坐标反转";
  else if (name == u"啟用") name = u"座標反轉";
  // The replaced name serves the search alone; the keys are appended to the text as the menu shows
  // it.
  for (const auto& item : list) {
    if (!item || name != CString(item->name)) continue;
    text = text + u"\t" + CString(item->keys);
    return TRUE;
  }
  struct Fixed {
    UINT textId;
    const char16_t* keys;
  };
  static constexpr Fixed kFixed[] = {
      {kMenusTextPrint, u"\tCtrl+P"}, {kMenusTextExit, u"\tCtrl+Alt+X"}, {kMenusTextCloseWindow, u"\tCtrl+F4"}};
  for (const Fixed& f : kFixed)
    if (text == LoadLangString(f.textId)) {
      text += f.keys;
      return TRUE;
    }
  return FALSE;
}

void CMainView::CheckPageMenuItem(CMenu* menu, CString name) {
  if (!menu || !menu->GetSafeHmenu()) return;
  // The items carry shown names, so the given name is converted before it is compared with them.
  name = ShownPageName(name);
  for (int i = 0, count = int(menu->GetMenuItemCount()); i < count; ++i) {
    const UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
    // An old mark is cleared before the comparison, so the current page's item ends up checked
    // even if it was checked already.
    if (state != kNoMenuItem && (state & MF_CHECKED)) menu->CheckMenuItem(UINT(i), MF_BYPOSITION | MF_UNCHECKED);
    if (MenusItemText(menu, i) == name) menu->CheckMenuItem(UINT(i), MF_BYPOSITION | MF_CHECKED);
  }
  // Both names are stored in the shown form, even when no item matched.
  m_strMenuPageName = name;
  m_strPageName = name;
}

void CMainView::BuildPageMenu(CMenu* parent, int position) {
  if (!parent || !parent->GetSafeHmenu()) return;
  // The title is read before the deletion, since it goes with the old entry and the new one needs
  // it.
  const CString title = MenusItemText(parent, position);
  parent->DeleteMenu(UINT(position), MF_BYPOSITION);
  HMENU popup = ::CreatePopupMenu();
  if (!parent->InsertMenu(UINT(position), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), title)) {
    ::DestroyMenu(popup);
    return;
  }
  UINT n = 0;
  // The id follows the page's place in m_pageList: the third page gets 40002. A reordered list
  // therefore needs this menu built again.
  for (const _LayoutInfo& page : m_pageList) {
    const UINT check = SamePageName(page.name, m_strPageName) ? MF_CHECKED : MF_UNCHECKED;
    ::AppendMenuW(popup, MF_STRING | check, kMenusPageBase + n++, ShownPageName(page.name));
  }
}

// ---------------------------------------------------------------- the frame's half

void CMainFrame::ShowChartMenu(BOOL show) {
  CMainView* view = GetMainView();
  if (!view) return;
  if (!show) {
    // A slot of -1 means the popup is already out, so repeated calls do nothing.
    if (view->m_nMenuSlots[2] == -1) return;
    view->RemoveAnalysisPopup();
    if (m_hChartMenu) ::DestroyMenu(m_hChartMenu);
    m_hChartMenu = nullptr;
    view->UpdateMenus();
    view->m_nLastChartMode = -1;
    if (m_wndDrawTool.m_hWnd) ShowControlBar(&m_wndDrawTool, FALSE, TRUE);
    return;
  }
  // A popup already in the bar is kept as it is; adapting it to another mode is left to
  // RebuildChartMenus.
  if (view->m_nMenuSlots[2] != -1) return;
  UINT id = 178;
  switch (CLangPublic::GetInstance()->GetLanguage()) {
    case 1: id = 441; break;
    case 2: id = 1428; break;
    default: break;
  }
  HMENU menu = LoadLangMenuHandle(id);
  HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (!popup) {
    if (menu) ::DestroyMenu(menu);
    view->UpdateMenus();
    return;
  }
  // The main menu owns the popup from here on: taken out of the kept menu, it is destroyed once.
  ::RemoveMenu(menu, 0, MF_BYPOSITION);
  // InsertAnalysisPopup returns nothing, so success is read from slot 2. After a failure neither
  // menu has an owner, and both are destroyed here.
  view->InsertAnalysisPopup(popup, LoadLangString(4168));
  if (view->m_nMenuSlots[2] == -1) {
    ::DestroyMenu(popup);
    ::DestroyMenu(menu);
    view->UpdateMenus();
    return;
  }
  // The previously kept menu is released once the new popup is in the bar, so a failure above
  // leaves m_hChartMenu unchanged.
  if (m_hChartMenu) ::DestroyMenu(m_hChartMenu);
  m_hChartMenu = menu;
  const int mode = MenusDisplayMode(::GetActiveBusinessWnd());
  // Fills the four indicator lists for the three chart modes. The combination entries, the greying
  // and the hot-key texts are not done here but in RebuildChartMenus.
  if (mode >= CKLineView::kModeKLine && mode <= CKLineView::kModeTick) {
    const std::vector<CString>* names = mode == CKLineView::kModeIntraday ? &GetIndicatorNameList(0)
                                        : mode == CKLineView::kModeTick   ? &GetIndicatorNameList(1)
                                                                          : nullptr;
    CMenu* analysis = CMenu::FromHandle(popup);
    view->BuildIndicatorMenu(analysis->GetSubMenu(kAnalysisCommon), 0, 0, 1, LoadLangString(4169), names);
    view->BuildIndicatorMenu(analysis->GetSubMenu(kAnalysisMainChart), 1, 1, 0, LoadLangString(4170), names);
    view->BuildIndicatorMenu(analysis, kAnalysisMinor, 0, 0, LoadLangString(4171), names);
    view->BuildCustomIndicatorMenu(analysis, kAnalysisCustom, nullptr);
  }
  view->UpdateMenus();
}
