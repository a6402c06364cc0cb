// CTradeComboboxEx: the skinned drop-down list of the order dialogs and trade panels (products,
// pending kinds, validity). Items keep their insertion order unless sorting is on; CBN_SELCHANGE
// reaches the parent for the user's picks only. The dialogs also send it the standard CB_ messages.
#pragma once

#include "platform/win/qt/ComboBox.h"

class CTradeComboboxEx : public CComboBox {
 public:
  // Skins: 0 dark, 1 light.
  static constexpr int kDarkSkin = 0;
  static constexpr int kLightSkin = 1;

  void SetDropDown(BOOL dropDown) { m_bDropDown = dropDown; }
  // On: CB_ADDSTRING puts the item in text order; off: at the end.
  void SetAutoSort(BOOL sort) { m_bAutoSort = sort; }
  // On: typed characters are refused (the choice is made from the list only).
  void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
  // The new item's index (CB_ERR on failure); the items after it move down by one.
  int InsertString(int index, const WCHAR* text) { return CComboBox::InsertString(index, text); }
  // Takes the look of the skin and repaints; called on every skin change.
  void SetSkin(int skin);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BOOL m_bDropDown = TRUE;
  BOOL m_bAutoSort = TRUE;
  BOOL m_bReadOnly = FALSE;
  int m_nSkin = kDarkSkin;
  COLORREF m_clrBack = 0x2B2B2B;
  COLORREF m_clrText = 0xD6D6D6;
  COLORREF m_clrBorder = 0x555555;

 private:
  void Paint();
};
