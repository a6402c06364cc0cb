// CDlgSetWeb: the proxy settings of the trading connection (type, address, port, user, password),
// kept in section "SetWeb" of the environment's server settings file, which every connect reads
// again. Modal; Return and Escape close nothing.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgSetWeb : public CDialog {
 public:
  static constexpr UINT kTemplateId = 1577;
  static constexpr UINT kTypeList = 993;
  static constexpr UINT kAddress = 1310;
  static constexpr UINT kPort = 1312;
  static constexpr UINT kUser = 986;
  static constexpr UINT kPassword = 1313;
  static constexpr UINT kBrowserRadio = 1317;
  static constexpr UINT kCustomRadio = 1318;
  static constexpr UINT kOk = 1314;
  static constexpr UINT kCancel = 1315;
  static constexpr UINT kSave = 1316;

  explicit CDlgSetWeb(CWnd* parent = nullptr);
  static void RegisterTemplates();

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Writes section "SetWeb" as the controls show it (nWebType, nType, Addr, Port, Name,
  // Password, as typed). A server file this writes first is readable by its owner only: it holds
  // the proxy password in plain text.
  void SaveSettings();
  // The four edits follow the type list: enabled for a proxy type other than 0.
  void EnableEdits();

  int m_nMode = 1;  // 0 the browser's settings, 1 the custom ones (always shown)
  // Opened before a login (the login window): the environment is not chosen yet, so the settings
  // go to the server files of both environments.
  bool m_bAllEnvironments = false;
};
