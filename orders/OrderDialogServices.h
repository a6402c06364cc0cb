// OrderDialogServices: what the order dialogs ask of the trading controller and the trade panels
// after a result: panel refreshes, the lists re-requested after a time-out, the deposit page, the
// trade summary lines and the order panel's first grid rows. The trading controller registers
// its implementation at start-up. User-interface thread.
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include "platform/win/String.h"

class OrderDialogServices {
 public:
  virtual ~OrderDialogServices() = default;
  // The order panel refreshed after an order (its orders page) or a position change (positions).
  virtual void ShowIndentAfterOrder() = 0;
  virtual void ShowIndentAfterClose() = 0;
  // The order panel restored, shown, docked and raised.
  virtual void BringIndentForward() = 0;
  // Every order and position list requested again (after a time-out).
  virtual void RequestAllIndentList() = 0;
  // The account web page named by the menu text ("存款": deposit).
  virtual void OpenAccountMenuPage(const CString& menuText) = 0;
  // The trade summary: whether it is on, a line added (flag 1), the market result's line as the
  // controller's status text.
  virtual bool IsSummaryEnabled() = 0;
  virtual void AppendSummaryLine(const CString& line, int flag) = 0;
  virtual void SetStatusText(const CString& text) = 0;
  // The account text of the message lines.
  virtual CString GetLoginAccount() = 0;
  // The text of a cell of the order panel's pending-orders grid (grid 0) or its real-time
  // messages grid (grid 1); empty while there is no panel.
  virtual CString GetPanelItemText(int grid, int row, int column) = 0;
  // The controller's band flag: with quick close on and the flag clear, a close goes without band.
  virtual bool BandFlag() = 0;
  // The controller's busy prompt is open; raising it.
  virtual bool IsBusyPromptOpen() = 0;
  virtual void BringBusyPromptToTop() = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no panel, false, empty texts).
void SetOrderDialogServices(OrderDialogServices* services);
OrderDialogServices& GetOrderDialogServices();

// The program's answers: the trading controller and its order panel (g_pPellantDlg), the trading
// store's login account. RegisterOrderDialogServices registers one at start-up.
class ControllerOrderServices : public OrderDialogServices {
 public:
  void ShowIndentAfterOrder() override;
  void ShowIndentAfterClose() override;
  void BringIndentForward() override;
  void RequestAllIndentList() override;
  void OpenAccountMenuPage(const CString& menuText) override;
  bool IsSummaryEnabled() override;
  void AppendSummaryLine(const CString& line, int flag) override;
  void SetStatusText(const CString& text) override;
  CString GetLoginAccount() override;
  CString GetPanelItemText(int grid, int row, int column) override;
  bool BandFlag() override;
  bool IsBusyPromptOpen() override;
  void BringBusyPromptToTop() override;
};
void RegisterOrderDialogServices();
