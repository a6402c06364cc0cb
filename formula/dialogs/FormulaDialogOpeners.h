// The charts open the formula dialogs of an indicator through one opener (kline/FormulaDialogOpener.h);
// the program registers this one at start-up: dialog 158 is the parameter dialog, dialog 141
// the formula editor.
#pragma once

void RegisterFormulaDialogOpener();
