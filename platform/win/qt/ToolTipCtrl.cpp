/*
 * Tool tips for the layer's windows: a list of tools is kept per tip, mouse moves pick a tool by
 * index, and timers decide when its text appears and goes. Moves come in through RelayEvent or the
 * input router's mouse observer and end in Relay, then Moved, which starts the initial delay or
 * switches a tip already on screen. When the delay is over, DefProc checks the pointer again and
 * calls Show, which measures, places and starts the timers that lead to Hide. The state shared by
 * these steps is current_, pending_ and shown_, where the first two index tools_ and must follow
 * changes to it. CToolTipCtrl's methods look up the native object behind their handle and do
 * nothing, or give a default, without one.
 */
#include "platform/win/qt/ToolTipCtrl.h"

#include <algorithm>
#include <vector>

#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
// How often a shown tip looks whether the pointer is still on its tool (one waiting to show looks
// when its delay is over).
constexpr UINT kLeaveCheckMs = 100;
constexpr int kMargin = 3;

struct Tool {
  HWND owner = nullptr;  // the window whose messages are relayed for the tool
  UINT_PTR id = 0;
  UINT flags = 0;
  RECT rect{};
  CString text;
  bool callback = false;
  LPARAM lParam = 0;
};

class ToolTipNative;
// The live tips, entered by the constructor and removed by the destructor, so that the one static
// mouse observer can reach them.
std::vector<ToolTipNative*>& Tips() {
  static std::vector<ToolTipNative*> tips;
  return tips;
}

class ToolTipNative : public NativeWindow {
 public:
  ToolTipNative() { Tips().push_back(this); }
  ~ToolTipNative() override { std::erase(Tips(), this); }
  CWnd* MakeWrapper() override { return new CToolTipCtrl; }

  void Created() override {
    // With a double-click time of 500 ms this gives 500, 5000 and 100 ms, the same proportions as
    // SetDelayTime with TTDT_AUTOMATIC.
    int automatic = int(GetDoubleClickTime());
    initial_ = automatic, autopop_ = automatic * 10, reshow_ = automatic / 5;
    background_ = GetSysColor(COLOR_INFOBK);
    textColor_ = GetSysColor(COLOR_INFOTEXT);
    if (CInputRouter* r = CInputRouter::Instance()) r->SetMouseObserver(&ToolTipNative::ObserveMouse);
  }

  // Tools added with TTF_SUBCLASS see their windows' mouse messages without RelayEvent. A move in a
  // window no tool of a tip reaches (one that came over the tool under a still pointer, or one the
  // pointer went to) means the pointer has left the tip's tool; only a tip that shows or waits to
  // show has a tool to leave, so the pointer's moves cost the others nothing.
  static void ObserveMouse(const MSG& m) {
    // Works on a copy, because Away and Relay send notifications to owners, and a handler that
    // makes a new tip would grow the real list during the loop.
    std::vector<ToolTipNative*> tips = Tips();
    for (ToolTipNative* t : tips) {
      if ((t->shown_ || t->pending_ >= 0) && (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) &&
          !t->Reaches(m.hwnd) && !IsTip(m.hwnd)) {
        t->Away();
        continue;
      }
      // One match is enough: the message is relayed once per tip even when several of its tools
      // share the window.
      bool watched = std::any_of(t->tools_.begin(), t->tools_.end(), [&](const Tool& tool) {
        return (tool.flags & TTF_SUBCLASS) && (tool.owner == m.hwnd || HWND(tool.id) == m.hwnd);
      });
      if (watched) {
        MSG copy = m;
        t->Relay(&copy);
      }
    }
  }

  Tool* FindTool(HWND wnd, UINT_PTR id) {
    for (Tool& t : tools_) {
      bool byWindow = t.flags & TTF_IDISHWND;
      // A tool that is a window is found either by that window with id 0, or by its owner with the
      // handle as the id. Other tools need both owner and id to match. The pointer returned goes
      // stale as soon as tools_ grows or shrinks.
      if (byWindow ? (HWND(t.id) == wnd && id == 0) || (t.owner == wnd && t.id == id) : (t.owner == wnd && t.id == id))
        return &t;
    }
    return nullptr;
  }

  // A tip takes no part in where the pointer is: one under the pointer covers nothing.
  static bool IsTip(HWND h) { return NativeAs<ToolTipNative>(h) != nullptr; }

