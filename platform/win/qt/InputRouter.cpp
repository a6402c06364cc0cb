#include "platform/win/qt/InputRouter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DesktopSession.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/HeldKeys.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/QtDispatcher.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WinApp.h"
#include "platform/win/qt/Wnd.h"

namespace {

CInputRouter* g_router = nullptr;

// Asks the window system to make top-level `w` the active window after the program chose it
// against the window system's own choice: the X focus handed on directly while the program holds it
// (a window manager follows the focus and names the window active itself), the toolkit's activation
// request only where it does not. One request, not both: both are two activations the window
// system carries out one after the other, and turning back the first would leave the second to
// win. The direct road is also the one no window manager refuses for an old timestamp.
void AskActivationOf(QWidget* w) {
  if (!HandKeyboardFocusTo(w)) w->activateWindow();
}

struct HookEntry {
  int id;
  std::shared_ptr<CInputRouter::InputHook> fn;
};
std::vector<HookEntry>& Hooks() {
  static std::vector<HookEntry> hooks;
  return hooks;
}
int g_nextHookId = 0;

void RunInputHooks(const MSG& m) {
  if (Hooks().empty()) return;
  // A hook may remove itself or others: run over a copy, skipping hooks removed meanwhile.
  const std::vector<HookEntry> snapshot = Hooks();
  for (const HookEntry& h : snapshot) {
    bool present = false;
    for (const HookEntry& e : Hooks()) present = present || e.id == h.id;
    if (present) (*h.fn)(m);
  }
}

NativeWindow* N(HWND h) { return NativeWindow::Find(h); }

LPARAM PointLParam(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM mk = 0;
  if (buttons & Qt::LeftButton) mk |= MK_LBUTTON;
  if (buttons & Qt::RightButton) mk |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) mk |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) mk |= MK_SHIFT;
  if (mods & Qt::ControlModifier) mk |= MK_CONTROL;
  return mk;
}

UINT NonClientOf(UINT msg) {
  switch (msg) {
    case WM_MOUSEMOVE: return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN: return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP: return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK: return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP: return WM_NCRBUTTONUP;
    default: return 0;
  }
}

// Key state follows the modifiers every input event reports (except for the key the event
// is about, whose own press or release decides).
void SyncModifiers(Qt::KeyboardModifiers mods, int eventVk = 0) {
  auto& keys = CKeyboardState::Instance();
  if (eventVk != VK_SHIFT) keys.SetDown(VK_SHIFT, mods & Qt::ShiftModifier);
  if (eventVk != VK_CONTROL) keys.SetDown(VK_CONTROL, mods & Qt::ControlModifier);
  if (eventVk != VK_MENU) keys.SetDown(VK_MENU, mods & Qt::AltModifier);
}

struct DeliveryScope {
  InputDelivery d;
  DeliveryScope(HWND h, UINT msg) {
    d.hwnd = h, d.message = msg, d.outer = CurrentInputDelivery();
    CurrentInputDelivery() = &d;
  }
  ~DeliveryScope() { CurrentInputDelivery() = d.outer; }
};

// 0 left, 1 right, 2 middle; -1 for another button.
int ButtonIndex(Qt::MouseButton b) {
  return b == Qt::LeftButton ? 0 : b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : -1;
}

// How long after handing the activation to a box its owner got the box asks for it again (ms).
constexpr int kPopupActivationRetry = 250;

}  // namespace

CInputRouter::CInputRouter() = default;

CInputRouter* CInputRouter::Instance() { return g_router; }

void CInputRouter::Install() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || g_router) return;
  CQtDispatcher::Install();
  g_router = new CInputRouter;
  g_router->setParent(app);
  g_router->heldKeys_ = new CHeldKeys(g_router);
  QObject::connect(g_router, &QObject::destroyed, [] {
    g_router = nullptr;
    CMessageQueue::Instance().SetPreTranslateHook(nullptr);
  });
  app->installEventFilter(g_router);
  CMessageQueue::Instance().SetPreTranslateHook(&CInputRouter::PreTranslate);
}

BOOL CInputRouter::PreTranslate(MSG* msg) {
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(msg);
  return CWnd::WalkPreTranslateTree(nullptr, msg);
}

// ---------------------------------------------------------------- focus, capture, leave

HWND CInputRouter::Focus() const { return IsWindow(focus_) ? focus_ : nullptr; }

HWND CInputRouter::SetFocusTo(HWND h, bool moveQtFocus, bool saveOld) {
  NativeWindow* n = N(h);
  HWND old = Focus();
  if (h && !n) return old;
  if (h == old) {
    if (n && moveQtFocus && n->widget) n->widget->setFocus(Qt::OtherFocusReason);
    return old;
  }
  // A control the keyboard goes to is the user's (or the program's) choice, unless the focus only
  // leaves the program's windows, or comes back to the control it was handed to (an activation
  // giving a window's own focus back, the toolkit's own focus restore); a press is a choice.
  if (h && !restoring_ && h != handedByActivation_) handedByActivation_ = nullptr;
  if (saveOld && old && (!h || GetAncestorWindow(h) != GetAncestorWindow(old))) SaveFocus(old);
  focus_ = h;
  if (old) SendMessageW(old, WM_KILLFOCUS, WPARAM(h), 0);
  if (!h && moveQtFocus && focus_ == nullptr) {
    // No window has the keyboard: the control that had it loses the toolkit's focus too, or it
    // would go on drawing its mark and taking the keys.
    NativeWindow* was = N(old);
    if (was && was->widget && was->widget->window()->focusWidget() == was->widget) was->widget->clearFocus();
    return old;
  }
  if (focus_ != h || !IsWindow(h)) return old;  // a handler moved the focus on
  if (moveQtFocus && n->widget) n->widget->setFocus(Qt::OtherFocusReason);
  SendMessageW(h, WM_SETFOCUS, WPARAM(old), 0);
  return old;
}

void CInputRouter::SaveFocus(HWND focus) {
  if (HWND top = GetAncestorWindow(focus); top && top != focus) savedFocus_[top] = focus;
}

