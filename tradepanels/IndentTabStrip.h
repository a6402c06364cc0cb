// CIndentTabStrip: the keyboard's place on the order panel's page tabs, which the panel paints
// itself: a child window over the row of tabs that Tab reaches, whose Left and Right (Home and
// End) pick the page before or after as a click on its tab does. It shows the panel's row of tabs,
// with the keyboard's mark round the page's tab while it holds the keys; the pointer goes through
// it to the panel (HTTRANSPARENT). The order panel (CDlgIndent) makes and places it.
#pragma once

#include "platform/win/qt/Wnd.h"

class CDlgIndent;

class CIndentTabStrip : public CWnd {
 public:
  static constexpr UINT kId = 6004;

  using CWnd::Create;
  // Creates the strip in `panel`, a tab stop where the panel's controls are; FALSE when the window
  // could not be made.
  BOOL Create(CDlgIndent* panel);
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CDlgIndent* m_pPanel = nullptr;
};