  // Whether the messages of window `h` reach a tool of this tip: it is a tool window, a tool's owner
  // or a window inside an owner (whose messages the owner relays).
  bool Reaches(HWND h) const {
    // Wider than ToolAt: a point of the owner outside every tool rectangle still counts as reached
    // here, and Relay then finds no tool and calls Away itself.
    return std::any_of(tools_.begin(), tools_.end(), [h](const Tool& t) {
      return ((t.flags & TTF_IDISHWND) && HWND(t.id) == h) || t.owner == h || ::IsChild(t.owner, h);
    });
  }

  // The pointer left the tool: nothing shows and nothing waits to show.
  void Away() {
    if (!shown_ && pending_ < 0) return;
    // Hide leaves pending_ alone, so the waiting tool and its timer are cleared separately.
    Hide();
    pending_ = -1;
    KillTimer(hwnd, kInitialTimer);
  }

  // Whether the pointer is still on `tool`: where the tip last saw it, or, when the pointer has been
  // reported elsewhere since (over a window whose moves no tool sees, a disabled one), on the tool
  // there.
  bool PointerOn(int tool) const {
    // Over another program's window the program hears of no move: where it last saw the pointer
    // tells nothing then.
    if (CInputRouter* r = CInputRouter::Instance(); r && !r->PointerInProgram()) return false;
    const POINT now = CCursorService::Instance().Position();
    // No movement since the last relayed move means the pointer is still where Moved matched it to
    // a tool, so the window lookup can be skipped.
    if (now.x == seenAt_.x && now.y == seenAt_.y) return true;
    const HWND under = WindowFromPoint(now);
    POINT client = now;
    // The tip may lie under the pointer itself; taking that as having left would hide the tip
    // because of its own window.
    if (IsTip(under)) return true;
    if (!under || !ScreenToClient(under, &client)) return false;
    return ToolAt(under, client) == tool;
  }

