// The tool tip that the order panel puts on its control 1370 (an error bubble with a close
// box): one tip per dialog control, kept in a process-wide map from the control's window.
#pragma once

#include "platform/win/qt/ToolTipCtrl.h"

constexpr int DIALOG_TOOLTIP_CONTROL = 1370;

// Replaces any tip of the dialog's control 1370 by a new active one with the text. Always 1.
int CreateDialogToolTip(HWND dialog, HINSTANCE module, const WCHAR* text);
// Changes the text of the tip made by CreateDialogToolTip; nothing without one. Always 1.
int UpdateDialogToolTip(HWND dialog, HINSTANCE module, const WCHAR* text);
// Removes the tool, pops and destroys the tip and forgets it; nothing without one. Always 1.
int RemoveDialogToolTip(HWND dialog, const WCHAR* text);
// The tip of the dialog's control 1370, null when none (for its owner and tests).
CToolTipCtrl* FindDialogToolTip(HWND dialog);
