// The order panel's floating and dragging: CDragWnd, the floating window that carries the panel;
// CDragAimWnd, the docking target band shown at the bottom of the frame while the panel is
// dragged; CDragShadowWnd, the translucent preview of the docked area while the pointer is over
// the band; and CPaneDragController, which owns the three, follows the mouse messages the frame
// passes it and asks the dock host (CPaneManager) to float or dock through its 0x66C command.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

class CPaneManager;
class CPaneDragController;

class CDragWnd : public CWnd {
 public:
  static constexpr UINT kDockButtonId = 20002, kCloseButtonId = 20003;
  static constexpr UINT kDockMessage = 0xB6D, kCloseMessage = 0xB6E;
  static constexpr int kTitleHeight = 30;
  static constexpr int kMinWidth = 1130, kMinHeight = 420, kCompactMinHeight = 320;
  static constexpr UINT kTitleText = 63503;

  CDragWnd();
  ~CDragWnd() override;
  using CWnd::Create;
  // The layered pop-up (opacity 255) of the frame, 1040 x 420 at first; FALSE when it failed.
  BOOL Create(CWnd* frame);

  // Takes the panel as its child over the client area; a non-empty rect gives the window its size
  // (at least the minimum tracking size, at most the work area, which wins on a smaller screen)
  // and centres it on its owner.
  // Ignored without a panel window or while it holds one.
  void AttachContent(HWND panel, const RECT& rect);
  // Lets the panel go (it stays a hidden child) and hides; shows are refused until the next take.
  void DetachContent();
  // The title buttons' colours and pictures of the current skin.
  void UpdateSkin();
  // While the panel floats in it, the window's size becomes the user's floating size.
  void KeepFloatingSize();

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CPaneManager* m_pHost = nullptr;
  // The controller that owns the window: its work area bounds the window's size.
  CPaneDragController* m_pController = nullptr;
  HWND m_hContent = nullptr;
  BOOL m_bCompact = FALSE;
  BOOL m_bAllowShow = TRUE;
  CFont m_font;
  CSkinButton m_btnDock, m_btnClose;
  CBitmap m_bmpButtons;  // 507, the title buttons' picture on the dark skin

 protected:
  void OnPaint();
  void Layout();
  // The controller's work area (the screen's without one).
  RECT WorkArea() const;
};

class CDragAimWnd : public CWnd {
 public:
  CDragAimWnd();
  ~CDragAimWnd() override;
  using CWnd::Create;
  // The layered pop-up (opacity 180) owned by the floating window.
  BOOL Create(CWnd* owner);
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CBitmap m_bmpTarget;   // 511
  CBitmap m_bmpPattern;  // 512
};

class CDragShadowWnd : public CWnd {
 public:
  static constexpr COLORREF kColour = 0xFF9632;
  ~CDragShadowWnd() override;
  using CWnd::Create;
  // The pop-up owned by the frame, made layered with opacity 50.
  BOOL Create(CWnd* owner);
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CPaneDragController {
 public:
  // The preview's and the band's heights; both end this far above the frame's client bottom.
  static constexpr int kPreviewHeight = 300, kBandHeight = 59, kBottomGap = 20;
  // A press on the docked panel floats it once the pointer moved more than this.
  static constexpr int kFloatDistance = 3;

  virtual ~CPaneDragController();
  // Makes the floating window (centred, hidden) and gives it to the host, then the band and the
  // preview (both hidden).
  void Create(CWnd* frame, CPaneManager* host);
  // The host is going away (it lives in the view, which the frame destroys before its own members
  // end): neither the controller nor its floating window reaches it from now on.
  void ForgetHost(const CPaneManager* host);
  // A mouse message that passed the frame, with the order panel's title strip; always 1 (the
  // message goes on to its window).
  BOOL OnMouseMessage(const MSG* msg, HWND titleStrip);
  // The band and the preview along the bottom of the frame's client area (screen coordinates).
  void PlaceDockIndicators();
  // Where a dragged window at `r` lands in the work area: a top below the bottom, a right edge
  // left of the left or a left edge right of the right is pulled back in.
  static RECT SnapToWorkArea(RECT r, const RECT& work);
  // Ends a drag: capture released, band and preview hidden.
  void EndDrag();

  CDragWnd m_floatWnd;
  CPaneManager* m_pHost = nullptr;
  CDragAimWnd m_aimWnd;
  CDragShadowWnd m_shadowWnd;
  BOOL m_bDragging = FALSE;
  POINT m_grab{};
  CWnd* m_pFrame = nullptr;
  // Where the press on the docked panel was (screen), and whether the pointer is over the band.
  POINT m_press{};
  BOOL m_bOverBand = FALSE;
  BOOL m_bCaptureShown = FALSE;  // the capture was taken while the floating window showed

  // The screen's work area (tests give their own).
  virtual void GetWorkArea(RECT* out) const;
};

// The frame's controller (the floating window's owner); null before the frame made it.
CPaneDragController* GetPaneDragController();
void SetPaneDragController(CPaneDragController* controller);
