#include "controls/ShowMessageBox.h"

#include "core/Log.h"

namespace {
MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}
}  // namespace

int ShowMessageBox(const WCHAR* text, UINT style, HWND owner) {
  CString message(text ? text : u"");
  if (Hook()) return Hook()(message, style, owner);
  WriteLog(2, u"ShowMessageBox: %s", message);
  return 1;
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
