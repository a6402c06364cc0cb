// NativeWindow: the window behind a handle, as the system would keep it (class, styles, id,
// text, widget, back buffer, scroll and shape state) plus the class's own window procedure.
// Internal to the window layer: CWnd objects attach to it; controls derive their own kinds.
#pragma once

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <climits>
#include <memory>
#include <vector>

#include "platform/win/MessageTarget.h"
#include "platform/win/qt/WindowSurface.h"
#include "platform/win/qt/WndTypes.h"

class CWnd;
class NativeWindow;

// A registered window class: AfxRegisterWndClass/RegisterClass, or a built-in control class.
struct WindowClass {
  CString name;
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;  // a brush, or a system colour index + 1
  WNDPROC proc = nullptr;       // a raw class procedure (null: the layer's default)
  NativeWindow* (*make)() = nullptr;  // control classes: makes the control's kind
};

class NativeWindow : public QObject, public IMessageTarget, public IWindowSurface {
 public:
  NativeWindow();
  ~NativeWindow() override;

  // The native of a live handle, null for a dead or foreign one.
  static NativeWindow* Find(HWND h);
  // The native whose own widget is `w` (not a descendant).
  static NativeWindow* OfWidget(const QObject* w);
  // The native that owns `w`: `w` itself or the closest ancestor within the same window.
  static NativeWindow* Owning(QWidget* w);
  // Whether top-level widget `top` takes the keyboard when it is activated (not a tip, a pop-up,
  // nor a window that asked never to be focused or was shown without activation).
  static bool TakesKeyboard(const QWidget* top);
  // Live natives in creation order.
  static std::vector<NativeWindow*> All();
  // Puts `n` just after `after` in that order, which is the order a dialog's Tab walks its
  // controls: a window placed under a sibling comes next after it, as its z-order says.
  static void PlaceAfter(NativeWindow* n, const NativeWindow* after);

  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;          // the permanent CWnd attached, if any
  std::unique_ptr<CWnd> temp;   // the wrapper FromHandle hands out when none is attached
  QPointer<QWidget> widget;
  WindowClass cls;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  HWND parent = nullptr;  // the parent of a child window, the owner of a pop-up
  CString text;
  HFONT font = nullptr;
  LONG_PTR userData = 0;
  std::uint64_t order = 0;

  // Painting: the back buffer and what is left to repaint. The buffer follows the window's size
  // when it is next used, not at every resize: `kept` is the part of it every size since it was
  // made covered, what a buffer remade at each resize would still hold.
  QImage buffer;
  QRect kept;
  QRegion invalid;
  bool eraseNeeded = false;
  bool redraw = true;
  bool painting = false;
  // Scroll information of the window's own bars (no bar is shown), and the arrows disabled on
  // each (ESB_ bits).
  SCROLLINFO ownScroll[2];
  UINT ownScrollDisabled[2] = {0, 0};
  // Shape and alpha.
  BYTE alpha = 255;
  bool colorKeyed = false;
  COLORREF colorKey = 0;
  bool shaped = false;
  QRegion shape;
  // Input state.
  bool trackLeave = false;
  QCursor qtCursor;        // a Qt control's own cursor, restored by the default WM_SETCURSOR
  bool hasQtCursor = false;
  QSize lastSize{-1, -1};
  QPoint lastPos{INT_MIN, INT_MIN};
  // When the program last placed this top-level window: pointer events queued before that
  // describe the old place.
  std::chrono::steady_clock::time_point placedAt{};
  // The state of a top-level window, held here and nowhere else: as its window manager last
  // reported it (see WindowManager.h), or as the layer made it where no manager runs. IsIconic,
  // IsZoomed and WM_SIZE read it, never what the program last asked for. `maximized` stays set
  // behind an icon that comes back maximised.
  bool iconic = false;
  bool maximized = false;
  // Where the window goes back to from its maximised state: its rectangle the last time it was
  // normal.
  QRect normalRect;
  // The manager was asked to take the maximised state away: the window goes to `normalRect` once
  // the manager reports it normal. Placed earlier, a manager still keeping it maximised ignores
  // the place, and then restores the window to where it last saw it normal (the whole screen, for
  // a window it took in maximised); until then, where the window stands is no normal rectangle.
  bool normalOnReport = false;
  // The manager was asked to maximise the window: it may move and size it before it reports the
  // state, and those places are no normal rectangle.
  bool maximizeAsked = false;
  // Shown maximised under a manager: one may take the window in without the initial state it was
  // shown with, so its first report of the window normal is answered by asking for the state.
  bool shownMaximized = false;
  // The kind of the last WM_SIZE: a window is told its size again when only its state changed (an
  // icon restored at the size it had laid out for before it was maximised).
  UINT sizeKind = SIZE_RESTORED;
  // The keyboard's cues of a top-level window (UISF_HIDEFOCUS: no control draws its focus mark):
  // hidden after a press by the pointer, shown once keys move the keyboard. Its controls read
  // them with WM_QUERYUISTATE and change them with WM_CHANGEUISTATE.
  WORD uiState = UISF_HIDEFOCUS;

