/*
 * Lets the user drag a panel between a host pane and a floating window. The controller reads mouse
 * messages, moves the floating window and shows two helper popups: a band to drop on and a
 * translucent preview. It does not dock or float the panel itself but posts WM_PANE_COMMAND to the
 * host. CDragWnd holds the panel while it floats and posts the same command from its title
 * buttons. Host, controller and floating window point at each other, so Create links them and
 * ForgetHost or the destructor must unlink them.
 */
#include "shell/panes/PaneDrag.h"

#include <algorithm>
#include <cstdlib>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/panes/PaneManager.h"

namespace {

// A show refused while the window may not show is undone right after (the request cannot be
// vetoed while it runs).
constexpr UINT kDragWndHideAgain = 0x8000 + 0xB6F;
// The frame is painted by nobody: the window has none of its own.
constexpr UINT kDragWndNcPaint = 0x0085;

CPaneDragController* g_paneDragController = nullptr;

COLORREF PaneDragPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// Right and bottom edges are outside, as in PtInRect, so adjoining rectangles do not both claim a
// point.
bool PaneDragInRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CPaneDragController* GetPaneDragController() { return g_paneDragController; }
void SetPaneDragController(CPaneDragController* controller) { g_paneDragController = controller; }

// ---------------------------------------------------------------- CDragWnd

CDragWnd::CDragWnd() { m_bmpButtons.LoadBitmap(507); }

CDragWnd::~CDragWnd() {
  // Destroyed here, while this class still receives its messages: WM_DESTROY saves the floating
  // size through m_pHost, which must therefore be alive or already null.
  if (m_hWnd) DestroyWindow();
  m_bmpButtons.DeleteObject();
  m_font.DeleteObject();
}

BOOL CDragWnd::Create(CWnd* frame) {
  const WCHAR* cls = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                         ::GetSysColorBrush(COLOR_BTNFACE));
  // A layered window stays invisible until its attributes are set, so the call below is needed
  // even for a fully opaque alpha of 255. WS_THICKFRAME supplies the sizing border that
  // WM_NCHITTEST then narrows to the top and bottom edges.
  if (!CreateEx(WS_EX_LAYERED, cls, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_THICKFRAME,
                RECT{0, 0, 1040, 420}, frame, 0))
    return FALSE;
  ::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
  m_font.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  // Only a starting size: Layout gives the buttons their places.
  const RECT none{0, 0, 28, 22};
  m_btnDock.Create(u"▽", none, this, kDockButtonId, kDockMessage);
  m_btnClose.Create(u"×", none, this, kCloseButtonId, kCloseMessage);
  // The title's buttons leave the keyboard in the panel: docked by ▽, the positions list that had
  // it keeps it.
  m_btnDock.m_bTakesFocus = m_btnClose.m_bTakesFocus = FALSE;
  UpdateSkin();
  return TRUE;
}

