// CFloatEdit: an edit box that takes only a decimal number (digits, one leading minus sign, one
// decimal point); other characters are refused with a beep. The formula editor's parameter boxes
// and the indicator parameter dialog use it.
#pragma once

#include "platform/win/qt/Edit.h"

class CFloatEdit : public CEdit {
 public:
  // Whether a typed character may go into an edit that holds `text`: digits and backspace always,
  // "-" while the text holds none, "." while the text holds none.
  static bool Accepts(const CString& text, WCHAR ch);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
