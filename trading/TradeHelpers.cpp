#include "trading/TradeHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/CodePage.h"
#include "platform/lexora/TextRes.h"
#include "platform/wire/SessionRecords.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"

namespace {

double PowerOfTen(int n) {
  double result = 1, base = 10;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

CString TradeHelpersText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

// The title id of a code (its text id is the next one), 0 for a code without texts; `fallback`
// tells whether an empty title falls back to the general table.
UINT TitleIdOf(int code, bool* fallback) {
  *fallback = false;
  switch (code) {
    case 1: *fallback = true; return 10012;
    case 13: *fallback = true; return 10003;
    case 14: *fallback = true; return 10015;
    case 102: return 26186;
    case 105: return 26315;
    case 108:
    case 109: return 26318;
    default: break;
  }
  if ((code >= 2 && code <= 12) || (code >= 15 && code <= 100)) return UINT(26000 + 3 * code);
  return 0;
}

CString TradeHelpersWithCode(const CString& text, int code) {
  CString out = text;
  out.AppendFormat(u"(%d)", code);
  return out;
}

}  // namespace

bool PriceEquals(int digits, double a, double b) {
  // A value equals itself whatever the tolerance: beside a large price a tolerance finer than the
  // double's own step would otherwise vanish in the sum.
  if (a == b) return true;
  const double tolerance =
      digits >= 0 ? 1.0 / PowerOfTen(std::min(digits, kMaxPriceDigits) + 1) : PowerOfTen(-digits - 1);
  return std::fabs(a - b) < tolerance;
}

double RoundToPriceUnit(int digits, double price) {
  const double scale = PowerOfTen(std::clamp(digits, 0, kMaxPriceDigits));
  const double scaled = std::fabs(price) * scale;
  // From 2^52 units on a double holds whole units only: the price is on its unit already (and
  // scaling it back could overflow).
  if (!(scaled < 0x1p52)) return price;
  // Far above the noise of a price's binary fraction at these scales, far below a tenth of a unit.
  constexpr double kHalfSlack = 1e-6;
  const double units = std::floor(scaled + 0.5 + kHalfSlack);
  return std::copysign(units / scale, price);
}

bool SamePriceUnit(int digits, double a, double b) {
  const double unit = 1.0 / PowerOfTen(std::clamp(digits, 0, kMaxPriceDigits));
  return std::fabs(RoundToPriceUnit(digits, a) - RoundToPriceUnit(digits, b)) < unit / 2;
}

void PriceLevelBand(bool above, double reference, double nearest, double farthest, int digits, double* lower,
                    double* upper) {
  *lower = above ? reference + nearest : reference - farthest;
  *upper = above ? reference + farthest : reference - nearest;
  *lower = std::max(*lower, 1.0 / PowerOfTen(std::clamp(digits, 0, kMaxPriceDigits)));
}

CString GetErrorText(int code) {
  bool fallback = false;
  UINT id = TitleIdOf(code, &fallback);
  if (!id) return TradeHelpersWithCode(CString(), code);
  CString text = TradeHelpersText(id);
  if (text.IsEmpty() && fallback) text = TradeHelpersText(UINT(26000 + 3 * code));
  return TradeHelpersWithCode(text, code);
}

CString ResultUnknownTitle() { return TradeHelpersText(65614); }
CString ResultUnknownText(int kind) {
  switch (kind) {
    case 3: return TradeHelpersText(65707);  // a new pending order
    case 4: return TradeHelpersText(65710);  // a change of a pending order
    case 5: return TradeHelpersText(65713);  // a close
    case 7: return TradeHelpersText(65716);  // stops
    default: return TradeHelpersText(65617);  // a market order
  }
}

bool IsConnectionResult(int code) {
  return code == kResultUnknown || code == kResultLostExecuted || code == kResultLostNotExecuted || code == kResultNotSent;
}

CString ConnectionResultTitle(int code) {
  switch (code) {
    case kResultLostExecuted: return TradeHelpersText(65638);
    case kResultLostNotExecuted: return TradeHelpersText(65644);
    case kResultNotSent: return TradeHelpersText(65632);
    default: return ResultUnknownTitle();
  }
}

CString ConnectionResultText(int code, DWORD ticket, int kind) {
  // A change (of a pending order, a position's stops, a position by its close) leaves the lists
  // showing no change when it was not executed; a new order leaves nothing in them.
  const bool change = kind == 4 || kind == 5 || kind == 7;
  switch (code) {
    case kResultLostExecuted:
      return FormatString(TradeHelpersText(kind == 5 ? 65722 : 65641).GetString(), unsigned(ticket));
    case kResultLostNotExecuted: return TradeHelpersText(change ? 65719 : 65647);
    case kResultNotSent: return TradeHelpersText(65635);
    default: return ResultUnknownText(kind);
  }
}

int ConnectionResultOf(int outcomeState) {
  return outcomeState == 1   ? kResultLostExecuted
         : outcomeState == 2 ? kResultLostNotExecuted
         : outcomeState == 3 ? kResultNotSent
                             : kResultUnknown;
}

int ResultPictureOf(bool succeeded, int code) {
  if (succeeded || code == kResultLostExecuted) return 0;
  return code == -2 || code == kResultUnknown ? 2 : 1;
}

CString GetErrorTexts(int code, CString* title) {
  bool fallback = false;
  UINT id = TitleIdOf(code, &fallback);
  CString head, text;
  if (id) {
    head = TradeHelpersText(id);
    text = TradeHelpersText(id + 1);
    if (head.IsEmpty() && fallback) {
      head = TradeHelpersText(UINT(26000 + 3 * code));
      text = TradeHelpersText(UINT(26001 + 3 * code));
    }
  }
  if (title) *title = TradeHelpersWithCode(head, code);
  return TradeHelpersWithCode(text, code);
}

CString GetOrderResultText(int kind) {
  switch (kind) {
    case 0: return TradeHelpersText(30915);
    case 2: return TradeHelpersText(32030);
    case 3: return TradeHelpersText(30921);
    case 405: return TradeHelpersText(30918);
    default: return TradeHelpersText(10027);
  }
}

CString TradeText(UINT id) { return TradeHelpersText(id); }

CString PendingCancelQuestion(const VRM2_DATA_ORDER& order) {
  const CTradeData* store = CTradeData::GetInstance();
  const std::string symbol = WideToGbk(order.symbol.Str());
  const CString name = store->GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), symbol);
  CString side = TradeHelpersText(order.direction == 1 ? 23558 : 23561);
  if (order.type == 2 || order.type == 4) {
    // "Buy Limit" in English, "买入限价" in Chinese.
    if (CTextRes::GetInstance()->GetLangType() == 2) side += u' ';
    side += TradeHelpersText(order.type == 2 ? 12042 : 8818);
  }
  const int digits = store->GetDigits(store->MapProductName(symbol));
  const CString price = FormatString(FormatString(u"%%.%df", digits < 0 ? 0 : digits).GetString(), order.price);
  const CString format = TradeHelpersText(31016);
  if (format.IsEmpty()) return TradeHelpersText(31015);
  CString details;
  details.Format(format.GetString(), FormatString(u"%u", order.id).GetString(), name.GetString(), side.GetString(),
                 FormatString(u"%.2f", order.volume).GetString(), price.GetString());
  return TradeHelpersText(31015) + u"\n" + details;
}

WORD SymbolRangeOfAccountKind(const VRM2_DATA_SYMBOL& symbol, int accountKind, WORD other) {
  switch (accountKind) {
    case 0: return symbol.uRange_;
    case 2: return symbol.uRangeKind2;
    case 4: return symbol.uRangeKind4;
    default: return other;
  }
}

ProductEntry* PositionProductOrLoadingMessage(const VRM2_CHICANG_INDENT& position, HWND owner) {
  CTradeData& store = *CTradeData::GetInstance();
  ProductEntry* product = position.product;
  if (!product) product = store.FindProduct(store.MapProductName(position.symbol));
  if (!product) GetTradeShellServices().ShowMessageBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."), 0, owner);
  return product;
}

ProductEntry* FindPositionProduct(const CTradeData& store, const std::string& name, const CString& key) {
  if (key.IsEmpty()) return nullptr;
  if (ProductEntry* found = store.FindProduct(name)) return found;
  const VRM2_CHICANG_INDENT* listed = store.FindPositionEntry(key);
  return listed ? listed->product : nullptr;
}
