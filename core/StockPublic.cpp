#include "core/StockPublic.h"

#include <initializer_list>
#include <span>

#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "platform/lexora/TextRes.h"

namespace {

CStockPublic* g_pStockPublic = nullptr;

// Where a column title comes from: the language library's string table or Lexora.
enum class Source { Lang, Lexora };

struct TitleSpec {
  int columnId;
  Source source;
  UINT textId;
};

CString LoadTitle(Source source, UINT textId) {
  return source == Source::Lang ? LoadLangString(textId) : CTextRes::GetInstance()->LoadStringW(textId, 1);
}

// Every quote column with its title text.
constexpr TitleSpec kAllTitles[] = {
    {0, Source::Lang, 300},      {1, Source::Lang, 301},      {2, Source::Lang, 338},
    {3, Source::Lang, 339},      {4, Source::Lang, 304},      {5, Source::Lang, 305},
    {6, Source::Lang, 306},      {7, Source::Lang, 307},      {8, Source::Lang, 308},
    {9, Source::Lang, 309},      {10, Source::Lang, 310},     {11, Source::Lang, 311},
    {12, Source::Lang, 312},     {13, Source::Lang, 327},     {14, Source::Lexora, 64500},
    {15, Source::Lexora, 62509}, {16, Source::Lexora, 62506}, {17, Source::Lang, 319},
    {18, Source::Lang, 331},     {19, Source::Lang, 330},     {21, Source::Lexora, 63306},
    {26, Source::Lang, 326},     {30, Source::Lexora, 40621}, {276, Source::Lang, 323},
    {277, Source::Lang, 322},    {278, Source::Lang, 321},    {279, Source::Lang, 320},
    {280, Source::Lang, 318},    {281, Source::Lang, 317},    {532, Source::Lang, 325},
    {533, Source::Lang, 324},    {534, Source::Lang, 50128},  {1044, Source::Lang, 332},
    {1046, Source::Lang, 337},   {1298, Source::Lang, 334},   {1299, Source::Lang, 335},
    {1300, Source::Lang, 336},   {1536, Source::Lexora, 60748},
};

// The per-kind maps differ from the all-titles map in these columns.
constexpr TitleSpec kForexTitleChanges[] = {{14, Source::Lang, 313}};
constexpr TitleSpec kExchangeTitleChanges[] = {
    {2, Source::Lang, 302}, {3, Source::Lang, 303}, {14, Source::Lang, 313}};

// The columns of each per-kind map.
constexpr int kForexColumns[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14, 17, 21, 26, 30};
constexpr int kColumns80304[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14, 17, 21, 26, 30, 1536};
constexpr int kKind1Columns[] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,
                                 12, 13, 14, 17, 18, 19, 26, 276, 277, 278, 279};
constexpr int kKind2Columns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 26, 532, 533, 534};
constexpr int kKind3Columns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 26, 532, 533, 534, 1046};

// Fills `map` with the given columns, titled as in the all-titles map except for `changes`.
void FillTitles(TitleMap& map, std::span<const int> columns, std::span<const TitleSpec> changes) {
  map.Clear();
  for (int column : columns) {
    const TitleSpec* spec = nullptr;
    for (const TitleSpec& c : changes)
      if (c.columnId == column) spec = &c;
    for (const TitleSpec& t : kAllTitles)
      if (!spec && t.columnId == column) spec = &t;
    if (spec) map.Insert(column, LoadTitle(spec->source, spec->textId));
  }
}

void Fill(ColumnSet& set, std::initializer_list<ColumnEntry> entries) { set.assign(entries.begin(), entries.end()); }

constexpr std::initializer_list<ColumnEntry> kForexSet = {{8, 110}, {3, 65}, {2, 65}, {21, 45}};

int MarketKind(int bourseKey) { return (bourseKey >> 16) & 0xFF; }

// The title map of a bourse key (for a const or a changing store).
template <class Store>
auto& SelectTitles(Store& s, int bourseKey) {
  switch (MarketKind(bourseKey)) {
    case 1: return s.m_titlesK1;
    case 2: return s.m_titlesK2;
    case 3: return s.m_titlesK3;
    case 4: return s.m_titlesK4;
    case 8:
      if (bourseKey == 0x80301) return s.m_titlesK4;
      if (bourseKey == 0x80303) return s.m_titles80303;
      if (bourseKey == 0x80304) return s.m_titles80304;
      return s.m_titlesK8;
    default: return s.m_titlesDefault;
  }
}