void CDragWnd::AttachContent(HWND panel, const RECT& rect) {
  // One panel at a time: while a handle is held, a second panel is ignored until DetachContent
  // clears it.
  if (!panel || !::IsWindow(panel) || m_hContent) return;
  m_hContent = panel;
  RehostPanelWindow(panel, m_hWnd);
  // Must come before ShowWindow: WM_SHOWWINDOW posts a hide for a show that is not allowed.
  m_bAllowShow = TRUE;
  ShowWindow(SW_SHOW);
  CRect client;
  GetClientRect(&client);
  ::MoveWindow(panel, 0, 0, client.Width(), client.Height(), TRUE);
  // An empty rectangle leaves the window at its present size and place.
  if (rect.right > rect.left && rect.bottom > rect.top) {
    const RECT work = WorkArea();
    // The rectangle's size, never below the smallest the user can drag the window to (the account
    // line needs that much) nor past the work area: on a screen smaller than that smallest size
    // the screen wins, so the window's edges and title buttons stay on it.
    const int minHeight = m_bCompact ? kCompactMinHeight : kMinHeight;
    const int width = std::min<int>(std::max<int>(rect.right - rect.left, kMinWidth), std::max<int>(work.right - work.left, 1));
    const int height = std::min<int>(std::max<int>(rect.bottom - rect.top, minHeight), std::max<int>(work.bottom - work.top, 1));
    CRect window;
    GetWindowRect(&window);
    // Tolerates a bottom edge up to 100 pixels below the work area. The position is read again
    // because centring may have moved the window.
    if (window.top + height > work.bottom + 100) CenterWindow();
    GetWindowRect(&window);
    SetWindowPos(nullptr, window.left, window.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
  }
  // Replaces the full-client placement above, moving the panel below the title strip.
  Layout();
  ::ShowWindow(panel, SW_SHOW);
}

RECT CDragWnd::WorkArea() const {
  RECT work{};
  // Asks the controller where there is one, so the size limits and the drag use the same area.
  if (m_pController) m_pController->GetWorkArea(&work);
  else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

void CDragWnd::DetachContent() {
  // If the panel's window is already gone, only the handle is cleared; the window's visibility and
  // its permission to show stay as they were.
  if (!m_hContent || !::IsWindow(m_hContent)) {
    m_hContent = nullptr;
    return;
  }
  m_hContent = nullptr;
  // Withdrawn along with the panel, so a later show from elsewhere is undone until a new panel is
  // attached. The panel itself is neither destroyed nor given another parent here.
  m_bAllowShow = FALSE;
  ShowWindow(SW_HIDE);
}

void CDragWnd::UpdateSkin() {
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  CBitmap* picture = white ? CColorManager::GetInstance()->GetBitmap(17) : &m_bmpButtons;
  for (CSkinButton* button : {&m_btnDock, &m_btnClose}) {
    // Buttons not created yet are skipped, so the skin may be set before Create.
    if (!button->m_hWnd) continue;
    button->m_clrText = button->m_clrDisabledText = PaneDragPalette(93);
    button->SetPictureBitmap(picture && picture->GetSafeHandle() ? HBITMAP(picture->GetSafeHandle()) : nullptr, 8, 8, TRUE);
    button->Invalidate();
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CDragWnd::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_hContent && ::IsWindow(m_hContent))
    ::MoveWindow(m_hContent, 3, kTitleHeight, client.Width() - 6, client.Height() - kTitleHeight, TRUE);
  // In a client 1040 wide the close button spans 1009 to 1037 and the dock button 976 to 1004. The
  // title text ends at 968, so moving the buttons means changing OnPaint too.
  if (m_btnClose.m_hWnd) {
    m_btnClose.MoveWindow(client.Width() - 31, 6, 28, 22);
    m_btnClose.Invalidate();
  }
  if (m_btnDock.m_hWnd) {
    m_btnDock.MoveWindow(client.Width() - 64, 6, 28, 22);
    m_btnDock.Invalidate();
  }
}

void CDragWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  // Covers the whole client area, which is why WM_ERASEBKGND can be answered without erasing.
  dc.FillSolidRect(&client, PaneDragPalette(87));
  CFont* old = dc.SelectObject(&m_font);
  dc.SetTextColor(PaneDragPalette(88));
  dc.SetBkMode(TRANSPARENT);
  // The title reaches to the dock button: the English words are wider than the Chinese ones.
  CRect title(10, 5, std::max(90, int(client.right) - 72), 25);
  dc.DrawText(LoadTextRes(kTitleText), &title, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  dc.SelectObject(old);
  dc.FillSolidRect(0, kTitleHeight, 242, 1, PaneDragPalette(166));
}

BOOL CDragWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_NCHITTEST: {
      // The sizing border first: it lies around the title strip, not in it. The panel is sized
      // through its top and bottom edges only: its side edges and corners answer nothing.
      answer = DefWindowProc(msg, wParam, lParam);
      // The sizing codes from HTLEFT to HTBOTTOMRIGHT are contiguous, so one range test finds the
      // border.
      if (answer >= HTLEFT && answer <= HTBOTTOMRIGHT) {
        if (answer != HTTOP && answer != HTBOTTOM) answer = HTNOWHERE;
        break;
      }
      // The casts keep the sign: on a monitor left of the primary one x is negative, and a low
      // word of 0xFFF6 means -10, not 65526.
      POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
      ScreenToClient(&p);
      CRect client;
      GetClientRect(&client);
      // HTCAPTION makes the system treat the strip as a title bar and move the window by it.
      if (p.y >= 0 && p.y < kTitleHeight && p.x >= 0 && p.x < client.Width()) answer = HTCAPTION;
      break;
    }
    case WM_SIZE:
      // The base class goes first; its result is then replaced by the 0 in answer.
      CWnd::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case kDragWndNcPaint: break;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        // Never more than the work area holds.
        const RECT work = WorkArea();
        info->ptMinTrackSize.x = std::min<int>(kMinWidth, std::max<int>(work.right - work.left, 1));
        info->ptMinTrackSize.y = std::min<int>(m_bCompact ? kCompactMinHeight : kMinHeight, std::max<int>(work.bottom - work.top, 1));
      }
      break;
    case WM_SHOWWINDOW:
      // Posted because the show is still in progress here.
      if (wParam && !m_bAllowShow) PostMessage(kDragWndHideAgain, 0, 0);
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_SETFOCUS:
      // The window keeps no keys itself: its panel's first control takes them (the order panel's
      // positions list), as a dialog of its own hands them on.
      CWnd::OnWndMsg(msg, wParam, lParam, result);
      // Checked after the base class has run, as it may have moved the focus elsewhere; a hidden
      // panel gets no keys.
      if (::GetFocus() == m_hWnd && m_hContent && ::IsChild(m_hWnd, m_hContent) && ::IsWindowVisible(m_hContent))
        HandKeysToFirstTabStop(m_hContent);
      break;
    case kDragWndHideAgain:
      // Asked again, since AttachContent may have allowed the window between the post and this
      // message.
      if (!m_bAllowShow) ShowWindow(SW_HIDE);
      break;
    case kDockMessage:
      if (m_pHost && m_pHost->m_hWnd) {
        // The state at the click picks the request: 2 from floating, 1 from docked, none from any
        // other state. It is posted, so the host acts on it after this handler has returned.
        const int state = m_pHost->GetState();
        const HWND panel = m_hContent ? m_hContent : m_pHost->GetContent();
        if (state == CPaneManager::kStateFloating) m_pHost->PostMessage(WM_PANE_COMMAND, 2, LPARAM(panel));
        else if (state == CPaneManager::kStateDocked) m_pHost->PostMessage(WM_PANE_COMMAND, 1, LPARAM(panel));
        // Posted behind the request, so the panel and then this window lay themselves out after
        // the host has had its turn.
        if (panel && ::IsWindow(panel)) ::PostMessageW(panel, WM_SIZE, 0, 0);
      }
      PostMessage(WM_SIZE, 0, 0);
      answer = 1;
      break;
    case kCloseMessage:
      if (m_pHost && m_pHost->m_hWnd) m_pHost->PostMessage(WM_PANE_COMMAND, 3, 0);
      break;
    case WM_DESTROY:
      // Done before the base class handles the message, while the window still has a rectangle to
      // read.
      KeepFloatingSize();
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// ---------------------------------------------------------------- the band and the preview

CDragAimWnd::CDragAimWnd() {
  m_bmpTarget.LoadBitmap(511);
  m_bmpPattern.LoadBitmap(512);
}

CDragAimWnd::~CDragAimWnd() {
  if (m_hWnd) DestroyWindow();
  m_bmpTarget.DeleteObject();
  m_bmpPattern.DeleteObject();
}

BOOL CDragAimWnd::Create(CWnd* owner) {
  if (!CreateEx(WS_EX_LAYERED, nullptr, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 40, 200}, owner, 0))
    return FALSE;
  ::SetLayeredWindowAttributes(m_hWnd, 0, 180, LWA_ALPHA);
  return TRUE;
}

