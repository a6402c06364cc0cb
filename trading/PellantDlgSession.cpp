// The controller's session handlers (connect, login, failover, kick-out; callbacks, notices;
// timers, data updates, the dispatcher; real/demo switching; downloads). They are filled by the
// work on each of those areas; until then a message reaches an empty handler.
#include "trading/PellantDlg.h"

void CPellantDlg::OpenSession() { m_nAutoReconnect = 0; }
void CPellantDlg::StopSessions() {
  StopSession(0);
  StopSession(1);
}
void CPellantDlg::StopSession(int session) {
  if (session < 0 || session > 1) return;
  m_nSessionState[session] = 0;
}
void CPellantDlg::CloseSessions() { StopSessions(); }
void CPellantDlg::LogoutAndClose() { OnClose(); }

void CPellantDlg::OnStartConnect(WPARAM) {}
void CPellantDlg::OnConnected(int) {}
void CPellantDlg::OnConnectFailed(int) {}
void CPellantDlg::OnLoginAnswer(int, LPARAM) {}
void CPellantDlg::OnKickOut(WPARAM, LPARAM) {}
void CPellantDlg::OnStatusText(LPARAM) {}
void CPellantDlg::OnPushNotice(WPARAM, LPARAM) {}
void CPellantDlg::OnTimer(UINT_PTR) {}
void CPellantDlg::OnKeepAlive(WPARAM, LPARAM) {}
void CPellantDlg::OnDataUpdate(WPARAM, LPARAM) {}
void CPellantDlg::OnOrderRequest(WPARAM, LPARAM) {}
void CPellantDlg::OnDataArrived(WPARAM, LPARAM) {}
void CPellantDlg::OnSpeedTestResult(WPARAM, LPARAM) {}
void CPellantDlg::OnDownloadFinished(WPARAM, LPARAM) {}
void CPellantDlg::OnRealDemoMessage(UINT, WPARAM, LPARAM) {}
void CPellantDlg::SwitchMiniMode() {}
void CPellantDlg::MiniProductAction() {}
void CPellantDlg::CheckSummarySwitch() {}
