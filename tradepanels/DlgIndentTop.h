// CDlgIndentTop: the thin strip above the order and position panel with the panel's title, a
// button that floats or docks the panel and one that closes it. The strip never moves the panel
// itself: it asks the main view's pane manager (0x66C) and follows the placement it reports.
#pragma once

#include "controls/SkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"

class CDlgIndent;

class CDlgIndentTop : public CDialog {
 public:
  static constexpr UINT kTemplateId = 272;
  static constexpr UINT kPlacementButton = 20002;
  static constexpr UINT kCloseButton = 20003;
  static constexpr UINT kMsgPlacement = 0x785;
  static constexpr UINT kMsgClose = 0x786;
  static constexpr int kTitleText = 63503;

  explicit CDlgIndentTop(CDlgIndent* panel);
  ~CDlgIndentTop() override;
  static void RegisterTemplates();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // A press on a button of an inactive floating panel acts at once.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}

  // 0x785: the panel's collapsed flag to the pane manager, then float (placement 2) or dock
  // (placement 1); nothing in any other placement.
  void RequestPlacement();
  // The button's look of the skin value now set (bitmap 17 and light text, or the strip's own
  // bitmap 507 and dark text) on palette entry 93.
  void ApplyButtonSkin(CSkinButton& button);
  void ApplySkin();
  void Layout(int top);

  CDlgIndent* m_pPanel;
  CSkinButton m_btnPlacement;
  CSkinButton m_btnClose;
  CBitmap m_bmp511;
  CBitmap m_bmp507;

 private:
  void OnPaint();
};
