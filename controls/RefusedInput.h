// The trade windows' guard at their confirm: a numeric box that refused what the trader typed and
// still reads what it read before stops the confirm, and the trader is told which box it is and
// what it reads; nothing is sent. The confirm of every trade window asks it before anything else
// (the order form and the change of a pending order, the close and the batch close, the stops, the
// one-click panel, the quote tiles).
#pragma once

#include <functional>
#include <vector>

#include "platform/panelix/TypedInput.h"

// The words telling the trader that the box named `name` (its label; a trailing colon goes) did
// not take what was typed and still reads `reads`, and that nothing was sent, in the interface
// language.
CString RefusedInputWords(const CString& name, const CString& reads);
// The first of `boxes` (shown, enabled) that refused what the trader typed and still reads what it
// read before, null when every box took what was typed and the confirm may go on. The box's
// refusal is forgotten (the trader is told of it now: a confirm after that sends what it reads) and
// `words` say it by the name `nameOf` gives the box.
HWND TakeRefusedInput(const std::vector<HWND>& boxes, const std::function<CString(HWND)>& nameOf, CString* words);
