#include "formula/dialogs/FormulaDialogOpeners.h"

#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "kline/FormulaDialogOpener.h"

void RegisterFormulaDialogOpener() {
  SetFormulaDialogOpener([](int dialog, const CString& name, CWnd* parent) -> INT_PTR {
    switch (dialog) {
      case kIndicatorParamsDialog: {
        CKlineDlgChangeIndexParam params(parent);
        params.m_strFormulaName = name;
        return params.DoModal();
      }
      default:
        return 0;
    }
  });
}