BOOL CDragAimWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    if (result) *result = TRUE;
    return TRUE;
  }
  if (msg != WM_PAINT) return CWnd::OnWndMsg(msg, wParam, lParam, result);
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  // The pattern goes first and the target picture over it. Either is left out if its bitmap did
  // not load.
  if (m_bmpPattern.GetSafeHandle()) {
    CBrush pattern;
    pattern.CreatePatternBrush(&m_bmpPattern);
    dc.FillRect(&client, &pattern);
  }
  if (m_bmpTarget.GetSafeHandle()) {
    BITMAP bm{};
    m_bmpTarget.GetBitmap(&bm);
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&m_bmpTarget);
    // Centred across the band at its top edge; magenta pixels of the picture let the pattern show
    // through.
    dc.TransparentBlt((client.Width() - bm.bmWidth) / 2, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, bm.bmWidth,
                      bm.bmHeight, RGB(255, 0, 255));
    source.SelectObject(old);
  }
  if (result) *result = 0;
  return TRUE;
}

CDragShadowWnd::~CDragShadowWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDragShadowWnd::Create(CWnd* owner) {
  // The layered style is added after creation; with an alpha of 50 out of 255, about a fifth, what
  // lies beneath stays readable.
  if (!CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 40, 200}, owner, 0)) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | LONG(WS_EX_LAYERED));
  ::SetLayeredWindowAttributes(m_hWnd, 0, 50, LWA_ALPHA);
  return TRUE;
}

