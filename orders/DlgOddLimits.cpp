// The new-order dialog's price arithmetic and input aids: stop limits from the product's stop
// level, the values a switched-on stop receives, points mode and its conversions, the limit
// texts, the default pending price and its bands, the band checks that colour and refuse, the
// arrow keys, spin steps, lot presets, pending-kind radios and the stop edits' placeholder.
#include <algorithm>
#include <cmath>

#include "core/CommonHelpers.h"
#include "orders/DlgOdd.h"
#include "platform/win/CrtNumbers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/qt/SystemInfo.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"

namespace {

// The value goes through float before rounding, so precision is lost; the conversions and the stop
// edits' focus handler use the result just to ask whether a typed value amounts to zero.
double DlgOddLimitsRound4(double v) { return RoundFloat(4, float(v)); }

// Formats in two passes: with decimals 5 the inner call yields the pattern "%.5f", which the outer
// call then applies to the value.
CString FixedPoint(double v, int decimals) {
  return FormatString(FormatString(u"%%.%df", decimals).GetString(), v);
}

}  // namespace

// ---------------------------------------------------------------- stop limits

void CDlgOdd::GetStopLimits(BOOL buy, double* stopLoss, double* takeProfit, double* points, BOOL pending) {
  // A pending order measures its stops from the typed price, a market order from the ask for a buy
  // and the bid for a sell. Example: buy at 1.1000 with stop level 20 and point size 0.0001 gives
  // d = 0.0020, so the stop-loss limit is 1.0980 and the take-profit limit 1.1020.
  const double p = pending ? EditValue(m_editPrice) : (buy ? m_quote.ask : m_quote.bid);
  const double d = m_dStopLevel * m_dPointSize;
  *stopLoss = buy ? p - d : p + d;
  *takeProfit = buy ? p + d : p - d;
  // Callers that need just the two prices pass null here.
  if (points) *points = m_dStopLevel;
}

// Writes a side only when it is both asked for and switched on, and replaces whatever was typed
// there. In points mode the stop level itself is the distance written; otherwise it is the limit
// price from GetStopLimits.
void CDlgOdd::FillStopEdits(BOOL stopLoss, BOOL takeProfit) {
  double sl = 0, tp = 0;
  GetStopLimits(m_bBuy, &sl, &tp, nullptr, m_bPending);
  if (stopLoss && m_bStopLoss) {
    // The direction flag given to FormatPriceWithDigits is opposite for the two edits: it is true
    // for the limit lying above the reference, a sell's stop-loss or a buy's take-profit.
    m_editStopLoss.SetWindowTextW(m_bPointsMode ? FixedPoint(m_dStopLevel, GetPointsDecimals())
                                                : FormatPriceWithDigits(m_nDigits, !m_bBuy, sl));
  }
  if (takeProfit && m_bTakeProfit) {
    m_editTakeProfit.SetWindowTextW(m_bPointsMode ? FixedPoint(m_dStopLevel, GetPointsDecimals())
                                                  : FormatPriceWithDigits(m_nDigits, m_bBuy != 0, tp));
  }
}

// The check box is the source of the state and m_bStopLoss its copy. The edit must receive its new
// text before the estimates run, because they read the exit value back from the edit.
LRESULT CDlgOdd::OnStopLossSwitch() {
  m_bStopLoss = m_chkStopLoss.m_bChecked ? 1 : 0;
  m_editStopLoss.EnableWindow(m_bStopLoss);
  if (m_bStopLoss) FillStopEdits(1, 0);
  else m_editStopLoss.SetWindowTextW(m_strNotSet);
  // Both sides share one points box, so it stays usable while at least one of them is on.
  m_chkPoints.EnableButton(m_bStopLoss || m_bTakeProfit);
  m_chkPoints.Invalidate(FALSE);
  if (!m_bPending) UpdateStopRangeTexts();
  UpdateProfitEstimates();
  UpdatePendingProfitTexts();
  Invalidate(FALSE);
  return 0;
}

LRESULT CDlgOdd::OnTakeProfitSwitch() {
  m_bTakeProfit = m_chkTakeProfit.m_bChecked ? 1 : 0;
  m_editTakeProfit.EnableWindow(m_bTakeProfit);
  if (m_bTakeProfit) FillStopEdits(0, 1);
  else m_editTakeProfit.SetWindowTextW(m_strNotSet);
  m_chkPoints.EnableButton(m_bStopLoss || m_bTakeProfit);
  m_chkPoints.Invalidate(FALSE);
  if (!m_bPending) UpdateStopRangeTexts();
  UpdateProfitEstimates();
  UpdatePendingProfitTexts();
  Invalidate(FALSE);
  return 0;
}

