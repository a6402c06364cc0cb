/*
 * Holds one replaceable function that opens formula dialogs; until it is set, a request returns 0.
 */
#include "kline/FormulaDialogOpener.h"

#include "core/UnboundSeam.h"

namespace {
// Built on first use, so start-up code elsewhere can already set it.
FormulaDialogOpener& Opener() {
  static FormulaDialogOpener opener;
  return opener;
}
}  // namespace

const SeamSlot kFormulaDialogSlot("FormulaDialogOpener", [] { return bool(Opener()); });

void SetFormulaDialogOpener(FormulaDialogOpener opener) { Opener() = std::move(opener); }

INT_PTR OpenFormulaDialog(int dialog, const CString& name, CWnd* parent) {
  return Opener() ? Opener()(dialog, name, parent) : 0;
}
