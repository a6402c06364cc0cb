// The title bar's menus and captions: product categories and lists, the product, period,
// drawing-style, indicator and price-line menus, and the captions that follow the chart.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "chartwnd/ChartProductPort.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/ChartWindows.h"
#include "chartwnd/MainViewServices.h"
#include "chartwnd/TitleWnd.h"
#include "chartwnd/VirtualScreen.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "marketdata/MarketHelpers.h"
#include "platform/lexora/TextRes.h"

namespace {

// Used in three ways: as a [BLOCK] id, as the key in both product maps, and as the set number
// given to GetCodeSet. It is numerically the smallest category key used here, so without the
// ranking in ShowProductMenu it would be listed first.
constexpr int kWatchCategory = 255;
constexpr int kTitleWndMenusReferenceCategory = 525059;  // listed last, above the watch list
constexpr int kSortedByCodeSet = 525058;    // sorted by the code set's values
constexpr int kSplitCategory = 525063;      // split into submenus of 50
// Together these cap a split category at 500 listed products; ShowProductMenu logs when a category
// holds more.
constexpr int kSplitSize = 50, kSplitMenus = 10;
constexpr int kWatchBlockText = 60066;
constexpr int kMaxBlockEntries = 1000;      // [BLOCK] is read until an id of 0; a bound all the same

// The period entries: caption source and K-line period kind (0 for 12-14).
struct PeriodEntry {
  int entry;
  const char16_t* count;  // "1", "3", ... followed by Lexora 7485; null for the others
  int lexora;             // Lexora text, or 0
  int lang;               // language string, or 0
  int kind;
};
// SetPeriodCaption compares the selected entry with the number of captions, so the custom entry
// must stay the last one and carry the number 14, equal to the table's length. Kinds must be
// unique among entries 1-11, because IsPeriodKind returns the first match.
constexpr PeriodEntry kPeriods[] = {
    {1, u"1", 7485, 0, 35},  {2, u"3", 7485, 0, 36},  {3, u"5", 7485, 0, 1},     {4, u"15", 7485, 0, 2},
    {5, u"30", 7485, 0, 3},  {6, u"60", 7485, 0, 4},  {7, nullptr, 0, 2026, 37}, {8, nullptr, 0, 2027, 38},
    {9, nullptr, 0, 2028, 5}, {10, nullptr, 0, 2029, 6}, {11, nullptr, 0, 2030, 7}, {12, nullptr, 33427, 0, 0},
    {13, nullptr, 33430, 0, 0}, {14, nullptr, 33433, 0, 0},
};

// The drawing styles: type = index, caption (Lexora) and command.
struct StyleEntry {
  int lexora;
  UINT command;
};
constexpr StyleEntry kStyles[] = {{7657, 33471},  {63535, 33472}, {63517, 33473}, {63520, 33480},
                                  {63523, 33474}, {63526, 33478}, {63529, 33477}};

// The categories the account state value hides from the product menu.
bool IsHiddenCategory(int category, int accountState) {
  // This hides categories from the menu only. The product maps keep them, so SetProduct still
  // finds a caption for a product in a hidden category.
  switch (accountState) {
    case 2: return category == 525058 || category == 525062;
    case 3:
    case 5: return category == 525058 || (category >= 525060 && category <= 525063);
    case 4: return category == 525062;
    default: return false;
  }
}

// The company mode is a mask of product families, sign-extended to the 64-bit mask of an entry.
bool SharesCompanyBit(const CodeDictItem& entry, int companyMode) {
  const std::uint64_t mask = std::uint64_t(entry.uMaskHigh) << 32 | entry.uMaskLow;
  // A mode of -1 becomes 64 set bits and matches every entry with a nonzero mask, while a mode of
  // 4 tests bit 2 alone. An entry whose mask is 0 never matches.
  return (std::uint64_t(std::int64_t(companyMode)) & mask) != 0;
}

// The three type bytes are read lowest first: bytes 2, 3, 8 give 2 + 768 + 524288 = 525058, the
// category sorted by its code set.
int CategoryOf(const CodeDictItem& entry) { return entry.byType[0] | entry.byType[1] << 8 | entry.byType[2] << 16; }

}  // namespace