// Changes the unit of both stop edits and rewrites what they hold to match. The converters test
// the check box itself, so each returns at once if called while the box is in the other state.
LRESULT CDlgOdd::OnPointsModeSwitch() {
  m_bPointsMode = m_chkPoints.m_bChecked ? 1 : 0;
  SetStopEditLimits();
  if (m_bPointsMode) ConvertPricesToPoints();
  else ConvertPointsToPrices();
  if (!m_bPending) UpdateStopRangeTexts();
  Invalidate(FALSE);
  return 0;
}

// The reference of the conversions: the typed price for a pending order (direction by its
// kind), else the side's market price.
static double ConversionReference(CDlgOdd& d) {
  // This has a side effect: for a pending order it also sets m_bBuy from the kind, 0 and 2 being
  // buys. The converters must therefore call it before they read m_bBuy to choose a sign.
  if (d.m_bPending) {
    d.m_bBuy = (d.m_nPendingKind == 0 || d.m_nPendingKind == 2) ? 1 : 0;
    CString text;
    d.m_editPrice.GetWindowText(text);
    return _wtof(text);
  }
  return d.m_bBuy ? d.m_quote.ask : d.m_quote.bid;
}

// Turns each switched-on stop into its distance from the reference, positive on the side where
// that stop belongs. Example: a buy at 1.1000 with stop-loss 1.0950 and point size 0.0001 gives 50
// points; a stop-loss above 1.1000 would come out negative.
void CDlgOdd::ConvertPricesToPoints() {
  if (!m_chkPoints.m_bChecked) return;
  const double p = ConversionReference(*this);
  // A point size of zero is replaced by 1 to keep the divisions below defined.
  const double k = m_dPointSize ? m_dPointSize : 1;
  for (int side = 0; side < 2; ++side) {
    const bool on = side == 0 ? m_bStopLoss : m_bTakeProfit;
    if (!on) continue;
    CTradeEdit2& edit = side == 0 ? m_editStopLoss : m_editTakeProfit;
    const CString text = EditText(edit);
    const bool empty = text.IsEmpty() || text == m_strNotSet;
    const double v = empty ? 0 : _wtof(text);
    double points = 0;
    if (side == 0) points = m_bBuy ? (p - v) / k : (v - p) / k;
    else points = m_bBuy ? (v - p) / k : (p - v) / k;
    // Zero means no stop and must not be converted: at 1.1000 with point size 0.0001 it would
    // become a distance of 11000 points. An unset edit gets its placeholder back, a typed zero
    // becomes "0".
    if (std::fabs(DlgOddLimitsRound4(v)) < 0.00001) edit.SetWindowTextW(empty ? m_strNotSet : CString(u"0"));
    else edit.SetWindowTextW(FixedPoint(points, GetPointsDecimals()));
  }
}

// The reverse of ConvertPricesToPoints, with the same handling of unset and zero edits. It
// multiplies by the point size, so a zero size needs no replacement here.
void CDlgOdd::ConvertPointsToPrices() {
  if (m_chkPoints.m_bChecked) return;
  const double p = ConversionReference(*this);
  const double k = m_dPointSize;
  for (int side = 0; side < 2; ++side) {
    const bool on = side == 0 ? m_bStopLoss : m_bTakeProfit;
    if (!on) continue;
    CTradeEdit2& edit = side == 0 ? m_editStopLoss : m_editTakeProfit;
    const CString text = EditText(edit);
    const bool empty = text.IsEmpty() || text == m_strNotSet;
    const double v = empty ? 0 : double(float(_wtof(text)));
    const bool below = (side == 0) == (m_bBuy != 0);  // buy stop-loss and sell take-profit lie below
    // For the lower side the difference is taken as distance minus price and fabs turns it
    // positive. Example: 50 points of 0.0001 below 1.1000 gives |0.0050 - 1.1000| = 1.0950.
    const double price = below ? std::fabs(v * k - p) : std::fabs(v * k + p);
    if (std::fabs(DlgOddLimitsRound4(v)) < 0.00001) edit.SetWindowTextW(empty ? m_strNotSet : CString(u"0"));
    else edit.SetWindowTextW(FixedPoint(price, m_nDigits));
  }
}

