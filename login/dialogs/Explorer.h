// CExplorer: the browser view of the disclaimer windows. A local page, no context menu: right
// button presses end here, so the page never offers its own menu.
#pragma once

#include "web/ZKHtmlView.h"

class CExplorer : public CZKHtmlView {
 public:
  CExplorer();

  // Right-button presses and releases are consumed (TRUE); everything else goes on as usual.
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Navigates to `url` when the view exists.
  void Navigate(const CString& url) { Navigate2(url); }
};
