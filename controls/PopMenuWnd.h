// CPopMenuWnd: a small pop-up list of rows (the login window's language choice). A left click on a
// row closes the list and posts (m_nNotifyMsg, row, 0) to the target window.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

struct PopMenuItem {
  CString text;
  RECT rect{};  // client coordinates
  BOOL hasImage = FALSE;
  CBitmap* image = nullptr;  // owned by the owner
};

class CPopMenuWnd : public CWnd {
 public:
  // Appends a row and resizes the window to m_nMenuWidth x (rows x m_nRowHeight + 4).
  void AddItem(const CString& text, BOOL hasImage = FALSE, CBitmap* image = nullptr);
  // TRUE places the window at (x, y) (parent client coordinates) on top of its siblings and shows
  // it; FALSE hides it.
  void ShowMenu(BOOL show, int x = 0, int y = 0);
  // Posts (m_nNotifyMsg, m_nHotItem, 0) to the target when it has a window.
  void PostChoice();
  // The first row containing the client point, else -1.
  int HitTest(int x, int y) const;
  const std::vector<PopMenuItem>& Items() const { return m_items; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  COLORREF m_clrMenuBk = 0xF0F0F0;
  COLORREF m_clrHotBk = 0xF3EDDF;
  COLORREF m_clrMenuText = 0x000000;
  COLORREF m_clrFrame = 0xF0F0F0;
  int m_nRowHeight = 26;
  int m_nMenuWidth = 75;
  int m_nItemCount = 0;
  int m_nHotItem = 0;
  CFont* m_pFont = nullptr;
  CWnd* m_pTarget = nullptr;
  UINT m_nNotifyMsg = 0;

 private:
  void OnPaint();
  std::vector<PopMenuItem> m_items;
};
