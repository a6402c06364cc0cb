// COwnerDrawButton: what the program's owner-drawn push buttons share: the settings their
// owners write after creating them, hover tracking with a leave notification, the optional
// tool tip, and the drawing pieces (state strip rows, flat faces, three-slice strips).
// CButtonEx, CSkinButton and CSkinButtonEx derive from it; their paint and click rules differ.
#pragma once

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

// The style every owner-drawn button window is created with (child, visible, clipping).
constexpr DWORD OWNER_BUTTON_STYLE = 0x56002800;

// The state a button paints: neither hover nor pressed, exactly one of them, both, disabled.
enum class ButtonState { Neither = 0, One = 1, Both = 2, Disabled = 3 };

// The button classes whose strips are read differently.
enum class StripStyle {
  ButtonEx,            // three images; disabled shows the normal one
  SkinButton,          // three images, or four with the four-state flag (disabled = the fourth)
  SkinButtonEx,        // image k at k x state height, disabled = 3
  UpdaterSkinButton,   // as SkinButtonEx, drawn in three slices
  UpdaterSkinButtonEx  // as SkinButtonEx, copied without a fill
};

// The one table of which strip image a state shows: its index from the top of the strip.
int StripImageIndex(StripStyle style, ButtonState state, BOOL fourState = FALSE);

// The flat face of a button without a strip: a 1-px framed rectangle in the state's colours,
// then the icon keyed on 0x3C3C3C at the right edge (5 px in), vertically centred.
void DrawFlatButtonFace(CDC* dc, const CRect& client, ButtonState state, CBitmap* icon, BOOL drawIcon);

// Draws one image of a strip over the client in three slices: the caps copied unscaled, the
// one strip column after the left cap stretched over the middle.
void DrawStripSlices(CDC* dc, const CRect& client, CBitmap* strip, int stripWidth, int imageTop, int imageHeight,
                     int leftCap, int rightCap);

class COwnerDrawButton : public CWnd {
 public:
  COwnerDrawButton();
  ~COwnerDrawButton() override;

  using CWnd::Create;
  // Creates the child window (OWNER_BUTTON_STYLE, a tab stop in a dialog: DialogTabStop) and
  // keeps the notify value; FALSE when the
  // window cannot be created, and then the text is not set.
  BOOL Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notify);
  // Sets the window text and repaints.
  void SetText(const WCHAR* text);
  // Enables or disables the window and repaints; returns the previous enabled state.
  BOOL EnableButton(BOOL enable);
  // The width in pixels of the window text on one line in the font the button draws it in (0
  // without a window or a text): what a layout gives the button so that its word shows whole.
  int TextWidth();
  // FALSE without a window. The first call creates an always-shown tip 200 px wide for the
  // button; later calls only change its text.
  BOOL SetToolTipText(const WCHAR* text);

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The state from the window's enabled flag, hover and pressed (by the pointer or by Space held).
  ButtonState CurrentState() const;

  CBitmap m_bitmapIcon;              // owned; drawn at the right edge in flat mode
  CBitmap* m_pStrip = nullptr;       // not owned; state images stacked top to bottom
  int m_nStripWidth = 0;
  int m_nStripHeight = 0;
  int m_nLeftCap = 0;
  int m_nRightCap = 0;
  BOOL m_bPressed = FALSE;
  int m_nSecondFlag = 0;             // cleared by Create; read by nothing
  UINT m_nNotify = 0;                // the message (or value) the owner gave Create
  BOOL m_bHover = FALSE;
  CFont m_font;                      // 14 px, 400, "宋体"
  CFont* m_pCustomFont = nullptr;    // used instead of m_font when set
  COLORREF m_clrBase = 0x525152;
  COLORREF m_clrText = 0xD6D6D6;
  COLORREF m_clrDisabledText = 0xCECBCE;
  BOOL m_bDrawIcon = TRUE;
  BOOL m_bIndentText = FALSE;
  // A press gives the button the keyboard when PressTakesKeyboard allows; a window's title
  // buttons leave it where it is, as the desktop's caption buttons do.
  BOOL m_bTakesFocus = TRUE;
  // Return on the focused button is its click, as on a dialog's push button; without it Return
  // goes to the window's default action, for the windows that keep Return from their buttons.
  BOOL m_bReturnClicks = FALSE;
  CToolTipCtrl m_toolTip;

 protected:
  virtual void OnPaint() = 0;
  virtual void OnLButtonDown(UINT flags, CPoint point) { Default(); }
  virtual void OnLButtonUp(UINT flags, CPoint point) { Default(); }
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnMouseLeave();
  // What Space does while the button holds the keyboard (pressed, then released there): the
  // button's click. Nothing here: a button whose owner handles its presses has no click of its own.
  virtual void OnKeyClick() {}
  // The keyboard's mark over the painted face while the button holds the keyboard and Tab reaches
  // it: a dotted rectangle `inset` pixels inside the client, in `colour` (the label's).
  void DrawKeyboardMark(CDC* dc, const CRect& client, COLORREF colour, int inset = 3) const;
  // The press every clickable button shares: focus (see m_bTakesFocus), pressed,
  // capture, repaint (enabled only).
  void BeginPress();
  // Ends a press: releases the capture, clears pressed and repaints; FALSE when not pressed.
  // Callers post after it, so the parent never sees a captured button.
  BOOL EndPress();
  // Posts (notify, 0, 0) to the parent.
  void PostNotify();
  CFont* TextFont() { return m_pCustomFont ? m_pCustomFont : &m_font; }

  CString m_strTip;
  BOOL m_bSpaceHeld = FALSE;  // Space went down while the button held the keyboard
};
