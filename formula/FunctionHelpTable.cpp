#include "formula/FunctionHelpTable.h"

#include <algorithm>
#include <unordered_map>

#include "core/LangPublic.h"

namespace {

struct FunctionHelpText {
  UINT id;
  const char16_t* text;
};
struct FunctionHelpStoredRow {
  int row;
  const char16_t* title;
  const char16_t* help;
};
#include "formula/FunctionHelpTexts.inc"

// Each category row is followed by its functions; the sizes of the thirteen categories in order
// (quote, time, reference, arithmetic, math, logic, statistics, indicator, index, constant,
// drawing, colour, distribution).
constexpr int kCategorySizes[] = {25, 9, 19, 12, 14, 4, 9, 15, 8, 75, 16, 8, 3};
// DYNAINFO(3) .. FINANCE(...): their titles say it all, they carry no help text.
constexpr int kFirstRowWithoutHelp = 127;
constexpr int kLastRowWithoutHelp = 199;
// Rows with texts of their own ids, outside the running id.
constexpr int kTimeRow = 32;
constexpr UINT kTimeTexts = 4620;
constexpr int kLineThickRow = 209;
constexpr UINT kLineThickTexts = 50259;
// Rows outside the running id whose texts came in the program only (simplified Chinese in every
// language): their own ids now, like the TIME row's.
constexpr int kPartLineRow = 210;
constexpr UINT kPartLineTexts = 4095;
constexpr int kRgbRow = 211;
constexpr UINT kRgbTexts = 4097;

void Take(CString& into, const CString& text) {
  if (text.IsEmpty()) return;  // a missing text must not blank the row (nor shift the ids of the rows after it)
  into = text.GetLength() > kFunctionHelpTextLimit ? text.Left(kFunctionHelpTextLimit) : text;
}

CString BuiltInText(UINT id) {
  static const std::unordered_map<UINT, const char16_t*> texts = [] {
    std::unordered_map<UINT, const char16_t*> m;
    for (const FunctionHelpText& t : kBuiltInTexts) m.emplace(t.id, t.text);
    return m;
  }();
  auto it = texts.find(id);
  return it == texts.end() ? CString() : CString(it->second);
}

}  // namespace

std::vector<FunctionHelpRow> BuiltInFunctionHelpTable() {
  std::vector<FunctionHelpRow> rows;
  rows.reserve(kFunctionHelpRowCount);
  for (int size : kCategorySizes) {
    rows.push_back({CString(), kFunctionHelpCategory, CString()});
    for (int k = 0; k < size; ++k) {
      const int row = int(rows.size());
      const bool hasHelp = row < kFirstRowWithoutHelp || row > kLastRowWithoutHelp;
      // A placeholder marks the rows that take a help text; the walk below replaces it.
      rows.push_back({CString(), kFunctionHelpFunction, hasHelp ? CString(u"?") : CString()});
    }
  }
  for (const FunctionHelpStoredRow& s : kStoredRows) {
    rows[std::size_t(s.row)].title = s.title;
    rows[std::size_t(s.row)].help = s.help;
  }
  RefreshFunctionHelpTexts(rows, &BuiltInText);
  return rows;
}

std::vector<FunctionHelpRow>& GetFunctionHelpTable() {
  static std::vector<FunctionHelpRow> table = BuiltInFunctionHelpTable();
  return table;
}

void RefreshFunctionHelpTexts() { RefreshFunctionHelpTexts(GetFunctionHelpTable(), &LoadLangString); }

void RefreshFunctionHelpTexts(std::vector<FunctionHelpRow>& rows, FunctionHelpTextLoader load) {
  UINT id = kFirstFunctionHelpText;
  for (int i = 0; i < int(rows.size()); ++i) {
    FunctionHelpRow& row = rows[std::size_t(i)];
    if (i == kTimeRow || i == kLineThickRow || i == kPartLineRow || i == kRgbRow) {
      const UINT own = i == kTimeRow       ? kTimeTexts
                       : i == kLineThickRow ? kLineThickTexts
                       : i == kPartLineRow  ? kPartLineTexts
                                            : kRgbTexts;
      Take(row.title, load(own));
      Take(row.help, load(own + 1));
      continue;
    }
    Take(row.title, load(id));
    if (row.kind == kFunctionHelpFunction && !row.help.IsEmpty()) {
      Take(row.help, load(id + 1));
      id += 2;
    } else {
      id += 1;
    }
  }
}

int FindFunctionHelpRow(const std::vector<FunctionHelpRow>& rows, const CString& word) {
  if (word.IsEmpty()) return -1;
  const int n = word.GetLength();
  const int last = std::min(kLastOfferedHelpRow, int(rows.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const CString& title = rows[std::size_t(i)].title;
    if (title.GetLength() <= n || title.Left(n) != word) continue;
    const char16_t next = title[n];
    if (next == u'-' || next == u'(') return i;
  }
  return -1;
}

void SplitFunctionHelpTitle(const CString& title, CString& name, CString& description) {
  const int at = title.Find(u"---");
  if (at < 0) {
    name = title;
    description.Empty();
    return;
  }
  name = title.Left(at);
  description = title.Mid(at + 3);
}
