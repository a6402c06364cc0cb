// CToolsView: the charts' 3-pixel bar (kind 13) on the default page. The pointer on it (or near
// it, as the main view tracks it) brings up the icon strip (CToolsWnd), a hidden child of the main
// view laid over the bar.
#pragma once

#include <memory>
#include <vector>

#include "shell/panes/ToolsWnd.h"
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
  // The header alone, of kind 13: a saved page brings the strip back as itself.
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  virtual void InitButtons() {}
  // The icon strip's window (the bar's own while the strip has none).
  HWND GetToolsWnd() const { return m_pStrip && m_pStrip->m_hWnd ? m_pStrip->m_hWnd : m_hWnd; }
  CToolsWnd* GetStrip() { return m_pStrip.get(); }
  // The strip over the bar: (left, top + 1) of the screen rectangle in the main view, 24 high.
  void PlaceToolWindow(const RECT& screen);
  // Shows the strip over the bar, raised.
  void ShowStrip();
  void UpdateCaptionButtons() override;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  static int LiveCount();

  std::vector<WPARAM> m_tracks;  // the wParam of each 0x7E9, in order
  BOOL m_bTracking = FALSE;

 protected:
  int OnCreate() override;

 private:
  std::unique_ptr<CToolsWnd> m_pStrip;
};
