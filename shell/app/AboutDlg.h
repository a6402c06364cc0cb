// CAboutDlg: the About dialog (template 100), shown by the About command. A plain dialog until
// the settings and About dialogs are built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CAboutDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 100;
  CAboutDlg();
};
