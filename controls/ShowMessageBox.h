// The message-box helpers: every question, warning and error of the program goes through them to
// the skinned message box (CDlgMessage), run modally; about a hundred call sites in nearly every
// subsystem use them. Styles are the system's MB_ values (0, 1, 4; icons 0x10, 0x20, 0x30).
#pragma once

#include <functional>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// The box with the default caption (text 43126), owned by `owner` when it is a window. Returns
// 1 for the first button (or Enter), 2 for the second (or Escape), 8 when the box was closed.
int ShowMessageBox(const WCHAR* text, UINT style = 0, HWND owner = nullptr);
// Without an owner, with the caption as the box's title; returns as ShowMessageBox.
int ShowMessageBoxEx(const WCHAR* text, const WCHAR* caption, UINT style);
// With the caption as the box's title, modal to `owner` (its window takes no input while the box
// shows); returns as ShowMessageBox.
int ShowOwnedMessageBox(const WCHAR* text, const WCHAR* caption, UINT style, HWND owner);
// A yes/no box (style 4) owned by `owner` with the caption; both labels given replace the
// buttons' texts. Returns as ShowMessageBox; callers treat anything but 1 as the second choice.
int ShowMessageBoxFor(const WCHAR* text, const WCHAR* caption, HWND owner, const WCHAR* yesLabel = nullptr,
                      const WCHAR* noLabel = nullptr);
// The one-button start-up error box: string 101 of the program's own string table.
int ShowStartupErrorBox();

// Tests replace the box with a recorder that all four helpers call (the text, the style and the
// owner) and whose answer they return; an empty function restores the box.
using MessageBoxHook = std::function<int(const CString& text, UINT style, HWND owner)>;
void SetMessageBoxHook(MessageBoxHook hook);
