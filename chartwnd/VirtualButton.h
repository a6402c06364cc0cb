// CVirtualButton: an image or text button on a layer screen that reports its click to the
// owning chart window or panel (CVirtualButtonEventHandler) when it is pressed, not released.
// Owners set its fields directly after construction.
#pragma once

#include "chartwnd/VirtualWnd.h"
#include "platform/win/qt/GdiPlus.h"

class CVirtualButtonEventHandler {
 public:
  virtual ~CVirtualButtonEventHandler() = default;
  virtual void OnClick(int id) = 0;
};

class CVirtualButton : public CVirtualWnd {
 public:
  static constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

  // Also clears the pressed, hover and selected flags.
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0 only: the image frame (frame count - 1 while pressed or selected, else 0), or else
  // the bitmap frame (1 while selected) keyed on magenta, then the caption centred on one line.
  void Draw(int layer, CDC* dc) override;
  BOOL OnSetCursor(int x, int y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  // Reports the click to the handler (nothing without one).
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nId = 0;
  CVirtualButtonEventHandler* m_pHandler = nullptr;  // not owned
  BOOL m_bPressed = FALSE;
  BOOL m_bHover = FALSE;
  // Two frames of width x height stacked vertically; used only without an image.
  CBitmap m_bitmap;
  int m_nFontIndex = 0;   // into the configuration's font table, for the caption
  int m_nColorIndex = 0;  // into the configuration's colour table, for the caption
  CString m_strCaption;   // empty: no text
  BOOL m_bSelected = FALSE;
  // `m_nFrameCount` frames of width x height stacked vertically; owned by the owner.
  Gdiplus::Image* m_pImage = nullptr;
  CString m_strImagePath;
  int m_nFrameCount = 2;
  CString m_strTipText;
};
