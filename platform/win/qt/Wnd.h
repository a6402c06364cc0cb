// CWnd and the window functions: creation, geometry, showing, the window tree, text,
// painting, focus, capture and timers, with the message entry points program windows
// override (WindowProc, OnWndMsg, PreTranslateMessage, OnCommand, OnNotify). Every window
// and control of the program derives from CWnd; Qt widgets stay behind the layer.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/WindowDC.h"
#include "platform/win/qt/WindowSurface.h"
#include "platform/win/qt/WndTypes.h"

class CDataExchange;
class CRgn;
class QWidget;

// --- window classes
struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const WCHAR* lpszMenuName = nullptr;
  const WCHAR* lpszClassName = nullptr;
};
using WNDCLASS = WNDCLASSW;
// Registers a named class; 0 when the name is taken or missing.
ATOM RegisterClassW(const WNDCLASSW* wc);
inline ATOM RegisterClass(const WNDCLASSW* wc) { return RegisterClassW(wc); }
// A class with these attributes (one name per combination, valid for the whole run).
const WCHAR* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                 HICON icon = nullptr);
BOOL GetClassInfoW(HINSTANCE instance, const WCHAR* className, WNDCLASSW* wc);
int GetClassNameW(HWND h, WCHAR* buffer, int size);
inline int GetClassName(HWND h, WCHAR* buffer, int size) { return GetClassNameW(h, buffer, size); }

// --- creation
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* text, DWORD style, int x, int y, int w,
                     int h, HWND parent, UINT_PTR id, HINSTANCE instance, void* param);
// The class procedure of the window (what DefWindowProc does for its class).
LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(h, msg, wParam, lParam);
}

// --- geometry
BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint);
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL GetClientRect(HWND h, RECT* rc);
BOOL GetWindowRect(HWND h, RECT* rc);
BOOL ScreenToClient(HWND h, POINT* p);
BOOL ClientToScreen(HWND h, POINT* p);
// Maps points from `from`'s client area to `to`'s (null: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp);

// --- showing and state
// Returns whether the window was visible before.
BOOL ShowWindow(HWND h, int cmd);
BOOL IsWindowVisible(HWND h);
BOOL IsIconic(HWND h);
BOOL IsZoomed(HWND h);
// Returns TRUE when the window was disabled before.
BOOL EnableWindow(HWND h, BOOL enable);
BOOL IsWindowEnabled(HWND h);
BOOL BringWindowToTop(HWND h);
// Activation is a request: window managers may refuse it; the layer's record follows it.
BOOL SetForegroundWindow(HWND h);
HWND GetForegroundWindow();
HWND SetActiveWindow(HWND h);
HWND GetActiveWindow();
LONG_PTR GetWindowLongPtrW(HWND h, int index);
LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value);
inline LONG GetWindowLongW(HWND h, int index) { return LONG(GetWindowLongPtrW(h, index)); }
inline LONG SetWindowLongW(HWND h, int index, LONG value) { return LONG(SetWindowLongPtrW(h, index, value)); }
inline LONG GetWindowLong(HWND h, int index) { return GetWindowLongW(h, index); }
inline LONG SetWindowLong(HWND h, int index, LONG value) { return SetWindowLongW(h, index, value); }

// --- the window tree (z-order is sibling order, topmost first)
HWND GetParent(HWND h);
HWND SetParent(HWND h, HWND parent);
BOOL IsChild(HWND parent, HWND h);
HWND GetWindow(HWND h, UINT cmd);
HWND GetDlgItem(HWND dlg, int id);
int GetDlgCtrlID(HWND h);
HWND GetAncestorWindow(HWND h);  // the top-level window of h
// The child at a client point (h itself when none, null outside h).
HWND ChildWindowFromPointEx(HWND h, POINT p, UINT flags);
inline HWND ChildWindowFromPoint(HWND h, POINT p) { return ChildWindowFromPointEx(h, p, CWP_ALL); }
// The deepest visible window of the program at a screen point, null when none.
HWND WindowFromPoint(POINT p);
// A top-level window of the program by class and/or title (null matches any).
HWND FindWindowW(const WCHAR* className, const WCHAR* title);
inline HWND FindWindow(const WCHAR* className, const WCHAR* title) { return FindWindowW(className, title); }
// Calls fn for each top-level window of the program until it returns FALSE.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam);