  // Gives the index of the first match in the order the tools were added, or -1. A window tool
  // matches on the handle alone and its rectangle is ignored; a rectangle is tested in client
  // coordinates of the owner.
  int ToolAt(HWND wnd, POINT client) const {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
      const Tool& t = tools_[i];
      if (t.flags & TTF_IDISHWND) {
        if (HWND(t.id) == wnd) return int(i);
      } else if (t.owner == wnd && PtInRect(&t.rect, client)) {
        return int(i);
      }
    }
    return -1;
  }

  void Relay(MSG* msg) {
    if (!msg || !active_) return;
    switch (msg->message) {
      case WM_MOUSEMOVE: {
        POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        int tool = ToolAt(msg->hwnd, client);
        POINT screen = client;
        // The tool is matched in client coordinates, but Show places the tip on the screen, so
        // Moved gets the converted point.
        ClientToScreen(msg->hwnd, &screen);
        Moved(tool, screen);
        break;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        Hide();
        // The initial timer may still fire after this; DefProc finds pending_ at -1 and shows
        // nothing.
        pending_ = -1;
        break;
      default:
        break;
    }
  }

  void Moved(int tool, POINT screen) {
    // Stored even when the same tool stays shown, so a later Show, for example after a text
    // change, places the tip at the latest pointer position.
    at_ = screen;
    if (tool < 0) {
      Away();
      return;
    }
    // Taken from the cursor service rather than the message, because PointerOn compares it with a
    // position from that same service.
    seenAt_ = CCursorService::Instance().Position();
    if (shown_ && tool == current_) return;
    // A tip already on screen changes to the next tool at once, without a second delay.
    if (shown_) {
      current_ = tool;
      Show();
      return;
    }
    // Further moves in the waiting tool don't restart the timer, so the delay counts from entering
    // the tool and not from the pointer coming to rest.
    if (pending_ != tool) {
      pending_ = tool;
      SetTimer(hwnd, kInitialTimer, UINT(std::max(initial_, 0)));
    }
  }

  // A callback tool's owner is asked each time the text is needed. Its answer may be a pointer in
  // lpszText, which wins, or text written into szText; if it sets neither, the result is empty and
  // Show hides the tip.
  CString TextOf(Tool& t) {
    if (!t.callback) return t.text;
    NMTTDISPINFOW info;
    info.lParam = t.lParam;
    info.hdr.hwndFrom = hwnd;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(t.owner, WM_NOTIFY, t.id, LPARAM(&info));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) return CString(info.lpszText);
    return CString(info.szText);
  }

  // Used for both measuring and painting, so that the lines break in the same places in both.
  UINT TextFormat() const {
    UINT f = DT_LEFT | ((style & TTS_NOPREFIX) ? DT_NOPREFIX : 0);
    return maxWidth_ > 0 ? f | DT_WORDBREAK : f | DT_SINGLELINE;
  }

  // Shows the tip for current_, or refreshes it in place when already shown. Each call measures
  // again, moves the window to the last pointer position and starts the autopop time afresh.
  void Show() {
    if (current_ < 0 || current_ >= int(tools_.size())) return;
    CString s = TextOf(tools_[std::size_t(current_)]);
    if (s.IsEmpty()) {
      // Nothing to show yet: the next move in the tool waits the initial delay again, so a
      // text set meanwhile (one tool over a whole window) still shows.
      Hide();
      pending_ = -1;
      return;
    }
    NativeWindow::SetText(s);
    // Size of the text (wrapped at the maximum width) and of the title line.
    HDC dc = GetScreenDC();
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    // Without a maximum width the text is a single line and 4000 is just a generous starting
    // width; DT_CALCRECT replaces it with the measured one.
    RECT textRect{0, 0, maxWidth_ > 0 ? maxWidth_ : 4000, 0};
    DrawTextW(dc, s.GetString(), s.GetLength(), &textRect, TextFormat() | DT_CALCRECT);
    RECT titleRect{};
    if (!title_.IsEmpty()) DrawTextW(dc, title_.GetString(), title_.GetLength(), &titleRect, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The extra 2 * kMargin + 2 is a 3-pixel margin and a 1-pixel frame on both sides. Text of 100
    // by 16 without a title gives a window of 108 by 24; a title 14 high adds 14 + 2, making the
    // height 40. Paint insets by the same kMargin + 1.
    int w = std::max(textRect.right, titleRect.right) + 2 * kMargin + 2;
    int h = textRect.bottom + (titleRect.bottom ? titleRect.bottom + 2 : 0) + 2 * kMargin + 2;
    // Starts below the pointer: a cursor height of 32 puts the tip 21 pixels under the point.
    POINT at{at_.x, at_.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3};
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    at.x = std::clamp<LONG>(at.x, 0, std::max(0, screenW - w));
    // A tip that would cross the bottom edge goes above the pointer instead. On a screen 1080
    // high, with the pointer at 1070 and a height of 24, 1070 + 21 + 24 is too low, so the top
    // becomes 1070 - 24 - 2 = 1044.
    if (at.y + h > screenH) at.y = std::max<LONG>(0, at_.y - h - 2);
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(hwnd, nullptr, TRUE);
    bool wasShown = shown_;
    shown_ = true;
    pending_ = -1;
    KillTimer(hwnd, kInitialTimer);
    SetTimer(hwnd, kAutoPopTimer, UINT(std::max(autopop_, 1)));
    // Only the change from hidden to shown starts the leave check and sends TTN_SHOW; a refresh or
    // a switch between tools sends nothing.
    if (!wasShown) {
      SetTimer(hwnd, kLeaveTimer, kLeaveCheckMs);
      NMHDR hdr{hwnd, tools_[std::size_t(current_)].id, TTN_SHOW};
      SendMessageW(tools_[std::size_t(current_)].owner, WM_NOTIFY, hdr.idFrom, LPARAM(&hdr));
    }
  }

  void Hide() {
    KillTimer(hwnd, kAutoPopTimer);
    KillTimer(hwnd, kLeaveTimer);
    if (!shown_) return;
    // Cleared before TTN_POP is sent, so an owner that calls Pop in its handler gets no second
    // notification.
    shown_ = false;
    ShowWindow(hwnd, SW_HIDE);
    // current_ is kept after hiding; shown_ alone tells whether it is in use.
    if (current_ >= 0 && current_ < int(tools_.size())) {
      NMHDR hdr{hwnd, tools_[std::size_t(current_)].id, TTN_POP};
      SendMessageW(tools_[std::size_t(current_)].owner, WM_NOTIFY, hdr.idFrom, LPARAM(&hdr));
    }
  }

  void Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc = ToRect(Client());
    HBRUSH back = CreateSolidBrush(background_);
    HBRUSH frame = CreateSolidBrush(textColor_);
    FillRect(dc, &rc, back);
    FrameRect(dc, &rc, frame);
    DeleteObject(back);
    DeleteObject(frame);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor_);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT inner = rc;
    InflateRect(&inner, -(kMargin + 1), -(kMargin + 1));
    if (!title_.IsEmpty()) {
      RECT t = inner;
      int h = DrawTextW(dc, title_.GetString(), title_.GetLength(), &t, DT_SINGLELINE | DT_NOPREFIX);
      // The same 2-pixel gap below the title that Show counted into the height.
      inner.top += h + 2;
    }
    DrawTextW(dc, text.GetString(), text.GetLength(), &inner, TextFormat());
    SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_TIMER:
        if (wParam == kInitialTimer) {
          // Window timers repeat until killed, and this one should fire once per wait.
          KillTimer(hwnd, kInitialTimer);
          // The pointer may have gone to a window whose moves were not reported during the delay,
          // so it is checked before anything appears.
          if (pending_ >= 0 && !PointerOn(pending_)) {
            Away();
          } else if (pending_ >= 0) {
            current_ = pending_;
            Show();
          }
        } else if (wParam == kAutoPopTimer) {
          // Only the display ends here. pending_ is already -1, so the next move within the same
          // tool starts the initial delay again.
          Hide();
        } else if (wParam == kLeaveTimer) {
          if (shown_ && !PointerOn(current_)) Away();
        }
        return 0;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only add flicker.
        return 1;
      case WM_NCHITTEST:
        // Lets mouse messages go through to the program's window below, so the tip doesn't take
        // clicks or moves from its tool.
        return HTTRANSPARENT;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

  std::vector<Tool> tools_;
  // Index into tools_ of the tool shown or last shown, -1 for none.
  int current_ = -1;
  // Index of the tool waiting for the initial delay, -1 when nothing waits.
  int pending_ = -1;
  bool shown_ = false;
  bool active_ = true;
  int maxWidth_ = -1;
  int initial_ = 500, autopop_ = 5000, reshow_ = 100;
  // Screen position of the last relayed move, from which Show places the tip.
  POINT at_{};
  POINT seenAt_{};  // the pointer's position when the tip last saw it move in a tool
  CString title_;
  UINT icon_ = TTI_NONE;
  COLORREF background_ = 0, textColor_ = 0;
};