  // The class procedure: what DefWindowProc does for this window.
  virtual LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The height the window takes for a requested one (a drop-down combo box shows only its
  // selection field and keeps the rest for its list).
  virtual int FitHeight(int requested) { return requested; }
  // The widget of this kind (plain windows: a painted widget with a back buffer).
  virtual QWidget* MakeWidget(QWidget* parent, Qt::WindowFlags flags);
  // The wrapper type FromHandle hands out (CEdit for edits, ...).
  virtual CWnd* MakeWrapper();
  // Qt draws the control and handles its input once the window procedure lets it.
  virtual bool IsQtControl() const { return false; }
  // The colour message the control sends its parent before painting (0: none).
  virtual UINT CtlColorMessage() const { return 0; }
  virtual CString GetText() const { return text; }
  virtual void SetText(const CString& s);
  // After WM_CREATE: the control's own set-up that needs the handle.
  virtual void Created() {}
  // Style bits changed at run time (ModifyStyle, SetWindowLong).
  virtual void StyleChanged(DWORD oldStyle, DWORD oldExStyle) {}
  virtual void FontChanged() {}
  // WM_NCDESTROY reached the window (before its links are cut).
  virtual void Destroyed() {}
  // The scroll information of a bar (SB_HORZ/SB_VERT: the window's own; SB_CTL: a scroll-bar
  // control's); null when the window has no such bar.
  virtual SCROLLINFO* ScrollInfo(int bar) { return bar == SB_HORZ || bar == SB_VERT ? &ownScroll[bar] : nullptr; }
  virtual void ScrollInfoChanged(int bar) {}
  // A dialog whose modal loop runs (DoModal has not returned).
  virtual bool InModalLoop() const { return false; }
  // A dialog shown by DoModal, its loop running or ended.
  virtual bool RanModal() const { return false; }

  // IMessageTarget: every message of the handle; the attached CWnd first.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // IWindowSurface
  QImage* BackBuffer() override;
  void RequestUpdate(const RECT& rc) override;
  RECT BeginPaint() override;
  void EndPaint() override;

  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(hwnd, msg, wParam, lParam); }
  // Sends a notification to the parent: WM_COMMAND(id, code) from this control.
  void NotifyCommand(UINT code);
  // Sends WM_NOTIFY to the parent with `hdr` filled in; returns the parent's answer.
  LRESULT NotifyParent(NMHDR* hdr, UINT code);

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  // Whether this window is owned by `owner`, directly or through windows it owns.
  bool OwnedBy(HWND owner) const;
  bool Visible() const { return widget && widget->isVisible(); }
  QWidget* ParentWidget() const;
  // Client rectangle of the widget (0, 0, w, h).
  QRect Client() const { return widget ? widget->rect() : QRect(); }
  // The sizing border of a top-level window with WS_THICKFRAME that no window manager frames (the
  // window rectangle is the client rectangle, so the border lies inside it, over what the window
  // and its children show along the edges): the edge code HTLEFT..HTBOTTOMRIGHT of screen point
  // `screen` on it; HTNOWHERE off the border, for a minimised or maximised window and for every
  // other window.
  int SizingBorderAt(POINT screen) const;

