// CTabCtlBarEx: the flat tab bar of the program's dialogs (system settings, product lookup,
// indicator management, trade settings): tabs along the bottom edge, the tab under the mouse
// tracked, the owner's notify message posted with the index when the selection changes. In a
// dialog it is a tab stop: while it holds the keyboard its selected tab shows the keyboard's mark
// and the arrow keys move the selection, as the desktop's tab control does.
#pragma once

#include <vector>

#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

class CTabCtlBarEx : public CWnd {
 public:
  struct Tab {
    CString text;
    CRect rect;
  };

  CTabCtlBarEx();
  ~CTabCtlBarEx() override;

  // Creates the bar with `style`, a tab stop in a dialog (DialogTabStop). FALSE when the window
  // cannot be created. The window's own Create, overridden rather than overloaded: a second
  // overload beside the base's (whose last parameter has a default) made every six-argument call
  // ambiguous.
  BOOL Create(const WCHAR* className, const WCHAR* name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;

  // Appends a tab (laid out at once when `relayout`); returns the tab count.
  int AddItem(const CString& text, BOOL relayout);
  // Selects the tab and posts (m_nNotifyMsg, index, 0) to the parent; -1 and the selected
  // index change nothing.
  void SetCurSel(int index);
  // Moves the selection `step` tabs on (negative: back), as SetCurSel does; past either end it
  // stops there, or comes round to the other end with `wrap`.
  void StepSelection(int step, bool wrap);
  // Ctrl+Tab (Ctrl+Shift+Tab back) pressed anywhere in the bar's window steps the tabs round, as on
  // a desktop's tabbed dialog; the window's own key handling asks here first. TRUE when it was such
  // a key.
  BOOL TakeCtrlTab(const MSG* msg);
  // The first tab whose rectangle holds the point (left and top inclusive), else -1.
  int HitTest(POINT point) const;
  // Places the tabs along the bottom edge, measured in the 14-px bold font.
  void Relayout();

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  std::vector<Tab> m_tabs;
  UINT m_nNotifyMsg = 0;
  int m_nCurSel = -1;
  int m_nHotItem = -1;
  BOOL m_bTracking = FALSE;
  int m_nLeftMargin = 1;
  int m_nItemGap = 0;
  int m_nItemWidth = -1;   // -1: text width + 10
  int m_nItemHeight = -1;  // -1: 24
  COLORREF m_clrBk = 0;
  COLORREF m_clrSelBk = 0;
  COLORREF m_clrSelLine = 0;
  COLORREF m_clrLine = 0;
  BOOL m_bBottomLine = TRUE;
  COLORREF m_clrText = 0xFFFFFF;
  COLORREF m_clrTextSel = 0;
  CFont m_fontMeasure;  // 14 px bold
  CFont m_fontText;     // 12 px

 private:
  void OnPaint();
  void OnMouseMove(CPoint point);
  void OnLButtonDown();
};
