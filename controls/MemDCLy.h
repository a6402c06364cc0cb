// CMemDCLy: the flicker-free buffer of the owner-drawn paint handlers. Drawing goes
// into a bitmap of the rectangle's size; the destructor copies it to the target.
#pragma once

#include "platform/win/qt/DC.h"

class CMemDCLy : public CDC {
 public:
  // Buffer of the rectangle's size (or of `size` when given, as the updater asks),
  // in buffer coordinates: (0, 0) is the rectangle's top-left corner. The buffer is
  // not cleared. An empty or inverted rectangle gives no buffer: drawing does
  // nothing and nothing is copied back.
  CMemDCLy(CDC* target, const RECT* rect, const SIZE* size = nullptr);
  // Copies the buffer to the rectangle of the target (SRCCOPY), clipped to the buffer.
  ~CMemDCLy() override;

  CBitmap* m_pBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;
  CDC* m_pDC = nullptr;
  CRect m_rect;
  // When set, the copy back reads the buffer at (rect.left, rect.top) instead of (0, 0).
  BOOL m_bSrcOffset = FALSE;
};
