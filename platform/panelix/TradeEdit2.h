// CTradeEdit2: the numeric edit of the order and trade panels: digits only (one decimal point with
// at most the allowed decimals when decimals are allowed, a leading minus when the minimum is below
// 0), stepped up and down within its limits. Owners set the limits as public members; setting the
// text and every step raise exactly one EN_CHANGE, as a standard edit does. A key or a pasted
// text it refuses changes nothing and shows the input tip naming what it takes.
#pragma once

#include "platform/panelix/InputTip.h"
#include "platform/panelix/TypedInput.h"
#include "platform/win/qt/Edit.h"

class TradeEdit2Guard;

class CTradeEdit2 : public CEdit, public ITypedInputBox {
 public:
  // The owner's value for the box, shown at once; the parent hears EN_CHANGE. While the box has
  // the keyboard its whole new text is selected, so the next key replaces it rather than
  // following a value the user never typed.
  void SetWindowTextW(const WCHAR* text);
  // The shown value stepped up or down by `step`, kept within [minimum, maximum] and shown with
  // the edit's decimals; the parent hears EN_CHANGE.
  void AddValue(int step) { AddValue(double(step)); }
  void AddValue(double step);
  void MinusValue(double step);
  // The text read as a number (the leading number; 0 when there is none).
  double GetValue() const;
  // Whether a typed character may go in at the caret (the selection [start, end) replaced).
  bool AcceptsChar(const CString& text, int start, int end, WCHAR ch) const;

  // What the box takes now (its limits and decimals).
  NumberRule Rule() const { return {m_dMinimum, m_dMaximum, m_nDecimals, m_bAllowPoint != FALSE}; }
  // Whether a change the user makes (typing, pasting, dropping) from `held` to `proposed` may stand
  // (AdmitsNumberChange with the box's rule).
  bool AdmitsChange(const CString& held, const CString& proposed) const;
  // Shows the input tip under the box.
  void ShowRefusalTip();
  // Whether the box refused a key or a paste of the user's and still reads what it read before the
  // user typed: what it shows is not what was typed. ForgetRefusal clears it once the owner has
  // said so. The program's own text (SetWindowText, steps) starts the user's typing afresh.
  bool RefusedUnchanged() const;
  void ForgetRefusal() { m_typed.Forget(); }
  CTypedInput& TypedInput() override { return m_typed; }

  // Typed characters and user changes the rules refuse are dropped: nothing changes and nothing is
  // raised but the tip. The program's own text (SetWindowText, steps) is never refused.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  double m_dMaximum = 0;
  double m_dMinimum = 0;
  int m_nDecimals = 2;
  BOOL m_bAllowPoint = TRUE;
  int m_nMode = 0;  // stored for the owners, not read

 private:
  friend class TradeEdit2Guard;
  void Show(double value);
  void InstallGuard();
  BOOL m_bSettingText = FALSE;
  CTypedInput m_typed;
};