// Serves market orders; for a pending order both texts stay as they are. In points mode they are
// emptied, since a limit price beside a distance would mix units.
void CDlgOdd::UpdateStopRangeTexts() {
  if (m_bPending) return;
  if (m_bPointsMode) {
    m_strStopLossRange.Empty();
    m_strTakeProfitRange.Empty();
    return;
  }
  double sl = 0, tp = 0;
  GetStopLimits(m_bBuy, &sl, &tp, nullptr, FALSE);
  // The sign tells on which side of the limit the stop must lie. A buy with limits 1.0980 and
  // 1.1020 shows "≤1.0980" for the stop-loss and "≥1.1020" for the take-profit.
  m_strStopLossRange = (m_bBuy ? u"≤" : u"≥") + CRivenalWnd::FormatPrice(sl, m_nDigits);
  m_strTakeProfitRange = (m_bBuy ? u"≥" : u"≤") + CRivenalWnd::FormatPrice(tp, m_nDigits);
}

// ---------------------------------------------------------------- pending price

// The nearest and farthest stop distances in price units; a product without a maximum
// (MaxStopL 0) has no farthest band end.
static void StopDistances(const VRM2_DATA_SYMBOL* symbol, double pipSize, double* nearest, double* farthest) {
  *nearest = *farthest = 0;
  // Without a product both distances stay zero.
  if (!symbol) return;
  const DWORD ratio = PointsRatioOf(*symbol);
  // StopLevel and MaxStopL count units that may be finer than the pip size. Example: pip size
  // 0.0001 with ratio 10 gives a unit of 0.00001, so a StopLevel of 20 is 0.0002. A ratio of zero
  // leaves the pip size undivided.
  const double unit = ratio ? pipSize / double(ratio) : pipSize;
  *nearest = symbol->StopLevel * unit;
  *farthest = symbol->MaxStopL ? symbol->MaxStopL * unit : 1e9;
}

void CDlgOdd::UpdatePendingBands() {
  double e = 0, f = 0;
  StopDistances(CurrentSymbol(), m_dPointSize, &e, &f);
  if (!CurrentSymbol()) e = f = 0;
  const double a = m_quote.ask, b = m_quote.bid;
  // Entries 0 to 3 surround the ask and 4 to 7 the bid, each group rising from far below to far
  // above. DefaultPendingPrice picks its edges by these positions, so the order must not change.
  const double bands[8] = {a - f, a - e, a + e, a + f, b - f, b - e, b + e, b + f};
  std::copy(std::begin(bands), std::end(bands), m_pendingBands);
}

// Rounds a band edge to the product's digits, away from the market, so the rounded price still
// keeps the required distance. Example: at 4 digits an edge of 1.09876 becomes 1.0987 for a buy
// limit and 1.0988 for a sell limit.
double NearestPendingLevel(int kind, double edge, int digits) {
  digits = std::clamp(digits, 0, kMaxPriceDigits);
  const double scale = std::pow(10.0, digits);
  // A hair of the last digit absorbs the binary error of an edge that lies on a level.
  const double units = edge * scale;
  const bool below = kind == 0 || kind == 3;  // buy limit and sell stop lie at or below their edge
  // Without the small allowance, an edge of 1.0988 that scales to 10987.9999999 would floor to
  // 10987 and lose a whole level.
  return (below ? std::floor(units + 1e-6) : std::ceil(units - 1e-6)) / scale;
}

// The default price of the pending kind: the nearest price its band takes on its side of the
// market, at the product's digits.
static double DefaultPendingPrice(const double bands[8], int kind, int digits) {
  switch (kind) {
    case 0: return NearestPendingLevel(kind, bands[1], digits);  // buy limit: ask - e
    case 1: return NearestPendingLevel(kind, bands[6], digits);  // sell limit: bid + e
    case 2: return NearestPendingLevel(kind, bands[2], digits);  // buy stop: ask + e
    case 3: return NearestPendingLevel(kind, bands[5], digits);  // sell stop: bid - e
    default: return 0;
  }
}

// The bands are refreshed first because the price is read from them, and they are refreshed even
// when the kind is out of range.
void CDlgOdd::SetDefaultPendingPrice() {
  UpdatePendingBands();
  if (m_nPendingKind < 0 || m_nPendingKind > 3) return;
  // The flag is up while the text is replaced, marking that change as the dialog's own and not the
  // trader's typing.
  m_bFillingPrice = TRUE;
  m_editPrice.SetWindowTextW(CRivenalWnd::FormatPrice(DefaultPendingPrice(m_pendingBands, m_nPendingKind, m_nDigits), m_nDigits));
  m_bFillingPrice = FALSE;
  // A price in a modify dialog does not count as a fill, so FollowBandWithFill leaves it alone.
  m_bPriceIsFill = !m_bModify;
}

