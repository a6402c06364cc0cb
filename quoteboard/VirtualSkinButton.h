// CVirtualSkinButton: a window-less push button of the tile board, drawn from a skin bitmap of
// four state bands stacked vertically (normal, hover or pressed, hover and pressed, disabled),
// or flat when it has none; clicks inside its region go to an ISkinBtnEventHandler. The quote
// tile paints its buttons itself through DrawButton.
#pragma once

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Rgn.h"
#include "quoteboard/SkinBtnEventHandler.h"
#include "quoteboard/VirtualWndBase.h"

class CVirtualSkinButton : public CVirtualWndBase {
 public:
  static constexpr COLORREF kTextColour = 0xD6D6D6;
  static constexpr COLORREF kDisabledTextColour = 0xCECBCE;
  static constexpr COLORREF kSkinKey = 0xFF00FF;
  static constexpr COLORREF kIconKey = 0x3C3C3C;
  static constexpr int kStates = 4;

  CVirtualSkinButton();
  ~CVirtualSkinButton() override;

  // Init on the host with the size of `rc` (the position comes from the parent's AddChild),
  // the handler and id; an empty caption. Always TRUE.
  BOOL Create(const RECT* rc, CWnd* host, CVirtualWndBase* parent, int id, ISkinBtnEventHandler* handler);
  // The skin of four bands (not owned); a handle that is no bitmap leaves the button flat.
  void SetSkin(HBITMAP bitmap, int leftEdge, int rightEdge);
  // The click and hover region: the first band's rectangle, cut by `shape` when it holds one.
  void SetRegion(CRgn* shape);
  // Repaints with the hover state of a cursor that already rests over the button; returns value.
  int RefreshHover(int value);
  // Draws the button into `rect` of the DC in its current state.
  void DrawButton(CDC* dc, const RECT& rect);

  void SetText(const CString& text) { m_strText = text; }
  CString GetText() const { return m_strText; }
  void SetEnabled(BOOL enabled) { m_bEnabled = enabled; }
  BOOL IsEnabled() const { return m_bEnabled; }
  // The state band: 0 normal, 1 hover or pressed, 2 both, 3 disabled.
  int GetState() const;
  int GetStateHeight() const { return m_nStateHeight; }
  BOOL HasSkin() const { return m_bSkinSet; }
  BOOL IsPressed() const { return m_bPressed; }
  BOOL IsHover() const { return m_bHover; }

  void OnPaint(CDC* dc) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;

  // Set by the owner.
  CBitmap m_bmpIcon;          // drawn at the right end of a flat button
  CFont* m_pFont = nullptr;   // used instead of the own font when set and valid
  COLORREF m_clrText = kTextColour;
  COLORREF m_clrDisabledText = kDisabledTextColour;
  BOOL m_bDrawIcon = TRUE;
  BOOL m_bLeftAlign = FALSE;  // caption 10 px from the left instead of centred
  int m_nId = 0;

 protected:
  BOOL m_bPressed = FALSE;
  BOOL m_bHover = FALSE;

 private:
  bool InRegion(int x, int y) const { return m_bHasRegion && m_rgn.PtInRegion(x, y); }

  CBitmap* m_pSkin = nullptr;
  int m_nSkinWidth = 0;
  int m_nStateHeight = 0;
  int m_nLeftEdge = 0;
  int m_nRightEdge = 0;
  BOOL m_bSkinSet = FALSE;
  CFont m_font;
  BOOL m_bEnabled = TRUE;
  ISkinBtnEventHandler* m_pHandler = nullptr;
  CString m_strText;
  BOOL m_bHasRegion = FALSE;
  CRgn m_rgn;
  BOOL m_bRegionInside = FALSE;
};
