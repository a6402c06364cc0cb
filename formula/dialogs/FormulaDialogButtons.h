// The skinned OK and cancel buttons of the formula dialogs: PNG buttons in the user's theme that
// stand where the template's plain buttons 1 and 2 were (those are hidden) and post 0x46F and
// 0x470 to the dialog. The insert-function and text dialogs make theirs here.
#pragma once

#include "controls/PngButtonEx.h"

constexpr UINT WM_FORMULA_DIALOG_OK = 0x46F;
constexpr UINT WM_FORMULA_DIALOG_CANCEL = 0x470;

// Creates `ok` (id 1) and `cancel` (id 2) with the labels over the dialog's buttons 1 and 2, in
// the dialog's font and the colour manager's colours, and hides the template's buttons.
void CreateFormulaDialogButtons(CWnd* dialog, CPngButtonEx& ok, const CString& okLabel, CPngButtonEx& cancel,
                                const CString& cancelLabel);
