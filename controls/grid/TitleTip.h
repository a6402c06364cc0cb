// CTitleTip: the borderless pop-up that shows the whole text of a cut-off grid cell over it; a
// click or a key passes through to the window below. CtrlDll3::CTitleTip is the same window with
// a font of its own, for the light-weight chart windows' host (CVirtualScreen).
#pragma once

#include "platform/win/qt/Wnd.h"

// Hides a tip window, releasing the mouse capture when the tip holds it. The grid's title tips
// and the formula editor's tip window hide this way.
void HideTipWindow(CWnd* tip);

class CTitleTip : public CWnd {
 public:
  static constexpr const WCHAR* kClassName = u"ZTitleTip";
  // Tool window, topmost, never activated: the tip hands its clicks and keys to the grid below,
  // whose window keeps the keyboard.
  static constexpr DWORD kExStyle = 0x08000088;

  // Registers the "ZTitleTip" class when it is missing.
  CTitleTip();
  ~CTitleTip() override;

  using CWnd::Create;
  // Creates the pop-up once, owned by `parent`; TRUE when it exists.
  virtual BOOL Create(CWnd* parent);
  BOOL DestroyWindow() override;

  // Shows " text " over the title rectangle (parent client coordinates) when it does not fit in
  // it, with the font (null: the parent's), the colours (0xFF000000: the default ones), and
  // takes the mouse capture; it stays while the pointer is inside the hover rectangle (null:
  // the title rectangle). Nothing for an empty title, a tip already shown or while the program
  // has no focus window.
  void Show(const WCHAR* text, const RECT* hover, const LOGFONTW* font, COLORREF textColour, COLORREF backColour,
            const RECT& title);
  void Hide() { HideTipWindow(this); }

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CWnd* parentWnd = nullptr;
  CRect textRect;
  CRect hoverRect;
  DWORD lastClickTime = DWORD(-1);
  UINT doubleClickTime = 0;
  BOOL created = FALSE;

 protected:
  // The font when Show is given none.
  virtual CFont* DefaultFont();

 private:
  // Posts a mouse message at a point of the tip to the window under it (the parent when that is
  // the tip), in its client coordinates, or as the non-client message with the hit code.
  void PassOn(UINT msg, UINT ncMsg, WPARAM wParam, POINT tipPoint);
  void OnPaint();

  CString shown_;
  CFont ownFont_;
  CFont* font_ = nullptr;
  COLORREF textColour_ = CLR_INVALID;
  COLORREF backColour_ = CLR_INVALID;
};

namespace CtrlDll3 {

class CTitleTip : public ::CTitleTip {
 public:
  // 18-px "微软雅黑", weight 400, character set 136.
  CTitleTip();

  CFont font;

 protected:
  CFont* DefaultFont() override { return &font; }
};

}  // namespace CtrlDll3
