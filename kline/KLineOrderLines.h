// CKLineOrderLines: the lines of the user's positions and pending orders over a K-line window.
// So far what the view and the window tell it (owner, tool tip, the product it shows, the
// position-line switch of the chart slot), kept and counted, and "not handled" to every mouse
// event; the lines themselves come with the order lines' own work.
#pragma once

#include "platform/win/qt/DC.h"

class CKLineWnd;
class CToolTipCtrl;

class CKLineOrderLines {
 public:
  virtual ~CKLineOrderLines() = default;
  // Rebuilds the lines of the product's positions and orders.
  virtual void Reload(int productId) {
    m_nProductId = productId;
    ++m_nReloads;
  }
  // The position-line switch = the chart slot's "JYX" flag, the current switch its default.
  virtual void LoadDealLineSetting(int chartSlot);
  // Layer 1 (the lines), layer 2 (the axis tags) and the overlay pass of the owner window.
  virtual void DrawLines(CDC* dc) {}
  virtual void DrawAxisTags(CDC* dc) {}
  virtual void DrawOverlay(CDC* dc) {}
  // Mouse events offered before the window acts: TRUE when the order lines took the event.
  virtual BOOL OnLButtonDown(int x, int y) { return FALSE; }
  virtual BOOL OnLButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnMouseMove(int x, int y) { return FALSE; }
  virtual BOOL OnRButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnSkinChanged() {}

  CKLineWnd* m_pOwner = nullptr;
  CToolTipCtrl* m_pToolTip = nullptr;  // the view's
  BOOL m_bShowDealLine = FALSE;
  BOOL m_bDragging = FALSE;  // a line is being dragged (the value tag follows it past the bars)
  int m_nProductId = 0;
  int m_nReloads = 0;
};
