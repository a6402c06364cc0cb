// CDlgDrawTool: the drawing-tool palette of a K-line view: a modeless dialog the view creates
// hidden and shows for its drawing commands. So far the window and the calls the view makes;
// the palette's tools come with the drawn-line work.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgDrawTool : public CDialog {
 public:
  static constexpr UINT kTemplateId = 595;

  // Creates the palette hidden, owned by `parent`; FALSE when the window could not be made.
  BOOL Create(CWnd* parent);
  // Clears the highlighted tool and repaints.
  virtual void ClearSelection();
  // Reloads the palette's texts (a language change) and its images (a skin change).
  virtual void UpdateLang() {}
  virtual void LoadImages() {}
};
