// CMainView: the frame's client view that hosts the pages of business windows. For now the
// operations start-up, ShowMainWindow and the main frame call; its pages come with the view's own
// work.
#pragma once

#include "platform/storvik/StorvikTypes.h"
#include "platform/win/qt/Menu.h"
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
  // Shows or hides the chart tool strip as the pointer (a screen point) approaches it.
  virtual void TrackToolsStrip(POINT screen) {}
  // Hides the drawing palette of every chart window of the page (the frame is being hidden).
  virtual void HideChartPalettes() {}
  // The menu the frame's menu bar shows; null before it is loaded.
  HMENU GetMainMenu() const { return m_menuMain.GetSafeHmenu(); }
  // Shows the main menu in the frame's menu bar again.
  virtual void UpdateMenus();
  // The order of the first page named `name`, else the number of pages.
  int GetPageOrder(const CString& name) const;
  // The saved-page writer: stores the current page under `name`; FALSE, storing nothing, while
  // no writer is built.
  virtual BOOL SavePage(const CString& name, int order, int selected, int* size) { return FALSE; }
  // Whether SavePage stores pages (only then may a stored page be replaced).
  virtual BOOL HasPageWriter() const { return FALSE; }
  // Deletes the user's stored page of that name; a missing page is no error.
  virtual BOOL DeletePage(const CString& name);

  // Set when a drawing command showed the frame's drawing palette; the palette's close clears it.
  BOOL m_bDrawPaletteShown = FALSE;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  CMenu m_menuMain;
  LayoutInfoList m_pageList;
};

// The one main view while it exists (null before and after): the quote board's drag window looks
// for its drop target among the view's direct children. Tests may set any window.
CWnd* GetMainViewInstance();
void SetMainViewInstance(CWnd* view);
// The same view as a CMainView (null when none, or when a test set another window).
CMainView* GetMainView();
