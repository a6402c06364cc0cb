/*
 * Hands the charts a callback that builds the requested dialog on the stack, fills its inputs and
 * returns its modal result.
 */
#include "formula/dialogs/FormulaDialogOpeners.h"

#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "kline/FormulaDialogOpener.h"

void RegisterFormulaDialogOpener() {
  SetFormulaDialogOpener([](int dialog, const CString& name, CWnd* parent) -> INT_PTR {
    switch (dialog) {
      case kIndicatorParamsDialog: {
        CKlineDlgChangeIndexParam params(parent);
        params.m_strFormulaName = name;
        return params.DoModal();
      }
      case kFormulaEditorDialog: {
        // The caller asked a protected formula's password before.
        CKlineDlgEditIndecator editor(parent);
        editor.m_strEditName = name;
        // LoadControls compares this count with 4 before it lets the user untick a common
        // sub-chart formula.
        editor.m_nCommonSubChartCount = CountCommonSubChartFormulas();
        return editor.DoModal();
      }
      default:
        return 0;
    }
  });
}
