// ShowMessageBox: the program-wide message box (text, MB_ style flags, owner window). Until the
// skinned box exists the text goes to the log; callers keep this signature either way.
#pragma once

#include <functional>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// Shows the text and returns 1 for the first button, 2 for the second, 8 when closed. For now
// it writes the text to the log at level 2 and answers 1; a hook set by a test answers instead.
int ShowMessageBox(const WCHAR* text, UINT style = 0, HWND owner = nullptr);

// Tests replace the box with a recorder; an empty function restores the box.
using MessageBoxHook = std::function<int(const CString& text, UINT style, HWND owner)>;
void SetMessageBoxHook(MessageBoxHook hook);