void CInputRouter::RestoreFocus(HWND top, bool asDialog) {
  HWND now = Focus();
  if (now && GetAncestorWindow(now) == top) return;
  auto saved = savedFocus_.find(top);
  if (saved == savedFocus_.end()) return;
  NativeWindow* n = N(saved->second);
  if (!n || !n->widget || !n->widget->isVisible() || !n->widget->isEnabled() || GetAncestorWindow(n->hwnd) != top) return;
  restoring_ = true;
  SetFocusTo(n->hwnd);
  restoring_ = false;
  if (asDialog && (SendMessageW(n->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessageW(n->hwnd, EM_SETSEL, 0, -1);
}

HWND CInputRouter::Capture() const { return IsWindow(capture_) ? capture_ : nullptr; }

HWND CInputRouter::SetCaptureTo(HWND h) {
  HWND old = Capture();
  NativeWindow* n = N(h);
  if (!n) return old;
  capture_ = h;
  if (old && old != h) {
    if (NativeWindow* o = N(old); o && o->widget && QWidget::mouseGrabber() == o->widget) o->widget->releaseMouse();
    SendMessageW(old, WM_CAPTURECHANGED, 0, LPARAM(h));
  }
  // The layer routes captured input itself; the platform grab adds what happens outside the
  // program's windows where the platform has a pointer to grab.
  if (n->widget && n->widget->isVisible() && QGuiApplication::platformName() != QStringLiteral("offscreen"))
    n->widget->grabMouse();
  return old;
}

BOOL CInputRouter::ReleaseCaptureNow() {
  HWND old = Capture();
  capture_ = nullptr;
  if (!old) return TRUE;
  if (NativeWindow* n = N(old); n && n->widget && QWidget::mouseGrabber() == n->widget) n->widget->releaseMouse();
  SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

BOOL CInputRouter::TrackLeave(const TRACKMOUSEEVENT& tme) {
  NativeWindow* n = N(tme.hwndTrack);
  if (!n) return FALSE;
  if (!(tme.dwFlags & TME_LEAVE)) return TRUE;
  if (tme.dwFlags & TME_CANCEL) {
    n->trackLeave = false;
  } else if (mouseWnd_ == tme.hwndTrack || WindowFromPoint(CCursorService::Instance().Position()) == tme.hwndTrack) {
    // Under the pointer as input last reported it, or where GetCursorPos says it is.
    n->trackLeave = true;
  } else {
    // The pointer is elsewhere already: the leave comes at once.
    n->trackLeave = false;
    PostMessageW(tme.hwndTrack, WM_MOUSELEAVE, 0, 0);
  }
  return TRUE;
}

void CInputRouter::LeaveFrom(HWND h) {
  NativeWindow* n = N(h);
  if (!n || !n->trackLeave) return;
  n->trackLeave = false;
  PostMessageW(h, WM_MOUSELEAVE, 0, 0);
}

HWND CInputRouter::Active() const { return IsWindow(active_) ? active_ : nullptr; }

void CInputRouter::Forget(HWND h) {
  if (focus_ == h) focus_ = nullptr;
  savedFocus_.erase(h);
  std::erase_if(savedFocus_, [h](const auto& saved) { return saved.second == h; });
  if (capture_ == h) {
    capture_ = nullptr;
    if (NativeWindow* n = N(h); n && n->widget && QWidget::mouseGrabber() == n->widget) n->widget->releaseMouse();
  }
  if (mouseWnd_ == h) mouseWnd_ = nullptr;
  if (movedWnd_ == h) movedWnd_ = nullptr;
  activations_.erase(h);
  if (active_ == h) active_ = nullptr;
  if (previousActive_ == h) previousActive_ = nullptr;
  if (handedOnFrom_ == h || handedTo_ == h) handedOnFrom_ = handedTo_ = nullptr, handOverPending_ = false;
  if (staleHandOver_ == h) staleHandOver_ = nullptr;
  if (refusedActivation_ == h) refusedActivation_ = nullptr;
  if (passedTo_ == h) passedTo_ = nullptr;
  if (supersededPass_ == h) supersededPass_ = nullptr;
  if (sizeMove_.hwnd == h) sizeMove_ = SizeMove{};
  if (pressFocus_.top == h || pressFocus_.focus == h) pressFocus_ = PressFocus{};
  std::erase_if(pressesInHandler_, [h](const LastPress& p) { return p.hwnd == h; });
}

void CInputRouter::PassActivation(HWND gone) {
  if (!gone || active_ != gone) return;
  active_ = nullptr;
  NativeWindow* n = N(gone);
  const auto takes = [gone](NativeWindow* c) {
    if (!c || !c->widget || c->hwnd == gone) return false;
    QWidget* top = c->widget->window();
    return top->isVisible() && top->isEnabled() && !IsIconic(GetAncestorWindow(c->hwnd));
  };
  // A modal dialog ending gives the keyboard back to the owner its loop held disabled, as a desktop
  // dialog does, whatever window was active before it. Any other window gives it to the window of
  // the program that was active before it, when it is still on the screen (a dialog opened from the
  // floating order panel gives the keyboard back to the panel, not to the frame that owns the
  // dialog); else to its owner; else to the main window.
  NativeWindow* next = n && (n->InModalLoop() || n->RanModal()) ? nullptr
                                             : LastActiveShown([gone](NativeWindow* c) { return c->hwnd == gone || c->OwnedBy(gone); });
  if (!takes(next)) next = n ? N(GetAncestorWindow(n->parent)) : nullptr;
  if (!takes(next)) {
    CWnd* main = AfxGetMainWnd();
    next = main ? N(main->m_hWnd) : nullptr;
  }
  if (!takes(next)) return;
  active_ = next->hwnd;
  passedTo_ = next->hwnd;
  next->widget->window()->activateWindow();
}

NativeWindow* CInputRouter::LastActiveShown(const std::function<bool(NativeWindow*)>& skip) const {
  NativeWindow* last = nullptr;
  quint64 latest = 0;
  for (NativeWindow* c : NativeWindow::All()) {
    if (c->IsChild() || !c->widget || !c->widget->isWindow() || (c->style & WS_DISABLED) || skip(c)) continue;
    const QWidget* top = c->widget;
    if (!top->isVisible() || IsIconic(c->hwnd) || !NativeWindow::TakesKeyboard(top)) continue;
    const auto seen = activations_.find(c->hwnd);
    if (seen != activations_.end() && seen->second > latest) latest = seen->second, last = c;
  }
  return last;
}

void CInputRouter::PassActivationPastIcon(HWND iconic) {
  const auto ownedByIcon = [iconic](NativeWindow* c) { return c->hwnd == iconic || c->OwnedBy(iconic); };
  NativeWindow* active = N(Active());
  if (!active || !ownedByIcon(active)) return;
  NativeWindow* next = LastActiveShown(ownedByIcon);
  if (!next) {
    active_ = nullptr;
    return;
  }
  SetActive(next->hwnd);
  next->widget->activateWindow();
}

// ---------------------------------------------------------------- caption and edge drags

void CInputRouter::StartSizeMove(HWND h, int hit) {
  NativeWindow* n = N(h);
  if (!n || !n->widget) return;
  sizeMove_.active = true;
  sizeMove_.hwnd = h;
  sizeMove_.hit = hit;
  sizeMove_.start = CCursorService::Instance().Position();
  sizeMove_.rect = ToRect(n->widget->isWindow() ? n->widget->frameGeometry() : n->widget->geometry());
}

void CInputRouter::SizeMoveTo(POINT cursor) {
  NativeWindow* n = N(sizeMove_.hwnd);
  if (!n) return;
  int dx = cursor.x - sizeMove_.start.x, dy = cursor.y - sizeMove_.start.y;
  RECT r = sizeMove_.rect;
  int hit = sizeMove_.hit;
  if (hit == HTCAPTION) {
    OffsetRect(&r, dx, dy);
    n->Send(WM_MOVING, 0, LPARAM(&r));
  } else {
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    if (left) r.left += dx;
    if (right) r.right += dx;
    if (top) r.top += dy;
    if (bottom) r.bottom += dy;
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 16, GetSystemMetrics(SM_CYVIRTUALSCREEN) + 16};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    n->Send(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    int w = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    int h = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    if (left) r.left = r.right - w;
    else r.right = r.left + w;
    if (top) r.top = r.bottom - h;
    else r.bottom = r.top + h;
    n->Send(WM_SIZING, WPARAM(hit - HTLEFT + WMSZ_LEFT), LPARAM(&r));
  }
  if (!IsWindow(sizeMove_.hwnd)) return;
  if (hit == HTCAPTION && n->widget && n->widget->isWindow()) {
    // A drag by the caption moves the window and leaves its size alone: a resize to the outer size
    // would go through the toolkit's idea of the window manager's frame, which the manager
    // changes as it moves the window.
    n->placedAt = std::chrono::steady_clock::now();
    n->widget->move(r.left, r.top);
    n->SyncGeometry();
    return;
  }
  MoveWindow(sizeMove_.hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// ---------------------------------------------------------------- delivery

int CInputRouter::AddInputHook(InputHook hook) {
  if (!hook) return 0;
  Hooks().push_back({++g_nextHookId, std::make_shared<InputHook>(std::move(hook))});
  return g_nextHookId;
}

void CInputRouter::RemoveInputHook(int id) {
  auto& hooks = Hooks();
  hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const HookEntry& e) { return e.id == id; }), hooks.end());
}

int CInputRouter::InputHookCount() { return int(Hooks().size()); }

bool CInputRouter::Deliver(MSG& m, bool* swallowed) {
  if (swallowed) *swallowed = false;
  RunInputHooks(m);
  if (PreTranslate(&m)) {
    if (swallowed) *swallowed = true;
    return false;
  }
  if (!IsWindow(m.hwnd)) return false;
  DeliveryScope scope(m.hwnd, m.message);
  SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  return scope.d.passed;
}

bool CInputRouter::IsPropagated(QWidget* receiver, QEvent* e) {
  // Qt hands an event its target ignored on to the target's parent; Windows does not. The
  // toolkit's own windows (a file dialog) keep Qt's way: their Escape reaches the dialog from the
  // box that ignored it.
  if (!last_.receiver || last_.receiver == receiver || !receiver->isAncestorOf(last_.receiver)) return false;
  if (!NativeWindow::Owning(receiver)) return false;
  Signature s;
  s.type = e->type();
  s.timestamp = static_cast<QInputEvent*>(e)->timestamp();
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) s.key = static_cast<QKeyEvent*>(e)->key();
  if (auto* p = dynamic_cast<QSinglePointEvent*>(e)) s.x = p->globalPosition().x(), s.y = p->globalPosition().y();
  return s.type == last_.type && s.timestamp == last_.timestamp && s.key == last_.key && s.x == last_.x &&
         s.y == last_.y;
}

void CInputRouter::Remember(QWidget* receiver, QEvent* e) {
  last_ = Signature{};
  last_.type = e->type();
  last_.timestamp = static_cast<QInputEvent*>(e)->timestamp();
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) last_.key = static_cast<QKeyEvent*>(e)->key();
  if (auto* p = dynamic_cast<QSinglePointEvent*>(e)) last_.x = p->globalPosition().x(), last_.y = p->globalPosition().y();
  last_.receiver = receiver;
}

// A window manager can leave Qt with a stale idea of where a top-level window is: openbox
// reparents a newly mapped tool window into a frame that it places only after Qt has asked the
// server for the window's position, and tells nothing afterwards. Every mapping between screen
// and window points (hit tests, the captured button's release, drags) would then be off by the
// difference. A pointer event carries both the pointer's screen position and its position inside
// the window it arrived in, so it tells where that window really is.
void CInputRouter::TrustEventOrigin(QWidget* receiver, QMouseEvent* e) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || sizeMove_.active) return;
  QWidget* top = receiver->window();
  NativeWindow* tn = NativeWindow::OfWidget(top);
  if (!tn || !top->isVisible() || QApplication::activePopupWidget()) return;
  // A grab in another window hands over positions that Qt mapped through its own idea.
  if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber->window() != top) return;
  // Events queued before the program moved the window still describe its old place.
  constexpr auto kPlacedSettle = std::chrono::seconds(1);
  if (std::chrono::steady_clock::now() - tn->placedAt < kPlacedSettle) return;
  const QPoint origin = e->globalPosition().toPoint() - receiver->mapTo(top, e->position().toPoint());
  const QPoint believed = top->mapToGlobal(QPoint(0, 0));
  if (origin == believed) return;
  // The window stays where it is: asking for its own place only brings Qt up to date.
  top->move(top->pos() + (origin - believed));
}

