// OrderDialogServices: what the order dialogs ask of the trading controller and the trade panels
// after a result: panel refreshes, the lists re-requested after a time-out, the deposit page, the
// trade summary lines and the order panel's first grid rows. The defaults reach the controller
// where it offers the work; tests register a recorder. User-interface thread.
#pragma once

#include "platform/win/String.h"

class OrderDialogServices {
 public:
  virtual ~OrderDialogServices() = default;
  // The order panel refreshed after an order (its orders page) or a position change (positions).
  virtual void ShowIndentAfterOrder();
  virtual void ShowIndentAfterClose();
  // The order panel restored, shown, docked and raised.
  virtual void BringIndentForward();
  // Every order and position list requested again (after a time-out).
  virtual void RequestAllIndentList();
  // The account web page named by the menu text ("存款": deposit).
  virtual void OpenAccountMenuPage(const CString& menuText);
  // The trade summary: whether it is on, a line added (flag 1), the market result's line as the
  // controller's status text.
  virtual bool IsSummaryEnabled();
  virtual void AppendSummaryLine(const CString& line, int flag);
  virtual void SetStatusText(const CString& text);
  // The account text of the message lines.
  virtual CString GetLoginAccount();
  // The text of a cell of the order panel's pending-orders grid (grid 0) or its real-time
  // messages grid (grid 1); empty while there is no panel.
  virtual CString GetPanelItemText(int grid, int row, int column);
  // The controller's band flag: with quick close on and the flag clear, a close goes without band.
  virtual bool BandFlag();
  // The controller's busy prompt is open; raising it.
  virtual bool IsBusyPromptOpen();
  virtual void BringBusyPromptToTop();
};

// Null restores the defaults. The object must outlive its registration.
void SetOrderDialogServices(OrderDialogServices* services);
OrderDialogServices& GetOrderDialogServices();
