// The function help table: the program's reference of its formula functions, 230 rows of
// categories and functions (title "NAME---short description" and a usage help text), read by the
// formula editor's hover tip and the insert-function dialog. Texts follow the interface language.
#pragma once

#include <vector>

#include "platform/win/String.h"

struct FunctionHelpRow {
  CString title;  // "MA(X,N)---简单移动平均"; a category row holds the category's name
  int kind = 0;   // kFunctionHelpCategory or kFunctionHelpFunction
  CString help;   // usage; empty for categories and for functions without a help text of their own
};

constexpr int kFunctionHelpCategory = -1;
constexpr int kFunctionHelpFunction = 0;
constexpr int kFunctionHelpRowCount = 230;
// Rows past this one (the distribution functions) stand in the table, but neither the hover help nor
// the insert-function tree offers them; their category row is offered.
constexpr int kLastOfferedHelpRow = 226;
constexpr int kFunctionHelpTextLimit = 511;  // characters kept of a title or a help text
constexpr UINT kFirstFunctionHelpText = 4182;

// The process-wide table (UI thread), with the built-in simplified-Chinese texts until the first
// RefreshFunctionHelpTexts. Always kFunctionHelpRowCount rows.
std::vector<FunctionHelpRow>& GetFunctionHelpTable();
// The table as the program carries it, in simplified Chinese.
std::vector<FunctionHelpRow> BuiltInFunctionHelpTable();

using FunctionHelpTextLoader = CString (*)(UINT id);
// Takes the texts of the current interface language (the language string table) into the table.
void RefreshFunctionHelpTexts();
// Walks the rows with a running text id from 4182: each row takes its title from the running id
// and a function with a help text its help from the next id; the TIME row takes 4620/4621, the
// LINETHICKX row 50259/50260, the PARTLINE row 4095/4096, the RGB row 4097/4098. A text the loader does not
// have leaves the row's text as it was; longer texts are cut to 511 characters.
void RefreshFunctionHelpTexts(std::vector<FunctionHelpRow>& rows, FunctionHelpTextLoader load);

// The first offered row (0 to 226) whose title begins with `word` followed by "-" or "(";
// -1 when none does. `word` is compared as given (callers pass it in upper case).
int FindFunctionHelpRow(const std::vector<FunctionHelpRow>& rows, const CString& word);
// The part of a title before its first "---" and the part after it (the whole title and an empty
// description when it has none).
void SplitFunctionHelpTitle(const CString& title, CString& name, CString& description);