bool CInputRouter::OnMouse(QWidget* receiver, QMouseEvent* e, bool enter) {
  if (!enter) {
    if (IsPropagated(receiver, e)) {
      e->accept();
      return true;
    }
    Remember(receiver, e);
    ++pointerEvents_;
    if (e->type() == QEvent::MouseButtonRelease) {
      if (const int released = ButtonIndex(e->button()); released >= 0) ++releasesSeen_[released];
    }
    if (e->type() != QEvent::MouseMove) DispatchPostedPointerInput();
  }
  // The press this one may be the second of: the last one delivered, unless a press came between
  // that no window of the program took (a menu's).
  LastPress first;
  if (!enter && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
    first = std::exchange(lastPress_, LastPress{});
    // A press into the control the keyboard was handed to makes it the user's choice.
    if (NativeWindow* pressed = NativeWindow::OfWidget(receiver);
        pressed && handedByActivation_ && (pressed->hwnd == handedByActivation_ || IsChild(handedByActivation_, pressed->hwnd)))
      handedByActivation_ = nullptr;
    // The window manager activated the window clicked, and the program handed that activation on
    // to the window it owns that it had active last: the click was the user's choice of the window
    // clicked, which becomes active after all.
    if (NativeWindow* top = NativeWindow::OfWidget(receiver->window()); top && top->hwnd == handedOnFrom_) {
      const HWND to = std::exchange(handedTo_, nullptr);
      handedOnFrom_ = nullptr;
      if (std::exchange(handOverPending_, false)) {
        // Not asked for yet: the window clicked takes the activation the window system gave it.
        if (top->widget->isVisible() && !(top->style & WS_DISABLED)) TakeActivation(top);
      } else if (top->widget->isVisible() && !(top->style & WS_DISABLED)) {
        // Asked for already: that activation may still be carried out, after this one.
        staleHandOver_ = to;
        SetActive(top->hwnd);
        AskActivationOf(top->widget);
      }
    }
  }
  CCursorService& cursor = CCursorService::Instance();
  QPoint gq = e->globalPosition().toPoint();
  POINT global = cursor.Clamp(POINT{gq.x(), gq.y()});
  // What the pointer and the buttons are is told by the window system's own events; a move made
  // up for an enter tells nothing new.
  if (!enter) {
    cursor.SetPosition(global);
    pointerOut_ = false;
    auto& keys = CKeyboardState::Instance();
    keys.SetDown(VK_LBUTTON, e->buttons() & Qt::LeftButton);
    keys.SetDown(VK_RBUTTON, e->buttons() & Qt::RightButton);
    keys.SetDown(VK_MBUTTON, e->buttons() & Qt::MiddleButton);
    SyncModifiers(e->modifiers());
    TrustEventOrigin(receiver, e);
  }
  if (sizeMove_.active) {
    if (!enter && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease)) SizeMoveTo(global);
    // The drag ends where the left button that started it comes up, not at another button.
    if (e->type() == QEvent::MouseButtonRelease && !(e->buttons() & Qt::LeftButton)) sizeMove_ = SizeMove{};
    e->accept();
    return true;
  }

  NativeWindow* own = NativeWindow::Owning(receiver);
  NativeWindow* n = N(Capture());
  bool captured = n != nullptr;
  if (enter) {
    // The deepest window under the pointer in the window entered; a captured pointer's moves
    // belong to the capture.
    NativeWindow* under = N(WindowFromPoint(global));
    if (captured || !own || !under || !under->widget || under->widget->window() != receiver->window()) return false;
    own = n = under;
  } else if (!captured) {
    if (!own) return false;  // not a window of the program (a control's pop-up, a menu)
    n = own;
    if (!n->IsQtControl() &&
        (!n->widget->isVisible() || !n->Client().contains(n->widget->mapFromGlobal(QPoint(global.x, global.y))))) {
      // Without capture a window gets only what happens over it; one hidden since the window
      // system sent the event (a tip that handed its press on and went) gets nothing of it.
      n = N(WindowFromPoint(global));
      if (!n) {
        HWND old = mouseWnd_;
        mouseWnd_ = nullptr;
        LeaveFrom(old);
        e->accept();
        return true;
      }
    }
  }
  if (!n->widget || !n->widget->isEnabled()) {
    e->accept();
    return true;
  }

  static const UINT downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT dbls[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  const int button = ButtonIndex(e->button());
  UINT msg = WM_MOUSEMOVE;
  if (e->type() != QEvent::MouseMove) {
    if (button < 0) return false;
    if (e->type() == QEvent::MouseButtonRelease) msg = ups[button];
    else msg = downs[button];
  }

  int hit = HTCLIENT;
  HWND covered = nullptr;  // the child window a frame's sizing border lies over at the pointer
  if (!captured) {
    // The sizing border of the window's frame is the frame's over the panes and bars that reach
    // the frame's edges: on the desktop it lies around the client area, where no child reaches.
    // A button under it keeps its presses (the title bar's caption buttons stand at the very edge):
    // the desktop's border never covers a control.
    if (NativeWindow* frame = NativeWindow::OfWidget(n->widget->window());
        frame && frame != n && frame->SizingBorderAt(global) != HTNOWHERE && frame->widget->isEnabled() &&
        !(n->Send(WM_GETDLGCODE) & DLGC_BUTTON)) {
      covered = n->hwnd;
      n = frame;
    }
  }
  HWND h = n->hwnd;
  if (!captured) {
    hit = int(SendMessageW(h, WM_NCHITTEST, 0, PointLParam(global.x, global.y)));
    while (hit == HTTRANSPARENT && n->IsChild() && N(n->parent)) {
      n = N(n->parent), h = n->hwnd;
      hit = int(SendMessageW(h, WM_NCHITTEST, 0, PointLParam(global.x, global.y)));
    }
    if (!IsWindow(h)) {
      e->accept();
      return true;
    }
  }
  if (button >= 0 && msg == downs[button]) {
    // A second press is a double click only on the window the first went to, and only for a class
    // that takes double clicks: a first click that closed its window leaves the window under it a
    // plain press.
    if (e->type() == QEvent::MouseButtonDblClick && first.hwnd == h && first.button == button &&
        (n->cls.style & CS_DBLCLKS))
      msg = dbls[button];
    lastPress_ = LastPress{h, button};
  }
  if (mouseWnd_ != h) {
    HWND old = mouseWnd_;
    mouseWnd_ = h;
    LeaveFrom(old);
  }
  const QPoint cq = n->widget->mapFromGlobal(QPoint(global.x, global.y));
  const POINT client{cq.x(), cq.y()};
  // A window that came under a still pointer has had no move there (the window system reports
  // moves of the pointer only): the one it gets from the enter may not have come yet, and a press
  // can be the first event the window sees. The move comes first, as the desktop gives it, so a
  // press is handled with the hover set.
  const bool moveFirst = !captured && msg != WM_MOUSEMOVE && !HadMoveAt(h, client);
  if (enter && HadMoveAt(h, client)) return false;
  if (!captured) {
    SendMessageW(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(hit), WORD(moveFirst ? WM_MOUSEMOVE : msg)));
    if (!IsWindow(h)) {
      e->accept();
      return true;
    }
    // The frame's shape shows over the child its border lies on (the child's own comes back with
    // its next WM_SETCURSOR).
    if (NativeWindow* c = N(covered); c && c->widget && n->widget->testAttribute(Qt::WA_SetCursor))
      c->widget->setCursor(n->widget->cursor());
  }
  const auto compose = [&](UINT message, WPARAM keyFlags) {
    MSG m;
    m.hwnd = h;
    m.time = GetTickCount();
    m.pt = global;
    if (hit == HTCLIENT || captured) {
      m.message = message;
      m.wParam = keyFlags;
      m.lParam = PointLParam(client.x, client.y);
    } else {
      m.message = NonClientOf(message);
      m.wParam = WPARAM(hit);
      m.lParam = PointLParam(global.x, global.y);
    }
    return m;
  };
  const auto send = [&](MSG& m) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) movedWnd_ = h, movedAt_ = client;
    if (observer_) observer_(m);
    return Deliver(m);
  };
  if (moveFirst) {
    // Without the button the press is about: it is not down yet.
    MSG move = compose(WM_MOUSEMOVE, MouseKeyFlags(e->buttons() & ~e->button(), e->modifiers()));
    send(move);
    if (!IsWindow(h)) {
      e->accept();
      return true;
    }
    SendMessageW(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(WORD(hit), WORD(msg)));
    if (!IsWindow(h)) {
      e->accept();
      return true;
    }
  }
  MSG m = compose(msg, MouseKeyFlags(e->buttons(), e->modifiers()));
  if (!m.message) {
    e->accept();
    return true;
  }
  if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && button != 2) {
    // A click by the pointer hides the keyboard's cues of its window, as the desktop does (the
    // middle button clicks no control).
    lastInputKey_ = false;
    ShowKeyboardCues(h, false);
  }
  const HWND focusBefore = Focus();
  const bool clientPress = button >= 0 && (m.message == downs[button] || m.message == dbls[button]);
  const bool clientRelease = button >= 0 && (m.message == ups[button] || m.message == NonClientOf(ups[button]));
  if (clientRelease)
    std::erase_if(pressesInHandler_, [&](const LastPress& p) { return p.hwnd == h && p.button == button; });
  if (clientPress) pressesInHandler_.push_back(LastPress{h, button});
  const quint64 releasesBefore = button >= 0 ? releasesSeen_[button] : 0;
  bool pass = send(m);
  if (clientPress) {
    // The button came up while the handler ran: its release reached the program, or the window
    // system tells the button is up (the toolkit drops what a modal box blocks).
    const bool released = releasesSeen_[button] != releasesBefore ||
                          (e->spontaneous() && !(QGuiApplication::mouseButtons() & e->button()));
    EndPressTakenByModal(h, button, released);
  }
  if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease && !enter && IsWindow(h))
    NotePressFocus(n, focusBefore);
  if (enter) return false;
  if (pass && own == n && IsWindow(h)) return false;
  e->accept();
  return true;
}

