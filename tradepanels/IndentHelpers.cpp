/*
 * Turns raw trade values into what the lists show: reason codes into words and a side, amounts
 * into colours, prices into distances in points. The opening-reason test decides both the
 * open/close word and the shown side. No state is kept here; settings are read from the shared
 * instances when a function is called.
 */
#include "tradepanels/IndentHelpers.h"

#include <cmath>

#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/WndTypes.h"
#include "trading/TradeData.h"

CString DirectionText(int direction) { return LoadTextRes(direction == 1 ? 23558 : 23561); }

CString ProductShortName(const std::string& symbol) {
  return CTradeData::GetInstance()->GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), symbol);
}

bool IsOpeningReason(int reason) { return reason == 1 || reason == 2 || reason == 4; }

// Codes are compared whole, not as bit flags: 160 is 128 + 32 and still needs its own test. A code
// such as 0 neither opens nor closes.
bool IsClosingReason(int reason) {
  return reason == 8 || reason == 16 || reason == 32 || reason == 64 || reason == 128 || reason == 160;
}

CString DealReasonText(int reason) {
  switch (reason) {
    case 1:
    case 8:
    case 64:
    case 128:
    case 160: return LoadTextRes(15093);
    case 2: return LoadTextRes(8821);
    case 4: return LoadTextRes(8818);
    case 16: return LoadTextRes(29279);
    case 32: return LoadTextRes(29282);
    default: return CString();
  }
}

CString DealOpenCloseText(int reason) { return IsOpeningReason(reason) ? LoadTextRes(7600) : LanguageText(u"平", u"平", u"Close"); }

// A sell (2) with closing reason 8 compares false with false and gives 1; a buy with reason 8
// gives 2.
int DealShownDirection(int direction, int reason) {
  const bool buy = direction == 1;
  return IsOpeningReason(reason) == buy ? 1 : 2;
}

COLORREF SignColour(double value) {
  const CColorManager* colours = CColorManager::GetInstance();
  const BOOL redIsUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
  if (value > 0) return colours->GetRiseColor(redIsUp);
  if (value < 0) return colours->GetFallColor(redIsUp);
  return colours->GetColor(174);
}

COLORREF GetProfitColor(double value) { return SignColour(value > 0.001 ? 1 : value < -0.001 ? -1 : 0); }

// Two digits and a unit of 10 give 100 / 10 = 10; a unit above 10^digits gives 0.
unsigned PointsPerPriceUnit(int digits, unsigned unit) {
  return unit == 0 ? 0 : unsigned(std::trunc(std::pow(10.0, digits))) / unit;
}

// At 10 points per unit, a level 1.5 away is 15 points and near, 2.1 away is 21 and not; the
// tolerance keeps exactly 20 near.
bool IsNearLevel(unsigned pointsPerUnit, double close, double level) {
  const float distance = RoundFloat(4, float(double(pointsPerUnit) * std::fabs(close - level)));
  return double(distance) - double(RoundFloat(4, 20.0f)) <= 0.00001;
}

bool IsReturnKeyMessage(const MSG& msg) {
  const bool key = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR;
  return key && msg.wParam == 13;
}

// Parsing as 64 bits lets an id above 2147483647, such as 3000000000, survive.
DWORD RowId(const CString& text) { return DWORD(_wtoi64(text)); }

namespace indent {
CTradeData& Store() { return *CTradeData::GetInstance(); }
COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
CString Money(double value) { return FormatString(u"%.2f", RoundToDigits(value, 2)); }
std::string Narrow(const CString& text) { return WideToGbk(text.Str()); }
}  // namespace indent
