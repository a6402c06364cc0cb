// XCMemDC: the grid control's paint buffer. The caller draws in the target's
// coordinates inside its clip box; a printing target is drawn on directly.
#pragma once

#include "platform/win/qt/DC.h"

class XCMemDC : public CDC {
 public:
  // Buffers the target's clip box, pre-filled with the target's background colour;
  // on a printing DC borrows the target's handles and buffers nothing.
  explicit XCMemDC(CDC* target);
  // Copies the clip box back (SRCCOPY); a borrowed printer DC is handed back intact.
  ~XCMemDC() override;

  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pDC = nullptr;
  CRect m_rect;
  BOOL m_bMemDC = FALSE;

  XCMemDC* operator->() { return this; }
  operator XCMemDC*() { return this; }
};
