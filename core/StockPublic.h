// CStockPublic: the quote board's column model (localised titles per market kind, default column sets,
// market groups). The quote board, column chooser, configuration, login and main frame use it (UI thread).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "core/MarketData.h"
#include "platform/win/String.h"

// One quote column of a set: its id (shared with the quote board's grid) and width in pixels.
struct ColumnEntry {
  int nColumnId = 0;
  int nWidth = 0;
  bool operator==(const ColumnEntry&) const = default;
};
using ColumnSet = std::vector<ColumnEntry>;

// Column titles by column id, in insertion order (the column chooser lists them so). A column
// inserted again keeps its first title.
class TitleMap {
 public:
  using Entry = std::pair<int, CString>;

  // False, with the map unchanged, when the column is there already.
  bool Insert(int columnId, const CString& title);
  // The title of the column, or null.
  const CString* Find(int columnId) const;
  void Clear() { m_entries.clear(); }
  bool IsEmpty() const { return m_entries.empty(); }
  int GetCount() const { return int(m_entries.size()); }
  std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
  bool operator==(const TitleMap&) const = default;

 private:
  std::vector<Entry> m_entries;
};

// A group of products of one category, built from the category store at start-up.
struct MarketGroup {
  int nIndex = 0;
  int nCategoryId = 0;
  int nReserved = 0;
  CString strName;
  std::vector<CodeDictItem> products;
};

class CStockPublic {
 public:
  // The bourse key that stands for all codes.
  static constexpr int kAllCodes = 255;

  // The one store, empty when first created; the same object until Release.
  static CStockPublic* GetInstance();
  // Empties and deletes the store; the next GetInstance creates a new, empty one.
  static void Release();
  virtual ~CStockPublic() = default;

  // Builds the market groups, the titles and the default column sets. Once at start-up.
  void Init();
  // Rebuilds every title map in the current interface language (login, language change).
  void LoadTexts();

  // The title map of a bourse key (market kind = bits 16-23); for reading.
  const TitleMap& GetTitleMap(int bourseKey) const;
  // The column's title in the key's map; "" when the map has no such column.
  CString GetColumnTitle(int columnId, int bourseKey) const;
  // The column whose title in the all-titles map is exactly `title` (the highest id when
  // several are); -1 when none.
  int FindCodeByName(const CString& title) const;
  // Replaces `columns` with a copy of the key's column set.
  void GetColumnSet(int bourseKey, ColumnSet& columns) const;
  // Replaces the key's column set (chosen as GetColumnSet chooses it) with `columns`.
  void SetColumnSet(int bourseKey, const ColumnSet& columns);
  // Gives the first entry of the column in the key's set the new width; nothing when absent.
  void SetColumnWidth(int columnId, int width, int bourseKey);

  // The store's data. The quote board changes set K8 and reads the all-titles map directly,
  // and the configuration object replaces saved sets; everything else goes through the
  // operations above.
  std::vector<MarketGroup> m_marketGroups;
  std::map<int, MarketGroup> m_groupsByCategory;
  std::vector<MarketGroup> m_extraGroups;
  std::map<int, MarketGroup> m_extraGroupsById;

  ColumnSet m_setK4;      // market kind 4 and the key 0x80301
  ColumnSet m_setK8;      // the other keys of kind 8
  ColumnSet m_set80303;   // the key 0x80303
  ColumnSet m_setK2;      // market kind 2
  ColumnSet m_setK1;      // market kind 1
  ColumnSet m_setK3;      // market kind 3
  ColumnSet m_setDefault; // every other key
  ColumnSet m_setSpare;   // filled at start-up, read by no operation here
  ColumnSet m_set80304;   // the key 0x80304

  TitleMap m_titlesAll;
  TitleMap m_titlesK4;
  TitleMap m_titlesK8;
  TitleMap m_titles80303;
  TitleMap m_titlesK1;
  TitleMap m_titlesK2;
  TitleMap m_titlesK3;
  TitleMap m_titlesDefault;
  TitleMap m_titles80304;

 private:
  CStockPublic() = default;
  CStockPublic(const CStockPublic&) = delete;
  CStockPublic& operator=(const CStockPublic&) = delete;

  void BuildMarketGroups();
};

// Spreads `total` pixels over the set's columns: widens every column by an equal share when
// the set is narrower, else returns the columns to their fixed widths plus an equal share of
// what is left. True only when a width changed: false for an empty set, a total of 0, no room to
// grow by a whole pixel each, or a set already fitted.
bool FitColumnWidths(ColumnSet& columns, int total);
// The sum of GetDefaultColumnWidth over the set.
int SumFixedColumnWidths(const ColumnSet& columns);
// The fixed width of a column: 8 is 110; 2, 3, 10, 11, 14, 15, 16 are 65; 21 is 45; 5 is 140; others 0.
int GetDefaultColumnWidth(int columnId);

// Appends the dictionary entries of the products of a watch-list block, in block order,
// skipping codes the dictionary lacks; a missing block appends nothing. Always true.
bool GetCategoryProducts(const CString& blockName, std::vector<CodeDictItem>& products);