// Moves the price with the market as long as the box still holds the dialog's own fill, on an
// unsent new pending order.
void CDlgOdd::FollowBandWithFill() {
  if (!m_bPriceIsFill || !m_bPending || m_bModify || m_nSubmitState != 0) return;
  // The trader at work in the box (a caret put into its text) keeps what it reads.
  if (CWnd::GetFocus() == &m_editPrice) {
    // With the focus in the box, a selection covering the whole text still lets the price follow.
    // Any other caret or selection clears the fill mark, and following stops until a default price
    // is set again.
    int start = 0, end = 0;
    m_editPrice.GetSel(start, end);
    if (start != 0 || end != EditText(m_editPrice).GetLength()) {
      m_bPriceIsFill = FALSE;
      return;
    }
  }
  SetDefaultPendingPrice();
}

// Reads the bands as last refreshed and rounds through the same function as the default fill, so
// hint and fill agree when both use the same bands.
CString CDlgOdd::GetPendingBandText() const {
  if (m_nPendingKind < 0 || m_nPendingKind > 3) return CString();
  const CString price = CRivenalWnd::FormatPrice(DefaultPendingPrice(m_pendingBands, m_nPendingKind, m_nDigits), m_nDigits);
  return (m_nPendingKind == 0 || m_nPendingKind == 3 ? u"≤" : u"≥") + price;
}

void CDlgOdd::GetPendingBandInputs(double* ask, double* bid, int* digits, double* minDistance, double* maxDistance) {
  double e = 0, f = 0;
  StopDistances(CurrentSymbol(), m_dPointSize, &e, &f);
  *ask = m_quote.ask;
  *bid = m_quote.bid;
  *digits = m_nDigits;
  *minDistance = e;
  *maxDistance = 100.0;
}

// ---------------------------------------------------------------- band checks

int CDlgOdd::IsInStopBand(double value, double reference, int kind) {
  // Despite the name, a nonzero result means the value is outside its band; zero means it is
  // accepted.
  return CheckStopBand(nullptr, kind, value, reference);
}

// Kinds 1 and 2 are stops above and below the reference and may be typed as distances, which
// become prices here. Other kinds pass through unchanged in points mode. Example: kind 2,
// reference 1.1000, 50 points of 0.0001 gives 1.0950.
int CDlgOdd::CheckStopBand(CString* text, int kind, double value, double reference) {
  double v = value;
  if (m_bPointsMode && kind == 1) v = reference + value * m_dPointSize;
  if (m_bPointsMode && kind == 2) v = reference - value * m_dPointSize;
  return CheckStopPriceBand(text, kind, v, reference);
}

// Returns 1 for a refused price and 0 for an accepted one or when no product is selected. The
// optional text is emptied first, so it holds a message after a refusal alone.
int CDlgOdd::CheckStopPriceBand(CString* text, int kind, double v, double reference) {
  if (text) text->Empty();
  const VRM2_DATA_SYMBOL* symbol = CurrentSymbol();
  if (!symbol) return 0;
  double nearest = 0, farthest = 0, lower = 0, upper = 0;
  StopDistances(symbol, m_dPointSize, &nearest, &farthest);
  const int digits = symbol->Digits;
  // Kinds 1 and 5 lie above the reference, 2 and 6 below; a product without a farthest distance
  // has no upper end.
  PriceLevelBand(kind == 1 || kind == 5, reference, nearest, farthest, digits, &lower, &upper);
  // With no maximum, the upper bound passed to the check is the value itself or the lower end,
  // whichever is larger, so only the lower end can refuse it.
  const bool open = symbol->MaxStopL == 0 && (kind == 1 || kind == 5);
  if (IsPriceInBand(digits, v, open ? std::max(v, lower) : upper, lower)) return 0;
  if (text) {
    const CString range =
        open
            ? FormatString(FormatString(u"(≥ %%.%df)", digits).GetString(), lower)
            : FormatString(FormatString(u"(%%.%df - %%.%df)", digits, digits).GetString(), lower, upper);
    *text = (kind == 5 || kind == 6 ? TradeText(63438) : CString()) + u"\r\n" + range;
  }
  return 1;
}