BOOL CDragShadowWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    if (result) *result = TRUE;
    return TRUE;
  }
  if (msg != WM_PAINT) return CWnd::OnWndMsg(msg, wParam, lParam, result);
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  paint.FillSolidRect(&client, kColour);
  if (result) *result = 0;
  return TRUE;
}

// ---------------------------------------------------------------- the controller

CPaneDragController::~CPaneDragController() {
  // A controller installed later keeps its place: the pointer is cleared only if it still names
  // this one.
  if (g_paneDragController == this) g_paneDragController = nullptr;
  // m_floatWnd is a member and dies with the controller, so the host must not keep its address.
  if (m_pHost && m_pHost->m_pFloatWnd == &m_floatWnd) m_pHost->m_pFloatWnd = nullptr;
}

void CDragWnd::KeepFloatingSize() {
  // Saved only while floating, so the size of the hidden window does not replace the user's choice
  // while the panel is docked.
  if (!m_hWnd || !m_pHost || m_pHost->GetState() != CPaneManager::kStateFloating) return;
  CRect window;
  GetWindowRect(&window);
  CUserUsageHabit::GetInstance()->SetIndentFloatSize(window.Width(), window.Height());
}

void CPaneDragController::ForgetHost(const CPaneManager* host) {
  // The host has to call this while it is still whole, because saving the size asks it for its
  // state. A call for a different host changes nothing.
  if (!host || m_pHost != host) return;
  // The size the user left the floating window at is kept now: the window may outlive the host.
  m_floatWnd.KeepFloatingSize();
  m_bDragging = FALSE;
  m_pHost = nullptr;
  m_floatWnd.m_pHost = nullptr;
}

void CPaneDragController::Create(CWnd* frame, CPaneManager* host) {
  m_pFrame = frame;
  // Set before the window exists, so a size-limit message during creation can already ask the
  // controller.
  m_floatWnd.m_pController = this;
  if (m_floatWnd.Create(frame)) {
    m_floatWnd.CenterWindow();
    m_floatWnd.ShowWindow(SW_HIDE);
  }
  // Linked even if the window could not be created, so users of these pointers test m_hWnd as
  // well.
  m_pHost = host;
  m_floatWnd.m_pHost = host;
  if (host) host->m_pFloatWnd = &m_floatWnd;
  // Owned by the floating window, the band stays above it while the window is dragged across; the
  // preview is owned by the frame.
  if (m_aimWnd.Create(&m_floatWnd)) m_aimWnd.ShowWindow(SW_HIDE);
  m_shadowWnd.Create(frame);
}

