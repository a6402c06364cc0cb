// CCustomListCtrl: the owner-drawn report list of the keyboard wizard: alternating row colours,
// the selected row in the system highlight, texts single-line in each column.
#pragma once

#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/OwnerDraw.h"

class CCustomListCtrl : public CListCtrl {
 public:
  // Odd rows are filled with the first colour and written in the second; even rows likewise.
  static constexpr COLORREF kOddFill = 0xE3E3E3;
  static constexpr COLORREF kOddText = 0xFF8000;
  static constexpr COLORREF kEvenFill = 0xEEF1E3;
  static constexpr COLORREF kEvenText = 0x0C0F80;

  // Draws one row: its background by state and parity, then the texts of its columns.
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
};