void CTitleWnd::Remember(int& selected, int& previous, int value) {
  // The first value also becomes its own predecessor, so a later restore has something to return
  // to. From -1, remembering 3 gives previous 3 and selected 3; remembering 14 next gives previous
  // 3 and selected 14.
  previous = selected == -1 ? value : selected;
  selected = value;
}

UINT CTitleWnd::TrackUnder(HMENU menu, const CPngButtonEx& button, UINT flags, HWND owner) const {
  RECT rc{};
  if (button.m_hWnd) button.GetWindowRect(&rc);
  // With TPM_RETURNCMD the result is the chosen id, or 0 when the menu is dismissed. Without that
  // flag it only reports success, and the choice reaches the owner window as WM_COMMAND.
  return UINT(::TrackPopupMenu(menu, flags, rc.left, rc.bottom + 1, 0, owner, nullptr));
}

// --- products

void CTitleWnd::LoadBlockConfig() {
  IChartProductPort& port = ChartProductPort();
  for (int i = 1; i <= kMaxBlockEntries; ++i) {
    const int id = ReadClientIniInt(u"BLOCK", FormatString(u"blockid%d", i), clientini::kBlockIdDefault);
    if (id == 0) break;
    if (!ReadClientIniInt(u"BLOCK", FormatString(u"blockshow%d", i), clientini::kBlockShowDefault)) continue;
    if (id != kWatchCategory && port.CountTradableCodes(id) < 1) continue;
    // Indexing creates an empty list only where the category is absent, so repeated calls keep the
    // products already loaded. SetProduct runs this each time, which lets a category join later,
    // once it has a tradable code. Both maps must get the same keys, since AddProduct checks only
    // the first.
    m_productsByCode[id];
    m_productsByOrder[id];
  }
}

void CTitleWnd::AddProduct(int category, int codeId, int sortKey, const CString& label) {
  // Products of categories that LoadBlockConfig did not admit are dropped here. Without this test
  // the indexing below would create the category and show it in the menu.
  if (!m_productsByCode.count(category)) return;
  const ProductLabel product{codeId, sortKey, label};
  m_productsByCode[category][codeId] = product;
  // The multimap keeps products that share a sort key side by side, whereas the map by code holds
  // one product per code.
  m_productsByOrder[category].emplace(sortKey, product);
}

void CTitleWnd::BuildProductLists() {
  // Only the lists are emptied. Erasing the categories themselves would make AddProduct reject
  // every product that follows.
  for (auto& [category, list] : m_productsByCode) list.clear();
  for (auto& [category, list] : m_productsByOrder) list.clear();

  IChartProductPort& port = ChartProductPort();
  const int companyMode = port.GetCompanyMode();
  // Name mode 0 is the dictionary's first name, which follows the interface language: the
  // trading store is asked for the name of that language.
  const int mode = CConfig::GetInstance()->GetSymbolNameMode();
  const int selector = mode == 0 ? GetCurrentLanguage() : mode;
  std::map<int, int> orderSet;
  bool orderSetRead = false;
  // The dictionary arrives as a copy: the trading store is asked without the dictionary's lock.
  for (const CodeDictItem& entry : port.CopyDictionary()) {
    if (!SharesCompanyBit(entry, companyMode)) continue;
    const std::string symbol = UnpackCode3(DWORD(entry.nCodeId));
    ChartProductFacts facts;
    // Only the result matters here: the facts are not read, and a dictionary entry the store does
    // not know is skipped.
    if (!port.FindProduct(symbol, &facts)) continue;
    const CString label = port.GetProductShortName(selector, symbol);
    if (!port.IsCodeTradable(entry.nCodeId)) continue;
    const int category = CategoryOf(entry);
    int sortKey = entry.nCodeId;
    if (category == kSortedByCodeSet) {
      // The code set is fetched at most once, and only if a product of this category turns up. A
      // code the set does not contain keeps its own id as sort key.
      if (!orderSetRead) orderSet = port.GetCodeSet(kSortedByCodeSet), orderSetRead = true;
      if (auto it = orderSet.find(entry.nCodeId); it != orderSet.end()) sortKey = it->second;
    }
    AddProduct(category, entry.nCodeId, sortKey, label);
  }

  if (m_productsByCode.count(kWatchCategory)) {
    const std::map<int, int> watchSet = port.GetCodeSet(kWatchCategory);
    for (int code : port.GetWatchBlockCodes(LoadTextRes(kWatchBlockText))) {
      const std::string symbol = UnpackCode3(DWORD(code));
      ChartProductFacts facts;
      if (!port.FindProduct(symbol, &facts)) continue;
      auto it = watchSet.find(code);
      const int v = it != watchSet.end() ? it->second : code;
      // The negated key reverses the order: values 3 and 5 become -4 and -6, so the product with
      // value 5 is listed first. Watch-list products are not put through the company mask or
      // tradable tests used above, only the lookup in the store.
      AddProduct(kWatchCategory, code, -1 - v, port.GetProductShortName(selector, symbol));
    }
  }

  if (IChartView* view = View()) SetProduct(view->GetProductId());
}

