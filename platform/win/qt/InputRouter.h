// CInputRouter: the application-wide event filter that turns Qt input into the program's
// messages (mouse, wheel, keys, characters) after the pre-translate chain, and keeps focus,
// capture, mouse-leave tracking and caption/edge drags with Windows semantics.
// Internal to the window layer; windows and controls call it through the window functions.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <map>
#include <vector>

#include "platform/win/qt/HeldKeys.h"
#include "platform/win/qt/WndTypes.h"

class NativeWindow;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QInputMethodEvent;

class CInputRouter : public QObject {
 public:
  // UI thread, once an application exists: installs the filter, the dispatcher and the
  // queue's pre-translate hook. Harmless when called again.
  static void Install();
  static CInputRouter* Instance();

  // The application's chain (CWinApp::PreTranslateMessage), else the window chain.
  static BOOL PreTranslate(MSG* msg);

  HWND Focus() const;
  // Moves the focus: WM_KILLFOCUS to the old window, WM_SETFOCUS to the new; returns the old.
  // `saveOld` off: the old window's top-level window does not keep it for its next activation.
  HWND SetFocusTo(HWND h, bool moveQtFocus = true, bool saveOld = true);
  HWND Capture() const;
  HWND SetCaptureTo(HWND h);
  BOOL ReleaseCaptureNow();
  BOOL TrackLeave(const TRACKMOUSEEVENT& tme);
  HWND Active() const;
  void SetActive(HWND h) {
    if (h != active_) previousActive_ = active_;
    active_ = h;
    // The program chose another window before the activation handed on was carried out (or asked for).
    if (passedTo_ && h != passedTo_) supersededPass_ = std::exchange(passedTo_, nullptr);
    if (handOverPending_ && h != handedTo_) handOverPending_ = false, handedOnFrom_ = handedTo_ = nullptr;
  }
  // A press on a caption or edge (or a sent WM_NCLBUTTONDOWN): the window follows the pointer.
  void StartSizeMove(HWND h, int hit);
  bool InSizeMove() const { return sizeMove_.active; }
  // The window is being destroyed: it loses focus, capture and tracking.
  void Forget(HWND h);
  // Top-level window `h` became a child: the focus it had as a window of its own, or had itself,
  // is not given back.
  void ForgetSavedFocus(HWND h) {
    savedFocus_.erase(h);
    ForgetSavedFocusOn(h);
  }
  // Control `h` gave up the keyboard for good: no activation gives it back to it.
  void ForgetSavedFocusOn(HWND h) {
    std::erase_if(savedFocus_, [h](const auto& saved) { return saved.second == h; });
  }
  // Control `h` took the keyboard from its window, which was given it as it was activated (a
  // dialog hands it on to its first tab stop): no control the user chose. Until a press, or the
  // focus moving to another window (Tab, the program), HandedByActivation() names it.
  void NoteHandedByActivation(HWND h) { handedByActivation_ = h; }
  HWND HandedByActivation() const { return handedByActivation_; }
  // Top-level window `gone` is being hidden or destroyed: when it is the active window, the window
  // of the program active before it becomes active (its owner, else the main window, when there is
  // none on the screen), so the keyboard stays with the program rather than falling to no window.
  void PassActivation(HWND gone);
  // Top-level window `iconic` was minimised: when it or a window it owns is the active window, the
  // window of the program active last before it that is still on the screen (and not one it owns)
  // becomes active; the icon never keeps the activation.
  void PassActivationPastIcon(HWND iconic);
  // The window the pointer was last over.
  HWND MouseWindow() const { return mouseWnd_; }
  // False once the window system told that the pointer left the program's windows (it is over
  // another program's window, the desktop or a window manager's frame, where the program hears
  // of no move); true again with its next enter or pointer event.
  bool PointerInProgram() const { return !pointerOut_; }

