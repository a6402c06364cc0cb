#include "formula/FloatEdit.h"

#include "platform/win/qt/Sound.h"

bool CFloatEdit::Accepts(const CString& text, WCHAR ch) {
  if (ch >= u'0' && ch <= u'9') return true;
  if (ch == VK_BACK) return true;
  // Each edit decides from its own text, so a point typed here can never depend on another box.
  if (ch == u'-') return text.Find(u'-') < 0;
  if (ch == u'.') return text.Find(u'.') < 0;
  return false;
}

BOOL CFloatEdit::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_CHAR) return CEdit::OnWndMsg(msg, wParam, lParam, result);
  CString text;
  GetWindowText(text);
  const WCHAR ch = WCHAR(wParam);
  if (!Accepts(text, ch)) {
    // A second minus is dropped quietly; anything else that cannot go into the number beeps.
    if (ch != u'-') MessageBeep(MB_ICONASTERISK);
    *result = 0;
    return TRUE;
  }
  if (!CEdit::OnWndMsg(msg, wParam, lParam, result)) *result = Default();
  // A minus typed after the first character moves nowhere: it is taken out again.
  GetWindowText(text);
  const int minus = text.Find(u'-');
  if (minus > 0) {
    text.Remove(u'-');
    SetWindowText(text);
    SetSel(text.GetLength(), text.GetLength());
    Invalidate();
  }
  return TRUE;
}