QWidget* CInputRouter::HiddenWindowWidget(QObject* window) {
  // Only a window that is itself hidden is looked up: a shown one, every press's case, walks nothing.
  if (!window->isWindowType() || static_cast<QWindow*>(window)->isVisible()) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window && !top->isVisible() && NativeWindow::OfWidget(top)) return top;
  return nullptr;
}

void CInputRouter::DispatchPostedPointerInput() {
  // The desktop hands a thread the mouse messages posted to it before the input that follows them.
  // The window system can hand over a press and its release together (a touchpad's tap): a press a
  // window passed on by posting it (a grid's title tip hands its press to the cell below) comes
  // before the release, or the cell would take the release first and keep its press for ever.
  MSG m;
  for (const auto& [first, last] : {std::pair{WM_MOUSEMOVE, WM_MBUTTONDBLCLK}, std::pair{WM_NCMOUSEMOVE, WM_NCMBUTTONDOWN}})
    while (PeekMessageW(&m, nullptr, first, last, PM_REMOVE))
      if (!PreTranslate(&m)) DispatchMessageW(&m);
}

void CInputRouter::EndPressTakenByModal(HWND h, int button, bool released) {
  const auto open = std::find_if(pressesInHandler_.begin(), pressesInHandler_.end(),
                                 [&](const LastPress& p) { return p.hwnd == h && p.button == button; });
  if (open == pressesInHandler_.end()) return;  // its release came to it while the handler ran
  pressesInHandler_.erase(open);
  // Released while the handler ran, and not to the window: a modal window the handler ran (a box,
  // a menu) took the release, and it has closed, however it was closed. The window ends the press
  // now, or it would wait for a release that never comes and take the next press for nothing.
  if (!released) return;
  // Nor is the press the first of a double click: the click did its work (it opened the window).
  lastPress_ = LastPress{};
  if (IsWindow(h)) SendMessageW(h, WM_CANCELMODE, 0, 0);
}

