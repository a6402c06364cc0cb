// CTradeCombobox: the amount box of the quote tiles and the trade settings: a drop-down combo
// with numeric settings, a change handler that hears only the user's edits, and its own colours.
// Owners set the fields after Create; the in-place editors of the grid do not use it.
#pragma once

#include "controls/TradeComboboxMessageHandler.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/ComboBox.h"

class CTradeCombobox : public CComboBox {
 public:
  CTradeCombobox() = default;
  ~CTradeCombobox() override;

  // Stores the colours and builds the two background brushes again.
  void SetColors(COLORREF background, COLORREF text, COLORREF background2, COLORREF text2);
  // Puts `text` into the edit without telling the handler (the programmatic-change guard).
  void SetTextQuietly(const CString& text);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Settings, in the order of their fields.
  BOOL m_bNumberOnly = FALSE;   // digits and backspace only
  BOOL m_bAllowDecimal = FALSE; // "." too
  double m_dMaxValue = 0;
  double m_dMinValue = 0;
  int m_nDecimals = 0;
  BOOL m_bAlphaNumeric = FALSE;
  BOOL m_bValidate = FALSE;     // owners set it to 1
  ITradeComboboxMessageHandler* m_pHandler = nullptr;
  BOOL m_bChanging = FALSE;     // set while the program changes the text: the handler hears nothing
  BOOL m_bCustomColors = FALSE;

  COLORREF m_clrBack = 0x2B2A2A;
  COLORREF m_clrText = 0xFFFFFF;
  COLORREF m_clrBack2 = 0x2B2A2A;
  COLORREF m_clrText2 = 0xFFFFFF;
  CBrush m_brBack;
  CBrush m_brBack2;
};
