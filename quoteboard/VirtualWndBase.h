// CVirtualWndBase: a window-less element of the quote tile board: a rectangle relative to its
// parent, a visible flag, child elements (paint and hit-test order = insertion order) and real
// windows placed inside it. The tile host paints elements into its own DC and hands them mouse
// and timer events; elements invalidate areas of the host.
// Ownership: child elements and hosted windows are not owned, except that RemoveAll destroys
// and deletes them all (the tile owns its combo box through it).
#pragma once

#include <map>
#include <vector>

#include "platform/win/qt/Wnd.h"

// A real window placed inside an element, at a rectangle in the element's local coordinates.
struct HostedWndRecord {
  CWnd* wnd = nullptr;
  int id = 55667;
  RECT rect{};
  int wantVisible = 0;  // the owner sets it when the window should show
};

class CVirtualWndBase {
 public:
  static constexpr int kHostedWndId = 55667;
  // The strip of a visible host scroll bar that counts as out of view.
  static constexpr int kScrollBarWidth = 16;

  CVirtualWndBase() = default;
  // Frees the list and map nodes only (no child, window or record it lists).
  virtual ~CVirtualWndBase();
  CVirtualWndBase(const CVirtualWndBase&) = delete;
  CVirtualWndBase& operator=(const CVirtualWndBase&) = delete;

  // --- Operations the host and the owners drive (virtual) ------------------------------------
  virtual void Init(CWnd* host, int cx, int cy, CVirtualWndBase* parent);
  // Destroys and deletes every hosted window and its record, and deletes every child element.
  virtual void RemoveAll();
  virtual void OnSize(int cx, int cy);
  // Paints the visible children, each with the viewport origin at its absolute top-left.
  virtual void OnPaint(CDC* dc);
  // Invalidates a local rectangle on the host.
  virtual void InvalidateRect(const RECT* local, BOOL erase);
  // Invalidates the whole element while it and every ancestor are visible.
  virtual void Invalidate(BOOL erase);
  virtual BOOL OnSelect() { return TRUE; }
  virtual BOOL OnUnselect() { return TRUE; }
  virtual void OnMouseEnter() {}
  // Forwards to the hover child and forgets it.
  virtual void OnMouseLeave();
  // Hover tracking over the children (local coordinates).
  virtual void OnMouseMove(int x, int y);
  // Button events go to the hover child, which becomes the pressed child; releases go to the
  // pressed child wherever the pointer is.
  virtual void OnLButtonDblClk(int x, int y);
  virtual void OnLButtonDown(int x, int y);
  virtual void OnLButtonUp(int x, int y);
  virtual void OnRButtonDown(int x, int y);
  virtual void OnRButtonUp(int x, int y);
  virtual void OnTimer(int id) {}
  // Messages the board window relays to its tiles.
  virtual void OnHostMessage(UINT message, WPARAM wParam, LPARAM lParam) {}
  virtual void OnLanguageChanged();
  virtual BOOL CanDrag(int x, int y) { return TRUE; }
  virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) { return FALSE; }

  // --- Coordinates ------------------------------------------------------------------------------
  // Host client coordinates to local ones and back (the absolute origin is the sum of the rects'
  // top-left corners up the tree).
  void HostToLocal(POINT* out, int x, int y) const;
  void LocalToHost(POINT* out, int x, int y) const;
  void LocalRectToHost(RECT* rect) const;
  // {0, 0, width, height}.
  void GetClientRect(RECT* rect) const;

  // --- Children and hosted windows ----------------------------------------------------------
  // Appends a child at `rect` (relative to this element); FALSE for null or a child already
  // listed. The child's parent comes from its own Init.
  BOOL AddChild(CVirtualWndBase* child, const RECT* rect);
  // Records a real window at a local rectangle (id 55667, not wanted visible yet); null is ignored.
  void AddHostedWnd(CWnd* wnd, const RECT& rect);
  HostedWndRecord* FindHostedWnd(CWnd* wnd) const;
  // Places the window at `rect` when this element is shown, the window is wanted and in the
  // host's view (moved only when its top-left changes); otherwise hides it.
  void PlaceHostedWnd(CWnd* wnd, const RECT& rect);
  // PlaceHostedWnd for every hosted window with its own rectangle (the host, after painting).
  void PlaceHostedWnds();

  // Shows or hides the element and its children; hosted windows show only when `show`, their
  // want-visible flag and `allowWindows` are all set. Returns the previous flag.
  int SetVisible(int show, BOOL allowWindows);
  // The visible flag when this element and every ancestor are visible, else 0.
  int IsVisibleInTree() const;
  // FALSE on any child's rectangle (visible or not) and on a hosted window's rectangle.
  BOOL IsPointFree(int x, int y) const;
  // Whether the local rectangle meets the host's client area (less a visible scroll bar).
  BOOL IsRectInHostView(const RECT* local) const;

  // --- State (owners and the host read and set it directly) ---------------------------------
  RECT m_rect{};  // relative to the parent, or to the host's client area without a parent
  int m_bVisible = 0;
  int m_cx = 0;
  int m_cy = 0;
  std::vector<HostedWndRecord*> m_hostedWnds;
  std::map<CWnd*, HostedWndRecord*> m_hostedMap;
  std::vector<CVirtualWndBase*> m_children;
  CVirtualWndBase* m_pParent = nullptr;
  CWnd* m_pHost = nullptr;
  CVirtualWndBase* m_pPressedChild = nullptr;
  CVirtualWndBase* m_pHoverChild = nullptr;

 protected:
  POINT AbsoluteOrigin() const;
  int Width() const { return m_rect.right - m_rect.left; }
  int Height() const { return m_rect.bottom - m_rect.top; }
};
