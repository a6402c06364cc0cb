// CDlgTradeSetting: the trade settings: page 1 chooses how the price buttons trade (order dialog,
// one click, double click) and how positions close (confirming or not); page 2 the default order
// volume (the last trade's lots or fixed lots). The settings live in the trade store
// (TradeSetting.ini of the user); OK asks the trade disclaimer before a mode that skips the
// confirmation takes effect, stores them, applies the volume to every product and tells the quote
// tiles (kind 36 of the depth store).
#pragma once

#include "controls/BaseSkinDialog.h"
#include "controls/RadioEx.h"
#include "controls/SkinButton.h"
#include "controls/TabCtlBarEx.h"
#include "controls/TradeCombobox.h"
#include "controls/TradeComboboxMessageHandler.h"
#include "platform/win/qt/Dialog.h"
#include "trading/TradePanelSeam.h"

// A page radio: a click checks it through its page (WM_COMMAND with its id).
class CTradeSettingRadio : public CRadioEx {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CDlgTradeSetting1 : public CDialog {
 public:
  static constexpr UINT kTemplateId = 1702;
  static constexpr UINT kTradeRadios[3] = {4053, 4054, 4055};
  static constexpr UINT kCloseRadios[2] = {891, 892};
  CDlgTradeSetting1() : CDialog(kTemplateId, nullptr) {}
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void Set(int tradeMode, int closeMode);
  void Get(int* tradeMode, int* closeMode) const;
  CTradeSettingRadio m_trade[3];
  CTradeSettingRadio m_close[2];
  // The user clicked a close-mode radio since the page was last set.
  bool m_bCloseTouched = false;

 private:
  void OnPaint();
};

class CDlgTradeSetting2 : public CDialog, public ITradeComboboxMessageHandler {
 public:
  static constexpr UINT kTemplateId = 1703;
  static constexpr UINT kLastRadio = 4055;
  static constexpr UINT kFixedRadio = 4056;
  static constexpr UINT kVolumeBox = 4057;
  CDlgTradeSetting2() : CDialog(kTemplateId, nullptr) {}
  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnTradeComboTextChanged(UINT) override {}
  void OnTradeComboKillFocus(UINT) override {}
  // The volume choices of the first enabled product, "%.2f", the third selected.
  void FillVolumes();
  void Set(bool fixed, double volume);
  // False (after text 46228) for a fixed volume with an empty box; 1.0 when not fixed.
  bool GetVolume(bool* fixed, double* volume);
  CTradeSettingRadio m_last;
  CTradeSettingRadio m_fixed;
  CTradeCombobox m_volume;

 private:
  void OnPaint();
};

class CDlgTradeSetting : public IBaseSkinDialog, public IDlgTradeSetting {
 public:
  static constexpr UINT kTemplateId = 1701;
  static constexpr UINT kTabBar = 12001;
  static constexpr UINT kOkButton = 4058;
  static constexpr UINT kCancelButton = 4059;
  static constexpr UINT kRestoreButton = 4060;
  static constexpr UINT kPage1Button = 4057;
  static constexpr UINT kPage2Button = 4056;
  static constexpr UINT kMsgTab = 0x402;
  static constexpr UINT kMsgOk = 0x46F;
  static constexpr UINT kMsgCancel = 0x470;
  static constexpr UINT kMsgPage1 = 0x471;
  static constexpr UINT kMsgPage2 = 0x472;
  static constexpr UINT kMsgRestore = 0x473;

  CDlgTradeSetting();
  ~CDlgTradeSetting() override;
  static void RegisterTemplates();

  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  // Relabels the title, tabs and buttons and repaints the pages in the language now set; what
  // the user chose or typed and has not stored yet stays.
  void ChangeLanguage() override;
  void ApplySkin() override {
    if (m_hWnd) Invalidate();
  }
  // IDlgTradeSetting: the controller's reset reloads the settings.
  void Reset() override { ReloadSettings(); }

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Only the Return key is swallowed.
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override { ShowWindow(SW_HIDE); }
  // The pages again from the store, then hidden.
  void OnCancel() override;

  // Loads the settings into the pages; without a file, writes the defaults at once.
  void ReloadSettings();
  // OK: true when stored (the dialog ends with OK); false leaves it open.
  bool ApplySettings();
  void PropagateVolume();
  void ShowPage(int page);
  void Layout();

  CTabCtlBarEx m_tabs;
  CSkinButton m_btnOk;
  CSkinButton m_btnCancel;
  CSkinButton m_btnRestore;
  CDlgTradeSetting1 m_page1;
  CDlgTradeSetting2 m_page2;
  int m_nPage = 1;

 private:
  // The title, the tabs' and the buttons' words in the interface language.
  void ApplyTexts();
  void OnPaint();
};