// Zero is the result for "no stop", given when the distance is within 0.001 of zero. Example: a
// sell at 1.1000 with 30 loss points of 0.0001 gives a stop-loss of 1.1030.
void CDlgOdd::StopPricesFromPoints(double* stopLoss, double* takeProfit, BOOL buy, double lossPoints, double winPoints,
                                   double reference) {
  const double k = m_dPointSize;
  *stopLoss = std::fabs(lossPoints) <= 0.001 ? 0 : (buy ? reference - lossPoints * k : reference + lossPoints * k);
  *takeProfit = std::fabs(winPoints) <= 0.001 ? 0 : (buy ? reference + winPoints * k : reference - winPoints * k);
}

// While the caret is in the lots box the input counts as valid, so a half-typed number is not
// judged. Spaces are removed from a local copy for the emptiness test; the edit keeps its text.
BOOL CDlgOdd::CheckLotsQuietly() {
  if (CWnd::GetFocus() == &m_editLots) return TRUE;
  CString text = EditText(m_editLots);
  text.Remove(u' ');
  if (text.IsEmpty()) return FALSE;
  return CheckLots(nullptr, FALSE, m_strSymbol);
}

// The product list is exempt along with the price box, so a price is not judged while the focus is
// on choosing another product.
BOOL CDlgOdd::CheckPendingPriceQuietly() {
  CWnd* focus = CWnd::GetFocus();
  if (focus == &m_editPrice || focus == &m_comboProduct) return TRUE;
  return CheckPendingPriceRange(nullptr);
}

HBRUSH CDlgOdd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = IBaseSkinDialog::OnCtlColor(dc, wnd, ctlColor);
  if (!wnd || !dc) return brush;
  const int id = wnd->GetDlgCtrlID();
  if (id != int(kPriceEdit) && id != int(kStopLossEdit) && id != int(kTakeProfitEdit)) return brush;
  // The edit's own background, so the colour below takes effect.
  if (!brush) brush = GetSysColorBrush(ctlColor == CTLCOLOR_STATIC ? COLOR_BTNFACE : COLOR_WINDOW);
  const double r = m_bPending ? EditValue(m_editPrice) : MarketPrice();
  int invalid = 0;
  if (id == int(kPriceEdit)) {
    if (m_bPending) {
      // Sell limit and buy stop lie above the market and use kind 5; buy limit and sell stop lie
      // below and use kind 6.
      const int kind = (m_nPendingKind == 1 || m_nPendingKind == 2) ? 5 : 6;
      invalid = IsInStopBand(EditValue(m_editPrice), m_bBuy ? m_quote.ask : m_quote.bid, kind);
    }
  } else {
    const CTradeEdit2& edit = id == int(kStopLossEdit) ? m_editStopLoss : m_editTakeProfit;
    const CString text = EditText(edit);
    // The placeholder and "0" both stand for no stop and keep the normal colour.
    if (text != m_strNotSet && text != u"0") {
      const bool stopLoss = id == int(kStopLossEdit);
      // A buy's stop-loss and a sell's take-profit lie below the reference, kind 2; the other two
      // lie above, kind 1.
      const int kind = (stopLoss == (m_bBuy != 0)) ? 2 : 1;
      invalid = IsInStopBand(EditValue(edit), r, kind);
    }
  }
  // COLORREF stores red in the lowest byte, so 0x0000FF is red.
  dc->SetTextColor(invalid ? 0x0000FF : 0x000000);
  return brush;
}

// ---------------------------------------------------------------- stepping and keys

void CDlgOdd::StepPrice(BOOL up) {
  // One edit serves two meanings: in market mode it holds the price range in whole points, in
  // pending mode a price that moves by the size of its digits.
  if (!m_bPending) {
    if (up) m_editPrice.AddValue(1);
    else m_editPrice.MinusValue(1.0);
  } else {
    if (up) m_editPrice.AddValue(m_dPointSizeByDigits);
    else m_editPrice.MinusValue(m_dPointSizeByDigits);
  }
}

void CDlgOdd::StepLots(BOOL up) {
  if (up) {
    m_editLots.AddValue(m_dLotStep);
    return;
  }
  const double v = EditValue(m_editLots);
  if (std::fabs(v - m_dMinLots) <= 0.001) return;
  if (v - m_dLotStep < m_dMinLots - 0.0001) {
    m_editLots.SetWindowTextW(FormatString(u"%.2f", m_dMinLots));
    return;
  }
  m_editLots.MinusValue(m_dLotStep);
}