void CTitleWnd::ShowProductMenu(BOOL rebuildOnly) {
  // This must come before the menu is built: it refills the lists and, through SetProduct, sets
  // the selected product that decides which item gets the check mark.
  BuildProductLists();
  const int accountState = CConfig::GetInstance()->Parked().productType;

  CMenu menu;
  menu.CreatePopupMenu();
  std::vector<int> order;
  for (const auto& [category, list] : m_productsByOrder) {
    if (list.empty() || IsHiddenCategory(category, accountState)) continue;
    order.push_back(category);
  }
  // The reference quotes and then the watch list go last.
  auto rank = [](int c) { return c == kTitleWndMenusReferenceCategory ? 1 : c == kWatchCategory ? 2 : 0; };
  // Stability keeps ascending category order within a rank: 255, 525058, 525059, 525060 becomes
  // 525058, 525060, 525059, 255.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });

  for (int category : order) {
    const auto& list = m_productsByOrder[category];
    auto fill = [&](HMENU popup, auto first, auto last) {
      for (auto it = first; it != last; ++it) {
        const ProductLabel& p = it->second;
        ::AppendMenuW(popup, MF_STRING | (p.codeId == m_nSelectedProduct ? MF_CHECKED : 0), UINT_PTR(p.codeId),
                      p.label.GetString());
      }
    };
    HMENU head = ::CreatePopupMenu();
    if (category == kSplitCategory && int(list.size()) > kSplitSize) {
      const int total = int(list.size());
      // The division rounds up: 120 products give (120 + 49) / 50 = 3 submenus holding 50, 50 and
      // 20. With 600 the result 12 is cut to 10. A list of exactly 50 never gets here and stays a
      // single menu.
      const int chunks = std::min(kSplitMenus, (total + kSplitSize - 1) / kSplitSize);
      if (total > kSplitSize * kSplitMenus)
        WriteLog(1, u"CTitleWnd: %d products in category %d, %d listed", total, category, kSplitSize * kSplitMenus);
      // Built from the last submenu back, so that each "更多" can open its successor.
      HMENU next = nullptr;
      for (int chunk = chunks - 1; chunk >= 0; --chunk) {
        // The first chunk fills the popup that hangs under the category name; each later one is
        // reached through the item its predecessor places above its own products.
        HMENU sub = chunk == 0 ? head : ::CreatePopupMenu();
        if (next) ::AppendMenuW(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(next), LanguageText(u"更多", u"更多", u"More"));
        auto first = std::next(list.begin(), chunk * kSplitSize);
        auto last = std::next(list.begin(), std::min(total, (chunk + 1) * kSplitSize));
        fill(sub, first, last);
        next = sub;
      }
    } else {
      fill(head, list.begin(), list.end());
    }
    ::AppendMenuW(menu.m_hMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(head),
                  CClientConfig::GetInstance()->GetBlockNameById(category).GetString());
  }
  if (rebuildOnly) return;

  const int chosen = int(TrackUnder(menu.m_hMenu, m_btnProduct, TPM_RETURNCMD | TPM_NONOTIFY, ScreenHwnd()));
  IChartView* view = View();
  // Product codes double as menu ids, so 0 means that the menu was dismissed.
  if (chosen <= 0 || !view) return;
  view->ChangeProduct(chosen, 0);
  if (!view->GetLinkage()) return;
  IMainViewServices* mainView = GetMainViewServices();
  if (!mainView) return;
  // With linkage on, the choice spreads to the other chart views. The cast passes over windows
  // that are not chart views, and views already on this product are left alone.
  for (CWnd* wnd : mainView->CollectBusinessWnds(2)) {
    auto* other = dynamic_cast<IChartView*>(wnd);
    if (other && other != view && other->GetProductId() != chosen) other->ChangeProduct(chosen, 0);
  }
  if (mainView->HasQuoteWindow()) mainView->ShowCode(chosen, 0);
}

