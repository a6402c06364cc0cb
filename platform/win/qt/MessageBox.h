// MessageBoxW and AfxMessageBox: the standard message boxes of the few places that use
// them. A replaceable service answers them, so tests record the text and choose the answer.
#pragma once

#include <functional>

#include "platform/win/qt/WndTypes.h"

using MessageBoxService = std::function<int(HWND owner, const CString& text, const CString& caption, UINT type)>;
// Replaces the service (null restores the real box). Without a display the real box answers
// its default button at once.
void SetMessageBoxService(MessageBoxService service);

// Returns IDOK, IDCANCEL, IDYES, IDNO, ... as the user (or the service) chose.
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
// The standard boxes open now (MessageBoxW calls that have not returned); UI thread.
int OpenStandardMessageBoxes();
inline int MessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  return MessageBoxW(owner, text, caption, type);
}
// A message box owned by the main window with the application's name as caption.
int AfxMessageBox(const WCHAR* text, UINT type = MB_OK, UINT helpId = 0);
