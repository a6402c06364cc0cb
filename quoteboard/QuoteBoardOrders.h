// IQuoteBoardOrders: the two order openers the quote board's tiles and grid call. The trade
// helpers register the real ones at start-up; until then, and in tests, a stand-in answers.
#pragma once

class IQuoteBoardOrders {
 public:
  virtual ~IQuoteBoardOrders() = default;
  // Opens the order entry of the product; direction 0 buy, 1 sell; never sends an order.
  virtual void OpenOrderDialog(int codeId, int direction, int volumeFlag) = 0;
  // Sends a one-click order of `volume` lots at the current price (direction 0 buy, 1 sell);
  // false when it was refused.
  virtual bool OpenOrderDialogAtPrice(int codeId, int direction, int range, double volume) = 0;
};

// The registered openers; without a registration a stand-in that logs and opens nothing.
IQuoteBoardOrders& QuoteBoardOrders();
// Registers the openers (null restores the stand-in). Start-up and tests; UI thread.
void SetQuoteBoardOrders(IQuoteBoardOrders* orders);
