/*
 * Funnels the message-box helpers into RunBox, which either calls the installed hook or runs a
 * CDlgMessage modally. The helpers differ in the caption, owner, style and labels they pass; null
 * text becomes an empty string.
 */
#include "controls/ShowMessageBox.h"

#include "controls/DlgMessage.h"
#include "core/ProgramStrings.h"

namespace {

constexpr UINT kStartupErrorString = 101;

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

// Runs the box modally with what the helper gave it; the result goes back unchanged.
int RunBox(const CString& text, const WCHAR* caption, UINT style, HWND owner, const WCHAR* firstLabel = nullptr,
           const WCHAR* secondLabel = nullptr) {
  // The hook sees neither the caption nor the labels.
  if (Hook()) return Hook()(text, style, owner);
  CDlgMessage box(owner ? CWnd::FromHandle(owner) : nullptr, firstLabel, secondLabel);
  // A null caption keeps the dialog's own default. The helpers that take a caption turn null into
  // an empty string, so they never show the default.
  if (caption) box.m_strCaption = caption;
  box.m_strMessage = text;
  // Added to the bits the box already has, not put in their place.
  box.m_nStyle |= style;
  return int(box.DoModal());
}

}  // namespace

int ShowMessageBox(const WCHAR* text, UINT style, HWND owner) {
  return RunBox(CString(text ? text : u""), nullptr, style, owner);
}

int ShowMessageBoxEx(const WCHAR* text, const WCHAR* caption, UINT style) {
  return RunBox(CString(text ? text : u""), caption ? caption : u"", style, nullptr);
}

int ShowOwnedMessageBox(const WCHAR* text, const WCHAR* caption, UINT style, HWND owner) {
  return RunBox(CString(text ? text : u""), caption ? caption : u"", style, owner);
}

int ShowMessageBoxFor(const WCHAR* text, const WCHAR* caption, HWND owner, const WCHAR* yesLabel,
                      const WCHAR* noLabel) {
  return RunBox(CString(text ? text : u""), caption ? caption : u"", MB_YESNO, owner, yesLabel, noLabel);
}

int ShowStartupErrorBox() { return RunBox(LoadProgramString(kStartupErrorString), nullptr, MB_OK, nullptr); }

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
