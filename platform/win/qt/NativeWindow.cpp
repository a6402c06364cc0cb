/*
 * Ties window handles to Qt widgets and carries each window from creation through messages,
 * painting and geometry to its destruction. CreateNativeWindow finds the class, makes the
 * NativeWindow and its widget, enters both in the maps and sends WM_CREATE; WindowProc then hands
 * messages to the attached CWnd, the class procedure or DefProc. Plain windows paint into a back
 * buffer that PaintWidget copies to the screen, while Qt controls draw themselves unless the
 * program's WM_PAINT paints over them. The maps, the order counter and the paint flags are
 * process-wide and unlocked, so they belong to one thread. Handlers may destroy the window they
 * run for, so code that goes on after a message checks the handle first.
 */
#include "platform/win/qt/NativeWindow.h"

#include <QApplication>
#include <QBitmap>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>

#include "platform/win/LogSink.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/DesktopSession.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/Wnd.h"

namespace {

// Keyed by NativeWindow::order, so a walk gives creation order until PlaceAfter renumbers the
// windows. The key and the order field must stay equal, because Finish erases by that field.
std::map<std::uint64_t, NativeWindow*>& Natives() {
  static std::map<std::uint64_t, NativeWindow*> natives;
  return natives;
}

// Holds just the widget that stands for each window. The inner widgets of a control are not in it;
// Owning climbs from them to the one that is.
QHash<const QObject*, NativeWindow*>& WidgetMap() {
  static QHash<const QObject*, NativeWindow*> map;
  return map;
}

std::uint64_t g_nextOrder = 1;

// The widget of plain windows and dialogs: shows the back buffer, which the window
// procedure paints through WM_ERASEBKGND and WM_PAINT.
class WndWidget : public QWidget {
 public:
  WndWidget(NativeWindow* native, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), native_(native) {
    // These two attributes keep Qt from filling the widget before paintEvent, which covers the
    // exposed area from the back buffer itself; a fill first would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (native_) native_->PaintWidget(this, e->region());
  }
  bool event(QEvent* e) override {
    // The base class runs first because QWidget's own mouse handlers ignore the event, which would
    // undo an earlier accept.
    bool handled = QWidget::event(e);
    switch (e->type()) {
      // A window takes its own mouse input: nothing bubbles up to its parent.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
        e->accept();
        return true;
      default:
        return handled;
    }
  }

 private:
  // Finish leaves the widget to deleteLater, so it can outlive its NativeWindow. The pointer then
  // turns null and a late paint event does nothing.
  QPointer<NativeWindow> native_;
};

struct ClassRegistry {
  std::deque<WindowClass> classes;  // stable addresses: names are handed out as pointers
  // Names compare without regard to case, so "EDIT" finds "Edit". The first match wins, and the
  // built-in classes stand before those added later.
  WindowClass* Find(const WCHAR* name) {
    if (!name) return nullptr;
    for (WindowClass& c : classes)
      if (c.name.CompareNoCase(name) == 0) return &c;
    return nullptr;
  }
};

ClassRegistry& Classes() {
  // Built on first use and not deleted, so class pointers and names handed out stay valid until
  // the process ends.
  static ClassRegistry* registry = [] {
    auto* r = new ClassRegistry;
    struct Builtin {
      const char16_t* name;
      NativeWindow* (*make)();
      UINT style;
    };
    const Builtin builtins[] = {
        {u"Edit", &MakeEditNative, CS_DBLCLKS},
        {u"ComboBox", &MakeComboBoxNative, CS_DBLCLKS},
        {u"ListBox", &MakeListBoxNative, CS_DBLCLKS},
        {u"SysListView32", &MakeListViewNative, CS_DBLCLKS},
        {u"SysTreeView32", &MakeTreeViewNative, CS_DBLCLKS},
        {u"SysTabControl32", &MakeTabNative, CS_DBLCLKS},
        {u"msctls_updown32", &MakeUpDownNative, 0},
        {u"Button", &MakeButtonNative, CS_DBLCLKS},
        {u"Static", &MakeStaticNative, CS_DBLCLKS},
        {u"RichEdit20W", &MakeRichEditNative, CS_DBLCLKS},
        {u"RICHEDIT50W", &MakeRichEditNative, CS_DBLCLKS},
        {u"SysMonthCal32", &MakeMonthCalNative, CS_DBLCLKS},
        {u"SysDateTimePick32", &MakeDateTimeNative, CS_DBLCLKS},
        {u"ScrollBar", &MakeScrollBarNative, CS_DBLCLKS},
        {u"tooltips_class32", &MakeToolTipNative, CS_DBLCLKS | CS_SAVEBITS},
        {u"#32770", &MakeDialogNative, CS_DBLCLKS | CS_SAVEBITS},
    };
    for (const Builtin& b : builtins) {
      WindowClass c;
      c.name = b.name;
      c.style = b.style;
      c.make = b.make;
      r->classes.push_back(c);
    }
    // The default class of windows created without one.
    WindowClass def;
    // No make function is given here; CreateNativeWindow uses a plain NativeWindow for a class
    // without one.
    def.name = u"AfxWnd";
    def.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    r->classes.push_back(def);
    return r;
  }();
  return *registry;
}

}  // namespace