void CPaneDragController::GetWorkArea(RECT* out) const { ::SystemParametersInfoW(SPI_GETWORKAREA, 0, out, 0); }

RECT CPaneDragController::SnapToWorkArea(RECT r, const RECT& work) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // With a work area of 1920 by 1040, a window whose top is at 1035 goes back to 1010, leaving 30
  // pixels to grab. At the sides 15 pixels stay in view: a left edge at 1915 becomes 1905. One
  // branch runs at most, so the bottom edge wins over the sides, and the size is kept.
  if (r.top + 10 >= work.bottom) {
    r.top = work.bottom - 30;
    r.bottom = r.top + h;
  } else if (r.right - 10 <= work.left) {
    r.right = work.left + 15;
    r.left = r.right - w;
  } else if (r.left + 10 >= work.right) {
    r.left = work.right - 15;
    r.right = r.left + w;
  }
  return r;
}

BOOL CPaneDragController::OnMouseMessage(const MSG* msg, HWND titleStrip) {
  // The result is TRUE on every path, so it does not tell the caller whether a drag took the
  // message.
  if (!msg || !m_floatWnd.m_hWnd) return TRUE;
  const POINT pt = msg->pt;
  RECT r{}, band{};
  m_floatWnd.GetWindowRect(&r);
  RECT titleBand = r;
  // Screen coordinates, like msg->pt: the top of the floating window, one caption button high plus
  // 5 pixels.
  titleBand.bottom = r.top + ::GetSystemMetrics(SM_CYSIZE) + 5;
  if (m_aimWnd.m_hWnd) m_aimWnd.GetWindowRect(&band);
  // A host without a window counts as none, so nothing is posted to it.
  CPaneManager* host = m_pHost && m_pHost->m_hWnd ? m_pHost : nullptr;
  const bool hostShown = host && host->IsWindowVisible();
  const bool bandShown = m_aimWnd.m_hWnd && m_aimWnd.IsWindowVisible();
  switch (msg->message) {
    case WM_LBUTTONDOWN: {
      if (!titleStrip || msg->hwnd != titleStrip) break;
      // Two kinds of drag start here: the floating window by its title, or a docked panel by its
      // strip in the visible host. The second has to be torn off before the floating window shows.
      if (m_floatWnd.m_hContent && PaneDragInRect(titleBand, pt)) {
        m_bDragging = TRUE;
        ::SetCapture(m_floatWnd.m_hWnd);
        m_bCaptureShown = TRUE;
        POINT c = pt;
        m_floatWnd.ScreenToClient(&c);
        m_grab = c;
      } else if (hostShown) {
        RECT hostRect{};
        host->GetWindowRect(&hostRect);
        if (!PaneDragInRect(hostRect, pt)) break;
        m_bDragging = TRUE;
        // The tear-off distance is measured from this point. m_bCaptureShown stays FALSE, so the
        // capture is renewed once the floating window is visible.
        m_press = pt;
        ::SetCapture(m_floatWnd.m_hWnd);
        POINT c = pt;
        host->ScreenToClient(&c);
        // The grab point keeps its place relative to the panel as it changes size.
        const int hw = std::max(1, int(hostRect.right - hostRect.left)), hh = std::max(1, int(hostRect.bottom - hostRect.top));
        // Scaled to the floating window: a panel 800 wide grabbed at 200 gives 260 in a window
        // 1040 wide.
        m_grab.x = int(c.x * (r.right - r.left) / hw);
        m_grab.y = int(c.y * (r.bottom - r.top) / hh);
      }
      break;
    }
    case WM_MOUSEMOVE: {
      if (!m_bDragging) break;
      // The window system may lose the button-up of a press whose window moved into another
      // top-level window: a move without the button ends the drag as the release would.
      if (!(msg->wParam & MK_LBUTTON)) {
        EndDrag();
        break;
      }
      // Capture taken while the floating window was hidden is taken again once it shows, so the
      // window system's grab holds the pointer too.
      if (!m_bCaptureShown && m_floatWnd.IsWindowVisible()) {
        ::SetCapture(m_floatWnd.m_hWnd);
        m_bCaptureShown = TRUE;
      }
      // Over the band the window stops following the pointer and no float request is posted; the
      // flag keeps the preview from being shown again at each move.
      if (bandShown && PaneDragInRect(band, pt)) {
        if (!m_bOverBand) {
          m_bOverBand = TRUE;
          if (m_shadowWnd.m_hWnd) m_shadowWnd.ShowWindow(SW_SHOWNOACTIVATE);
        }
        break;
      }
      if (m_shadowWnd.m_hWnd) m_shadowWnd.ShowWindow(SW_HIDE);
      m_bOverBand = FALSE;
      // The band appears once the host no longer shows a docked panel, so a tear-off starts
      // without a drop target.
      if (!hostShown && m_aimWnd.m_hWnd) m_aimWnd.ShowWindow(SW_SHOWNOACTIVATE);
      RECT work{};
      GetWorkArea(&work);
      // With the pointer outside the work area the window stays where it was.
      if (PaneDragInRect(work, pt)) {
        // The shift puts the grab point back under the pointer: left 100, grab 20 and pointer 150
        // move the window by 30, to 130.
        RECT moved = r;
        ::OffsetRect(&moved, pt.x - m_grab.x - r.left, pt.y - m_grab.y - r.top);
        moved = SnapToWorkArea(moved, work);
        m_floatWnd.MoveWindow(&moved, TRUE);
      }
      // Torn off: the host floats the panel once the pointer left the press point; until it
      // has, every move asks again (it ignores a float with nothing docked).
      if (hostShown && host->GetContent() &&
          (std::abs(pt.x - m_press.x) > kFloatDistance || std::abs(pt.y - m_press.y) > kFloatDistance))
        host->PostMessage(WM_PANE_COMMAND, CPaneManager::kStateFloating, 0);
      break;
    }
    case WM_LBUTTONUP: {
      if (!m_bDragging) break;
      // A drop docks only on a band that was visible when the message came in; bandShown was read
      // before EndDrag hides it.
      if (bandShown && PaneDragInRect(band, pt) && host) {
        // The strip's parent is the panel; without a strip the host gets null.
        const HWND panel = titleStrip ? ::GetParent(titleStrip) : nullptr;
        host->PostMessage(WM_PANE_COMMAND, CPaneManager::kStateDocked, LPARAM(panel));
      }
      EndDrag();
      break;
    }
    default: break;
  }
  return TRUE;
}