void CTitleWnd::SetProduct(int productId) {
  LoadBlockConfig();
  Remember(m_nSelectedProduct, m_nPreviousProduct, productId);
  for (const auto& [category, list] : m_productsByCode) {
    auto it = list.find(productId);
    if (it == list.end()) continue;
    const CString& label = it->second.label;
    const int dot = label.Find(u'.');
    // The label is cut at its first dot only if at least two characters precede it: "AB.C" shows
    // "AB", while "A.BC" stays whole.
    SetCaption(m_btnProduct, dot >= 2 ? label.Left(dot) : label);
    return;
  }
  // From here on the product is in none of the category lists, so its caption comes from the
  // dictionary. Id 0 has been remembered as the selection but leaves the old caption standing.
  if (productId == 0) return;
  IChartProductPort& port = ChartProductPort();
  CodeDictItem entry;
  if (!port.GetOneDict(productId, &entry)) return;
  const int selector = CConfig::GetInstance()->GetSymbolNameMode();
  CString caption = selector == 1 ? entry.strNameBig5 : selector == 2 ? entry.strNameEn : entry.strName;
  if (selector == 2) {
    ChartProductFacts facts;
    if (port.FindProduct(UnpackCode3(DWORD(productId)), &facts) && facts.kind == 2) {
      CString converted;
      // If the conversion fails, the part of the store's name after its last slash is used
      // instead.
      caption = port.ConvertFuturesCode(&converted, entry.strNameEn) ? converted : AfterLastSlash(facts.name);
    }
  }
  SetCaption(m_btnProduct, caption);
}

// --- periods

void CTitleWnd::BuildPeriodCaptions() {
  // Rebuilding from scratch picks up a changed interface language, which is why ShowPeriodMenu
  // does it on each call. The other callers build only when the map is empty.
  m_periodCaptions.clear();
  for (const PeriodEntry& p : kPeriods) {
    CString caption;
    if (p.count) caption = CString(p.count) + LoadTextRes(UINT(p.lexora));
    else if (p.lexora) caption = LoadTextRes(UINT(p.lexora));
    else caption = LoadLangString(UINT(p.lang));
    m_periodCaptions[p.entry] = caption;
  }
}

bool CTitleWnd::IsPeriodKind(int kind, int* entry) const {
  // Entries 12-14 carry kind 0 and are skipped, otherwise a kind of 0 would be taken for the
  // intraday entry. The output is written only on a match.
  for (const PeriodEntry& p : kPeriods)
    if (p.kind != 0 && p.kind == kind) return *entry = p.entry, true;
  return false;
}