// --- text
BOOL SetWindowTextW(HWND h, const WCHAR* text);
int GetWindowTextW(HWND h, WCHAR* buffer, int size);
int GetWindowTextLengthW(HWND h);
BOOL SetDlgItemTextW(HWND dlg, int id, const WCHAR* text);
UINT GetDlgItemTextW(HWND dlg, int id, WCHAR* buffer, int size);
inline BOOL SetWindowText(HWND h, const WCHAR* text) { return SetWindowTextW(h, text); }
inline int GetWindowText(HWND h, WCHAR* buffer, int size) { return GetWindowTextW(h, buffer, size); }
inline int GetWindowTextLength(HWND h) { return GetWindowTextLengthW(h); }
inline BOOL SetDlgItemText(HWND dlg, int id, const WCHAR* text) { return SetDlgItemTextW(dlg, id, text); }
// Check boxes and radio buttons of a dialog (BM_SETCHECK / BM_GETCHECK).
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// The text of a window as a CString (empty for a dead handle).
CString GetWindowCString(HWND h);

// --- painting
BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND h, const RECT* rc);
// Paints at once what is invalid (WM_ERASEBKGND, then WM_PAINT).
BOOL UpdateWindow(HWND h);
BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags);
BOOL GetUpdateRect(HWND h, RECT* rc, BOOL erase);
// Copies the window's update region into `rgn` (client coordinates); returns its type.
int GetUpdateRgn(HWND h, HRGN rgn, BOOL erase);
HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
BOOL EndPaint(HWND h, const PAINTSTRUCT* ps);
// A DC on the window's back buffer (null: the screen DC); release with ReleaseDC.
HDC GetDC(HWND h);
HDC GetWindowDC(HWND h);
int ReleaseDC(HWND h, HDC dc);

// --- shape and alpha
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
// LWA_ALPHA sets the opacity (0-255); LWA_COLORKEY masks out pixels of the key colour.
BOOL SetLayeredWindowAttributes(HWND h, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND h, COLORREF* key, BYTE* alpha, DWORD* flags);
// The window takes the region (null removes the shape); it deletes a region nobody owns.
int SetWindowRgn(HWND h, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND h, HRGN rgn);

// --- input
HWND SetFocus(HWND h);
HWND GetFocus();
HWND SetCapture(HWND h);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme) { return TrackMouseEvent(tme); }
// Dialog keyboard handling for a dialog box: Return, Escape and Tab.
BOOL IsDialogMessageW(HWND dlg, MSG* msg);
inline BOOL IsDialogMessage(HWND dlg, MSG* msg) { return IsDialogMessageW(dlg, msg); }

// --- scroll information
int SetScrollInfo(HWND h, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* si);
int SetScrollPos(HWND h, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND h, int bar);
BOOL SetScrollRange(HWND h, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND h, int bar, int* min, int* max);
BOOL ShowScrollBar(HWND h, int bar, BOOL show);
// Enables or disables the arrows (ESB_*) of a window's own bar (SB_HORZ, SB_VERT, SB_BOTH) or
// of a scroll-bar control (SB_CTL); FALSE for a dead handle.
BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows);

// The widget behind a handle, for the layer's Qt-side helpers (harness, controls).
QWidget* WidgetOfWindow(HWND h);

class CWnd : public IWindowSurface {
 public:
  CWnd() = default;
  // The z-order places SetWindowPos takes (&CWnd::wndTopMost, ...).
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;
  // Destroys a window this object still owns.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The CWnd of a handle: the permanent one, else a wrapper that lives as long as the
  // window; null for a dead or null handle.
  static CWnd* FromHandle(HWND h);
  // Only the CWnd attached to the window (Create, Attach, SubclassWindow); null otherwise.
  static CWnd* FromHandlePermanent(HWND h);
  BOOL Attach(HWND h);
  HWND Detach();
  // This object takes the window's messages from now on (DDX_Control binds this way).
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // Creates the window (null class: the default class, which has CS_DBLCLKS); FALSE when
  // the class is unknown or WM_CREATE answered -1.
  virtual BOOL Create(const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect,
                      CWnd* parent, UINT id, void* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                int w, int h, HWND parent, UINT id, void* param = nullptr);
  // Sends WM_DESTROY and WM_NCDESTROY (children first), then PostNcDestroy.
  virtual BOOL DestroyWindow();
  // Called last when the window is gone; windows created with new delete themselves here.
  virtual void PostNcDestroy() {}

