// CFullFenBiWnd: the tick list that fills a whole window (the K-line view's display mode 4 and the
// tick-detail view's full list). So far the calls its views make, kept as plain state and a
// blank list; the list itself comes with its own work.
#pragma once

#include "chartwnd/VirtualWnd.h"

class CVirtualScreen;

class CFullFenBiWnd : public CVirtualWnd {
 public:
  // --- the window contract its views drive
  // An active window with a product loads its ticks and redraws; an inactive one stops loading.
  virtual void SetActive(BOOL active);
  virtual void SetProduct(int productId);
  // Data arrived: reloads when nID is -1 or the window's product; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);
  // Clears the paging state and the volume filter (the views' display-mode changes).
  virtual void ResetFilter();
  // Reloads the button texts (a language change).
  virtual void OnLanguageChanged();

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: the list background.
  void Draw(int layer, CDC* dc) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
};