CString CTitleWnd::CustomPeriodCaption(int kind, int count) const {
  // These kinds do not occur in the period table. Kind 15 with count 3 reads "3日", or "3D" in
  // English; any other kind, such as the initial 0, falls back to the caption of entry 14.
  switch (kind) {
    case 16: return FormatString(u"%d%s", count, LoadTextRes(7485).GetString());
    case 17: return FormatString(u"%d%s", count, LoadTextRes(7488).GetString());
    case 15: return FormatString(LanguageText(u"%d日", u"%d日", u"%dD").GetString(), count);
    default: return LoadTextRes(33433);
  }
}

void CTitleWnd::ShowPeriodMenu(BOOL captionOnly) {
  BuildPeriodCaptions();
  if (captionOnly) {
    // A selection of -1 (none yet) or 0 (a custom period on display) has no entry in the map, so
    // the button keeps its text.
    if (auto it = m_periodCaptions.find(m_nSelectedPeriod); it != m_periodCaptions.end())
      SetCaption(m_btnPeriod, it->second);
    return;
  }
  CMenu menu;
  menu.CreatePopupMenu();
  for (const auto& [entry, caption] : m_periodCaptions)
    menu.AppendMenu(MF_STRING | (entry == m_nSelectedPeriod ? MF_CHECKED : 0), UINT_PTR(entry), caption.GetString());
  const int chosen = int(TrackUnder(menu.m_hMenu, m_btnPeriod, TPM_RETURNCMD | TPM_NONOTIFY, ScreenHwnd()));
  if (chosen <= 0) return;
  OnClick(chosen);
  // Choosing 14 while 3 is selected leaves previous 3 and selected 14. SetPeriodCaption recognises
  // the 14 as a pending custom period, and RestorePeriodCaption uses the 3 if it is cancelled.
  Remember(m_nSelectedPeriod, m_nPreviousPeriod, chosen);
  SetCaption(m_btnPeriod, m_periodCaptions[chosen]);
}

void CTitleWnd::RunPeriodEntry(int entry) {
  IChartView* view = View();
  if (!view) return;
  const int chart = view->GetChartNumber();
  if (entry == kCustomEntry) {
    // The custom entry only sends the command to the view and returns before the setting is
    // written, so MinuteType receives just the entries 1-13 from here.
    PostToView(WM_COMMAND, kCustomPeriodCommand, 0);
    return;
  }
  if (entry == kIntradayEntry || entry == kTickEntry) {
    view->SwitchChartMode(entry == kIntradayEntry ? 1 : 2);
    SetChartInt(chart, u"MinuteType", entry);
    return;
  }
  // The view is brought into K-line mode before the chart window is given its new period.
  if (view->GetDisplayMode() != 0) view->SwitchChartMode(0);
  for (const PeriodEntry& p : kPeriods)
    if (p.entry == entry)
      if (auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd)) kline->SetPeriod(p.kind, TRUE);
  SetChartInt(chart, u"MinuteType", entry);
}

void CTitleWnd::SelectPeriod(int entry) {
  // The custom entry is refused because it stands for a command to the view, not for a period that
  // can be applied directly.
  if (entry < 1 || entry > kTickEntry) return;
  // Without this, the indexing below would insert an empty caption and change the map's size,
  // which SetPeriodCaption relies on being 14.
  if (m_periodCaptions.empty()) BuildPeriodCaptions();
  OnClick(entry);
  Remember(m_nSelectedPeriod, m_nPreviousPeriod, entry);
  SetCaption(m_btnPeriod, m_periodCaptions[entry]);
}

void CTitleWnd::SetPeriodCaption(int periodKind, int count) {
  m_nPeriodKind = periodKind;
  m_nPeriodCount = count;
  if (m_periodCaptions.empty()) BuildPeriodCaptions();
  int entry = 0;
  // The size equals the number of the custom entry. While 14 is selected, even a kind from the
  // table is shown as a custom caption with its count; otherwise kind 2 selects entry 4.
  if (m_nSelectedPeriod != int(m_periodCaptions.size()) && IsPeriodKind(periodKind, &entry)) {
    Remember(m_nSelectedPeriod, m_nPreviousPeriod, entry);
    SetCaption(m_btnPeriod, m_periodCaptions[entry]);
    return;
  }
  m_nPreviousPeriod = m_nSelectedPeriod == -1 ? 0 : m_nSelectedPeriod;
  // Zero marks a custom period on display. It matches no menu entry, so the period menu then opens
  // without a check mark.
  m_nSelectedPeriod = 0;
  SetCaption(m_btnPeriod, CustomPeriodCaption(periodKind, count));
}

