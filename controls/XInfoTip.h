// CXInfoTip: the balloon tip with an optional icon and a pointer triangle at its lower right,
// shown after a delay at a screen point and hidden as soon as the mouse leaves that point. The
// trading controller owns one and shows it over its windows.
#pragma once

#include "platform/win/qt/Wnd.h"

class CXInfoTip : public CWnd {
 public:
  static constexpr UINT_PTR kShowTimer = 100;
  static constexpr UINT_PTR kHideTimer = 101;
  static constexpr UINT kHideCheckMs = 500;

  // Registers the tip's window class.
  CXInfoTip();
  ~CXInfoTip() override;

  using CWnd::Create;
  // The hidden pop-up of the registered class, owned by `parent`. FALSE when it cannot be made.
  BOOL Create(CWnd* parent);
  // Takes the icon (null: none). Its size is twice its hot spot; the bitmaps the icon
  // information hands out are deleted. An existing window is redrawn at once.
  void SetIcon(HICON icon);
  // The font of the text (null: the DC's font); not owned.
  void SetFont(CFont* font) { m_pFont = font; }
  // Stores the text and the screen point the tip will point at and starts the show delay; the
  // tip then shows with its triangle's tip on the point. Never activates the tip.
  void Show(const CString& text, POINT origin);

  // The tip's shape for the current text, font and icon, measured on `dc`: the round body and
  // the triangle below it, in window coordinates. Returns the body's size; the window is 25 px
  // taller.
  CSize MakeRegion(CDC* dc, CRgn* region) const;

  const WCHAR* GetTipClassName() const { return m_szClass; }
  UINT GetShowDelay() const { return m_nShowDelay; }
  UINT_PTR GetTimerId() const { return m_nTimer; }
  CSize GetIconSize() const { return m_IconSize; }
  POINT GetOrigin() const { return m_ptOrigin; }

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnPaint();
  void OnTimer(UINT_PTR id);

  const WCHAR* m_szClass = nullptr;
  UINT m_nShowDelay = 500;
  POINT m_ptOrigin{0, 0};
  CString m_szText;
  UINT_PTR m_nTimer = 0;
  HICON m_hIcon = nullptr;
  CSize m_IconSize{0, 0};
  CFont* m_pFont = nullptr;
};