  // The stand-in of the desktop-wide low-level mouse and keyboard hooks (a pop-up menu watches
  // the clicks and keys around it): every mouse and key message the router delivers goes to each
  // hook first, before any pre-translation; a hook cannot swallow it. Hooks run on the UI thread
  // in the order they were added and may add or remove hooks. Returns the id for RemoveInputHook.
  using InputHook = std::function<void(const MSG&)>;
  static int AddInputHook(InputHook hook);
  static void RemoveInputHook(int id);
  static int InputHookCount();

  // Sees every mouse message delivered to a window (tool tips that watch their tools).
  using MouseObserver = std::function<void(const MSG&)>;
  void SetMouseObserver(MouseObserver fn) { observer_ = std::move(fn); }

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  CInputRouter();
  // `enter`: a move made up for a window the pointer came into without moving (see OnEnter).
  bool OnMouse(QWidget* receiver, QMouseEvent* e, bool enter = false);
  // The window system says the pointer is now over `receiver`: shown, moved, raised or uncovered
  // under a still pointer. Unless the pointer moves meanwhile, the window under it gets a mouse move
  // there, as the desktop gives one, so that what it keeps from moves (a button's hover) is set.
  void OnEnter(QWidget* receiver, QEvent* e);
  // The window system activated `n` on its own (the program coming back from another program's
  // window): when the window the program had active last is one `n` owns, that window is asked for
  // the activation instead (true; `n` does not become active).
  bool HandOnReturningActivation(NativeWindow* n);
  // Top-level window `n` is the active one as the window system activated it: the focus it had goes
  // back, WM_ACTIVATE.
  void TakeActivation(NativeWindow* n);
  // The top-level window of the program active last that is still on the screen, enabled and takes
  // the keyboard, leaving out those `skip` takes; null for none.
  NativeWindow* LastActiveShown(const std::function<bool(NativeWindow*)>& skip) const;
  // The window `owner` hands an activation to while it is disabled; null for none.
  NativeWindow* ActivePopupOf(NativeWindow* owner) const;
  // A press was delivered to `pressed`: when its top-level window is not the active one, remembers
  // that window and the focus the press left there for the activation the press brings.
  void NotePressFocus(NativeWindow* pressed, HWND focusBefore);
  // The program's top-level widget of toolkit window `window` when the program has hidden it.
  static QWidget* HiddenWindowWidget(QObject* window);
  // Before a button's press or release: the mouse messages posted so far are handled.
  void DispatchPostedPointerInput();
  // The handler of a press of `button` on `h` has returned: when the button came up meanwhile
  // (`released`) and its release went to another window, `h` gets WM_CANCELMODE.
  void EndPressTakenByModal(HWND h, int button, bool released);
  // Whether window h has had a mouse move at client point `at` since it came under the pointer.
  bool HadMoveAt(HWND h, POINT at) const;
  // `w` (or a window inside it) was shown, hidden or re-hosted: its next press is not where its last
  // move was, whatever the points say.
  void ForgetMoveIn(QWidget* w);
  // Makes Qt's idea of the receiver's top-level position agree with where the pointer event
  // says the window is.
  void TrustEventOrigin(QWidget* receiver, QMouseEvent* e);
  bool OnWheel(QWidget* receiver, QWheelEvent* e);
  bool OnKey(QWidget* receiver, QKeyEvent* e);
  // Whether a held key's repeat, pressed on window `target`, is given to it (see OnKey).
  static bool RepeatActs(HWND target, int vk, const QKeyEvent* e, bool alt);
  QWidget* KeyTargetElsewhere(QWidget* receiver) const;
  bool OnInputMethod(QWidget* receiver, QInputMethodEvent* e);
  // Shows (or hides) the keyboard's cues of the top-level window that holds `in`.
  void ShowKeyboardCues(HWND in, bool shown);
  void OnWindowEvent(QWidget* w, QEvent* e);
  // Pre-translates and sends one input message; `passed` tells whether Qt may handle the event.
  bool Deliver(MSG& m, bool* swallowed = nullptr);
  void LeaveFrom(HWND h);
  void SizeMoveTo(POINT cursor);
  bool IsPropagated(QWidget* receiver, QEvent* e);
  void Remember(QWidget* receiver, QEvent* e);