void CTitleWnd::RestorePeriodCaption() {
  // A previous value of 0 means that a custom period was showing before, so the caption is rebuilt
  // below from the stored kind and count.
  if (m_periodCaptions.count(m_nPreviousPeriod)) {
    m_nSelectedPeriod = m_nPreviousPeriod;
    SetCaption(m_btnPeriod, m_periodCaptions[m_nPreviousPeriod]);
    return;
  }
  m_nPreviousPeriod = m_nSelectedPeriod == -1 ? 0 : m_nSelectedPeriod;
  m_nSelectedPeriod = 0;
  SetCaption(m_btnPeriod, CustomPeriodCaption(m_nPeriodKind, m_nPeriodCount));
}

void CTitleWnd::UpdateModeCaption() {
  // This refreshes the captions in the current language first; the mode below then replaces the
  // button's text where it has its own.
  ShowPeriodMenu(TRUE);
  IChartView* view = View();
  if (!view) return;
  switch (view->GetDisplayMode()) {
    case 0:
      // The stored count is handed back unchanged, because the chart is asked for its period kind
      // only.
      if (auto* kline = dynamic_cast<IKLineChart*>(m_pKLineWnd)) SetPeriodCaption(kline->GetPeriodKind(), m_nPeriodCount);
      break;
    case 1:
      Remember(m_nSelectedPeriod, m_nPreviousPeriod, kIntradayEntry);
      SetCaption(m_btnPeriod, LoadTextRes(33427));
      break;
    case 2:
      Remember(m_nSelectedPeriod, m_nPreviousPeriod, kTickEntry);
      SetCaption(m_btnPeriod, LoadTextRes(33430));
      break;
    case 3:
      // Here only the text changes; the selected and previous entries stay as they were.
      SetCaption(m_btnPeriod, LoadTextRes(33433));
      break;
    default:
      break;
  }
}

// --- drawing style

void CTitleWnd::ShowStyleMenu(BOOL captionOnly) {
  CMenu menu;
  menu.CreatePopupMenu();
  for (const StyleEntry& s : kStyles)
    menu.AppendMenu(MF_STRING | (int(s.command) == m_nSelectedStyle ? MF_CHECKED : 0), s.command,
                    LoadTextRes(UINT(s.lexora)).GetString());
  if (captionOnly) {
    for (const StyleEntry& s : kStyles)
      if (int(s.command) == m_nSelectedStyle) SetCaption(m_btnStyle, LoadTextRes(UINT(s.lexora)));
    return;
  }
  const int chosen = int(TrackUnder(menu.m_hMenu, m_btnStyle, TPM_RETURNCMD | TPM_NONOTIFY, ScreenHwnd()));
  if (chosen <= 0) return;
  Remember(m_nSelectedStyle, m_nPreviousStyle, chosen);
  for (const StyleEntry& s : kStyles)
    if (int(s.command) == chosen) SetCaption(m_btnStyle, LoadTextRes(UINT(s.lexora)));
  if (IChartView* view = View()) view->SetKlineTypeByCommand(UINT(chosen));
}

void CTitleWnd::SetKlineType(int type) {
  if (type < 0 || type >= int(std::size(kStyles))) return;
  // The type must go through the table because the commands do not run in step with it: type 3 is
  // 33480, while 33474 belongs to type 4. The view is not told, as this call only mirrors a style
  // already in force.
  Remember(m_nSelectedStyle, m_nPreviousStyle, int(kStyles[type].command));
  SetCaption(m_btnStyle, LoadTextRes(UINT(kStyles[type].lexora)));
}

// --- menus of the view's commands