// Works from cls, style, exStyle and parent, which must be filled in before the call. The tool
// style wins over ownership: an owned window with WS_EX_TOOLWINDOW becomes Qt::Tool, not
// Qt::Dialog.
Qt::WindowFlags TopLevelFlags(const NativeWindow& n) {
  if (n.cls.name.CompareNoCase(u"tooltips_class32") == 0) return Qt::ToolTip | Qt::FramelessWindowHint;
  Qt::WindowFlags f = Qt::Window;
  if (n.exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
  // An owned window (and every dialog) is a transient of its owner on X: a window manager keeps
  // it above the owner, as owned windows stay above their owner here, instead of stacking it
  // below the focused window when it opens without the keyboard.
  else if (n.cls.name == u"#32770" || n.parent) f = Qt::Dialog;
  bool overlapped = !(n.style & WS_POPUP);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a pop-up
  // with WS_BORDER alone has no caption and stays frameless.
  if (!overlapped && (n.style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
  if (n.exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (n.exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  // A borderless pop-up that is never activated is a tip: on the desktop it stands on the screen
  // the moment it is shown, and a click on it is the window's below. A window manager would frame
  // it, map it only once it has placed it (a press could then land under it) and give it the
  // keyboard on a click; the release of the press it hands on would then go to its frame.
  if (!overlapped && (f & Qt::FramelessWindowHint) && (n.exStyle & WS_EX_NOACTIVATE)) f |= Qt::BypassWindowManagerHint;
  return f;
}

namespace {
// The paint in progress (painting is not re-entrant: one window paints at a time).
bool g_beganPaint = false;
// Set when a Qt control's WM_PAINT reaches DefProc, which means the program wants the control's
// own look. PaintControl clears it before sending the message and BeginPaint reads it.
bool g_defaultPaint = false;
// The control widget that PaintControl is painting, null otherwise. BeginPaint uses it to tell a
// control's paint from that of a plain window.
QWidget* g_controlTarget = nullptr;
}  // namespace

// Head of a chain of input deliveries in progress, linked through outer. It is returned by
// reference so that whoever delivers input can put its own entry in front and take it off again.
InputDelivery*& CurrentInputDelivery() {
  static InputDelivery* current = nullptr;
  return current;
}

QString ToQString(const CString& s) { return QString::fromUtf16(s.GetString(), s.GetLength()); }
// A negative n means the text ends at its null character.
QString ToQString(const WCHAR* s, int n) {
  if (!s) return QString();
  return n < 0 ? QString::fromUtf16(s) : QString::fromUtf16(s, n);
}
CString FromQString(const QString& s) {
  return CString(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size())));
}
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// QRect::right() is the last column inside, while RECT::right is the first one outside, so the
// edges come from the width and height: left 10 and width 5 give right 15, not 14.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

const WindowClass* FindWindowClass(const WCHAR* name) { return Classes().Find(name); }

// The atom follows from the number of classes, which only grows, so no two are equal. The 16
// controls and AfxWnd make 17, and the first class added gets 0xC000 + 18 = 0xC012.
ATOM AddWindowClass(const WindowClass& c) {
  Classes().classes.push_back(c);
  return ATOM(0xC000 + Classes().classes.size());
}

// A class may give a system colour plus one in place of a brush handle: COLOR_WINDOW + 1 is 6 and
// yields GetSysColorBrush(5). Null falls outside the range and stays null, which means no
// background.
HBRUSH ClassBrush(HBRUSH value) {
  auto v = reinterpret_cast<std::uintptr_t>(value);
  if (v >= 1 && v <= 31) return GetSysColorBrush(int(v - 1));
  return value;
}

// ---------------------------------------------------------------- registry

NativeWindow::NativeWindow() = default;

NativeWindow::~NativeWindow() {
  if (temp) temp->m_hWnd = nullptr;
}

NativeWindow* NativeWindow::Find(HWND h) {
  if (!h) return nullptr;
  // A handle may belong to a message target that is not a window; the cast then gives null.
  return dynamic_cast<NativeWindow*>(FindMessageTarget(h));
}

NativeWindow* NativeWindow::OfWidget(const QObject* w) { return WidgetMap().value(w, nullptr); }

bool NativeWindow::TakesKeyboard(const QWidget* top) {
  return !(top->windowFlags() & Qt::WindowDoesNotAcceptFocus) && top->windowType() != Qt::ToolTip &&
         top->windowType() != Qt::Popup && !top->testAttribute(Qt::WA_ShowWithoutActivating);
}

// Finds the window that a widget inside a control, such as its viewport, belongs to. The map is
// asked before the isWindow test, so a top-level window's own widget is still found.
NativeWindow* NativeWindow::Owning(QWidget* w) {
  for (QWidget* cur = w; cur; cur = cur->parentWidget()) {
    if (NativeWindow* n = OfWidget(cur)) return n;
    if (cur->isWindow()) break;  // a pop-up of a control is not the control
  }
  return nullptr;
}

// A copy, so the map may change while a caller walks it. The pointers can still go stale once a
// message destroys a window, which is why WindowProc takes handles from it.
std::vector<NativeWindow*> NativeWindow::All() {
  std::vector<NativeWindow*> out;
  out.reserve(Natives().size());
  for (auto& [order, n] : Natives()) out.push_back(n);
  return out;
}

// Moves n to just behind after and numbers all windows afresh from 1. With A, B, C as 1, 2, 3,
// placing A after C gives B 1, C 2, A 3. An unknown after returns before the map is touched.
void NativeWindow::PlaceAfter(NativeWindow* n, const NativeWindow* after) {
  if (!n || !after || n == after) return;
  std::vector<NativeWindow*> all = All();
  all.erase(std::remove(all.begin(), all.end(), n), all.end());
  const auto at = std::find(all.begin(), all.end(), after);
  if (at == all.end()) return;
  all.insert(at + 1, n);
  Natives().clear();
  g_nextOrder = 1;
  for (NativeWindow* w : all) {
    w->order = g_nextOrder++;
    Natives()[w->order] = w;
  }
}

QWidget* NativeWindow::ParentWidget() const {
  NativeWindow* p = Find(parent);
  return p ? p->widget.data() : nullptr;
}

QWidget* NativeWindow::MakeWidget(QWidget* parentWidget, Qt::WindowFlags flags) {
  return new WndWidget(this, parentWidget, flags);
}

CWnd* NativeWindow::MakeWrapper() { return new CWnd; }

void NativeWindow::SetText(const CString& s) {
  text = s;
  if (widget && widget->isWindow()) widget->setWindowTitle(ToQString(s));
}

// ---------------------------------------------------------------- creation

HWND CreateNativeWindow(DWORD exStyle, const WCHAR* className, const WCHAR* text, DWORD style, int x, int y,
                        int w, int h, HWND parent, UINT id, void* param, CWnd* attach) {
  // The cast asks for a QApplication, as a bare QCoreApplication cannot carry widgets.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    vlog::Write(1, u"Window not created: no application");
    return nullptr;
  }
  CInputRouter::Install();
  WatchManagedStates();
  const WindowClass* wc = (className && *className) ? FindWindowClass(className) : FindWindowClass(u"AfxWnd");
  if (!wc) {
    vlog::Write(1, u"Window not created: unknown class %s", className);
    return nullptr;
  }
  NativeWindow* parentNative = NativeWindow::Find(parent);
  if ((style & WS_CHILD) && (!parentNative || !parentNative->widget)) {
    vlog::Write(1, u"Child window not created: no parent window");
    return nullptr;
  }
  NativeWindow* n = wc->make ? wc->make() : new NativeWindow;
  n->cls = *wc;
  // WS_VISIBLE is held back so that the window counts as hidden until ShowWindow at the end, after
  // WM_CREATE has been handled.
  n->style = style & ~WS_VISIBLE;
  n->exStyle = exStyle;
  n->id = id;
  n->parent = parentNative ? parent : nullptr;
  n->text = text ? CString(text) : CString();
  n->hwnd = RegisterMessageTarget(n);
  n->order = g_nextOrder++;
  Natives()[n->order] = n;

  QWidget* pw = (style & WS_CHILD) ? parentNative->widget.data() : nullptr;
  QWidget* widget = n->MakeWidget(pw, (style & WS_CHILD) ? Qt::Widget : TopLevelFlags(*n));
  n->widget = widget;
  WidgetMap()[widget] = n;
  widget->hide();  // shown only with WS_VISIBLE or ShowWindow, not with its parent
  widget->setEnabled(!(style & WS_DISABLED));
  if (widget->isWindow()) widget->setWindowTitle(ToQString(n->text));
  widget->setGeometry(x, y, std::max(w, 0), std::max(n->FitHeight(h), 0));
  // Remembers the cursor that a Qt control chose for itself, such as the text beam of an edit
  // field, so that WM_SETCURSOR can bring it back after another cursor was shown.
  if (widget->testAttribute(Qt::WA_SetCursor)) n->qtCursor = widget->cursor(), n->hasQtCursor = true;
  // Attached before WM_CREATE is sent; otherwise that message would go past the CWnd's own
  // handler.
  if (attach) {
    n->wnd = attach;
    attach->m_hWnd = n->hwnd;
  }
  HWND hwnd = n->hwnd;
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hMenu = id;
  cs.hwndParent = parent;
  cs.x = x, cs.y = y, cs.cx = w, cs.cy = h;
  cs.style = LONG(style);
  cs.lpszName = text;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A handler refuses the window by returning -1, and the caller then gets null.
  if (SendMessageW(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The handler may have destroyed the window itself, which deletes n, so the handle is tested
  // before n is used again.
  if (!IsWindow(hwnd)) return nullptr;
  n->Created();
  // Runs after WM_CREATE, so a WM_SIZE sent from here finds whatever that handler set up, and
  // before the window is shown.
  n->SyncGeometry();
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Makes a window of a widget that already exists, such as one a control made for itself. It gets
// the Edit class, is treated as a child and receives no WM_CREATE; its visibility is left as it
// was.
HWND AdoptWidget(NativeWindow* n, QWidget* widget, HWND parent, UINT id, DWORD style) {
  const WindowClass* wc = nullptr;
  for (const WindowClass& c : Classes().classes)
    if (c.make == &MakeEditNative) wc = &c;
  if (wc) n->cls = *wc;
  n->style = (style | WS_CHILD) & ~WS_VISIBLE;
  n->id = id;
  n->parent = parent;
  n->hwnd = RegisterMessageTarget(n);
  n->order = g_nextOrder++;
  Natives()[n->order] = n;
  n->widget = widget;
  WidgetMap()[widget] = n;
  if (widget->testAttribute(Qt::WA_SetCursor)) n->qtCursor = widget->cursor(), n->hasQtCursor = true;
  n->Created();
  // Recorded so that SyncGeometry compares later changes with where the widget stands now.
  n->lastSize = widget->size();
  n->lastPos = widget->pos();
  return n->hwnd;
}

// ---------------------------------------------------------------- messages

LRESULT NativeWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_NCDESTROY is the last message. What comes before the handler needs a window that can still
  // be found by its handle; what comes after takes it apart.
  if (msg == WM_NCDESTROY) {
    // Children and owned windows go first: a window outlives everything below it.
    std::vector<HWND> below;
    // Handles are collected, not pointers, because destroying one window can take others in the
    // list with it. The loop below runs backwards, so the latest in order goes first.
    for (NativeWindow* n : All())
      if (n->parent == hwnd) below.push_back(n->hwnd);
    for (auto it = below.rbegin(); it != below.rend(); ++it) DestroyWindow(*it);
    if (CInputRouter* r = CInputRouter::Instance()) {
      r->PassActivation(hwnd);
      r->Forget(hwnd);
    }
  }
  // Kept in a local because the handler may detach the CWnd; it is told of the end only if it is
  // still attached. For messages other than WM_NCDESTROY nothing of this object is read after the
  // handler, which may have deleted it.
  CWnd* attached = wnd;
  LRESULT result = attached ? attached->WindowProc(msg, wParam, lParam)
                 : cls.proc ? cls.proc(hwnd, msg, wParam, lParam)
                            : DefProc(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    Destroyed();
    Finish();
    if (attached && wnd == attached) {
      wnd = nullptr;
      attached->AfterNcDestroy();  // may delete the CWnd
    }
    delete this;
  }
  return result;
}

// Takes the window out of both maps at once, so no lookup by widget or walk over the windows finds
// it, although the hidden widget lives on until Qt deletes it.
void NativeWindow::Finish() {
  Natives().erase(order);
  if (widget) {
    WidgetMap().remove(widget.data());
    widget->hide();
    // Deleted later: the widget may be inside its own event handler right now.
    widget->deleteLater();
    widget = nullptr;
  }
  if (temp) temp->m_hWnd = nullptr;
}

// Notes that the window wants Qt to handle the input message being delivered. The outer entries
// are searched too, since a handler can start another delivery before it passes its own message
// on. False means the message did not come from a delivery, for instance because the program sent
// it.
bool NativeWindow::PassToQt(UINT msg) {
  for (InputDelivery* d = CurrentInputDelivery(); d; d = d->outer) {
    if (d->hwnd == hwnd && d->message == msg) {
      d->passed = true;
      return true;
    }
  }
  return false;
}

void NativeWindow::NotifyCommand(UINT code) {
  // The id goes in the low word and the code in the high word: id 0x03E9 with code 0x0300 gives
  // 0x030003E9.
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(code)), LPARAM(hwnd));
}

// The header is filled in place, so it may be the start of a larger structure, and the caller can
// read there what the parent wrote. Without a parent the answer is 0.
LRESULT NativeWindow::NotifyParent(NMHDR* hdr, UINT code) {
  hdr->hwndFrom = hwnd;
  hdr->idFrom = id;
  hdr->code = code;
  return parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(id), LPARAM(hdr)) : 0;
}

static bool IsInputMessage(UINT msg) {
  return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

static HCURSOR CursorOfHit(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursorW(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursorW(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursorW(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursorW(nullptr, IDC_SIZENESW);
    default: return LoadCursorW(nullptr, IDC_ARROW);
  }
}

// Climbs the whole chain of parents, so an owner's owner counts too. A window does not own itself.
bool NativeWindow::OwnedBy(HWND owner) const {
  for (NativeWindow* o = Find(parent); o; o = Find(o->parent))
    if (o->hwnd == owner) return true;
  return false;
}

int NativeWindow::SizingBorderAt(POINT screen) const {
  // Just top-level windows with WS_THICKFRAME but no frame from the window manager need this; with
  // a frame, the manager does the sizing.
  if (!widget || IsChild() || !(style & WS_THICKFRAME) || !widget->isWindow()) return HTNOWHERE;
  if (!(widget->windowFlags() & Qt::FramelessWindowHint) || iconic || maximized) return HTNOWHERE;
  const QPoint p = widget->mapFromGlobal(QPoint(screen.x, screen.y));
  const int w = widget->width(), h = widget->height();
  if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) return HTNOWHERE;
  const int thick = GetSystemMetrics(SM_CXFRAME);
  // Along an edge, the stretch next to a corner sizes both ways, as the desktop's corners do.
  const int corner = std::max(thick, GetSystemMetrics(SM_CXSIZE));
  const bool left = p.x() < thick, right = p.x() >= w - thick;
  const bool top = p.y() < thick, bottom = p.y() >= h - thick;
  const bool nearLeft = p.x() < corner, nearRight = p.x() >= w - corner;
  const bool nearTop = p.y() < corner, nearBottom = p.y() >= h - corner;
  // Corners are tested before edges, because a corner point passes an edge test as well. With
  // thick 4, corner 18 and width 200, the point (10, 2) is HTTOPLEFT and (100, 2) is HTTOP.
  if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTNOWHERE;
}

LRESULT NativeWindow::DefProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Input for a Qt control is not acted on here but marked for Qt, which gives the control its
  // usual behaviour. A program handler that does not call down to this point keeps the input from
  // the control.
  if (IsQtControl() && IsInputMessage(msg)) {
    PassToQt(msg);
    return 0;
  }
  switch (msg) {
    case WM_NCHITTEST: {
      const int border = SizingBorderAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return border != HTNOWHERE ? border : HTCLIENT;
    }
    case WM_SETCURSOR: {
      // The parent may choose the cursor of its children first.
      if (IsChild() && parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // Read as a signed 16-bit value because some hit codes are negative: 0xFFFF is
      // HTTRANSPARENT, -1.
      int hit = short(LOWORD(std::uintptr_t(lParam)));
      if (hit == HTCLIENT && IsQtControl()) {
        if (widget) {
          if (hasQtCursor) widget->setCursor(qtCursor);
          else widget->unsetCursor();
        }
        return FALSE;
      }
      ::SetCursor(hit == HTCLIENT ? (cls.cursor ? cls.cursor : LoadCursorW(nullptr, IDC_ARROW)) : CursorOfHit(hit));
      return FALSE;
    }
    case WM_MOUSEWHEEL:
      // Unhandled wheel turns go up to the parent.
      return IsChild() && parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
    case WM_NCLBUTTONDOWN: {
      int hit = int(wParam);
      // The codes from HTLEFT to HTBOTTOMRIGHT are consecutive, 10 to 17, and cover the eight
      // edges and corners.
      if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
        if (CInputRouter* r = CInputRouter::Instance()) r->StartSizeMove(hwnd, hit);
      }
      return 0;
    }
    case WM_CANCELMODE:
      if (::GetCapture() == hwnd) ::ReleaseCapture();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF063
      // still counts as SC_CLOSE, 0xF060.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(cls.background);
      if (!brush || !widget) return 0;
      RECT rc = ToRect(Client());
      FillRect(HDC(wParam), &rc, brush);
      return 1;
    }
    case WM_PAINT:
      // A Qt control's own look: Qt draws it (into the buffer when the program paints over it).
      if (IsQtControl()) g_defaultPaint = true;
      else Validate(QRegion(Client()));
      return 0;
    case WM_SETTEXT:
      SetText(lParam ? CString(reinterpret_cast<const WCHAR*>(lParam)) : CString());
      return TRUE;
    case WM_GETTEXT: {
      CString s = GetText();
      int size = int(wParam);
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!out || size <= 0) return 0;
      // The size counts the closing null: "abcdef" with size 4 copies "abc" and returns 3.
      int n = std::min(size - 1, s.GetLength());
      std::copy(s.GetString(), s.GetString() + n, out);
      out[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return GetText().GetLength();
    case WM_SETFONT:
      font = HFONT(wParam);
      FontChanged();
      if (lParam && widget) widget->update();
      return 0;
    case WM_GETFONT:
      return LRESULT(font);
    case WM_SETREDRAW:
      // While redraw is off, Invalidate goes on collecting areas without asking for a paint;
      // turning it on again asks for one if any area is waiting.
      redraw = wParam != 0;
      if (IsQtControl() && widget) widget->setUpdatesEnabled(redraw);
      else if (redraw && widget && !invalid.isEmpty()) widget->update();
      return 0;
    case WM_QUERYUISTATE:
      // The cues are the top-level window's: a control asks it, and changes go up to it.
      return IsChild() && parent ? SendMessageW(parent, msg, wParam, lParam) : uiState;
    case WM_CHANGEUISTATE: {
      if (IsChild() && parent) return SendMessageW(parent, msg, wParam, lParam);
      const WORD flags = HIWORD(wParam) & UISF_HIDEFOCUS;
      // A set flag hides the cue, so UIS_CLEAR with UISF_HIDEFOCUS makes focus marks appear. Other
      // actions keep the state and end at the next test without a repaint.
      const WORD next = LOWORD(wParam) == UIS_SET ? WORD(uiState | flags) : LOWORD(wParam) == UIS_CLEAR ? WORD(uiState & ~flags) : uiState;
      if (next == uiState) return 0;
      uiState = next;
      // The toolkit's own controls (check boxes, push buttons) draw their focus frame by the same rule.
      if (widget) widget->setAttribute(Qt::WA_KeyboardFocusChange, !(uiState & UISF_HIDEFOCUS));
      // Only the control with the keyboard draws a mark: it is drawn again.
      if (HWND f = ::GetFocus(); f && f != hwnd && GetAncestorWindow(f) == hwnd) ::InvalidateRect(f, nullptr, FALSE);
      return 0;
    }
    case WM_QUERYOPEN:
      return TRUE;
    case WM_HELP:
      return TRUE;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------- painting

void NativeWindow::EnsureBuffer() {
  // Makes the buffer fit the widget and carries over the part in kept, whose pixels are still
  // good. Size alone is not enough to go by: a window that went from 100 to 60 wide and back has a
  // buffer of the right size, but kept is 60 wide, so the rest is filled afresh.
  QSize s = widget ? widget->size() : QSize();
  if (s.isEmpty()) {
    buffer = QImage();
    kept = QRect();
    return;
  }
  const QRect whole(QPoint(0, 0), s);
  if (buffer.size() == s && kept == whole) return;
  QImage fresh(s, QImage::Format_RGB32);
  fresh.fill(vgdi::QColorOf(GetSysColor(COLOR_WINDOW)));
  if (!buffer.isNull() && !kept.isEmpty()) {
    QPainter p(&fresh);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(kept.topLeft(), buffer, kept);
  }
  buffer = fresh;
  kept = whole;
}

// Shrinks kept at each size the window passes through and leaves the new buffer to EnsureBuffer,
// so a run of size changes does not allocate one each time.
void NativeWindow::NoteBufferSize(QSize s) {
  kept &= QRect(QPoint(0, 0), s);
  if (kept.isEmpty()) buffer = QImage();
}

QImage* NativeWindow::BackBuffer() {
  if (IsQtControl() && !painting) return nullptr;  // Qt draws the control
  EnsureBuffer();
  return buffer.isNull() ? nullptr : &buffer;
}

void NativeWindow::Invalidate(const QRegion& area, bool erase) {
  if (!widget) return;
  QRegion r = area & QRegion(Client());
  if (r.isEmpty()) return;
  invalid += r;
  if (erase) eraseNeeded = true;
  // With redraw off or a paint running, the area is just recorded. Asking for an update from
  // inside a paint would lead to one paint after another.
  if (redraw && !painting) widget->update(r);
}

void NativeWindow::Validate(const QRegion& area) {
  invalid -= area;
  if (invalid.isEmpty()) eraseNeeded = false;
}

RECT NativeWindow::BeginPaint() {
  // Tells PaintNow or PaintControl, whichever sent WM_PAINT, that the handler really painted.
  g_beganPaint = true;
  if (g_controlTarget && g_defaultPaint) {
    // The program's paint asked for the control's own look first: draw it into the buffer.
    EnsureBuffer();
    // This makes the control paint again, but painting is set, so PaintControl returns false at
    // once and the control draws its own look.
    if (!buffer.isNull()) g_controlTarget->render(&buffer, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  }
  QRect box = invalid.boundingRect();
  // A control gets its whole area, since PaintControl copies the whole buffer back. An empty box
  // means painting began with nothing invalid.
  if (g_controlTarget || box.isEmpty()) box = Client();
  // Cleared at the start, not in EndPaint, so that an area invalidated while the handler paints
  // stays recorded for the next paint.
  invalid = QRegion();
  eraseNeeded = false;
  return ToRect(box);
}

void NativeWindow::EndPaint() {
  // Inside PaintNow the buffer is copied to the screen right afterwards; painting done at another
  // time needs an update to become visible.
  if (!painting && widget) widget->update();
}

void NativeWindow::RequestUpdate(const RECT& rc) {
  if (widget && !painting) widget->update(ToQRect(rc));
}

void NativeWindow::PaintNow() {
  // A Qt control is painted through PaintControl instead. The painting flag also stops a handler
  // from starting a second paint of the same window.
  if (!widget || !redraw || painting || IsQtControl()) return;
  EnsureBuffer();
  invalid &= QRegion(Client());
  if (buffer.isNull() || invalid.isEmpty()) return;
  painting = true;
  if (eraseNeeded) {
    eraseNeeded = false;
    HDC dc = CreateSurfaceDC(this, true);
    QRect box = invalid.boundingRect();
    // QRect::right() and bottom() lie inside the box, the clip's edges outside, hence the + 1.
    IntersectClipRect(dc, box.left(), box.top(), box.right() + 1, box.bottom() + 1);
    Send(WM_ERASEBKGND, WPARAM(dc), 0);
    DeleteDC(dc);
  }
  // The flag is shared by all windows, so it is saved here and put back in case this paint began
  // inside the handler of another.
  bool outerBegan = g_beganPaint;
  g_beganPaint = false;
  // Copied because WM_PAINT may destroy the window, after which no member may be read.
  HWND self = hwnd;
  Send(WM_PAINT);
  // A handler that painted without BeginPaint still validates: no endless repainting.
  if (!g_beganPaint && IsWindow(self)) invalid = QRegion();
  g_beganPaint = outerBegan;
  if (!IsWindow(self)) return;
  painting = false;
  if (colorKeyed) ApplyColorKeyMask();
}

void NativeWindow::PaintWidget(QWidget* target, const QRegion& exposed) {
  PaintNow();
  // PaintNow returns early when redraw is off or nothing is invalid; the buffer must still match
  // the widget's size before it is copied.
  if (!IsQtControl() && !painting) EnsureBuffer();
  QPainter p(target);
  if (buffer.isNull()) {
    p.fillRect(exposed.boundingRect(), vgdi::QColorOf(GetSysColor(COLOR_BTNFACE)));
    return;
  }
  // One rectangle at a time: under a clip region (a cross hair's column is a piece per row) the
  // raster engine copies through its span path, which hands the rows to a thread pool at every
  // paint; each rectangle alone is a plain copy of rows.
  const QRect inside = buffer.rect();
  for (const QRect& r : exposed) {
    const QRect part = r.intersected(inside);
    if (part.isEmpty()) continue;
    p.setClipRect(part);
    p.drawImage(part.topLeft(), buffer, part);
  }
}

// The mask comes from the pixels just painted, so PaintNow renews it after each finished paint. A
// window shape, where one is set, narrows it further.
void NativeWindow::ApplyColorKeyMask() {
  if (!widget || buffer.isNull()) return;
  QImage keyMask = buffer.createMaskFromColor(vgdi::PixelOf(colorKey), Qt::MaskInColor);
  QRegion visible(QBitmap::fromImage(keyMask));
  if (shaped) visible &= shape;
  widget->setMask(visible);
}

void NativeWindow::ApplyControlColors(QWidget* target) {
  UINT m = CtlColorMessage();
  if (!m || !parent) return;
  // A scratch DC for the WM_CTLCOLOR question: the parent sets the text colour in it and returns
  // the background brush. It starts with the system colours, so a parent that leaves the text
  // colour alone gets the usual one.
  HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  HBRUSH brush = HBRUSH(SendMessageW(parent, m, WPARAM(dc), LPARAM(hwnd)));
  COLORREF textColor = GetTextColor(dc);
  DeleteDC(dc);
  // Starts from the application's palette, not the control's present one, so colours from an
  // earlier answer do not linger when the parent stops giving them.
  QPalette pal = QApplication::palette(target);
  if (brush) {
    QColor text = vgdi::QColorOf(textColor);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) pal.setColor(role, text);
    if (auto b = vgdi::BrushOf(ClassBrush(brush)); b && !b->Null()) {
      QColor back = vgdi::QColorOf(b->color);
      for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, back);
    }
  }
  // Setting a palette makes the widget update, so an equal one is left alone; otherwise each paint
  // would bring on the next.
  if (pal != target->palette()) target->setPalette(pal);
}

// Lets the program paint over a Qt control. True means the control must not draw itself, either
// because the buffer has been shown or because the window is gone; false leaves the drawing to Qt.
bool NativeWindow::PaintControl(QWidget* target) {
  if (painting) return false;  // drawing the control's own look for the program's paint
  ApplyControlColors(target);
  if (!wnd) return false;
  painting = true;
  g_controlTarget = target;
  g_defaultPaint = false;
  bool outerBegan = g_beganPaint;
  g_beganPaint = false;
  HWND self = hwnd;
  Send(WM_PAINT);
  bool began = g_beganPaint;
  g_beganPaint = outerBegan;
  g_controlTarget = nullptr;
  if (!IsWindow(self)) return true;
  painting = false;
  if (!began) return false;  // no own painting: Qt draws the control
  QPainter p(target);
  p.drawImage(0, 0, buffer);
  return true;
}

QImage OwnerDrawItem(NativeWindow* n, const QRect& item, DRAWITEMSTRUCT dis, COLORREF background) {
  if (item.isEmpty()) return QImage();
  QImage canvas(item.size(), QImage::Format_RGB32);
  canvas.fill(vgdi::QColorOf(background));
  HBITMAP bmp = vgdi::BitmapFromImage(canvas);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // The parent draws in the control's coordinates while the bitmap holds just the item: for an
  // item at top 40, row 40 lands on bitmap row 0. rcItem therefore stays unshifted.
  SetViewportOrgEx(dc, -item.left(), -item.top(), nullptr);
  if (n->font) SelectObject(dc, n->font);
  dis.CtlID = n->id;
  dis.hwndItem = n->hwnd;
  dis.hDC = dc;
  dis.rcItem = ToRect(item);
  if (n->parent) SendMessageW(n->parent, WM_DRAWITEM, WPARAM(n->id), LPARAM(&dis));
  // The bitmap is taken out of the DC before that is deleted, and its image is copied before
  // DeleteObject frees it.
  SelectObject(dc, old);
  DeleteDC(dc);
  QImage drawn = *vgdi::ImageOf(bmp);
  DeleteObject(bmp);
  return drawn;
}

QPixmap ImageListPixmap(void* imageList, int index) {
  auto* list = static_cast<CImageList*>(imageList);
  IMAGEINFO info;
  if (!list || !list->GetImageInfo(index, &info)) return QPixmap();
  // The images share one bitmap, so the one asked for is cut out by its rectangle. A null list or
  // a bad index gives a null pixmap.
  QImage* strip = vgdi::ImageOf(info.hbmImage);
  return strip ? QPixmap::fromImage(strip->copy(ToQRect(info.rcImage))) : QPixmap();
}

// ---------------------------------------------------------------- geometry

void NativeWindow::SyncGeometry() {
  if (!widget) return;
  HWND self = hwnd;
  QSize s = widget->size();
  const bool top = widget->isWindow() && !IsChild();
  // Where a normal top-level window stands is where it goes back to from its maximised state. A
  // manager maximising the window on its own sizes and moves it before it reports the state: a
  // normal window the size of its whole work area is taken for one on its way there.
  if (top && !iconic && !maximized && !normalOnReport && !maximizeAsked) {
    const QRect placed = widget->frameGeometry();
    const QScreen* screen = widget->screen();
    const bool fillsWorkArea = screen && placed.size() == screen->availableGeometry().size();
    if (!fillsWorkArea) normalRect = placed;
  }
  const UINT kind = !top ? SIZE_RESTORED : iconic ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // The kind is compared as well as the size, so a change of state that leaves the size alone
  // still sends WM_SIZE.
  if (s != lastSize || kind != sizeKind) {
    bool first = lastSize.width() < 0;
    QSize old = lastSize;
    // Recorded before WM_SIZE is sent, so if the handler changes the size and gets here again, the
    // comparison is with the newest size.
    lastSize = s;
    sizeKind = kind;
    if (!IsQtControl() && old != s) {
      QRegion added(0, 0, s.width(), s.height());
      // Without a redraw style just the uncovered part is painted: growing from 100x80 to 120x80
      // invalidates the 20x80 strip at x = 100. Either style, or the first size, repaints
      // everything.
      if (!first && !(cls.style & (CS_HREDRAW | CS_VREDRAW))) added -= QRegion(0, 0, old.width(), old.height());
      NoteBufferSize(s);
      Invalidate(added, true);
    }
    Send(WM_SIZE, kind, MAKELPARAM(WORD(s.width()), WORD(s.height())));
    if (!IsWindow(self) || !widget) return;
  }
  // For a top-level window pos() includes the frame, so geometry() gives the corner of the client
  // area; a child's pos() is relative to its parent.
  QPoint p = widget->isWindow() ? widget->geometry().topLeft() : widget->pos();
  if (p != lastPos) {
    lastPos = p;
    // WORD keeps the low 16 bits, so a negative position survives if read back as signed: -5
    // travels as 0xFFFB.
    Send(WM_MOVE, 0, MAKELPARAM(WORD(p.x()), WORD(p.y())));
  }
}