void CDlgOdd::StepStopLoss(BOOL up) {
  if (!m_bStopLoss) return;
  const double step = m_bPointsMode ? 1.0 : m_dPointSizeByDigits;
  if (up) m_editStopLoss.AddValue(step);
  else m_editStopLoss.MinusValue(step);
}

void CDlgOdd::StepTakeProfit(BOOL up) {
  if (!m_bTakeProfit) return;
  const double step = m_bPointsMode ? 1.0 : m_dPointSizeByDigits;
  if (up) m_editTakeProfit.AddValue(step);
  else m_editTakeProfit.MinusValue(step);
}

void CDlgOdd::StepFocusedEdit(int key) {
  // Any key other than VK_UP counts as down, so the caller must filter the keys.
  const BOOL up = key == VK_UP;
  CWnd* focus = CWnd::GetFocus();
  if (focus == &m_editPrice) StepPrice(up);
  else if (focus == &m_editLots) StepLots(up);
  else if (focus == &m_editStopLoss) StepStopLoss(up);
  else if (focus == &m_editTakeProfit) StepTakeProfit(up);
  else return;
  CheckLotsQuietly();
  if (m_bPending) CheckPendingPriceQuietly();
}

// The zones are those HitTest returns: even numbers step up, odd ones down, in pairs for price,
// lots, stop-loss and take-profit. Other zones do nothing, so a press anywhere may be passed in.
void CDlgOdd::RepeatStep(int zone) {
  switch (zone) {
    case 50: StepPrice(TRUE); break;
    case 51: StepPrice(FALSE); break;
    case 52:
      if (!(m_bPending && m_bModify)) m_editLots.AddValue(m_dLotStep);
      break;
    case 53: StepLots(FALSE); break;
    case 54: StepStopLoss(TRUE); break;
    case 55: StepStopLoss(FALSE); break;
    case 56: StepTakeProfit(TRUE); break;
    case 57: StepTakeProfit(FALSE); break;
    default: break;
  }
}

LRESULT CDlgOdd::OnLotPreset(int index) {
  if (index < 0 || index >= m_nPresetCount) return 0;
  // A preset below the product's minimum is raised to it: 0.01 with a minimum of 0.10 writes 0.10.
  m_editLots.SetWindowTextW(FormatString(u"%.2f", std::max(double(m_presets[index]), m_dMinLots)));
  return 0;
}

LRESULT CDlgOdd::OnPendingTypeRadio(UINT message) {
  // Message -> pending kind; kinds 0/1 are the limit row, 2/3 the stop row.
  int kind = 0;
  switch (message) {
    case 0x4E5: kind = 0; break;
    case 0x4E6: kind = 1; break;
    case 0x4E3: kind = 2; break;
    case 0x4E4: kind = 3; break;
    default: return 0;
  }
  m_nPendingKind = kind;
  m_radioPending[kind].SetCheck(TRUE);
  OnPendingKindChanged();
  // The direction must be set before the stop edits are refilled, since it decides on which side
  // of the price each stop goes. The refill replaces values typed for the previous kind.
  m_bBuy = (kind == 0 || kind == 2) ? 1 : 0;
  for (int k = 0; k < 4; ++k)
    if (k != kind) m_radioPending[k].SetCheck(FALSE);
  if (m_bStopLoss) FillStopEdits(1, 0);
  if (m_bTakeProfit) FillStopEdits(0, 1);
  if (!m_bPending) {
    UpdateMarketRangeText();
    UpdateStopRangeTexts();
    UpdateProfitEstimates();
  }
  UpdateConfirmButtonImages();
  UpdateMarginForLots();
  Invalidate(FALSE);
  return 1;
}

// Text that reads as zero, such as a placeholder without a leading number, is cleared so typing
// starts in an empty box. A literal "0" stays.
void CDlgOdd::OnStopEditSetFocus(CTradeEdit2& edit) {
  const CString text = EditText(edit);
  if (std::fabs(DlgOddLimitsRound4(_wtof(text))) <= 0.00001 && text != u"0") edit.SetWindowTextW(u"");
}

// Leaving the box empty or at "0" brings back the placeholder, which the conversions, estimates
// and colouring recognise as no stop.
void CDlgOdd::OnStopEditKillFocus(CTradeEdit2& edit) {
  const CString text = EditText(edit);
  if (text.IsEmpty() || text == u"0") edit.SetWindowTextW(m_strNotSet);
}
