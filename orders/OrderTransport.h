// IOrderTransport: where the order dialogs' requests leave for the trade server. By default the
// trading controller's session; tests register a recorder. User-interface thread.
#pragma once

#include "platform/wire/SessionRecords.h"

class IOrderTransport {
 public:
  virtual ~IOrderTransport() = default;
  // A new market or pending order, a one-click order or a close; returns at once.
  virtual void PendOrder(const VRM2_DATA_ORDER& order) = 0;
  // The modification of the pending order order.refId; returns at once.
  virtual void UpdateOrder(const VRM2_DATA_ORDER& order) = 0;
  // A position's new stop-loss and take-profit; returns at once.
  virtual void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId) = 0;
};

// Null restores the controller's session. The object must outlive its registration.
void SetOrderTransport(IOrderTransport* transport);
// The registered transport; without one, the controller's session (requests are dropped while
// there is no controller or session: the dialog's own time-out then reports them).
IOrderTransport& GetOrderTransport();
