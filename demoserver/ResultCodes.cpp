/*
 * Turns the broker's result codes into short English words through one switch, with no state and
 * no log of its own.
 */
#include "demoserver/ResultCodes.h"

namespace demo {

// Takes a plain int, so a code added to the enum without a case here brings no compiler warning
// and reads "error". The results are string literals, so callers may keep the pointer and never
// get null.
const char* ResultText(int code) {
  switch (code) {
    case kOk: return "ok";
    case kUnknownRequest: return "unknown request";
    case kInvalidRequest: return "invalid request";
    case kNotLoggedIn: return "not logged in";
    case kNotYourAccount: return "not your account";
    case kUnknownSymbol: return "unknown symbol";
    case kSymbolNotTradable: return "symbol not tradable";
    case kMarketClosed: return "market closed";
    case kHoliday: return "holiday";
    case kVolumeTooSmall: return "volume below the minimum";
    case kVolumeTooLarge: return "volume above the maximum";
    case kAccountDisabled: return "account disabled";
    case kVolumeOffStep: return "volume off the step";
    case kNoMoney: return "not enough free margin";
    case kPriceChanged: return "price outside the range";
    case kStopsWrongSide: return "stops on the wrong side";
    case kStopsTooClose: return "stops too close";
    case kUnknownOrder: return "unknown order";
    case kUnknownPosition: return "unknown position";
    case kCloseTooLarge: return "close volume above the position";
    case kInvalidPendingPrice: return "invalid pending price";
    case kTooManyOrders: return "too many pending orders";
    case kRequestExpired: return "expired";
    case kWrongLogin: return "wrong account or password";
    // Reached by numbers the enum leaves out, such as 4 or 14.
    default: return "error";
  }
}

}  // namespace demo
