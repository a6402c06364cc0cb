// CDLGKeyAngel: the keyboard wizard popup (template 172) around the wizard control: typing over
// the main window opens it with the first character; a picked row runs a hot key, applies an
// indicator to the active chart or switches the page's windows to a product. The application
// creates one after the first login and deletes it at exit.
#pragma once

#include "controls/KBWizard.h"
#include "platform/win/qt/Dialog.h"
#include "shell/view/BusinessWnd.h"

class CDLGKeyAngel : public CDialog {
 public:
  static constexpr UINT kTemplateId = 172;
  static constexpr int kWidth = 170;
  static constexpr int kHeight = 230;
  // The wizard's pick (Enter or a double click in its list).
  static constexpr UINT kPickMessage = CKBWizard::kChooseMessage;
  // The chart record a product pick hands over: a K-line record of 124 bytes.
  static constexpr int kChartRecordSize = 124;

  CDLGKeyAngel();
  ~CDLGKeyAngel() override;
  // Creates the popup modeless from template 172 without a parent (hidden).
  BOOL CreateModeless();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Shows the popup with `ch` typed, sized 170 x 230 with its bottom-right corner on the main
  // window's client bottom-right; nothing without a window.
  void ShowWizard(WCHAR ch);
  // Runs the selected row: product, indicator or hot key. Every chart record it makes is freed
  // or handed over exactly once.
  void OnWizardPick();

  // 1 from construction and whenever the popup hides by losing activation (or by an Enter pick),
  // 0 while shown. The hot-key routing reads and clears it on Enter.
  int m_nHidden = 1;
  CKBWizard m_wizard;

 private:
  void OnActivate(UINT state);
  void OnSize();
  // Hides the popup as losing activation does: the flag set, the active window focused.
  void HideToActiveWindow();
  void PickProduct(int codeId);
};
