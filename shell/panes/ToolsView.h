// CToolsView: the chart tool strip (kind 13) above the first chart of the default page. For now a
// 3-pixel business window that answers the main view's show and hide requests (0x7E9); its
// buttons come with the tool strip's own work.
#pragma once

#include <vector>

#include "shell/view/BusinessWnd.h"

// Posted by the main view: wParam 0 the pointer is near (show), 1 it left (hide).
constexpr UINT WM_TOOLS_STRIP_TRACK = 0x7E9;

class CToolsView : public IBusinessWnd {
 public:
  static constexpr UINT kControlId = 99;
  static constexpr int kHeight = 3;

  CToolsView();
  ~CToolsView() override;

  int GetKind() override { return kBusinessKindToolStrip; }
  // Sets its buttons up (none yet).
  virtual void InitButtons() {}
  // The strip's inner window (itself until the strip is built).
  HWND GetToolsWnd() const { return m_hWnd; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  static int LiveCount();

  std::vector<WPARAM> m_tracks;  // the wParam of each 0x7E9, in order
};