ToolTipNative* TT(HWND h) { return NativeAs<ToolTipNative>(h); }

}  // namespace

NativeWindow* MakeToolTipNative() { return new ToolTipNative; }

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"tooltips_class32", nullptr, WS_POPUP | style,
                  0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const WCHAR* text, const RECT* toolRect, UINT_PTR toolId) {
  if (!wnd) return FALSE;
  TOOLINFOW ti;
  if (!toolRect && toolId == 0) {
    ti.uFlags = TTF_IDISHWND;
    // The parent becomes the owner, which receives the notifications and text requests; a window
    // without a parent owns its own tool.
    ti.hwnd = ::GetParent(wnd->m_hWnd) ? ::GetParent(wnd->m_hWnd) : wnd->m_hWnd;
    ti.uId = UINT_PTR(wnd->m_hWnd);
  } else {
    ti.hwnd = wnd->m_hWnd;
    ti.uId = toolId;
    // With an id but no rectangle the tool keeps an empty one, which contains no point, so it
    // can't show until SetToolRect gives it an area.
    if (toolRect) ti.rect = *toolRect;
  }
  ti.lpszText = const_cast<WCHAR*>(text);
  return AddTool(&ti);
}

BOOL CToolTipCtrl::AddTool(const TOOLINFOW* info) {
  ToolTipNative* n = TT(m_hWnd);
  if (!n || !info) return FALSE;
  Tool t;
  t.owner = info->hwnd;
  t.id = info->uId;
  t.flags = info->uFlags;
  t.rect = info->rect;
  t.lParam = info->lParam;
  // The callback marker is no readable address, so it must be recognised before the text is
  // copied.
  t.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
  if (!t.callback && info->lpszText) t.text = info->lpszText;
  // Adding a tool that is already there replaces its entry in place, which keeps the indexes in
  // current_ and pending_ valid.
  if (Tool* old = n->FindTool(t.flags & TTF_IDISHWND ? HWND(t.id) : t.owner, t.flags & TTF_IDISHWND ? 0 : t.id)) *old = t;
  else n->tools_.push_back(t);
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
  ToolTipNative* n = TT(m_hWnd);
  Tool* t = n && wnd ? n->FindTool(wnd->m_hWnd, toolId) : nullptr;
  if (!t) return;
  int index = int(t - n->tools_.data());
  // Must come before the erase: Hide still reads tools_[current_] to send TTN_POP to the tool's
  // owner.
  if (index == n->current_) n->Hide(), n->current_ = -1;
  if (index == n->pending_) n->pending_ = -1;
  n->tools_.erase(n->tools_.begin() + index);
  // Later entries move down by one: with current_ 3 and tool 1 removed, the same tool is now 2.
  if (n->current_ > index) --n->current_;
}

