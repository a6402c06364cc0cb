// The controller's session handlers (connect, login, failover, kick-out; callbacks, notices;
// timers, data updates, the dispatcher; real/demo switching; downloads). They are filled by the
// work on each of those areas; until then a message reaches an empty handler.
#include "trading/PellantDlg.h"

#include "platform/wire/SessionMessages.h"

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
void CPellantDlg::OnConnect(int, LPARAM) {}
void CPellantDlg::OnDisconnect(int) {}
void CPellantDlg::OnLogin(int session, LPARAM lParam) {
  if (session == 0) delete reinterpret_cast<LoginInfoRecord*>(lParam);
}
void CPellantDlg::OnKickOut(WPARAM, LPARAM) {}
void CPellantDlg::OnTimer(UINT_PTR) {}
void CPellantDlg::OnKeepAliveMessage(WPARAM, LPARAM) {}
void CPellantDlg::OnDataUpdate(WPARAM, LPARAM) {}
void CPellantDlg::OnOrderRequest(WPARAM, LPARAM) {}
void CPellantDlg::OnDispatch(WPARAM, LPARAM) {}
void CPellantDlg::OnSpeedTestResult(WPARAM, LPARAM) {}
void CPellantDlg::OnDownloadFinished(WPARAM, LPARAM) {}
void CPellantDlg::OnRealDemoMessage(UINT, WPARAM, LPARAM) {}
void CPellantDlg::SwitchMiniMode() {}
void CPellantDlg::MiniProductAction() {}
void CPellantDlg::CheckSummarySwitch() {}
