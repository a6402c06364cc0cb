// What the trading side takes from the quote board: the modal product-specification dialog. The
// quote board registers it at start-up (SetSpecificationsDialog); without it nothing is shown.
#pragma once

#include <functional>
#include <string>

#include "platform/win/WinMessages.h"

// Shows the specification sheet (UTF-8 JSON text) of the product (its market-data code) modally
// over `owner`.
using SpecificationsDialogRunner = std::function<void(int productId, const std::string& sheet, HWND owner)>;
void SetSpecificationsDialog(SpecificationsDialogRunner runner);
// Shows the sheet when a dialog is registered; false when none is.
bool RunSpecificationsDialog(int productId, const std::string& sheet, HWND owner);