// The column set of a bourse key. Market kind 3 reads and resizes its own set: every column
// of it has a title in the kind's map, and a width the user sets is seen again.
template <class Store>
auto& SelectColumns(Store& s, int bourseKey) {
  switch (MarketKind(bourseKey)) {
    case 1: return s.m_setK1;
    case 2: return s.m_setK2;
    case 3: return s.m_setK3;
    case 4: return s.m_setK4;
    case 8:
      if (bourseKey == 0x80301) return s.m_setK4;
      if (bourseKey == 0x80303) return s.m_set80303;
      if (bourseKey == 0x80304) return s.m_set80304;
      return s.m_setK8;
    default: return s.m_setDefault;
  }
}

// Market groups built from the category store, with their names' text ids.
struct GroupSpec {
  int index;
  int categoryId;
  UINT nameId;
};
constexpr GroupSpec kGroups[] = {{1, 0x10000, 328}, {2, 0x20000, 123}, {3, 0x30000, 329}};
constexpr GroupSpec kExtraGroup = {255, 255, 124};

}  // namespace

// ---- title map ----

bool TitleMap::Insert(int columnId, const CString& title) {
  if (Find(columnId)) return false;
  m_entries.emplace_back(columnId, title);
  return true;
}

const CString* TitleMap::Find(int columnId) const {
  for (const Entry& e : m_entries)
    if (e.first == columnId) return &e.second;
  return nullptr;
}

// ---- the store ----

CStockPublic* CStockPublic::GetInstance() {
  if (!g_pStockPublic) g_pStockPublic = new CStockPublic;
  return g_pStockPublic;
}

void CStockPublic::Release() {
  delete g_pStockPublic;
  g_pStockPublic = nullptr;
}

void CStockPublic::Init() {
  BuildMarketGroups();
  LoadTexts();
  Fill(m_setK4, kForexSet);
  Fill(m_setK2, {{8, 110}, {2, 65}, {3, 65}, {21, 45}});
  Fill(m_setK3, {{0, 80},  {8, 205},  {1046, 65}, {1, 65},   {6, 65},   {2, 65},   {3, 65},
                 {19, 65}, {18, 65},  {7, 65},    {4, 65},   {14, 65},  {17, 65},  {9, 65},
                 {10, 65}, {11, 65},  {534, 65},  {532, 65}, {5, 150},  {26, 65}});
  Fill(m_setK1, {{8, 110}, {2, 65}, {3, 65}, {17, 65}});
  Fill(m_setDefault, kForexSet);
  Fill(m_setSpare, {{7, 70}, {1298, 125}, {1299, 125}, {1300, 125}, {1044, 80}, {1299, 125}, {1300, 125},
                    {1298, 125}, {7, 70}});
  Fill(m_setK8, kForexSet);
  Fill(m_set80303, kForexSet);
  Fill(m_set80304, kForexSet);
}

void CStockPublic::BuildMarketGroups() {
  // Init builds the groups afresh, so a second call does not list every product twice.
  m_marketGroups.clear();
  m_groupsByCategory.clear();
  m_extraGroups.clear();
  m_extraGroupsById.clear();

  IMarketData* market = GetMarketData();
  for (const GroupSpec& spec : kGroups) {
    MarketGroup group{spec.index, spec.categoryId, 0, LoadLangString(spec.nameId), {}};
    int count = market ? market->GetCategoryCount(spec.categoryId) : 0;
    for (int i = 0; i < count; ++i) {
      int code = market->GetCategoryCodeAt(spec.categoryId, i);
      CodeDictItem item;
      if (code != 0 && market->GetOneDict(code, item)) group.products.push_back(std::move(item));
    }
    m_marketGroups.push_back(group);
    m_groupsByCategory.emplace(spec.categoryId, std::move(group));
  }
  MarketGroup extra{kExtraGroup.index, kExtraGroup.categoryId, 0, LoadLangString(kExtraGroup.nameId), {}};
  m_extraGroups.push_back(extra);
  m_extraGroupsById.emplace(kExtraGroup.categoryId, std::move(extra));
}

