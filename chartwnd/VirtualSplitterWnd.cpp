/*
 * Runs a splitter drag inside a virtual screen: a press sets m_bDragging, each mouse move while it
 * is set works out a new rect for the bar and hands it to the screen's MoveChild, and the release
 * clears it and tells the handler. The same flag decides whether Draw paints anything. Without a
 * screen pointer from Create the flag still changes, but nothing moves.
 */
#include "chartwnd/VirtualSplitterWnd.h"

#include "chartwnd/VirtualScreen.h"
#include "platform/win/qt/CursorService.h"

void CVirtualSplitterWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
}

void CVirtualSplitterWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CVirtualSplitterWnd::Draw(int layer, CDC* dc) {
  if (layer == 0 && m_bDragging) dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, m_crDragColor);
}

BOOL CVirtualSplitterWnd::OnSetCursor(int x, int y) {
  bool over = x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight;
  if (!m_bDragging && !over) return FALSE;
  if (m_nOrientation == kHorizontal) ::SetCursor(LoadCursor(nullptr, IDC_SIZENS));
  else if (m_nOrientation == kVertical) ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
  return TRUE;
}

void CVirtualSplitterWnd::OnLButtonDown(int, int) {
  if (m_bDragging) return;
  m_bDragging = TRUE;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CVirtualSplitterWnd::OnMouseMove(int x, int y) {
  if (!m_bDragging || !m_pScreen) return;
  if (m_nOrientation != kHorizontal && m_nOrientation != kVertical) return;
  const VirtualWndNode* node = m_pScreen->FindNode(this);
  if (!node) return;
  const bool vertical = m_nOrientation == kVertical;
  int p = vertical ? x : y;
  int thickness = vertical ? m_nWidth : m_nHeight;
  int d = p < m_nMin ? m_nMin : (p > m_nMax ? m_nMax : p);
  // The limits stay relative to the bar, which is about to move by d.
  m_nMin -= d;
  m_nMax -= d;
  // The new origin is worked out in host coordinates. Taking off half the thickness puts the bar's
  // middle at the clamped pointer: a 6-pixel vertical bar at host x 100 with d = 30 goes to 127,
  // its middle to 130.
  POINT at;
  m_pScreen->GetNodeOrigin(&at, node);
  (vertical ? at.x : at.y) += d - thickness / 2;
  // Stays (0, 0) for a top-level bar, whose rect is already in host coordinates.
  POINT parent{};
  if (node->parent) m_pScreen->GetNodeOrigin(&parent, node->parent);
  RECT r{at.x - parent.x, at.y - parent.y, at.x - parent.x + m_nWidth, at.y - parent.y + m_nHeight};
  m_pScreen->MoveChild(this, r);
}

void CVirtualSplitterWnd::OnLButtonUp(int, int) {
  if (!m_bDragging) return;
  m_bDragging = FALSE;
  if (m_pHandler) m_pHandler->OnSplitterMoved(m_nId);
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}
