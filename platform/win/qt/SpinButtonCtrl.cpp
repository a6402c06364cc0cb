/*
 * Draws a pair of arrows and turns clicks, held buttons and arrow keys into steps of a position
 * within a range. Mouse, timer and key messages all end in Step, which asks the parent first, then
 * stores the position, writes it to the buddy window and sends a scroll message. With
 * UDS_SETBUDDYINT the buddy's text is the leading value: CurrentPos reads it back into pos_ before
 * a step or a query. The CSpinButtonCtrl methods reach this state only through UDM_ messages.
 */
#include "platform/win/qt/SpinButtonCtrl.h"

#include <QWidget>

#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Pen.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 1;

// The arrows are drawn and clicked by the layer itself (a plain window with its own procedure).
class UpDownNative : public NativeWindow {
 public:
  CWnd* MakeWrapper() override { return new CSpinButtonCtrl; }
  bool Horizontal() const { return style & UDS_HORZ; }

  void Created() override {
    if ((style & UDS_AUTOBUDDY) && IsChild()) SetBuddy(PreviousSibling());
  }

  // Walks All() up to this window and keeps the last child of the same parent seen on the way, so
  // the answer depends on the order of All(). Null when no sibling comes before it.
  HWND PreviousSibling() const {
    HWND prev = nullptr;
    for (NativeWindow* n : All()) {
      if (n == this) break;
      if (n->parent == parent && n->IsChild()) prev = n->hwnd;
    }
    return prev;
  }

