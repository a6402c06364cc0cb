/*
 * Shows a balloon-shaped tip whose life is driven by two timers. Show stores the text and the
 * target point and starts the first timer; when it fires, OnTimer measures the shape, cuts the
 * window to it, places it and starts the second, which polls the cursor until it has left the
 * point. MakeRegion serves both placing and painting, so the window and the drawn outline agree as
 * long as text, font and icon stay the same.
 */
#include "controls/XInfoTip.h"

#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/SystemInfo.h"

namespace {
// The shape's constants: rounded corners, text margins, the icon's gap and the pointer.
constexpr int kCornerW = 12;
constexpr int kCornerH = 10;
constexpr int kMarginX = 12;
constexpr int kMarginY = 10;
constexpr int kIconGap = 5;
constexpr int kPointer = 25;
}  // namespace

CXInfoTip::CXInfoTip() { m_szClass = AfxRegisterWndClass(0); }

CXInfoTip::~CXInfoTip() {
  if (m_hWnd) DestroyWindow();
}

BOOL CXInfoTip::Create(CWnd* parent) {
  return CreateEx(0, m_szClass, nullptr, WS_POPUP, CRect(0, 0, 0, 0), parent, 0);
}

void CXInfoTip::SetIcon(HICON icon) {
  m_hIcon = icon;
  m_IconSize = CSize(0, 0);
  if (icon) {
    ICONINFO info;
    if (GetIconInfo(icon, &info)) {
      // The size is derived from the hot spot, which suits icons whose hot spot is the centre: 16
      // gives 32. The mask keeps the low byte only, so the hot spot has to stay below 128.
      m_IconSize = CSize(LONG((info.xHotspot * 2) & 0xFF), LONG((info.yHotspot * 2) & 0xFF));
      DeleteObject(info.hbmMask);
      DeleteObject(info.hbmColor);
    }
  }
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXInfoTip::Show(const CString& text, POINT origin) {
  m_szText = text;
  m_ptOrigin = origin;
  // Without a window the text and the point are still stored, but no timer starts and nothing
  // shows.
  if (m_hWnd) m_nTimer = SetTimer(kShowTimer, m_nShowDelay);
}

CSize CXInfoTip::MakeRegion(CDC* dc, CRgn* region) const {
  CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  CRect text(0, 0, 0, 0);
  dc->DrawText(m_szText, &text, DT_CALCRECT);
  if (old) dc->SelectObject(old);
  // A text of 100 x 14 makes a body of 124 x 34; a 32 x 32 icon widens it to 161 and leaves the
  // height at 34.
  text.InflateRect(kMarginX, kMarginY);
  int w = text.Width(), h = text.Height();
  if (m_hIcon) {
    w += m_IconSize.cx + kIconGap;
    h = std::max<int>(h, m_IconSize.cy);
  }
  region->CreateRoundRectRgn(0, 0, w, h, kCornerW, kCornerH);
  // The triangle's upper edge lies kMarginY inside the body, so the union is one connected shape.
  // For a body of 124 x 34 the corners are (112,24), (112,49) and (87,24), and (112,49) is the
  // tip.
  const POINT triangle[3] = {{w - kMarginX, h - kMarginY},
                             {w - kMarginX, h + kPointer - kMarginY},
                             {w - kMarginX - kPointer, h - kMarginY}};
  CRgn pointer;
  pointer.CreatePolygonRgn(triangle, 3, ALTERNATE);
  region->CombineRgn(region, &pointer, RGN_OR);
  return CSize(w, h);
}

BOOL CXInfoTip::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      break;  // default processing follows
    case WM_DESTROY:
      KillTimer(m_nTimer);
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CXInfoTip::OnPaint() {
  CPaintDC dc(this);
  CRgn region;
  const CSize body = MakeRegion(&dc, &region);
  // The window's shape clips its painting (the icon may reach below the body).
  dc.SelectClipRgn(&region);
  CBrush window, frame, outline;
  window.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  frame.CreateSolidBrush(GetSysColor(COLOR_SCROLLBAR));
  outline.CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  dc.FillRgn(&region, &window);
  // The wide frame goes first and the one-pixel outline over it; in the other order the frame
  // would cover the outline.
  dc.FrameRgn(&region, &frame, 3, 3);
  dc.FrameRgn(&region, &outline, 1, 1);

  int textLeft = kMarginX;
  if (m_hIcon) {
    DrawIconEx(dc.m_hDC, kMarginX, kMarginY, m_hIcon, m_IconSize.cx, m_IconSize.cy, 0, nullptr, DI_NORMAL);
    // This offset matches the width MakeRegion adds for the icon, which leaves kMarginX free to
    // the right of the text.
    textLeft = m_IconSize.cx + kMarginX + kIconGap;
  }
  CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  CRect text(textLeft, kMarginY, body.cx, body.cy);
  dc.DrawText(m_szText, &text, 0);
  if (old) dc.SelectObject(old);
}

void CXInfoTip::OnTimer(UINT_PTR id) {
  if (id == kShowTimer) {
    // Windows timers repeat until killed, so this makes the show delay fire once.
    KillTimer(m_nTimer);
    CRgn region;
    CSize body;
    {
      CClientDC dc(this);
      body = MakeRegion(&dc, &region);
    }
    const int w = body.cx, h = body.cy + kPointer;
    // SetWindowRgn hands the region to the system. Detach keeps the CRgn destructor from deleting
    // a handle the window still uses.
    SetWindowRgn(HRGN(region.Detach()), TRUE);
    // The triangle's tip lands on the origin.
    SetWindowPos(&wndTopMost, m_ptOrigin.x - w + kMarginX, m_ptOrigin.y - h + kMarginY, w, h,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    m_nTimer = SetTimer(kHideTimer, kHideCheckMs);
  } else if (id == kHideTimer) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The comparison is exact: one pixel of movement hides the tip at the next check, up to
    // kHideCheckMs later. A tip shown for a point where the cursor is not resting goes at the
    // first check.
    if (cursor.x != m_ptOrigin.x || cursor.y != m_ptOrigin.y) {
      KillTimer(m_nTimer);
      ShowWindow(SW_HIDE);
    }
  }
}