void CTitleWnd::ShowIndicatorMenu() {
  IChartView* view = View();
  CWnd* viewWnd = ViewWnd();
  const int mode = ViewMode();
  if (!view || mode < 0 || mode > 2) return;
  const bool kline = mode == 0;
  CMenu* root = LoadLangMenu(kline ? 105 : 183);
  if (!root) return;
  // The handle is kept so that the whole menu, submenus included, can be destroyed at the end even
  // if the expected submenu is not found.
  HMENU rootHandle = root->m_hMenu;
  CMenu* first = root->GetSubMenu(0);
  // Submenus are addressed by position, so inserting or removing items ahead of them in menu 105
  // or 183 means changing the 10 or the 5.
  CMenu* indicators = first ? first->GetSubMenu(kline ? 10 : 5) : nullptr;
  if (indicators) {
    if (IMainViewServices* mainView = GetMainViewServices()) {
      if (kline) {
        mainView->BuildIndicatorMenu(indicators, 0, 1, 0, LoadLangString(6068), nullptr);
        mainView->BuildIndicatorMenu(indicators, 1, 0, 0, LoadLangString(6069), nullptr);
        mainView->BuildIndicatorMenu(indicators, 2, 0, 1, LoadLangString(6070), nullptr);
        mainView->BuildPageMenu(indicators, 3);
      } else {
        const std::vector<CString> names =
            mode == 1 ? view->GetIntradayIndicatorNames() : view->GetTickIndicatorNames();
        mainView->BuildIndicatorMenu(indicators, 0, 0, 0, LoadLangString(6069), &names);
        mainView->BuildIndicatorMenu(indicators, 1, 0, 1, LoadLangString(6070), &names);
        mainView->BuildPageMenu(indicators, 2);
      }
    }
    const UINT chosen =
        TrackUnder(indicators->m_hMenu, m_btnIndicator, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, viewWnd->m_hWnd);
    // A page of the page menu is the main view's to open (its ids overlap the chart's own
    // commands); any other pick is the view's command, as the menu's owner would hear it.
    IMainViewServices* mainView = GetMainViewServices();
    if (chosen >= IMainViewServices::kPageMenuFirst && chosen <= IMainViewServices::kPageMenuLast && mainView)
      mainView->OpenListedPage(int(chosen - IMainViewServices::kPageMenuFirst));
    else if (chosen > 0)
      ::PostMessageW(viewWnd->m_hWnd, WM_COMMAND, MAKEWPARAM(WORD(chosen), 0), 0);
  }
  ::DestroyMenu(rootHandle);
}

void CTitleWnd::ShowSettingsMenu() {
  IChartView* view = View();
  CWnd* viewWnd = ViewWnd();
  const int mode = ViewMode();
  if (!view) return;
  CMenu* root = LoadLangMenu(CTextRes::GetInstance()->GetLangType() == 0 ? 116 : 199);
  if (!root) return;
  HMENU rootHandle = root->m_hMenu;
  if (CMenu* popup = root->GetSubMenu(0)) {
    // The items are found by command id, so their order within the menu does not matter.
    auto check = [&](UINT id, BOOL on) { popup->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    check(40012, view->IsAskLineShown());
    check(40013, view->IsBidLineShown());
    check(40015, view->IsAveragePriceLineShown());
    check(40023, view->IsTradeLineShown());
    popup->DeleteMenu(40014, MF_BYCOMMAND);
    popup->DeleteMenu(40016, MF_BYCOMMAND);
    // The trade line and average price line items are taken out for the intraday and tick modes,
    // leaving the ask and bid line items.
    if (mode == 1 || mode == 2) {
      popup->DeleteMenu(40023, MF_BYCOMMAND);
      popup->DeleteMenu(40015, MF_BYCOMMAND);
    }
    // No TPM_RETURNCMD here, unlike the other menus: Windows sends the pick to the view window as
    // WM_COMMAND, and the return value carries no choice.
    TrackUnder(popup->m_hMenu, m_btnSettings, TPM_LEFTALIGN, viewWnd->m_hWnd);
  }
  ::DestroyMenu(rootHandle);
}
