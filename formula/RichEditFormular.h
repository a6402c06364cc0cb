// CRichEditFormular: the formula body editor. Hovering over the name of a built-in function shows
// its usage and meaning from the function help table in a tip. The formula editor dialog uses it.
#pragma once

#include "formula/AutoRichEditCtrl.h"
#include "formula/TaiTestTipWin.h"

class CRichEditFormular : public CAutoRichEditCtrl {
 public:
  // The word of the text at a character index: letters and digits (judged by the low byte of each
  // UTF-16 unit; a unit whose low byte is 0x80 or more ends the word and belongs to it), extended
  // to the next ")" after FINANCE, DYNAINFO, ASKVOL, ASKPRICE, BIDVOL and BIDPRICE, with spaces
  // removed. Empty for an index outside the text.
  CString GetWordAt(int index) const;
  // The hover help at a client point: shows the tip of the function under it or hides the tip.
  void OnHover(int x, int y);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CTaiTestTipWin m_tip;
};

// GetWordAt over a text.
CString FormulaWordAt(const CString& text, int index);
