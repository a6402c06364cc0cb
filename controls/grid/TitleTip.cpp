/*
 * Shows a cell's full text in a pop-up over the cell and gets out of the way on the next input.
 * Show measures the text, places the window without activating it and captures the mouse, so that
 * moves outside the hover area still arrive and can hide it. Clicks and moves that end the tip are
 * posted on to the window under the pointer, and keys go to the parent. Hiding comes before
 * passing on, because the target is looked up by screen position.
 */
#include "controls/grid/TitleTip.h"

#include "platform/win/Clock.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/SystemInfo.h"

namespace {
constexpr COLORREF kDefaultColour = CLR_DEFAULT;  // 0xFF000000
}  // namespace

void HideTipWindow(CWnd* tip) {
  if (!tip || !::IsWindow(tip->m_hWnd)) return;
  if (::GetCapture() == tip->m_hWnd) ::ReleaseCapture();
  tip->ShowWindow(SW_HIDE);
}

CTitleTip::CTitleTip() {
  WNDCLASSW wc;
  // The class is registered once and shared by later tips.
  if (!GetClassInfoW(nullptr, kClassName, &wc)) {
    wc = WNDCLASSW{};
    // The system may save the pixels under the tip, which spares the grid a repaint when it hides.
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hbrBackground = HBRUSH(std::intptr_t(COLOR_INFOBK + 1));
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
  }
  doubleClickTime = GetDoubleClickTime();
}

CTitleTip::~CTitleTip() = default;

BOOL CTitleTip::Create(CWnd* parent) {
  if (created) return TRUE;
  parentWnd = parent;
  if (!CreateEx(kExStyle, kClassName, nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                0))
    return FALSE;
  created = TRUE;
  return TRUE;
}

BOOL CTitleTip::DestroyWindow() {
  // Cleared so that the next Show creates the window again.
  created = FALSE;
  return CWnd::DestroyWindow();
}

CFont* CTitleTip::DefaultFont() { return parentWnd ? parentWnd->GetFont() : nullptr; }

void CTitleTip::Show(const WCHAR* text, const RECT* hover, const LOGFONTW* font, COLORREF textColour,
                     COLORREF backColour, const RECT& title) {
  if (!created && !Create(parentWnd)) return;
  CRect titleRect(title);
  if (titleRect.IsRectEmpty() || IsWindowVisible()) return;
  // The hover area in the tip's own client coordinates, once it stands at the title's corner.
  hoverRect = hover ? CRect(*hover) : titleRect;
  // PtInRect leaves out the right and bottom edges. A hover area from 100 to 180 becomes 0 to 81
  // after the shift, so its last point, 80, still counts as inside.
  hoverRect.right++;
  hoverRect.bottom++;
  hoverRect.OffsetRect(-titleRect.left, -titleRect.top);
  if (!::GetFocus()) return;
  textRect = CRect(-1, -1, titleRect.Width(), titleRect.Height() + 1);
  // Only now to screen coordinates, which a pop-up is placed in; the shift above needs both
  // rectangles in the parent's.
  if (parentWnd) parentWnd->ClientToScreen(&titleRect);

  shown_ = CString(u" ") + (text ? text : u"") + u" ";
  ownFont_.DeleteObject();
  // A font that cannot be created falls back to the default one.
  font_ = font && ownFont_.CreateFontIndirect(font) ? &ownFont_ : DefaultFont();
  CSize size;
  TEXTMETRICW tm{};
  {
    CClientDC dc(this);
    CFont* old = font_ ? dc.SelectObject(font_) : nullptr;
    size = dc.GetTextExtent(shown_);
    dc.GetTextMetrics(&tm);
    if (old) dc.SelectObject(old);
  }
  // The overhang is the extra width GDI adds to some synthesized bold or italic fonts.
  const int width = int(size.cx) + tm.tmOverhang;
  if (titleRect.Width() >= width) return;  // the text fits its cell

  // CLR_INVALID marks a colour not given; OnPaint then keeps the class background or the device
  // context's text colour.
  textColour_ = textColour == kDefaultColour ? CLR_INVALID : textColour;
  backColour_ = backColour == kDefaultColour ? CLR_INVALID : backColour;
  SetWindowPos(&wndTop, titleRect.left, titleRect.top, width, titleRect.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
  UpdateWindow();
  SetCapture();
}

void CTitleTip::OnPaint() {
  CPaintDC dc(this);
  if (backColour_ != CLR_INVALID) {
    CRect clip;
    dc.GetClipBox(&clip);
    dc.FillSolidRect(&clip, backColour_);
  }
  if (textColour_ != CLR_INVALID) dc.SetTextColor(textColour_);
  dc.SetBkMode(TRANSPARENT);
  CFont* old = font_ ? dc.SelectObject(font_) : nullptr;
  dc.TextOut(0, 0, shown_);
  if (old) dc.SelectObject(old);
}

void CTitleTip::PassOn(UINT msg, UINT ncMsg, WPARAM wParam, POINT tipPoint) {
  POINT screen = tipPoint;
  ClientToScreen(&screen);
  HWND target = ::WindowFromPoint(screen);
  if (!target || target == m_hWnd) target = parentWnd ? parentWnd->m_hWnd : nullptr;
  if (!target) return;
  // The target says which part of it was hit: client messages carry client coordinates, non-client
  // ones the hit code and screen coordinates.
  const LRESULT hit = ::SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit == HTCLIENT) {
    POINT client = screen;
    ::ScreenToClient(target, &client);
    ::PostMessageW(target, msg, wParam, MAKELPARAM(client.x, client.y));
  } else {
    ::PostMessageW(target, ncMsg, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
  }
}

BOOL CTitleTip::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      Hide();
      POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      // PassOn expects a point in the tip's coordinates, so one from another window is converted.
      if (msg->hwnd != m_hWnd) {
        ::ClientToScreen(msg->hwnd, &p);
        ScreenToClient(&p);
      }
      UINT message = msg->message, nc = WM_NCLBUTTONDOWN;
      if (message == WM_RBUTTONDOWN) nc = WM_NCRBUTTONDOWN;
      if (message == WM_MBUTTONDOWN) nc = WM_NCMBUTTONDOWN;
      if (message == WM_LBUTTONDOWN) {
        const DWORD now = GetTickCount();
        // The tip's class lacks CS_DBLCLKS and gets no double clicks, so they are made here: with
        // a limit of 500 ms, clicks at 1000 and 1300 count as one. The unsigned difference also
        // holds when the tick count wraps.
        if (now - lastClickTime < doubleClickTime) message = WM_LBUTTONDBLCLK;
        lastClickTime = now;
      }
      PassOn(message, nc, msg->wParam, p);
      return TRUE;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Hide();
      if (parentWnd) parentWnd->PostMessage(msg->message, msg->wParam, msg->lParam);
      return TRUE;
    default:
      break;
  }
  // With no focus window in this thread the tip hides and the message is dropped.
  if (!::GetFocus()) {
    Hide();
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CTitleTip::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The capture brings in moves from outside as well; the first one beyond the hover area ends
      // the tip.
      if (!hoverRect.PtInRect(p)) {
        Hide();
        PassOn(WM_MOUSEMOVE, WM_NCMOUSEMOVE, wParam, p);
      }
      *result = 0;
      return TRUE;
    }
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
}

CtrlDll3::CTitleTip::CTitleTip() {
  // A positive height asks for a cell height of 18, internal leading included.
  font.CreateFont(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FF_SWISS, u"微软雅黑");
}