void CToolTipCtrl::UpdateTipText(const WCHAR* text, CWnd* wnd, UINT_PTR toolId) {
  ToolTipNative* n = TT(m_hWnd);
  Tool* t = n && wnd ? n->FindTool(wnd->m_hWnd, toolId) : nullptr;
  if (!t) return;
  t->callback = text == LPSTR_TEXTCALLBACKW;
  t->text = t->callback || !text ? CString() : CString(text);
  // Measures and places the tip again for the new text; an empty text hides it.
  if (n->shown_ && int(t - n->tools_.data()) == n->current_) n->Show();
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect) {
  ToolTipNative* n = TT(m_hWnd);
  Tool* t = n && wnd ? n->FindTool(wnd->m_hWnd, toolId) : nullptr;
  if (t && rect) t->rect = *rect;
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  if (ToolTipNative* n = TT(m_hWnd)) n->Relay(msg);
}

void CToolTipCtrl::Pop() {
  if (ToolTipNative* n = TT(m_hWnd)) {
    n->Hide();
    n->pending_ = -1;
    ::KillTimer(m_hWnd, kInitialTimer);
  }
}

void CToolTipCtrl::Activate(BOOL activate) {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return;
  n->active_ = activate != FALSE;
  // Relay ignores messages while inactive, so a tip left on screen would no longer follow the
  // mouse. The tools stay for a later Activate(TRUE).
  if (!n->active_) Pop();
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return -1;
  int old = n->maxWidth_;
  // Takes effect at the next Show; a tip on screen keeps its present size.
  n->maxWidth_ = width;
  return old;
}

int CToolTipCtrl::GetMaxTipWidth() const {
  ToolTipNative* n = TT(m_hWnd);
  return n ? n->maxWidth_ : -1;
}

void CToolTipCtrl::SetDelayTime(UINT ms) { SetDelayTime(TTDT_AUTOMATIC, int(ms)); }

void CToolTipCtrl::SetDelayTime(DWORD which, int ms) {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return;
  // A negative time restores the default based on the double-click time, for the automatic setting
  // and, below, for each single delay.
  int automatic = ms < 0 ? int(GetDoubleClickTime()) : ms;
  switch (which) {
    case TTDT_AUTOMATIC: n->initial_ = automatic, n->autopop_ = automatic * 10, n->reshow_ = automatic / 5; break;
    case TTDT_INITIAL: n->initial_ = ms < 0 ? int(GetDoubleClickTime()) : ms; break;
    case TTDT_AUTOPOP: n->autopop_ = ms < 0 ? int(GetDoubleClickTime()) * 10 : ms; break;
    case TTDT_RESHOW: n->reshow_ = ms < 0 ? int(GetDoubleClickTime()) / 5 : ms; break;
    default: break;
  }
}

int CToolTipCtrl::GetDelayTime(DWORD which) const {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return 0;
  switch (which) {
    case TTDT_AUTOPOP: return n->autopop_;
    case TTDT_RESHOW: return n->reshow_;
    // TTDT_AUTOMATIC is answered with the initial delay, which equals the automatic value when set
    // that way.
    default: return n->initial_;
  }
}

BOOL CToolTipCtrl::SetTitle(UINT icon, const WCHAR* title) {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return FALSE;
  n->icon_ = icon;
  n->title_ = title ? CString(title) : CString();
  // A title changes the window's size, so repainting alone would not do.
  if (n->shown_) n->Show();
  return TRUE;
}

BOOL CToolTipCtrl::IsActive() const {
  ToolTipNative* n = TT(m_hWnd);
  return n && n->active_;
}

UINT CToolTipCtrl::GetTitle(CString* title) const {
  ToolTipNative* n = TT(m_hWnd);
  if (!n) return TTI_NONE;
  if (title) *title = n->title_;
  return n->icon_;
}

void CToolTipCtrl::SetTipBkColor(COLORREF color) {
  // Colours don't affect the size, so a repaint is enough.
  if (ToolTipNative* n = TT(m_hWnd)) n->background_ = color, ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CToolTipCtrl::SetTipTextColor(COLORREF color) {
  if (ToolTipNative* n = TT(m_hWnd)) n->textColor_ = color, ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CToolTipCtrl::GetToolCount() const {
  ToolTipNative* n = TT(m_hWnd);
  return n ? int(n->tools_.size()) : 0;
}
