// The order and position panel's shared texts and colours: side and product names, the deal
// reason texts, the sign colour of money. The panel's lists and summaries and the mini window
// use them. User-interface thread.
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// Text 23558 for direction 1 (buy), text 23561 for any other.
CString DirectionText(int direction);
// The product's name in the product-name mode of the configuration.
CString ProductShortName(const std::string& symbol);
// Reasons 1, 2 and 4 open a position; 8, 16, 32, 64, 128 and 160 close one.
bool IsOpeningReason(int reason);
bool IsClosingReason(int reason);
// The deals list's type text of a reason: 1, 8, 64, 128, 160 text 15093; 2 8821; 4 8818;
// 16 29279; 32 29282; others empty.
CString DealReasonText(int reason);
// Text 7600 for an opening reason, "平" for the others.
CString DealOpenCloseText(int reason);
// The side a deal shows in the deals list: its own for an opening reason, the opposite for a
// closing one (the side of the position it closed). 1 buy, 2 sell.
int DealShownDirection(int direction, int reason);
// The sign colour of money: the rise colour above +0.001, the fall colour below -0.001, palette
// entry 174 between (rise and fall by the user's up/down colour mode).
COLORREF GetProfitColor(double value);
// The same with the threshold exactly 0 (the panel's re-colouring of the signed columns).
COLORREF SignColour(double value);
// Points per price unit of a symbol: truncate(10^digits) / its point unit (0 for a unit of 0).
unsigned PointsPerPriceUnit(int digits, unsigned unit);
// A price level within 20 points of the market price `close` (distances rounded to 4 decimals at
// float precision, as the order dialogs judge them).
bool IsNearLevel(unsigned pointsPerUnit, double close, double level);
// The order price cell's status flag: off for a buy limit (type 2, direction 1) and a sell stop
// (type 4, other direction), on for every other order.
bool PendingStatusFlag(int type, int direction);
// A stop level of a pending order: empty when unset, the points in points mode (1 for 0 points),
// else the price with the digits.
CString StopLevelText(double value, WORD points, BYTE pointsFlag, int digits);
// A Return key message (key down, key up or its character): what the trade dialogs swallow so
// that Return never ends them. Other messages with a WPARAM of 13 are not keys and pass.
struct MSG;
bool IsReturnKeyMessage(const MSG& msg);
// The id a row shows as decimal text (0 for none).
DWORD RowId(const CString& text);

class CTradeData;

// What the panel's lists all reach for: the trade store, a palette entry, money with two
// decimals, and a wide text as the store's GBK bytes.
namespace indent {
CTradeData& Store();
COLORREF Palette(int entry);
CString Money(double value);
std::string Narrow(const CString& text);
}  // namespace indent
