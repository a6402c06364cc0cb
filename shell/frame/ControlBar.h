// CControlBar: the base of the frame's bars (title, tool and status bar, the drawing palette).
// A bar docks along the top or bottom edge of its frame, which stacks the visible bars in the
// order they were created and gives the view what is left (CFrameWnd::RecalcLayout); a bar that
// may float can be moved into a small floating frame of its own (CFrameWnd::FloatControlBar).
#pragma once

#include <functional>

#include "platform/win/qt/Wnd.h"

class CFrameWnd;
class CMiniDockFrameWnd;

// Bar styles (the low bits of a bar's creation style; the window keeps only the WS_ bits).
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_ALL = 0x0040FFFF;

// The framework's ids of the bars.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;

class CControlBar : public CWnd {
 public:
  CControlBar() = default;
  ~CControlBar() override;

  // Creates the bar as a child of `parent` with the WS_ bits of `style`; its CBRS_ bits become
  // the bar style. A bar of a frame joins the frame's bar list. FALSE when the window could not
  // be created.
  BOOL CreateBar(CWnd* parent, DWORD style, UINT id, const WCHAR* title = u"");

  // The size the bar wants: docked horizontally, its height (the width is the frame's).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  // The edges the bar may dock to; 0 keeps it where it is (it can neither dock nor float).
  void EnableDocking(DWORD alignments) { m_dwDockStyle = alignments & CBRS_ALIGN_ANY; }
  DWORD GetDockStyle() const { return m_dwDockStyle; }
  BOOL IsFloating() const { return m_pFloatFrame != nullptr; }
  CMiniDockFrameWnd* GetFloatingFrame() const { return m_pFloatFrame; }
  // The frame the bar belongs to (also while it floats); null for a bar of another window.
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  // Shown on the screen (its own visibility bit, whatever the frame's).
  BOOL IsVisibleBar() const { return (GetStyle() & WS_VISIBLE) != 0; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int m_nDefaultHeight = 24;  // docked height unless CalcFixedLayout answers otherwise
  COLORREF m_clrBackground = 0x303030;

 protected:
  // Fills the client area with m_clrBackground; bars override it.
  virtual void OnPaintBar(CDC* dc, const CRect& client);

 private:
  friend class CFrameWnd;
  friend class CMiniDockFrameWnd;
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;
  CMiniDockFrameWnd* m_pFloatFrame = nullptr;
};

// The floating frame of a bar: a small captioned tool window owned by the frame. Its close box
// hides it together with its bar. Its owner may look at each message first (the message filter).
class CMiniDockFrameWnd : public CWnd {
 public:
  // Sees a message before the floating frame handles it; it may change wParam and lParam (a
  // WM_SETTEXT's text, for instance). The frame then handles the message as changed.
  using MessageFilter = std::function<void(CMiniDockFrameWnd& frame, UINT msg, WPARAM& wParam, LPARAM& lParam)>;

  using CWnd::Create;
  // Creates the hidden floating frame owned by `owner` around `bar`, with its top-left corner at
  // the screen point; the bar becomes its child. FALSE when it could not be created.
  BOOL Create(CWnd* owner, CControlBar* bar, POINT at);
  void SetMessageFilter(MessageFilter filter) { m_filter = std::move(filter); }
  CControlBar* GetBar() const { return m_pBar; }
  // Fits the frame around its bar.
  void RecalcLayout();

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // The floating frame deletes itself with its window; its bar no longer floats then.
  void PostNcDestroy() override;

 private:
  CControlBar* m_pBar = nullptr;
  MessageFilter m_filter;
};
