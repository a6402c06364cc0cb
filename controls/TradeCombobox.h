// CTradeCombobox: the drop-down box for amounts and prices of the quote tiles and the trade
// settings: it checks every typed or pasted change against a number pattern and a range and puts
// the last valid text back when a change breaks them (with a tip naming what it takes), paints
// itself flat in the dark trade colours when skinned, and reports accepted changes by a posted
// message or through its handler.
#pragma once

#include "controls/TradeComboboxMessageHandler.h"
#include "platform/panelix/InputTip.h"
#include "platform/panelix/TypedInput.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/ComboBox.h"

class CTradeCombobox : public CComboBox, public ITypedInputBox {
 public:
  // The style bit that turns the character rules around (see IsCharAllowed).
  static constexpr DWORD kInvertedCharStyle = 0x2000;

  CTradeCombobox();

  // Stores the colours and rebuilds the background brush (bk) and the border brush (border); the
  // fourth colour is kept and not drawn.
  void SetColors(COLORREF bk, COLORREF text, COLORREF border, COLORREF fourth);
  // Shows the last valid text again.
  void RestoreText();
  // Whether a typed character may stay (letters-and-digits or number mode, see the rules).
  BOOL IsCharAllowed(WCHAR ch) const;
  // What the box takes in number mode (range and decimals), and the tip naming it.
  NumberRule Rule() const;
  void ShowRefusalTip();
  // Whether the box refused what the user typed and still reads what it read before (see
  // CTypedInput); the program's own text and a pick from the list start the typing afresh.
  CTypedInput& TypedInput() override { return m_typed; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  BOOL m_bValidate = FALSE;
  BOOL m_bAllowDecimal = FALSE;
  double m_dMax = 0.0;
  double m_dMin = 0.0;
  int m_nMaxDecimals = 0;
  UINT m_nNotifyMsg = 0;
  BOOL m_bAlnum = FALSE;
  BOOL m_bClickable = TRUE;
  COLORREF m_clrBorder = 0x4C4C4C;
  COLORREF m_clrEditText = 0xFFFFFF;
  COLORREF m_clrEditBk = 0x2B2A2A;
  COLORREF m_clrFourth = 0;
  CBrush m_brBackground;
  CBrush m_brBorder;
  ITradeComboboxMessageHandler* m_pHandler = nullptr;
  CString m_strLastValid;
  BOOL m_bSettingText = FALSE;
  BOOL m_bSkin = FALSE;
  CTypedInput m_typed;

 protected:
  // The edit text changed by the user (reflected CBN_EDITCHANGE).
  virtual void OnEditChange();
  // A list row was chosen (reflected CBN_SELCHANGE); TRUE consumes the notification.
  virtual BOOL OnSelChange();
  virtual void OnKillFocus(HWND newFocus);
  // Accepting: the text becomes the last valid one and the owner hears of it.
  void Accept(const CString& text);
  void NotifyOwner();
  // Refusing: the last valid text comes back (the caret after it, the focus kept) and the tip
  // under it names what it takes.
  void Refuse();
  // Writes the box's text with m_bSettingText raised.
  void WriteText(const CString& text);
  void Paint();

 private:
  BOOL m_bRestoring = FALSE;  // the last valid text put back: no new start of the user's typing
};
