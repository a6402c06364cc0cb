/*
 * Answers the engine's questions about account, language and period position from registered
 * callbacks and a fixed table, with a default wherever a callback is null.
 */
#include "formula/FormulaServices.h"

namespace {
FormulaServices g_formulaServicesServices;

// The configuration's fixed period table (it never changes at run time).
constexpr int kPeriodTable[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7, 16, 17, 15, 8};
}  // namespace

void SetFormulaServices(const FormulaServices& services) { g_formulaServicesServices = services; }

CString GetFormulaAccount() { return g_formulaServicesServices.account ? g_formulaServicesServices.account() : CString(u"guest"); }

int GetFormulaLanguage() {
  const int language = g_formulaServicesServices.language ? g_formulaServicesServices.language() : 0;
  return language >= 0 && language <= 2 ? language : 0;
}

// Day, kind 5, gives 8. A result of 0 is ambiguous: kind 35 stands there, and unknown kinds give
// it too.
int FormulaPeriodSlot(int periodKind) {
  for (int slot = 0; slot < int(std::size(kPeriodTable)); ++slot)
    if (kPeriodTable[slot] == periodKind) return slot;
  return 0;
}