  // Painting.
  void Invalidate(const QRegion& area, bool erase);
  void Validate(const QRegion& area);
  // Erases and paints what is invalid into the back buffer (when redraw is on).
  void PaintNow();
  // WndWidget's paint: paints what is invalid and shows the buffer.
  void PaintWidget(QWidget* target, const QRegion& exposed);
  // Qt controls: colours from the parent, then the window procedure's WM_PAINT.
  // Returns TRUE when the control painted itself (the Qt paint must not run).
  bool PaintControl(QWidget* target);
  // Qt controls: the colours the parent gives with the control's WM_CTLCOLOR message.
  void ApplyControlColors(QWidget* target);
  void ApplyColorKeyMask();

  // Sends WM_SIZE/WM_MOVE when the widget's size or position changed since the last ones.
  void SyncGeometry();
  // An input message reached the class procedure: let Qt's own handling of the event run.
  // FALSE when no Qt event stands behind the message (the program sent or posted it).
  bool PassToQt(UINT msg);
  // Cuts the links and hides the widget (WM_NCDESTROY); the native is deleted afterwards.
  void Finish();

  QObject guard;  // context of the widget's signal connections: they end with the native

 private:
  void EnsureBuffer();
  // A resize: the buffer keeps what lies inside the new size until it is next made to fit.
  void NoteBufferSize(QSize s);
};

// The input event being turned into messages: which message may pass to Qt's handling.
struct InputDelivery {
  HWND hwnd = nullptr;
  UINT message = 0;
  bool passed = false;
  InputDelivery* outer = nullptr;
};
InputDelivery*& CurrentInputDelivery();

// Creates a window of the class; `attach` (may be null) becomes its CWnd before WM_CREATE.
// Returns null (and nothing is left behind) when the class is unknown or WM_CREATE refuses.
HWND CreateNativeWindow(DWORD exStyle, const WCHAR* className, const WCHAR* text, DWORD style, int x, int y,
                        int w, int h, HWND parent, UINT id, void* param, CWnd* attach);
// The Qt window flags of a top-level window of this class, style and owner.
Qt::WindowFlags TopLevelFlags(const NativeWindow& n);
// Wraps a widget a control made itself (a combo box's edit) as a child window of `parent`.
HWND AdoptWidget(NativeWindow* native, QWidget* widget, HWND parent, UINT id, DWORD style);
// The registered class of this name, null when there is none (case-insensitive).
const WindowClass* FindWindowClass(const WCHAR* name);
// Adds a class (the name must be new); returns its atom.
ATOM AddWindowClass(const WindowClass& c);
// A brush from a class background value (a system colour index + 1 is accepted).
HBRUSH ClassBrush(HBRUSH value);

QString ToQString(const CString& s);
QString ToQString(const WCHAR* s, int n = -1);
CString FromQString(const QString& s);
QRect ToQRect(const RECT& r);
RECT ToRect(const QRect& r);

// The makers of the built-in control kinds (each lives in its control's file).
NativeWindow* MakeEditNative();
NativeWindow* MakeComboBoxNative();
NativeWindow* MakeListBoxNative();
NativeWindow* MakeListViewNative();
NativeWindow* MakeTreeViewNative();
NativeWindow* MakeTabNative();
NativeWindow* MakeUpDownNative();
NativeWindow* MakeButtonNative();
NativeWindow* MakeStaticNative();
NativeWindow* MakeRichEditNative();
NativeWindow* MakeMonthCalNative();
NativeWindow* MakeDateTimeNative();
NativeWindow* MakeScrollBarNative();
NativeWindow* MakeToolTipNative();
NativeWindow* MakeDialogNative();

class QLineEdit;
// Owner drawing: sends WM_DRAWITEM for `item` (a rectangle of n's client area) to n's parent
// with a DC on a fresh image of that size (`background` filled, client coordinates kept) and
// returns what was drawn.
QImage OwnerDrawItem(NativeWindow* n, const QRect& item, DRAWITEMSTRUCT dis, COLORREF background);
// Image `index` of an image list (null pixmap when there is none).
QPixmap ImageListPixmap(void* imageList, int index);

// The edit child of a drop-down combo box (id 1001) around the line edit the combo made.
HWND AdoptComboEdit(QLineEdit* line, HWND combo);
// The arrow keys of `edit` step the up-down control `upDown` (its buddy).
void SetEditUpDown(HWND edit, HWND upDown);

// The native of `h` as the kind T (null when it is another kind).
template <class T>
T* NativeAs(HWND h) {
  return dynamic_cast<T*>(NativeWindow::Find(h));
}
