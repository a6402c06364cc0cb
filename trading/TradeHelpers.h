// Small helpers of the trading side that many windows call: price comparison by digits and the
// texts of server result codes and order results (in the language now set), and the product a
// position dialog opens for.
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

struct VRM2_DATA_SYMBOL;
struct VRM2_CHICANG_INDENT;
struct ProductEntry;
struct VRM2_DATA_ORDER;
class CTradeData;

// The Lexora text of the id in the language now set.
CString TradeText(UINT id);

// The question asked before a pending order is cancelled: which order it is (ticket, product,
// side and kind, lots, price at the product's digits), in the language now set.
CString PendingCancelQuestion(const VRM2_DATA_ORDER& order);

// The symbol's allowed price deviation in points for an account kind: kinds 0, 2 and 4 have
// their own, any other kind gets `other`.
WORD SymbolRangeOfAccountKind(const VRM2_DATA_SYMBOL& symbol, int accountKind, WORD other);

// True when a == b or they lie less than 10^-(digits+1) apart (digits above kMaxPriceDigits count
// as kMaxPriceDigits); negative digits give a tolerance of 10^(-digits-1).
bool PriceEquals(int digits, double a, double b);
// The price at `digits` decimals (at most kMaxPriceDigits) as the broker books a level sent to it:
// the nearest unit of 10^-digits, a half away from zero (a half that binary fractions carry a hair
// under or over counts as a half); a price too large to carry a fraction at that scale comes back
// as it is. Every level a dialog sends goes through it first.
double RoundToPriceUnit(int digits, double price);
// Whether two levels stand on the same unit of 10^-digits once each is rounded as the broker books.
bool SamePriceUnit(int digits, double a, double b);
// The levels a stop or a pending price may take on one side of `reference`: from `nearest` to
// `farthest` away from it, above it when `above`. No price lies at or below zero: a band reaching
// there starts at the smallest price of `digits` decimals (one unit of the last digit).
void PriceLevelBand(bool above, double reference, double nearest, double farthest, int digits, double* lower,
                    double* upper);

// The text of a server result code followed by "(code)"; only "(code)" for a code without a text.
CString GetErrorText(int code);
// The result a dialog shows when the session that would carry its request's answer is gone (the
// connection dropped, or the user logged out): the order may or may not have been carried out.
constexpr int kResultUnknown = -3;
// Its title and its text, in the program's language; the text in the words of the request's kind
// (requestkind: a market order may have been filled, a close may have closed the position...).
CString ResultUnknownTitle();
CString ResultUnknownText(int kind = 1);
// What the lists of the next login showed of such a request: executed, or not executed; and a
// request withdrawn before it was sent because the connection dropped.
constexpr int kResultLostExecuted = -4;
constexpr int kResultLostNotExecuted = -5;
constexpr int kResultNotSent = -6;
// Whether a result is one of the four above (shown without a server code).
bool IsConnectionResult(int code);
// The title and the text of those results (the ticket of an executed one), the text in the words
// of the request's kind.
CString ConnectionResultTitle(int code);
CString ConnectionResultText(int code, DWORD ticket, int kind = 1);
// The result and ticket a dialog shows for a lost request's outcome (unknown stays unknown).
int ConnectionResultOf(int outcomeState);
// The picture a result page shows beside its title: 0 the tick (done, or a lost request found
// executed), 1 the failure (refused, not executed, not sent), 2 the waiting sign (no answer in time,
// or a lost request whose outcome is not known yet). `succeeded`: the request was answered done.
int ResultPictureOf(bool succeeded, int code);
// The title (into `title`) and the text of a result code, each followed by "(code)".
CString GetErrorTexts(int code, CString* title);
// The text of an order result kind: 0, 2, 3 and 405 have their own, any other the general one.
CString GetOrderResultText(int kind);

// The product of a position: its own, else the store's product for its mapped symbol. Null while
// the products are still loading; the user is then told so in a message box over `owner`.
ProductEntry* PositionProductOrLoadingMessage(const VRM2_CHICANG_INDENT& position, HWND owner);
// The store's product of position `key`, whose symbol maps to `name`: found by the name, else the
// one the position as listed now links. For windows that stay in view across a new login (which
// replaces the store's products): they keep the names and look the product up on every use. Null
// while the products are not loaded.
ProductEntry* FindPositionProduct(const CTradeData& store, const std::string& name, const CString& key);