  void SetBuddy(HWND b) {
    buddy_ = b;
    if (!IsWindow(b)) return;
    if (style & UDS_ARROWKEYS) SetEditUpDown(b, hwnd);
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
      // The arrows sit at the buddy's edge, and the buddy gives up their width.
      RECT br{};
      GetWindowRect(b, &br);
      POINT tl{br.left, br.top};
      ScreenToClient(parent, &tl);
      int bw = br.right - br.left, bh = br.bottom - br.top, w = widget ? widget->width() : 16;
      if (w <= 0) w = 16;
      // A buddy 80 wide at x 100 with arrows 16 wide shrinks to 64. Aligned right, it stays at 100
      // and the arrows go to 164; aligned left, the arrows take 100 and the buddy moves to 116.
      bw = std::max(bw - w, 0);
      if (style & UDS_ALIGNRIGHT) {
        MoveWindow(b, tl.x, tl.y, bw, bh, TRUE);
        MoveWindow(hwnd, tl.x + bw, tl.y, w, bh, TRUE);
      } else {
        MoveWindow(hwnd, tl.x, tl.y, w, bh, TRUE);
        MoveWindow(b, tl.x + w, tl.y, bw, bh, TRUE);
      }
    }
    ShowBuddy();
  }

  void ShowBuddy() {
    if (!(style & UDS_SETBUDDYINT) || !IsWindow(buddy_)) return;
    CString s;
    if (base_ == 16) s.Format(u"0x%04X", pos_);
    else s.Format(u"%d", pos_);
    SetWindowTextW(buddy_, s);
  }

  // The position as the buddy shows it (the user may have typed another number).
  int CurrentPos() {
    if ((style & UDS_SETBUDDYINT) && IsWindow(buddy_)) {
      CString s = GetWindowCString(buddy_);
      s.Remove(u',');
      // Separators are dropped first, so "1,250" reads as 1250, and base 16 accepts the "0x" that
      // ShowBuddy writes. Empty text keeps the last position. The number is not clamped here; Step
      // and UDM_SETPOS do that for what they store.
      if (!s.Trim().IsEmpty()) pos_ = int(wcstol(s.GetString(), nullptr, base_));
    }
    return pos_;
  }

  // The range may run downwards, as the default 100 to 0 does, but std::clamp needs its lower
  // bound first.
  int Clamp(int v) const { return std::clamp(v, std::min(lower_, upper_), std::max(lower_, upper_)); }

  // One click or key on an arrow: up = +1 along the range (which may run downwards).
  void Step(int direction) {
    int pos = CurrentPos();
    NMUPDOWN nm;
    nm.iPos = pos;
    // With the range 100 to 0 the up arrow sends -1, so it moves towards `upper_` in either case.
    nm.iDelta = lower_ > upper_ ? -direction : direction;
    // The parent's handler may destroy this control, so the handle is copied beforehand and tested
    // before any member is read again.
    HWND self = hwnd;
    if (NotifyParent(&nm.hdr, UDN_DELTAPOS)) return;  // vetoed
    if (!IsWindow(self)) return;
    int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    // iDelta is read after the notification, so a handler can change the size of the step.
    int next = pos + nm.iDelta;
    // With a range of 0 to 9, a step up from 9 gives 10 and becomes 0 with UDS_WRAP, else 9. A
    // typed 50 also lands on 9 when stepped without wrapping.
    if (next > hi) next = (style & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (style & UDS_WRAP) ? hi : lo;
    if (next != pos) {
      pos_ = next;
      ShowBuddy();
    }
    // Sent even when the position stayed at its limit. Only the low 16 bits fit: 70000 arrives as
    // 4464, so wide ranges need UDM_GETPOS32.
    if (parent) SendMessageW(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, WORD(pos_)), LPARAM(hwnd));
  }

  // Which arrow a client point is on: +1 up (or right), -1 down (or left).
  int ArrowAt(int x, int y) const {
    QRect c = Client();
    if (Horizontal()) return x >= c.width() / 2 ? 1 : -1;
    return y < c.height() / 2 ? 1 : -1;
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    QRect c = Client();
    RECT all = ToRect(c);
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (int dir : {1, -1}) {
      RECT r = all;
      // Each arrow takes the half that ArrowAt assigns to it; the two must split the area alike or
      // a click would step the other way from the picture.
      if (Horizontal()) (dir > 0 ? r.left : r.right) = c.width() / 2;
      else (dir > 0 ? r.bottom : r.top) = c.height() / 2;
      bool down = pressed_ == dir;
      CDC* cdc = CDC::FromHandle(dc);
      cdc->Draw3dRect(&r, GetSysColor(down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT), GetSysColor(down ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW));
      int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      POINT tri[3];
      if (Horizontal()) {
        int s = dir > 0 ? 1 : -1;
        // The sign mirrors the triangle: pointing right, its base lies at cx - 2 and its tip at cx
        // + 1.
        tri[0] = {cx - 2 * s, cy - 3}, tri[1] = {cx - 2 * s, cy + 3}, tri[2] = {cx + s, cy};
      } else {
        int s = dir > 0 ? -1 : 1;
        tri[0] = {cx - 3, cy - s}, tri[1] = {cx + 3, cy - s}, tri[2] = {cx, cy + 2 * s};
      }
      // The brush is shared by GetSysColorBrush and must not be deleted here; it is only selected
      // out again.
      HBRUSH arrow = GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
      HGDIOBJ oldBrush = SelectObject(dc, arrow);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      Polygon(dc, tri, 3);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
    }
    ::EndPaint(hwnd, &ps);
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing beforehand would only add flicker.
        return 1;
      case WM_LBUTTONDOWN:
      // The second of two quick clicks arrives as a double click; without this case it would not
      // step.
      case WM_LBUTTONDBLCLK:
        pressed_ = ArrowAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        Step(pressed_);
        if (IsWindow(hwnd) && pressed_) ::SetTimer(hwnd, kRepeatTimer, 500);
        return 0;
      case WM_TIMER:
        // The timer is set again before Step: if the button is released or the capture lost during
        // the step, the KillTimer there comes last and the repeat ends.
        if (wParam == kRepeatTimer && pressed_) {
          ::SetTimer(hwnd, kRepeatTimer, 50);
          Step(pressed_);
        }
        return 0;
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:
        if (pressed_) {
          // Cleared before ReleaseCapture, which brings WM_CAPTURECHANGED back into this case; the
          // second pass then finds 0 and sends no second SB_ENDSCROLL.
          pressed_ = 0;
          ::KillTimer(hwnd, kRepeatTimer);
          if (msg == WM_LBUTTONUP) ReleaseCapture();
          InvalidateRect(hwnd, nullptr, FALSE);
          if (parent) SendMessageW(parent, Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, WORD(pos_)), LPARAM(hwnd));
        }
        return 0;
      case WM_KEYDOWN:
        if ((style & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT))
          Step(wParam == VK_UP || wParam == VK_RIGHT ? 1 : -1);
        return 0;
      case UDM_SETRANGE:
        // The low word holds the upper end and the high word the lower one. The cast to short
        // restores the sign, so 0xFFFF becomes -1.
        upper_ = short(LOWORD(std::uintptr_t(lParam)));
        lower_ = short(HIWORD(std::uintptr_t(lParam)));
        pos_ = Clamp(pos_);
        return 0;
      case UDM_GETRANGE:
        return MAKELRESULT(WORD(upper_), WORD(lower_));
      case UDM_SETRANGE32:
        lower_ = int(INT_PTR(wParam));
        upper_ = int(lParam);
        pos_ = Clamp(pos_);
        return 0;
      case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = lower_;
        if (lParam) *reinterpret_cast<int*>(lParam) = upper_;
        return 0;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        // Read before the change, so the answer is the number the buddy showed, even one the user
        // typed.
        int old = CurrentPos();
        pos_ = Clamp(msg == UDM_SETPOS ? short(LOWORD(std::uintptr_t(lParam))) : int(lParam));
        ShowBuddy();
        return old;
      }
      case UDM_GETPOS:
        return MAKELRESULT(WORD(CurrentPos()), 0);
      case UDM_GETPOS32:
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
        return CurrentPos();
      case UDM_SETBUDDY: {
        HWND old = buddy_;
        SetBuddy(HWND(wParam));
        return LRESULT(old);
      }
      case UDM_GETBUDDY:
        return LRESULT(IsWindow(buddy_) ? buddy_ : nullptr);
      case UDM_SETBASE: {
        int old = base_;
        if (wParam == 10 || wParam == 16) base_ = int(wParam);
        ShowBuddy();
        return old;
      }
      case UDM_GETBASE:
        return base_;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  int lower_ = 100;
  int upper_ = 0;
  int pos_ = 0;
  int base_ = 10;
  // The arrow held down: 1 or -1 as ArrowAt answers, 0 for none.
  int pressed_ = 0;
  HWND buddy_ = nullptr;
};

}  // namespace

NativeWindow* MakeUpDownNative() { return new UpDownNative; }

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"msctls_updown32", nullptr, style, rect, parent, id);
}
