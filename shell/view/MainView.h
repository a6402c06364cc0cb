// CMainView: the frame's client view that hosts the pages of business windows. For now an empty
// view with the operations start-up and ShowMainWindow call; its pages come with the view's own work.
#pragma once

#include "shell/app/DocTemplate.h"

class CMainView : public CView {
 public:
  // Becomes the main view instance until it is destroyed.
  CMainView();
  ~CMainView() override;

  // Opens the start page after a login.
  virtual void LoadStartPage() {}
  // Lays the panes of the page out again in the view's client area.
  virtual void RecalcPaneLayout() {}
  // The active business window and its kind (1 quote list, 2 chart, ...); null and 0 when none.
  virtual CWnd* GetActiveBusinessWnd(int* kind) const;
};

// The one main view while it exists (null before and after): the quote board's drag window looks
// for its drop target among the view's direct children. Tests may set any window.
CWnd* GetMainViewInstance();
void SetMainViewInstance(CWnd* view);