// As the desktop's last active pop-up of a window: the enabled window it owns that takes the
// keyboard, the one in a modal loop first (a box that disabled it), else the one active last, else
// the newest (a box just shown whose own activation has not come yet).
NativeWindow* CInputRouter::ActivePopupOf(NativeWindow* owner) const {
  NativeWindow* best = nullptr;
  const auto rank = [this](NativeWindow* c) {
    const auto seen = activations_.find(c->hwnd);
    return std::make_pair(c->InModalLoop(), seen == activations_.end() ? quint64(0) : seen->second);
  };
  for (NativeWindow* c : NativeWindow::All()) {
    QWidget* top = c->widget;
    if (c == owner || c->IsChild() || !top || !top->isWindow() || !top->isVisible() || (c->style & WS_DISABLED) ||
        !NativeWindow::TakesKeyboard(top))
      continue;
    if (c->OwnedBy(owner->hwnd) && (!best || rank(c) >= rank(best))) best = c;
  }
  return best;
}

void CInputRouter::TakeActivation(NativeWindow* n) {
  refusedActivation_ = nullptr;
  if (passedTo_ == n->hwnd) passedTo_ = nullptr;
  if (n->hwnd != handedTo_) handedOnFrom_ = handedTo_ = nullptr, handOverPending_ = false;
  activations_[n->hwnd] = ++activationCount_;
  // As the desktop tells it: the window that had the activation before this one, if any (the
  // program may have named this one active already when it asked for the activation).
  HWND previous = Active() != n->hwnd ? Active() : previousActive_;
  if (previous == n->hwnd || !IsWindow(previous)) previous = nullptr;
  SetActive(n->hwnd);
  const PressFocus pressed = std::exchange(pressFocus_, PressFocus{});
  // The focus goes back where it was in this window; a window that had none takes it
  // itself, so its keys (Esc to a palette) are its own and not the last window's. A dialog
  // gives an edit back as it gives it the keyboard, its whole text selected (what is typed
  // next replaces it), unless a press brought the activation and put the caret where it landed.
  RestoreFocus(n->hwnd, !(pressed.top == n->hwnd && pressed.focus) && n->cls.name == u"#32770");
  if (HWND f = Focus(); !f || GetAncestorWindow(f) != n->hwnd) SetFocusTo(n->hwnd);
  const HWND self = n->hwnd;
  n->Send(WM_ACTIVATE, WA_ACTIVE, LPARAM(previous));
  // A press that brought this activation came first (a bare X server activates a clicked
  // window only after the click): the box pressed takes the focus after the window's own
  // restore, as it does where the click activates the window before it is handled.
  if (NativeWindow* f = N(pressed.focus); pressed.top == self && IsWindow(self) && f && f->widget &&
      f->widget->isVisible() && f->widget->isEnabled() && GetAncestorWindow(f->hwnd) == self)
    SetFocusTo(f->hwnd);
}

bool CInputRouter::HandOnReturningActivation(NativeWindow* n) {
  // The desktop's rule is that a program brought back (Alt+Tab, its taskbar entry, the window
  // manager's own choice) gets back the window it had active last, the one the user was typing in.
  // A window manager leaves an owned (transient, skip-taskbar) window out of its Alt+Tab list and
  // activates its owner instead (some twice: as the list cycles and as Alt comes up), and a bare X
  // server gives the focus to whatever window a client names; neither knows which of the
  // program's windows that was, so the program hands the activation on itself, with the ordinary
  // activation request (_NET_ACTIVE_WINDOW from the active client, or the X focus where no manager
  // runs). Only an activation the program did not ask for, of a window that owns the one active
  // last, and not one a press into the window brought: a click chooses the window clicked (a
  // manager that activates a window as it is clicked does so before the press reaches it, and
  // the press then takes the activation back, see OnMouse).
  if (!n->widget->isVisible() || (n->style & WS_DISABLED) || Active() == n->hwnd || pressFocus_.top == n->hwnd)
    return false;
  NativeWindow* last = N(Active());
  if (!last || !last->widget || !last->OwnedBy(n->hwnd) || last->IsChild() || (last->style & WS_DISABLED)) return false;
  QWidget* top = last->widget;
  if (!top->isWindow() || !top->isVisible() || IsIconic(last->hwnd) || !NativeWindow::TakesKeyboard(top)) return false;
  handedOnFrom_ = n->hwnd;
  handedTo_ = last->hwnd;
  handOverPending_ = true;
  // Asked for once the input the window system handed over with the activation is taken: a press
  // into the window activated (a manager's click-to-focus) makes it the active one instead.
  QTimer::singleShot(0, this, [this, from = n->hwnd, to = last->hwnd] {
    if (!handOverPending_ || handedOnFrom_ != from || handedTo_ != to) return;
    handOverPending_ = false;
    NativeWindow* t = N(to);
    if (!t || !t->widget || !t->widget->isVisible()) return;
    passedTo_ = to;
    AskActivationOf(t->widget);
  });
  return true;
}