  // The message entry: the map (OnWndMsg) first, then DefWindowProc.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The message map: TRUE when handled (*result holds the answer).
  virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The class's own handling (for controls: the control's native behaviour).
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // Default handling of the message being processed.
  LRESULT Default();
  // Sees messages taken from the queue (input, posted) for this window and its descendants
  // before they are dispatched; TRUE swallows the message.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Runs PreTranslateMessage from the message's window up through its parents, stopping at `stop`.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
  // WM_COMMAND: the control's reflection first, then OnCmdMsg. TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: the control's reflection first. TRUE when handled (*result answers).
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Command routing (menus, accelerators, controls without a handler above).
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) { return FALSE; }
  // A notification of this control came to its parent: TRUE stops the parent from seeing it.
  // By default offers it to OnWndMsg as WM_REFLECT_BASE + message.
  virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL ReflectChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // WM_CTLCOLOR*: the brush to paint a child with (null: the default).
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  virtual void DoDataExchange(CDataExchange* dx) {}
  // Runs DoDataExchange: FALSE when a value was refused (the control has the focus).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // IWindowSurface: the window's back buffer.
  QImage* BackBuffer() override;
  void RequestUpdate(const RECT& rc) override;
  RECT BeginPaint() override;
  void EndPaint() override;

  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, msg, wParam, lParam);
  }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, msg, wParam, lParam);
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT ms, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, ms, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

  DWORD GetStyle() const { return DWORD(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id);
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(const RECT* rc, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetClientRect(RECT* rc) const { ::GetClientRect(m_hWnd, rc); }
  void GetWindowRect(RECT* rc) const { ::GetWindowRect(m_hWnd, rc); }
  void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(RECT* rc) const;
  void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(RECT* rc) const;
  void MapWindowPoints(CWnd* to, POINT* p, UINT n) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, p, n); }
  void MapWindowPoints(CWnd* to, RECT* rc) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(rc), 2);
  }
  // Centres over `alternate`, else the owner, else the screen.
  void CenterWindow(CWnd* alternate = nullptr);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }

  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
  CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
  CWnd* GetTopLevelParent() const { return FromHandle(::GetAncestorWindow(m_hWnd)); }
  CWnd* GetWindow(UINT cmd) const { return FromHandle(::GetWindow(m_hWnd, cmd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
  BOOL IsChild(const CWnd* wnd) const { return wnd && ::IsChild(m_hWnd, wnd->m_hWnd); }
  CWnd* ChildWindowFromPoint(POINT p, UINT flags = CWP_ALL) const {
    return FromHandle(::ChildWindowFromPointEx(m_hWnd, p, flags));
  }
  static CWnd* WindowFromPoint(POINT p) { return FromHandle(::WindowFromPoint(p)); }
  static CWnd* FindWindow(const WCHAR* className, const WCHAR* title) {
    return FromHandle(::FindWindowW(className, title));
  }

  void SetWindowText(const WCHAR* text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const { text = GetWindowCString(m_hWnd); }
  int GetWindowText(WCHAR* buffer, int size) const { return ::GetWindowTextW(m_hWnd, buffer, size); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int id, const WCHAR* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int first, int last, int check);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;

  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rc, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rc, erase); }
  void InvalidateRgn(CRgn* rgn, BOOL erase = TRUE);
  void ValidateRect(const RECT* rc) { ::ValidateRect(m_hWnd, rc); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* rc = nullptr, CRgn* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // WM_SETREDRAW: while off, invalidations collect and nothing paints.
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, WPARAM(redraw), 0); }
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  int SetWindowRgn(HRGN rgn, BOOL redraw) { return ::SetWindowRgn(m_hWnd, rgn, redraw); }

  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }

  BOOL SetScrollInfo(int bar, SCROLLINFO* si, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, si, redraw); }
  BOOL GetScrollInfo(int bar, SCROLLINFO* si, UINT mask = SIF_ALL) const;
  int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
  int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
  void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, min, max, redraw); }
  void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, int(bar), show); }
  BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, UINT(bar), arrows); }

 protected:
  // The message being processed (for Default()).
  const MSG* GetCurrentMessage() const;
  friend class NativeWindow;

 private:
  explicit CWnd(HWND place) : m_hWnd(place) {}
  void AfterNcDestroy();
};

// DYNAMIC_DOWNCAST in the program: run-time class tests are dynamic_cast.
template <class T>
T* DynamicDowncast(CWnd* wnd) {
  return dynamic_cast<T*>(wnd);
}