void CPaneDragController::EndDrag() {
  // Cleared before the capture is released, because ReleaseCapture sends its notice at once and a
  // handler should find the drag over. The capture is released only if the floating window holds
  // it.
  m_bDragging = FALSE;
  m_bCaptureShown = FALSE;
  if (::GetCapture() == m_floatWnd.m_hWnd) ::ReleaseCapture();
  if (m_aimWnd.m_hWnd) m_aimWnd.ShowWindow(SW_HIDE);
  if (m_shadowWnd.m_hWnd) m_shadowWnd.ShowWindow(SW_HIDE);
  m_bOverBand = FALSE;
}

void CPaneDragController::PlaceDockIndicators() {
  if (!m_pFrame || !m_pFrame->m_hWnd) return;
  CRect client;
  m_pFrame->GetClientRect(&client);
  // Both popups rest on this line, the gap above the frame's bottom edge, and share its width.
  // They are placed in screen coordinates and do not follow the frame by themselves, so a moved or
  // resized frame needs this call again.
  client.bottom -= kBottomGap;
  POINT origin{client.left, client.bottom};
  ::ClientToScreen(m_pFrame->m_hWnd, &origin);
  const int width = client.Width();
  if (m_shadowWnd.m_hWnd) m_shadowWnd.MoveWindow(origin.x, origin.y - kPreviewHeight, width, kPreviewHeight, TRUE);
  if (m_aimWnd.m_hWnd) m_aimWnd.MoveWindow(origin.x, origin.y - kBandHeight, width, kBandHeight, TRUE);
}
