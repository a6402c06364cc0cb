/*
 * Answers command-text lookups by scanning a constant table, so the returned pointers stay valid
 * for the program's whole run.
 */
#include "core/StartupConstants.h"

#include "core/LangPublic.h"

namespace {
constexpr UINT kFormulaTreeMarkTextId = 4927;
}

const char16_t* FindFormulaCommandText(int commandId) {
  for (const FormulaCommandText& c : kFormulaCommandTexts)
    if (c.commandId == commandId) return c.text;
  return nullptr;
}

CString GetFormulaTreeMarkText() { return LoadLangString(kFormulaTreeMarkTextId); }
