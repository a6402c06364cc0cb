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

  // 1 once an Enter pick has hidden the popup: the hot-key routing swallows the next Enter in
  // the main window (the echo of the pick) and clears it. Any other key or a click clears it too,
  // and losing activation leaves it 0, so a later Enter of the user is never lost.
  int m_nHidden = 0;
  CKBWizard m_wizard;

 private:
  void OnActivate(UINT state);
  void OnSize();
  // Hides the popup, gives the main window back its activation and the active page window its
  // focus, then sets the Enter flag (after the nested deactivation has run).
  void HideToActiveWindow(int enterFlag);
  void PickProduct(int codeId);
};
