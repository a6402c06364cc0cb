// CDlgSysSetting: the system settings (template 114): a tab strip with the appearance page and a
// page of general switches: start with the desktop session, hide to the tray icon on close. The
// frame opens it from the Options commands; OK applies both pages, Cancel and the window's close
// leave everything as it was. By the keys: Tab walks the tabs, the page and OK and Cancel; the
// arrows (on the tabs) or Ctrl+Tab change the page; Space clicks; Return and Escape do nothing.
#pragma once

#include <functional>

#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/TabCtlBarEx.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "shell/app/DlgDefaultSetting.h"

// The auto-start calls the dialog makes; an empty member makes the program's own (AutoRun.h).
struct SysSettingAutoStart {
  std::function<BOOL()> findStartupShortcutToSelf;
  std::function<BOOL(const CString& name)> hasRunValue;
  std::function<BOOL(const CString& name)> ensureRunValue;
  std::function<BOOL(const CString& name)> deleteRunValue;
  std::function<BOOL(const CString& name)> createStartupShortcut;
  std::function<BOOL(const CString& name)> deleteStartupShortcuts;
  std::function<BOOL()> enableDebugPrivilege;
};
// Tests replace the calls; an empty set restores the program's.
void SetSysSettingAutoStart(const SysSettingAutoStart& calls);

class CDlgSysSetting : public CDialog {
 public:
  static constexpr UINT kTemplateId = 114;
  static constexpr UINT kTabId = 1033;
  static constexpr UINT kAutoRunId = 8030, kTrayId = 8031;
  static constexpr UINT WM_SETTINGS_OK = 0x613, WM_SETTINGS_CANCEL = 0x614, WM_SETTINGS_TAB = 0x61C;
  static constexpr UINT WM_AUTORUN_BOX = 0x626, WM_TRAY_BOX = 0x627;
  static constexpr int kWidth = 410, kHeight = 350;

  explicit CDlgSysSetting(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Tab 0 the appearance page, tab 1 the two switches. The keyboard in a control hidden so goes
  // to the tabs.
  void ShowTab(int index);
  // Apply both pages in their order, then IDOK.
  void Apply();

  CTabCtlBarEx m_tabBar;
  CDlgDefaultSetting m_page;
  CMySkinCheckBox m_chkAutoRun;
  CMySkinCheckBox m_chkTray;
  CPngButtonEx m_btnOk;
  CPngButtonEx m_btnCancel;
  CFont m_fontTitle;  // 14 px
  CFont m_font;       // 13 px
  int m_bAutoRun = 0;
  int m_bTray = 0;

 private:
  void Layout();
  void OnPaint(CDC& dc, const CRect& client);
};

// Opens the settings modally over `parent` (null: none); the frame's Options commands call it.
INT_PTR RunSysSettingDialog(CWnd* parent);
