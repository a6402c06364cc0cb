// CTradeEdit2: the numeric edit of the order and trade panels: digits only (one decimal point with
// at most the allowed decimals when decimals are allowed, a leading minus when the minimum is below
// 0), stepped up and down within its limits. Owners set the limits as public members; setting the
// text and every step raise exactly one EN_CHANGE, as a standard edit does.
#pragma once

#include "platform/win/qt/Edit.h"

class CTradeEdit2 : public CEdit {
 public:
  // Shows the text at once; the parent hears EN_CHANGE.
  void SetWindowTextW(const WCHAR* text) { SetWindowText(text); }
  // The shown value stepped up or down by `step`, kept within [minimum, maximum] and shown with
  // the edit's decimals; the parent hears EN_CHANGE.
  void AddValue(int step) { AddValue(double(step)); }
  void AddValue(double step);
  void MinusValue(double step);
  // The text read as a number (the leading number; 0 when there is none).
  double GetValue() const;
  // Whether a typed character may go in at the caret (the selection [start, end) replaced).
  bool AcceptsChar(const CString& text, int start, int end, WCHAR ch) const;

  // Typed characters the rules refuse are dropped: nothing changes and nothing is raised.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  double m_dMaximum = 0;
  double m_dMinimum = 0;
  int m_nDecimals = 2;
  BOOL m_bAllowPoint = TRUE;
  int m_nMode = 0;  // stored for the owners, not read

 private:
  void Show(double value);
};
