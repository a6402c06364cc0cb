/*
 * Remembers the size its screen hands it and fills that whole area with one skin colour when layer
 * 0 is painted.
 */
#include "chartwnd/VirtualBorderWnd.h"

#include "chartwnd/PalettePort.h"

void CVirtualBorderWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
}

void CVirtualBorderWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CVirtualBorderWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, PalettePort().GetColor(kFramePaletteEntry));
}
