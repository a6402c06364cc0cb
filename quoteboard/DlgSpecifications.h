// CDlgSpecifications: the modal contract specification of one product (template 33800): the
// JSON sheet the trading session builds, shown as label and value rows, with a collapsible table
// of margin levels. The trading controller opens it through the dialog runner registered here.
#pragma once

#include <string>

#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "quoteboard/SpecificationRows.h"

class CDlgSpecifications : public CDialog {
 public:
  static constexpr UINT kTemplateId = 33800;
  static constexpr UINT kTitleId = 33801;
  static constexpr UINT kNoteId = 2062;
  static constexpr UINT kGridId = 10001;
  static constexpr int kRowHeight = 26;

  CDlgSpecifications();
  ~CDlgSpecifications() override;

  // Takes a copy of the sheet text; the caller keeps its own.
  void SetReplyText(const std::string& text) { m_strReply = text; }

  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // Shows or hides the header and level rows below the margin row of a clicked button.
  void OnCellButton(int row, int col);

  int m_nProductId = 0;
  std::string m_strReply;
  CString m_strCaption, m_strTitle;
  CGridCtrl m_grid;
  CBitmap m_buttonBitmap;  // two images; a blank strip when the file is missing
  // Where the rows come from besides the text (the stores unless a test sets another).
  ISpecificationContext* m_pContext = nullptr;

 private:
  void InitGrid();
  void ShowSpecification(const std::string& json);
  void AddRow(const CString& label, const CString& value, int row);
  // The columns as wide as their texts, the window widened where the grid cannot hold them.
  void FitColumns();
  // The window, with the title bar over it, within the work area: lower where the screen is low.
  void KeepOnScreen();
  void LoadButtonBitmap();
  CBrush m_background;
};

// Puts the dialog behind the trading controller's specification runner. Start-up.
void RegisterSpecificationsDialog();