  // Where the focus was in each top-level window when it left it: given back when the window is
  // activated again, as the desktop does (a dialog that disabled its owner leaves the owner with
  // no focus of its own, and the window system would otherwise pick any focusable control).
  void SaveFocus(HWND focus);
  // `asDialog`: an edit given back is given as a dialog gives it, its whole text selected.
  void RestoreFocus(HWND top, bool asDialog);
  std::map<HWND, HWND> savedFocus_;
  // A press into a top-level window that was not active yet: the window (its activation is the
  // user's choice of it) and the focus the press gave it, if any, given back once the window's
  // activation has run.
  struct PressFocus {
    HWND top = nullptr;
    HWND focus = nullptr;
  } pressFocus_;
  HWND focus_ = nullptr;
  HWND handedByActivation_ = nullptr;
  bool restoring_ = false;  // RestoreFocus is giving a window's own focus back
  HWND capture_ = nullptr;
  HWND active_ = nullptr;
  HWND previousActive_ = nullptr;  // the active window before the program made another one active
  // The window whose returning activation the program handed on (HandOnReturningActivation), until
  // another window than it and the one it handed to is activated or a press in it takes it back.
  HWND handedOnFrom_ = nullptr;
  HWND handedTo_ = nullptr;
  bool handOverPending_ = false;  // the activation of handedTo_ is not asked for yet
  // The window a hand-over asked the activation for before a press took it back.
  HWND staleHandOver_ = nullptr;
  // The window whose stale activation the program turned back: the toolkit's focus in it does not
  // move the keyboard.
  HWND refusedActivation_ = nullptr;
  // The window PassActivation asked the activation for, until it is carried out; once the program
  // makes another window active meanwhile, superseded (its activation is turned back).
  HWND passedTo_ = nullptr;
  HWND supersededPass_ = nullptr;
  // When each top-level window was last activated (a count of activations).
  std::map<HWND, quint64> activations_;
  quint64 activationCount_ = 0;
  HWND mouseWnd_ = nullptr;
  bool pointerOut_ = false;  // see PointerInProgram
  bool lastInputKey_ = false;  // the last key or button pressed was a key
  // The window and button (0 left, 1 right, 2 middle) of the last press, while it was the last one
  // the window system reported.
  struct LastPress {
    HWND hwnd = nullptr;
    int button = -1;
  } lastPress_;
  // The presses being delivered (inside their handlers) whose release has not reached their
  // window: a handler that runs a modal window (a box, a menu) lets that window take the release.
  std::vector<LastPress> pressesInHandler_;
  // The releases of each button (0 left, 1 right, 2 middle) the window system handed over.
  quint64 releasesSeen_[3] = {};
  // The window and client point of the last mouse move delivered.
  HWND movedWnd_ = nullptr;
  POINT movedAt_{};
  // Counts the pointer events of the window system: a move made up for an enter is dropped when
  // a real one came after the enter.
  quint64 pointerEvents_ = 0;
  struct SizeMove {
    bool active = false;
    HWND hwnd = nullptr;
    int hit = 0;
    POINT start{};
    RECT rect{};
  } sizeMove_;
  struct Signature {
    int type = 0;
    quint64 timestamp = 0;
    int key = 0;
    qreal x = 0, y = 0;
    QPointer<QWidget> receiver;
  } last_;
  MouseObserver observer_;
  CHeldKeys* heldKeys_ = nullptr;
  // A key event copied to the window the program's focus is in, with what it was judged to be.
  struct Forwarded {
    const QKeyEvent* event = nullptr;
    CHeldKeys::Verdict verdict = CHeldKeys::Verdict::kNew;
  } forwarded_;
};
