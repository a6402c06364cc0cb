// Hot keys: the text of a key press ("CTRL+O", "F11"), the check of a text the user types for a
// key, the action of each hot-key id and the application's key filter that runs them before any
// window sees the key.
#pragma once

#include "platform/win/qt/Wnd.h"

// The modifiers held (CTRL, SHIFT, ALT in that order, joined by "+"), then the key's name (ESC,
// F1-F12, digits of both rows, letters, UP/DOWN/LEFT/RIGHT/HOME/END/INSERT); Page Up, Page Down
// and Enter only after a non-empty text. Other keys give the modifiers alone.
CString FormatHotKeyText(UINT vk, LPARAM lParam);
// Trims and upper-cases `text` and accepts "", "F1"-"F12", "ESC", "HOME", "END", a modifier with
// a digit, a letter or F1-F12 ("CTRL+O"), or a digit or letter with ENTER ("8+ENTER"); the two
// sides are stored joined by one "+". FALSE (text unchanged) for anything else.
BOOL ValidateHotKeyText(CString& text);
// Runs the action bound to a hot-key id: a command to the active chart or to the main window,
// a key or message to the active page window, the view's new order, the full tick list, the
// frame's close. Ids without an action do nothing.
void DispatchHotKey(int id);
// The application's key filter (CCorvaneApp::PreTranslateMessage before the framework's own):
// TRUE swallows the message. `framework` is the framework's translation of what is left.
BOOL FilterHotKeyMessage(MSG* msg, const std::function<BOOL(MSG*)>& framework);
