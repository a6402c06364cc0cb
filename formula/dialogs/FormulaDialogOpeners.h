// The charts open the formula dialogs of an indicator through one opener (kline/FormulaDialogOpener.h);
// the program registers this one at start-up: dialog 158 is the parameter dialog.
#pragma once

void RegisterFormulaDialogOpener();