void CInputRouter::NotePressFocus(NativeWindow* pressed, HWND focusBefore) {
  pressFocus_ = PressFocus{};
  QWidget* top = pressed->widget ? pressed->widget->window() : nullptr;
  NativeWindow* topNative = top ? NativeWindow::OfWidget(top) : nullptr;
  if (!topNative || top->isActiveWindow()) return;
  // The click chose the window, whatever its press did with the focus (a pane that takes no
  // keyboard, a bar): the activation it brings is the user's choice of it.
  pressFocus_.top = topNative->hwnd;
  // The press's own handler moved the program's focus into the window, or the toolkit gave its
  // focus to the control pressed (a box takes it on a click, before the press is handled here).
  if (HWND now = Focus(); now && now != focusBefore && GetAncestorWindow(now) == topNative->hwnd) {
    pressFocus_.focus = now;
  } else if (QWidget* qf = top->focusWidget(); qf && NativeWindow::Owning(qf) == pressed) {
    pressFocus_.focus = pressed->hwnd;
    // The toolkit tells a box of a window it does not hold active nothing of its focus until the
    // window system activates the window. The desktop gives the box clicked the keyboard with the
    // click: the keys typed next are the box's, also before the activation is carried out, and
    // also when it never comes (the window system had given the window its keyboard already and
    // tells nothing more). The activation, when it comes, gives the box the focus again after the
    // window's own restore.
    SetFocusTo(pressed->hwnd, false);
  }
}

bool CInputRouter::HadMoveAt(HWND h, POINT at) const {
  return h && movedWnd_ == h && mouseWnd_ == h && movedAt_.x == at.x && movedAt_.y == at.y;
}

void CInputRouter::ForgetMoveIn(QWidget* w) {
  NativeWindow* moved = N(movedWnd_);
  if (!moved || !moved->widget || moved->widget == w || w->isAncestorOf(moved->widget)) movedWnd_ = nullptr;
}

void CInputRouter::OnEnter(QWidget* receiver, QEvent* e) {
  if (!NativeWindow::Owning(receiver)) return;
  auto* enter = static_cast<QEnterEvent*>(e);
  const QPointF global = enter->globalPosition();
  // Only an enter where the program last saw the pointer is a window coming under a still pointer.
  // Elsewhere the pointer moved where the program could not follow it (over another program's
  // window, a frame the window manager draws), or the window system has no pointer and names a
  // place no one pointed at (the offscreen platform keeps one fixed point): the next real move or
  // press tells the window where the pointer is.
  CCursorService& cursor = CCursorService::Instance();
  const POINT seenAt = cursor.Position();
  const POINT enteredAt = cursor.Clamp(POINT{int(std::lround(global.x())), int(std::lround(global.y()))});
  if (seenAt.x != enteredAt.x || seenAt.y != enteredAt.y) return;
  const quint64 seen = pointerEvents_;
  // After the events the window system handed over with the enter: a pointer that moved brings its
  // own move.
  QPointer<QWidget> target(receiver);
  QMetaObject::invokeMethod(
      this,
      [this, target, global, seen] {
        if (!target || !target->isVisible() || pointerEvents_ != seen || QApplication::mouseButtons() != Qt::NoButton ||
            QApplication::activePopupWidget())
          return;
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         QApplication::keyboardModifiers());
        OnMouse(target, &move, true);
      },
      Qt::QueuedConnection);
}

bool CInputRouter::OnWheel(QWidget* receiver, QWheelEvent* e) {
  if (IsPropagated(receiver, e)) {
    e->accept();
    return true;
  }
  Remember(receiver, e);
  int delta = e->angleDelta().y();
  if (!delta) return false;
  QPoint gq = e->globalPosition().toPoint();
  POINT global = CCursorService::Instance().Clamp(POINT{gq.x(), gq.y()});
  CCursorService::Instance().SetPosition(global);
  NativeWindow* own = NativeWindow::Owning(receiver);
  NativeWindow* n = N(Capture());
  if (!n) n = own;
  if (!n) return false;
  if (!n->widget || !n->widget->isEnabled()) {
    e->accept();
    return true;
  }
  MSG m;
  m.hwnd = n->hwnd;
  m.message = WM_MOUSEWHEEL;
  m.wParam = MAKEWPARAM(WORD(MouseKeyFlags(e->buttons(), e->modifiers())), WORD(short(delta)));
  m.lParam = PointLParam(global.x, global.y);
  m.time = GetTickCount();
  m.pt = global;
  bool pass = Deliver(m);
  if (pass && own == n && IsWindow(n->hwnd)) return false;
  e->accept();
  return true;
}

// The program's focus window when a key arrived in another top-level window. The window system
// moves its keyboard focus to a newly activated window only after a round trip (and a window
// manager may refuse it): keys typed in that gap arrive in the window that had the keyboard, while
// the program has already put its focus elsewhere (the keyboard wizard's edit, shown by the first
// key). Keys follow the program's focus as they do where activation is immediate. Null when the
// key stays where it arrived: a pop-up's keys, a focus window that is hidden or disabled, or one
// that a modal dialog blocks.
QWidget* CInputRouter::KeyTargetElsewhere(QWidget* receiver) const {
  NativeWindow* own = NativeWindow::Owning(receiver);
  NativeWindow* f = N(Focus());
  if (!own || !f || !f->widget || f == own) return nullptr;
  QWidget* target = f->widget;
  if (target->window() == receiver->window() || receiver->window()->windowType() == Qt::Popup) return nullptr;
  if (!target->isVisible() || !target->isEnabled()) return nullptr;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != target->window() && !modal->isAncestorOf(target))
    return nullptr;
  return target;
}

