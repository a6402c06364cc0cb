// CPopMenuWnd: a small owner-drawn menu in a child window: rows with an optional picture and a
// text, a hover highlight, the arrow keys and Enter, and closing on any press outside it. It
// posts the chosen row to a target window. The login window uses it for its drop-down list.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

struct PopMenuItem {
  CString text;
  RECT rect{};            // client coordinates
  BOOL hasImage = FALSE;
  CBitmap* image = nullptr;  // the owner's
};

class CPopMenuWnd : public CWnd {
 public:
  CPopMenuWnd() = default;
  // Frees the rows (not their pictures); closes the menu when it is the one shown.
  ~CPopMenuWnd() override;

  // Appends a row and resizes the window to hold every row.
  void AddItem(const CString& text, BOOL hasImage, CBitmap* image);
  // TRUE: places the window at (x, y) (parent client coordinates) on top of its siblings and
  // shows it; while shown, presses outside it and the arrow and Enter keys reach it through the
  // input hook. FALSE: hides it and removes the hook.
  void ShowMenu(BOOL show, int x, int y);
  // Posts (m_nNotifyMsg, m_nHotItem, 0) to the target when it has a window.
  void PostChoice();
  // The first row whose rectangle holds the client point, else -1.
  int HitTest(int x, int y) const;
  const std::vector<PopMenuItem>& GetItems() const { return m_items; }
  // Whether the input hook is installed (one menu shows at a time).
  static bool IsHookInstalled();

  // Set by the owner after creating the window.
  COLORREF m_clrMenuBk = 0xF0F0F0;
  COLORREF m_clrHotBk = 0xF3EDDF;
  COLORREF m_clrMenuText = 0x000000;
  COLORREF m_clrFrame = 0xF0F0F0;
  int m_nRowHeight = 26;
  int m_nMenuWidth = 75;
  int m_nItemCount = 0;
  CRect m_rcExclude;  // screen rectangle where a press keeps the menu open (the opening button)
  int m_nHotItem = 0;  // -1 after the mouse left the rows
  CFont* m_pFont = nullptr;
  CWnd* m_pTarget = nullptr;
  UINT m_nNotifyMsg = 0;
  BOOL m_bTracking = FALSE;

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  static void OnInput(const MSG& m);
  void OnPaint();
  void MoveHot(int step);
  CRect RowRect(int k) const;

  std::vector<PopMenuItem> m_items;
};
