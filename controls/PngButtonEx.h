// CPngButtonEx: the push button of most dialogs, drawn from a PNG strip of four states (normal,
// pressed, hover, disabled) with its text; a click posts the owner's notify message to the
// parent with the control id; with the keyboard, Space (and Return in a dialog) is a click too.
// While Tab can reach it and it holds the keyboard it shows the keyboard's mark. Owners write its
// public settings after Create.
#pragma once

#include "platform/panelix/ImageObj.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

class CPngButtonEx : public CWnd {
 public:
  // The notify message's lParam for a click made with the keyboard (0: by the pointer).
  static constexpr LPARAM kByKeyboard = 1;
  // The image states of the strip.
  static constexpr int kStateNormal = 0;
  static constexpr int kStatePressed = 1;  // also "checked" in check mode
  static constexpr int kStateHover = 2;
  static constexpr int kStateDisabled = 3;
  static constexpr DWORD kStyle = 0x56002800;

  // The shared overlay drawn over hovered buttons that ask for it; the chart tool strip sets it
  // while it exists, null otherwise.
  static CImageObj* s_pHoverOverlay;

  CPngButtonEx();
  ~CPngButtonEx() override;

  using CWnd::Create;
  // Creates the child window (style 0x56002800, a tab stop in a dialog: DialogTabStop) with the
  // text; clicks post `notifyMessage` (WPARAM the control id, LPARAM 0) to the parent. FALSE when
  // the window cannot be created.
  BOOL Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notifyMessage);
  // Enables or disables the button and repaints it; enabled under the cursor it shows hover at
  // once. Returns the previous enabled state.
  BOOL EnableButton(BOOL enable);
  // Creates the tool tip (width 200, active) or changes its text, and sets its automatic delay.
  // FALSE for a button without a window.
  BOOL SetToolTipText(const WCHAR* text, int delayMs);
  // The button's state: normal, pressed, hover or disabled.
  int CurrentState() const;
  // The picture of the strip the next paint draws: the state's, or the normal face for a disabled
  // button whose strip has no disabled picture.
  int FaceState() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CImageObj m_image;
  BOOL m_bDropArrow = FALSE;
  BOOL m_bFrame = FALSE;
  COLORREF m_clrArrowFill = 0xCDCDCD;
  COLORREF m_clrArrowOutline = 0x9B9B9B;
  CBrush m_brFrame;
  BOOL m_bCheckMode = FALSE;
  BOOL m_bChecked = FALSE;
  int m_nCharSpacing = 0;
  CBitmap m_bitmap;  // for the owner's use
  BOOL m_bPressed = FALSE;
  UINT m_nNotifyMessage = 0;
  BOOL m_bHover = FALSE;
  CFont* m_pFont = nullptr;  // the member font unless the owner sets another
  COLORREF m_clrBackground = 0x171710;
  COLORREF m_clrPressedBackground = 0x12120A;
  COLORREF m_clrText = 0xD6D6D6;
  COLORREF m_clrDisabledText = 0xCECBCE;
  BOOL m_bIndentText = FALSE;
  // The picture at its own size centred in the button, not stretched to it (caption marks keep
  // their square shape in a button taller than the picture).
  BOOL m_bImageNaturalSize = FALSE;
  CToolTipCtrl m_toolTip;
  BOOL m_bHoverOverlay = FALSE;
  BOOL m_bColorSwatch = FALSE;
  COLORREF m_clrSwatch = 0xFF00FF;
  CFont m_font;

 protected:
  // Draws the whole button into `dc` over the client rectangle.
  virtual void DrawButton(CDC* dc, const CRect& rc);
  virtual void OnPaint();
  virtual void OnLButtonDown(POINT pt);
  virtual void OnLButtonUp(POINT pt);
  void OnMouseMove(POINT pt);
  void OnMouseLeave();
  // The click the keyboard makes (Space, or Return in a dialog by BM_CLICK): as a click by the
  // pointer, the check flips and the owner's notify message is posted.
  virtual void OnKeyClick();
  // The keyboard's mark over the face, in the label's colour, while the button shows it.
  void DrawKeyboardMark(CDC* dc, const CRect& rc);
  // Draws the text in the rectangle with the flags, in the enabled or disabled colour.
  void DrawLabel(CDC* dc, RECT rc, UINT format);

 private:
  bool HasDisabledFace() const;
  CString m_strToolTip;  // the tool's text, set again when the pointer comes back
  BOOL m_bSpaceHeld = FALSE;  // Space went down while the button held the keyboard
};
