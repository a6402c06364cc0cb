// CDlgNetTip: the network tip balloon near the main frame's lower right corner; owned by the
// login-window holder, created once the main frame exists. Its own look is still to be built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgNetTip : public CDialog {
 public:
  // Shows the tip without taking the focus (show 1) or hides it (0); nothing without a window.
  // The delayed hide of a shown tip comes with the tip's own work.
  void ShowTip(int show, int delayHide) {
    (void)delayHide;
    if (m_hWnd) ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  }
};