bool CInputRouter::OnKey(QWidget* receiver, QKeyEvent* e) {
  if (IsPropagated(receiver, e)) {
    e->accept();
    return true;
  }
  CHeldKeys::Verdict verdict;
  if (e == forwarded_.event) {
    verdict = forwarded_.verdict;
  } else {
    verdict = heldKeys_->Judge(receiver, e);
    if (verdict == CHeldKeys::Verdict::kHeldBack) {
      e->accept();
      return true;
    }
  }
  const bool repeat = verdict == CHeldKeys::Verdict::kRepeat;
  if (QWidget* target = KeyTargetElsewhere(receiver)) {
    // The key goes where the program put its focus, as a copy sent there.
    std::unique_ptr<QKeyEvent> copy(static_cast<QKeyEvent*>(e->clone()));
    const Forwarded outer = std::exchange(forwarded_, Forwarded{copy.get(), verdict});
    QCoreApplication::sendEvent(target, copy.get());
    forwarded_ = outer;
    e->accept();
    return true;
  }
  Remember(receiver, e);
  bool press = e->type() == QEvent::KeyPress;
  NativeWindow* n = NativeWindow::Owning(receiver);
  if (!n) {
    // The toolkit's own windows (a message box, a file dialog) take a held Return or Escape once,
    // as the program's windows do: its repeats neither answer nor close anything.
    if (press && repeat && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)) {
      e->accept();
      return true;
    }
    return false;
  }
  if (!press && repeat) {
    // Held keys repeat presses only; the release of a repeat is no message.
    if (n->IsQtControl()) return false;
    e->accept();
    return true;
  }
  int vk = VirtualKeyOfQtKey(e->key(), unsigned(e->modifiers()));
  auto& keys = CKeyboardState::Instance();
  // A press's previous state is down only for a held key's repeat (a key whose release went to
  // another program is a new press when it comes down again).
  bool wasDown = repeat;
  if (vk) {
    if (press) keys.Press(vk);
    else keys.Release(vk);
  }
  SyncModifiers(e->modifiers(), vk);
  HWND h = n->hwnd;
  if (!n->widget || !n->widget->isEnabled()) {
    e->accept();
    return true;
  }
  bool alt = keys.IsDown(VK_MENU) && vk != VK_MENU;
  bool sys = alt || vk == VK_MENU || vk == VK_F10;
  if (press && repeat && vk && !RepeatActs(h, vk, e, alt)) {
    // One place for every key command: a held key's repeat closes, opens, starts or confirms
    // nothing (a held Escape closes one window, a held hot key acts once); the keys whose repeat
    // is their use, and the characters a box types, go on.
    e->accept();
    return true;
  }
  bool pass = true, swallowed = false;
  const HWND focusBefore = Focus();
  if (press && vk) lastInputKey_ = true;
  if (vk) {
    MSG m;
    m.hwnd = h;
    m.message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = WPARAM(vk);
    m.lParam = MakeKeyLParam(vk, !press, press ? wasDown : true, alt);
    m.time = GetTickCount();
    m.pt = CCursorService::Instance().Position();
    pass = Deliver(m, &swallowed);
  }
  if (press && !swallowed) {
    QString text = e->text();
    if (vk == VK_DELETE || text == QStringLiteral("\x7f")) text.clear();  // Delete types nothing
    // Tab types a tab with Shift too: the toolkit hands Shift+Tab (its back-tab key) with a
    // control code of its own, which a window would take as a character typed.
    if (vk == VK_TAB && !text.isEmpty()) text = QStringLiteral("\t");
    if (text.isEmpty() && (e->modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z') text = QChar(vk - 'A' + 1);
    for (QChar ch : text) {
      if (!IsWindow(h)) break;
      MSG c;
      c.hwnd = h;
      c.message = sys ? WM_SYSCHAR : WM_CHAR;
      c.wParam = WPARAM(ch.unicode());
      c.lParam = MakeKeyLParam(vk, false, wasDown, alt);
      c.time = GetTickCount();
      bool charSwallowed = false;
      bool charPassed = Deliver(c, &charSwallowed);
      pass = pass && charPassed;
    }
  }
  // Keys that move the keyboard (Tab, the arrows of a group, a key that opens a window) show the
  // keyboard's cues in the window it is in now.
  if (press && vk && Focus() && (Focus() != focusBefore || vk == VK_TAB)) ShowKeyboardCues(Focus(), true);
  // A key with Alt is a system key: the toolkit's box would type its letter, a box on the desktop
  // types nothing (Alt and a letter are the menu's or a hot key's).
  if (press && alt && n->IsQtControl() && !e->text().isEmpty()) pass = false;
  if (pass && !swallowed && IsWindow(h) && NativeWindow::Find(h) == n && n->IsQtControl()) return false;
  e->accept();
  return true;
}

bool CInputRouter::RepeatActs(HWND target, int vk, const QKeyEvent* e, bool alt) {
  if (KeyRepeatIsItsUse(vk)) return true;
  // A box that takes characters types the key's own again (a held letter, a multi-line box's
  // Return); not a chord with Ctrl or Alt, nor a key without a character.
  const QString text = e->text();
  if (alt || (e->modifiers() & Qt::ControlModifier) || text.isEmpty() || (!text.at(0).isPrint() && vk != VK_RETURN))
    return false;
  MSG m{};
  m.hwnd = target, m.message = WM_KEYDOWN, m.wParam = WPARAM(vk);
  const UINT code = UINT(SendMessageW(target, WM_GETDLGCODE, WPARAM(vk), LPARAM(&m)));
  if (vk == VK_RETURN) return (code & DLGC_HASSETSEL) && (code & DLGC_WANTALLKEYS);
  return (code & (DLGC_HASSETSEL | DLGC_WANTCHARS)) != 0;
}

void CInputRouter::ShowKeyboardCues(HWND in, bool shown) {
  const HWND top = GetAncestorWindow(in);
  if (top) SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS), 0);
}

bool CInputRouter::OnInputMethod(QWidget* receiver, QInputMethodEvent* e) {
  QString commit = e->commitString();
  if (commit.isEmpty()) return false;  // composing: the control shows it
  NativeWindow* n = NativeWindow::Owning(receiver);
  if (!n) return false;
  HWND h = n->hwnd;
  bool pass = true;
  for (QChar ch : commit) {
    if (!IsWindow(h)) break;
    MSG c;
    c.hwnd = h;
    c.message = WM_CHAR;
    c.wParam = WPARAM(ch.unicode());
    c.lParam = 1;
    c.time = GetTickCount();
    bool passed = Deliver(c);
    pass = pass && passed;
  }
  if (pass && IsWindow(h) && n->IsQtControl()) return false;
  e->accept();
  return true;
}

