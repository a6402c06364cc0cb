/*
 * Holds the one registered lookup atomically and forwards ids to it, giving empty text without
 * one.
 */
#include "formula/FormulaTexts.h"

#include <atomic>

namespace {
std::atomic<FormulaTextLoader> g_loader{nullptr};
}

void SetFormulaTextLoader(FormulaTextLoader loader) { g_loader.store(loader); }

CString LoadFormulaText(UINT id) {
  FormulaTextLoader loader = g_loader.load();
  return loader ? loader(id) : CString();
}
