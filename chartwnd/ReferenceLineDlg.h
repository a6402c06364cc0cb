// CReferenceLineDlg: the small modal dialog (template 360) in which the user types up to eight
// reference-line prices of the chart's product. The K-line view sets the product and the prices,
// shows it and on OK takes the list back; drawing and storing the lines are the view's.
#pragma once

#include <vector>

#include "platform/win/qt/Dialog.h"

class CReferenceLineDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 360;
  static constexpr UINT kFirstEditId = 33703;  // to 33710, top to bottom
  static constexpr int kRows = 8;

  explicit CReferenceLineDlg(CWnd* parent = nullptr);

  // The prices in the edits (the product's decimals, "---" for 0; at most eight) and the texts.
  BOOL OnInitDialog() override;
  // The list becomes the edits' numbers in order; fields that are not plain numbers are dropped.
  void OnOK() override;

  int m_nProductId = 0;
  std::vector<float> m_prices;

 private:
  // Widens the window, within the work area, where its caption would not show whole.
  void WidenForCaption();
};

// The least width of a captioned window whose caption shows whole: the caption in the caption
// font, the window's icon and three title buttons.
int CaptionedWindowWidth(CWnd& wnd, const CString& caption);

// Whether a trimmed entry is a plain non-negative number: digits with at most one point and at
// least one digit ("12", "0.5", "5." yes; "", ".", "1.2.3", "-1", "1e3" no).
bool IsDigitsAndPoints(const CString& text);

// Registers template 360 (the dialog's constructor does it too).
void RegisterReferenceLineTemplate();