void CInputRouter::OnWindowEvent(QWidget* w, QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn: {
      // A window the program has hidden takes no focus (see WindowActivate below).
      NativeWindow* n = NativeWindow::Owning(w);
      if (!n || n->hwnd == Focus() || !w->window()->isVisible()) return;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !CKeyboardState::Instance().IsDown(VK_TAB)) {
        // Qt walking its tab chain on its own, no Tab pressed: a widget holding its focus was
        // hidden, re-hosted or disabled, and Qt handed the focus to the next box of the window. The
        // desktop gives the keyboard to no window the user or the program did not choose (a box of
        // the status bar would take the keys meant for the chart): Qt's focus goes back to the
        // program's focus window, or nowhere.
        NativeWindow* f = N(Focus());
        if (f && f->widget && f->widget->window() == w->window() && f->widget->isVisible() && f->widget->isEnabled())
          f->widget->setFocus(Qt::OtherFocusReason);
        else
          w->clearFocus();
        return;
      }
      // The toolkit's focus in a window that handed its activation on is no choice of anyone's:
      // the keyboard stays where the program has it, in the window that takes the activation.
      if (NativeWindow* top = NativeWindow::OfWidget(w->window());
          reason == Qt::ActiveWindowFocusReason && top && top->hwnd && (top->hwnd == handedOnFrom_ || top->hwnd == refusedActivation_))
        return;
      if (reason == Qt::ActiveWindowFocusReason) {
        // An activation gives Qt's focus to the widget Qt last knew in the window, which can be
        // another one than the program's focus window there (Qt moves its focus on its own when
        // a widget is disabled while the window is inactive): the program's focus wins.
        NativeWindow* f = N(Focus());
        if (f && f->widget && f->widget->window() == w->window() && f->widget->isVisible() && f->widget->isEnabled()) {
          f->widget->setFocus(Qt::OtherFocusReason);
          return;
        }
      }
      SetFocusTo(n->hwnd, false);
      return;
    }
    case QEvent::FocusOut: {
      auto reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
      if (!QApplication::focusWidget() && NativeWindow::Owning(w) && Focus() == NativeWindow::Owning(w)->hwnd)
        SetFocusTo(nullptr, false);
      return;
    }
    case QEvent::Leave:
      // The pointer left a shown window of the program: for another of its windows, whose enter
      // follows, or for another program's window, the desktop or a window manager's frame.
      if (w->isWindow() && w->isVisible()) pointerOut_ = true;
      break;
    case QEvent::Enter:
      pointerOut_ = false;
      break;
    default:
      break;
  }
  NativeWindow* n = NativeWindow::OfWidget(w);
  if (!n) return;
  switch (e->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Resize:
    case QEvent::Move:
      n->SyncGeometry();
      break;
    case QEvent::WindowActivate:
      if (w->isWindow() && !w->isVisible()) {
        // An activation asked for while the window was shown can be carried out by the window
        // system after the program has hidden it again (a popup shown by one key and closed by
        // the next before it was mapped). A hidden window never becomes the active one: the
        // keyboard goes back to the window the program made active.
        if (NativeWindow* a = N(Active()); a && a != n && a->widget && a->widget->isVisible()) a->widget->activateWindow();
        break;
      }
      if (w->isWindow() && (n->style & WS_DISABLED)) {
        // A window disabled by a modal window it owns hands the activation to that window: the
        // window manager may carry out the owner's own activation after the box's (a loaded
        // program asks for both at once, and a window shown after the box, such as the main
        // window at the login, asks for its own), and the box would lose the keyboard to a
        // window that takes no input.
        if (NativeWindow* to = ActivePopupOf(n)) {
          SetActive(to->hwnd);
          to->widget->activateWindow();
          // Clicks on the owner race this request at the window manager: on a loaded machine the
          // owner's own activation by a click can be carried out after the box's and leave the
          // keyboard on the disabled owner, where every key is lost. The box asks once more when
          // the clicks have been carried out.
          QPointer<QWidget> box = to->widget, owner = w;
          QTimer::singleShot(kPopupActivationRetry, box, [box, owner] {
            if (box && owner && box->isVisible() && !owner->isEnabled()) box->activateWindow();
          });
          return;
        }
      }
      if (w->isWindow() && n->hwnd == staleHandOver_) {
        // The activation handed on before a press took it back, carried out after the press's:
        // the window clicked stays the active one.
        staleHandOver_ = nullptr;
        if (NativeWindow* a = N(Active()); a && a != n && a->widget && a->widget->isVisible()) {
          refusedActivation_ = n->hwnd;
          AskActivationOf(a->widget);
          return;
        }
      }
      if (w->isWindow() && n->hwnd == supersededPass_) {
        // The activation handed on as a window went, carried out after the program had made another
        // window active: the program's later choice stands.
        supersededPass_ = nullptr;
        if (NativeWindow* a = N(Active()); a && a != n && a->widget && a->widget->isVisible()) {
          refusedActivation_ = n->hwnd;
          a->widget->activateWindow();
          return;
        }
      }
      if (w->isWindow() && Active() == n->hwnd) staleHandOver_ = supersededPass_ = nullptr;
      if (w->isWindow() && HandOnReturningActivation(n)) return;
      if (w->isWindow()) TakeActivation(n);
      break;
    case QEvent::WindowDeactivate:
      if (w->isWindow() && n->hwnd == handedOnFrom_) break;  // it never became the active one
      if (w->isWindow()) {
        if (HWND f = Focus(); f && GetAncestorWindow(f) == n->hwnd) SaveFocus(f);
        n->Send(WM_ACTIVATE, WA_INACTIVE, 0);
      }
      break;
    case QEvent::Leave:
      if (!Capture() && mouseWnd_ == n->hwnd) {
        mouseWnd_ = nullptr;
        LeaveFrom(n->hwnd);
      }
      if (movedWnd_ == n->hwnd) movedWnd_ = nullptr;
      break;
    case QEvent::Enter:
      OnEnter(w, e);
      break;
    case QEvent::Show:
      // A window shown starts with the keyboard's cues of the input that brought it: a window a key
      // opened shows where the keyboard is, one a click opened does not until keys are used.
      if (w->isWindow()) ShowKeyboardCues(n->hwnd, lastInputKey_);
      ForgetMoveIn(w);
      break;
    case QEvent::Hide:
    case QEvent::ParentChange:
      ForgetMoveIn(w);
      break;
    default:
      break;
  }
}

bool CInputRouter::eventFilter(QObject* obj, QEvent* e) {
  if (!obj->isWidgetType()) {
    const bool button = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease ||
                        e->type() == QEvent::MouseButtonDblClick;
    // A button of a top-level window the program hid after the window system sent it (a tip that
    // handed its press on and went: the release of a tap comes after it): the toolkit would drop
    // it, while the desktop hands input to the window that has it when it is taken.
    if (QWidget* hidden = button ? HiddenWindowWidget(obj) : nullptr) return OnMouse(hidden, static_cast<QMouseEvent*>(e));
    return false;
  }
  auto* w = static_cast<QWidget*>(obj);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      heldKeys_->Flush();  // a key released before the click comes up before it
      return OnMouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::MouseMove:
      return OnMouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return OnWheel(w, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return OnKey(w, static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod:
      return OnInputMethod(w, static_cast<QInputMethodEvent*>(e));
    case QEvent::Close:
      if (NativeWindow* n = NativeWindow::OfWidget(w); n && w->isWindow()) {
        // The window manager's close button: the window decides (WM_CLOSE).
        e->ignore();
        n->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      return false;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Leave:
    case QEvent::Enter:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      OnWindowEvent(w, e);
      return false;
    default:
      return false;
  }
}