void CStockPublic::LoadTexts() {
  m_titlesAll.Clear();
  for (const TitleSpec& t : kAllTitles) m_titlesAll.Insert(t.columnId, LoadTitle(t.source, t.textId));
  FillTitles(m_titlesK4, kForexColumns, kForexTitleChanges);
  FillTitles(m_titlesK8, kForexColumns, kForexTitleChanges);
  FillTitles(m_titles80304, kColumns80304, kForexTitleChanges);
  // Titles 0x80303 are those of kind 8, not looked up again.
  m_titles80303 = m_titlesK8;
  FillTitles(m_titlesK1, kKind1Columns, kExchangeTitleChanges);
  FillTitles(m_titlesK2, kKind2Columns, kExchangeTitleChanges);
  FillTitles(m_titlesK3, kKind3Columns, kExchangeTitleChanges);
  FillTitles(m_titlesDefault, kForexColumns, kForexTitleChanges);
}

const TitleMap& CStockPublic::GetTitleMap(int bourseKey) const { return SelectTitles(*this, bourseKey); }

CString CStockPublic::GetColumnTitle(int columnId, int bourseKey) const {
  const CString* title = GetTitleMap(bourseKey).Find(columnId);
  return title ? *title : CString();
}

int CStockPublic::FindCodeByName(const CString& title) const {
  int found = -1;
  for (const auto& [column, text] : m_titlesAll)
    if (text == title && column > found) found = column;
  return found;
}

void CStockPublic::GetColumnSet(int bourseKey, ColumnSet& columns) const {
  const ColumnSet& set = SelectColumns(*this, bourseKey);
  if (&set != &columns) columns = set;
}

void CStockPublic::SetColumnSet(int bourseKey, const ColumnSet& columns) {
  ColumnSet& set = SelectColumns(*this, bourseKey);
  if (&set != &columns) set = columns;
}

void CStockPublic::SetColumnWidth(int columnId, int width, int bourseKey) {
  for (ColumnEntry& e : SelectColumns(*this, bourseKey)) {
    if (e.nColumnId == columnId) {
      e.nWidth = width;
      return;
    }
  }
}

// ---- widths ----

int GetDefaultColumnWidth(int columnId) {
  switch (columnId) {
    case 8: return 110;
    case 2: case 3: case 10: case 11: case 14: case 15: case 16: return 65;
    case 21: return 45;
    case 5: return 140;
    default: return 0;
  }
}

int SumFixedColumnWidths(const ColumnSet& columns) {
  int sum = 0;
  for (const ColumnEntry& e : columns) sum += GetDefaultColumnWidth(e.nColumnId);
  return sum;
}

// True only when a width changed: the quote board applies the set to its grid on true, and the
// grid then reports its scroll range, which lays the board out and fits the set again; a fit that
// changed nothing must end that round.
bool FitColumnWidths(ColumnSet& columns, int total) {
  int n = int(columns.size());
  if (n == 0 || total == 0) return false;
  int sum = 0;
  for (const ColumnEntry& e : columns) sum += e.nWidth;
  int fixed = SumFixedColumnWidths(columns);
  if (sum < total || sum <= fixed) {
    int d = total - sum;
    if (d <= 0 || d / n == 0) return false;
    for (ColumnEntry& e : columns) e.nWidth += d / n;
    return true;
  }
  int extra = total > fixed ? (total - fixed) / n : 0;
  bool changed = false;
  for (ColumnEntry& e : columns) {
    const int width = GetDefaultColumnWidth(e.nColumnId) + extra;
    changed = changed || e.nWidth != width;
    e.nWidth = width;
  }
  return changed;
}

// ---- watch-list products ----

bool GetCategoryProducts(const CString& blockName, std::vector<CodeDictItem>& products) {
  IMarketData* market = GetMarketData();
  if (!market) return true;
  int count = 0;
  bool found;
  {
    // Only the finding and the count are read under the lock; each later lookup takes it again.
    CScopedLock guard(market->GetWatchListLock());
    found = market->FindWatchBlock(blockName, count);
  }
  if (!found) return true;
  for (int i = 0; i < count; ++i) {
    int code = market->GetWatchBlockCodeAt(blockName, i);
    CodeDictItem item;
    if (code != 0 && market->GetOneDict(code, item)) products.push_back(std::move(item));
  }
  return true;
}
