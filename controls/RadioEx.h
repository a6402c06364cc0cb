// CRadioEx: a painted radio control: a background strip half (checked below, unchecked above),
// a mark strip half or a dot in its box, and its text centred. Whoever owns it handles clicks
// and sets m_bChecked.
#pragma once

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Wnd.h"

class CRadioEx : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  COLORREF m_clrBk = 0x1A1A1A;
  COLORREF m_clrText = 0xD6D6D6;
  CBitmap* m_pMarkStrip = nullptr;  // two images stacked: unchecked above checked; not owned
  CBitmap* m_pBkStrip = nullptr;    // likewise
  BOOL m_bChecked = FALSE;

 private:
  void OnPaint();
};
