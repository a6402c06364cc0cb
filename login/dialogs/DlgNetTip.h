// CDlgNetTip: the network tip balloon near the main frame's lower right corner; owned by the
// login-window holder, created once the main frame exists. Empty until it is built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgNetTip : public CDialog {};
