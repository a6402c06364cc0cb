// CZKToolBar: the command tool bar below the title bar. For now an empty bar of its place; its
// configured buttons come with the tool bar's own work.
#pragma once

#include "shell/frame/ToolBar.h"

class CZKToolBar : public CToolBar {
 public:
  CZKToolBar();
  ~CZKToolBar() override;

  // Creates the bar docked at the top with the standard tool-bar id. FALSE when the window could
  // not be created.
  virtual BOOL Create(CWnd* parent);
  // Sets the button captions of the current language (none yet).
  virtual void ApplyLanguage() {}
  // Marks the button of a command as the current one (the chart period last chosen).
  virtual void SetCurrentCommand(UINT command) { m_nCurrentCommand = command; }

  UINT m_nCurrentCommand = 0;
};

// The tool bar, null while none exists.
CZKToolBar* GetZKToolBar();
