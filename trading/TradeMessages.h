// The window messages and timer ids of the trading controller (their numbers are the program's
// own and never change).
#pragma once

#include "platform/win/WinMessages.h"

namespace trademsg {
constexpr UINT kReconnectClicked = 0x58E;  // the reconnect button was clicked
constexpr UINT kStatusText = 0x58F;        // lParam: a heap CString to show in a message box
constexpr UINT kShowController = 0x590;
constexpr UINT kStartConnect = 0x591;      // start connecting session 0 (wParam 0)
constexpr UINT kKeepAlive = 0x592;
constexpr UINT kConnect0 = 0x594;          // session 0 connect result: lParam 0 connected, 1 failed
constexpr UINT kDisconnect0 = 0x595;       // session 0 lost
constexpr UINT kLoginInfo0 = 0x596;        // lParam: a heap LoginInfoRecord
constexpr UINT kKickOut = 0x597;
constexpr UINT kConnect1 = 0x5B9;          // session 1 connect result
constexpr UINT kDisconnect1 = 0x5BA;
constexpr UINT kLoginResult1 = 0x5BB;
constexpr UINT kDataArrived = 0x5C7;
constexpr UINT kPushNotice = 0x5C8;        // lParam: a notice buffer of the session library
constexpr UINT kPushClose = 0x5F4;         // wParam: the notice pop-up's window handle
constexpr UINT kDataChanged = 0x401;       // WM_USER + 1, wParam the kind
constexpr UINT kLoginNotify = 0x46B;       // to the login window
constexpr UINT kOrderRequest = 0x46F;
constexpr UINT kDownloadFinished = 0x4C8;
constexpr UINT kSpeedTestResult = 0x4DE;
constexpr UINT kPaneCommand = 0x66C;       // to the pane manager: 1 float, 2 dock, 3 close
constexpr UINT kPaneRequest = 0x71F;
constexpr UINT kTradeLog = 0x1081;         // wParam: a TradeMessage, sent
constexpr UINT kRealDemoStep0 = 0x7F0;
constexpr UINT kRealDemoStep1 = 0x7F1;
constexpr UINT kRealDemoStep2 = 0x7F2;
constexpr UINT kSwitchLogin0 = 0x14CD;
constexpr UINT kSwitchLogin1 = 0x14CE;
constexpr UINT kRealDemoResult0 = 0x2215;
constexpr UINT kRealDemoResult1 = 0x2216;
constexpr UINT kRealDemoAccounts = 0x2217;
constexpr UINT kRealDemoResult3 = 0x2218;
constexpr UINT kQueryDragIcon = 0x37;
constexpr UINT kCommandNoOp = 43993;

// Timer ids of the controller.
constexpr UINT_PTR kTimerQuotes = 100;
constexpr UINT_PTR kTimerServerTimeRequest = 101;
constexpr UINT_PTR kTimerClock = 103;
constexpr UINT_PTR kTimerLoginTimeout = 200;
constexpr UINT_PTR kTimerMsgSvrLogin = 201;
constexpr UINT_PTR kTimerReconnect = 203;
constexpr UINT_PTR kTimerKeepAlive0 = 204;
constexpr UINT_PTR kTimerKeepAlive1 = 205;
constexpr UINT_PTR kTimerMsgSvrReconnect = 206;
constexpr UINT_PTR kTimerLiveRoom = 300;
constexpr UINT_PTR kTimerMsgSvrToken = 301;
constexpr UINT_PTR kTimerDeviceRegistration = 310;
// The requests a lost session carried away, told over the main frame once the lists are in.
constexpr UINT_PTR kTimerLostRequests = 311;
constexpr UINT_PTR kTimerSecond = 401;
constexpr UINT_PTR kTimerLoginSettle = 501;
}  // namespace trademsg

// Session states of the controller (per session).
namespace sessionstate {
constexpr int kIdle = 0;
constexpr int kConnecting = 1;
constexpr int kConnected = 2;
constexpr int kLoggedIn = 3;
}  // namespace sessionstate
