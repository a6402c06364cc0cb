// CZKStatusBar: the status bar docked at the bottom of the main frame. For now its four panes
// and the page name the main view sends (0x40A); the notice line, link, connection icon, clock
// and time-zone box come with the status bar's own work.
#pragma once

#include "shell/frame/StatusBar.h"

// The main view sends the page name to show (wParam a wide text of at most 260 characters).
constexpr UINT WM_STATUSBAR_PAGE_NAME = 0x40A;

class CZKStatusBar : public CStatusBar {
 public:
  CZKStatusBar();
  ~CZKStatusBar() override;

  // Sets the four panes (0, 4007, 4006, 4030) with empty texts. FALSE when they could not be set.
  virtual BOOL Init();

  // The name of the page the main view shows.
  const CString& GetPageName() const { return m_strPageName; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CString m_strPageName;
};

// The status bar, null while none exists.
CZKStatusBar* GetZKStatusBar();
