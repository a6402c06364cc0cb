// Test access to the compiler: a check-mode formula object over one zero bar, with its lexer,
// statement table and program readable, and a fake text table that names each text by its id.
#pragma once

#include <vector>

#include "formula/FormulaTexts.h"
#include "formula/FormularComputeParent.h"

inline CString FakeFormulaText(UINT id) { return FormatString(u"text %u", id); }

class FormulaProbe : public CFormularComputeParent {
 public:
  explicit FormulaProbe(const CString& formula) : CFormularComputeParent(0, 0, &ZeroBar(), formula) {
    SetFormulaTextLoader(&FakeFormulaText);
  }

  // Lexes the whole text as one statement.
  bool Lex() { return LexStatement(0, text.GetLength()); }
  void NameLinesAfter(const CString& name) { linesTakeFormulaName = true, formulaName = name; }

  std::vector<int> Tokens() const {
    std::vector<int> ids;
    for (const auto& t : statement) ids.push_back(t.id);
    return ids;
  }
  std::vector<int> Program() const { return {program.begin(), program.begin() + programLength}; }
  std::vector<int> ProgramArguments() const {
    return {programArgumentCounts.begin(), programArgumentCounts.begin() + programLength};
  }

  static const KLineBar& ZeroBar() {
    static const KLineBar bar = [] {
      KLineBar b;
      b.intVolume = -1;
      return b;
    }();
    return bar;
  }
};

// `count` copies of `piece` joined by `separator`.
inline CString Repeat(const CString& piece, int count, const CString& separator) {
  CString out;
  for (int i = 0; i < count; ++i) {
    if (i) out += separator;
    out += piece;
  }
  return out;
}
