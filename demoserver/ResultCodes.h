// The result codes the demo broker answers with (the `ret` of a simple response, the result of a
// login). One table, codes 2 to 100; the terminal shows text 26000 + 3 x code for each. Documented
// in demoserver/README.md.
#pragma once

namespace demo {

enum ResultCode : int {
  kOk = 0,
  kUnknownRequest = 2,       // a command the server does not serve
  kInvalidRequest = 3,       // a request that does not decode or carries impossible values
  kNotLoggedIn = 5,          // the session has not logged in
  kNotYourAccount = 6,       // the request names another account or group
  kUnknownSymbol = 7,
  kSymbolNotTradable = 8,    // disabled, withdrawn, reference quotes only, or close only for a new order
  kMarketClosed = 9,         // outside the symbol's trading hours, or no price
  kHoliday = 10,             // the symbol is on holiday
  kVolumeTooSmall = 11,      // below the minimum, or a remainder below it
  kVolumeTooLarge = 12,      // above the maximum
  kAccountDisabled = 13,
  kVolumeOffStep = 15,       // not a multiple of the volume step
  kNoMoney = 16,             // not enough free margin
  kPriceChanged = 17,        // the broker's price lies outside the order's range
  kStopsWrongSide = 18,      // stop-loss or take-profit on the wrong side of the price
  kStopsTooClose = 19,       // stop-loss or take-profit nearer than StopLevel (or beyond MaxStopL)
  kUnknownOrder = 20,        // no such active pending order of the account
  kUnknownPosition = 21,     // no such open position of the account
  kCloseTooLarge = 22,       // a close of more lots than the position holds
  kInvalidPendingPrice = 23, // a pending price on the wrong side of the market or too near it
  kTooManyOrders = 24,       // the account holds as many pending orders as it may
  kRequestExpired = 25,      // a trading request older than the terminal's answer time-out
  kWrongLogin = 36,          // wrong account or password (final: the terminal does not retry)
};

// A short English text of the code, for simple-response comments and the log.
const char* ResultText(int code);

}  // namespace demo
