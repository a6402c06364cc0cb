// The new-order dialog's hand-over: the request record built from the inputs, its number and
// registration, the delayed send with its animation, the time-out, and the server's answers
// matched to the request id the dialog submitted.
#include <cmath>
#include <limits>

#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "orders/DlgOdd.h"
#include "orders/OrderDialogServices.h"
#include "orders/OrderTransport.h"
#include "orders/SubmitProgress.h"
#include "platform/netmoor/CommTools.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

CTradeData& DlgOddSubmitStore() { return *CTradeData::GetInstance(); }
CString DlgOddSubmitText(UINT id) { return TradeText(id); }

// The kind is registered beside the request id and kept in m_nRequestKind, so the log lines and
// the result-unknown text written later still know what sort of request it was.
constexpr int kDlgOddSubmitMarketRequest = 1;
constexpr int kDlgOddSubmitNewPendingRequest = 3;
constexpr int kDlgOddSubmitModifyPendingRequest = 4;

// The low byte of the points ratio that pending distances are multiplied by (1 for a zero byte).
int RatioByte(const VRM2_DATA_SYMBOL& symbol) {
  // A non-zero LargePipsRatio wins even if its low byte is zero: 256 masks to 0 and ends as 1,
  // without turning to PipsRatio.
  const BYTE b = BYTE(symbol.LargePipsRatio != 0 ? symbol.LargePipsRatio & 0xFF : symbol.PipsRatio);
  return b ? b : 1;
}

CString Quoted(const char16_t* label, const CString& value) { return FormatString(u"%s=\"%s\"", label, value); }

}  // namespace

// Gives the upper end of what TypedMarketBand accepts. A range of zero becomes 1, so there is
// always one value the user can enter.
int CDlgOdd::MarketBandLimit(const VRM2_DATA_SYMBOL& symbol) const {
  const WORD range = SymbolRangeOfAccountKind(symbol, DlgOddSubmitStore().GetCurrentAccount().Status, symbol.uRange_);
  return range ? range : 1;
}

// A band of 0 is refused: the server takes a range of 0 as "any price".
int CDlgOdd::TypedMarketBand(int limit, CString* error) const {
  CString text;
  // Without an edit window the text stays empty and is refused like an empty box.
  if (m_editPrice.m_hWnd) m_editPrice.GetWindowText(text);
  text.Trim();
  if (text.IsEmpty()) {
    if (error) *error = DlgOddSubmitText(30684);
    return 0;
  }
  // Six digits at most keep the value below one million, so the sum in the loop cannot overflow an
  // int.
  bool whole = text.GetLength() <= 6;
  int value = 0;
  for (int i = 0; whole && i < text.GetLength(); ++i) {
    whole = text[i] >= u'0' && text[i] <= u'9';
    // A wrong character still enters the sum once, but the loop then ends and the value is
    // dropped: "12a" gives 169 with whole false.
    value = value * 10 + (text[i] - u'0');
  }
  // With a limit of 50, "0" and "51" are refused and "007" gives 7. The returned 0 is free to mean
  // refusal because no accepted band is 0.
  if (!whole || value < 1 || value > limit) {
    if (error) *error = FormatString(u"%s(%d %d)", DlgOddSubmitText(30693), 1, limit);
    return 0;
  }
  return value;
}

// Each FALSE return comes before a request id is drawn, so a refused form leaves nothing
// registered and starts no timer. TRUE means the record was handed to BeginSubmit; the send itself
// follows from OnSubmitTimer.
BOOL CDlgOdd::BuildAndSubmit() {
  CTradeData& store = DlgOddSubmitStore();
  VRM2_DATA_ORDER order;
  // Fields that a branch below does not set go out as zero, among them the range of a pending
  // order and the stops of a new order without any.
  CCommTools::ZeroStruct(&order);
  const VRM2_ACCOUNT_INFO account = store.GetCurrentAccount();
  const LoginUserInfo user = store.GetUserInfo();
  order.groupId = account.GroupID;
  order.accountId = DWORD(user.accountNumber);
  order.userId = user.id;

  // Never a request for an unknown product, for 0 lots or without a market price.
  const ProductEntry* product = store.FindProduct(m_strSymbol);
  // A product can be in the store without its symbol data, so both pointers are tested before
  // anything reads the digits or the name.
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
  if (!symbol) {
    ShowOwnedBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."),
                 DlgOddSubmitText(31018), 0);
    return FALSE;
  }
  const double volume = EditValue(m_editLots);
  // Written as a negated comparison so that a NaN is refused together with zero.
  if (!(std::fabs(volume) >= 0.00001)) {
    ShowOwnedBox(FormatString(DlgOddSubmitText(31006).GetString(), m_dMinLots, m_dMaxLots, m_dLotStep), DlgOddSubmitText(31018), 0,
                 &m_editLots);
    return FALSE;
  }
  const int digits = symbol->Digits;
  int kind = kDlgOddSubmitMarketRequest;
  if (m_bModify) {
    kind = kDlgOddSubmitModifyPendingRequest;
    // The order may have left the store while the dialog was open; there is then nothing to
    // change.
    if (!store.FindOrder(m_keptOrder.id)) {
      ShowOwnedBox(DlgOddSubmitText(46141), DlgOddSubmitText(31018), 0x30);
      return FALSE;
    }
    // What identifies the order comes from the kept copy and not from the form; price, volume and
    // stops are what a change can alter.
    order.id = m_keptOrder.id;
    order.refId = m_keptOrder.id;
    order.type = m_keptOrder.type;
    order.direction = m_keptOrder.direction;
    order.symbol = m_keptOrder.symbol;
    order.validity = m_keptOrder.validity;
    order.price = EditValue(m_editPrice);
    order.volume = volume;
    order.status = 1;
  } else if (m_bPending) {
    kind = kDlgOddSubmitNewPendingRequest;
    order.price = EditValue(m_editPrice);
    order.volume = volume;
    // Kinds 0 and 1 give type 2, the later ones type 4, while 0 and 2 are the buys. Kind 3, for
    // example, becomes type 4 with direction 2.
    order.type = m_nPendingKind < 2 ? 2 : 4;
    m_bBuy = (m_nPendingKind == 0 || m_nPendingKind == 2) ? 1 : 0;
    order.direction = m_bBuy ? 1 : 2;
    order.status = 1;
    order.symbol = symbol->Name;
    order.validity = m_nValidityIndex == 0 ? 1 : 2;
  } else {
    // The band the user typed, within what the account may send.
    CString error;
    // For a market order the price box holds the band, not a price; the price itself comes from
    // MarketPrice below.
    const int band = TypedMarketBand(MarketBandLimit(*symbol), &error);
    if (band == 0) {
      ShowOwnedBox(error, DlgOddSubmitText(31018), 0, &m_editPrice);
      return FALSE;
    }
    // The cast loses nothing: the limit came from a WORD, so the band is at most 65535.
    order.range = WORD(band);
    // Only noted here; SaveOrderInfo writes it out when the server's answer arrives.
    m_orderInfo.band = FormatString(u"%u", unsigned(band));
    order.volume = volume;
    order.price = RoundByFormat(digits, MarketPrice());
    // Also catches a NaN, which is not greater than zero.
    if (!(order.price > 0)) {
      ShowOwnedBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."),
                   DlgOddSubmitText(31018), 0);
      return FALSE;
    }
    order.direction = m_bBuy ? 1 : 2;
    order.type = 1;
    order.status = 1;
    order.symbol = symbol->Name;
    order.validity = 1;
  }

  // Stop-loss and take-profit, as prices or as point distances from the order price; only while
  // the form shows them. A collapsed section keeps its ticks and levels for when it opens again,
  // and sends none: a new order goes without stops, a changed order keeps those it holds.
  const bool stopsShown = m_bStopsShown != 0;
  // Zero stands for "no level" from here on, whether the section is collapsed, the tick is off or
  // the box is unset.
  const double slValue = stopsShown && m_bStopLoss && StopEditIsSet(m_editStopLoss) ? EditValue(m_editStopLoss) : 0;
  const double tpValue = stopsShown && m_bTakeProfit && StopEditIsSet(m_editTakeProfit) ? EditValue(m_editTakeProfit) : 0;
  // With the section open and both ticks off, neither branch runs and the levels stay zero. For a
  // changed order that differs from the stops it held, so it counts as a change.
  if (!stopsShown && m_bModify) {
    order.stopLoss = m_keptOrder.stopLoss;
    order.takeProfit = m_keptOrder.takeProfit;
  } else if ((m_bStopLoss || m_bTakeProfit) && (std::fabs(slValue) >= 0.001 || std::fabs(tpValue) >= 0.001)) {
    if (!m_bPointsMode) {
      order.stopLoss = slValue;
      order.takeProfit = tpValue;
    } else {
      // Distances become prices on the losing and winning side of the order price. At 1.1000 with
      // a point size of 0.0001, a distance of 50 gives a buy a stop-loss of 1.0950 and a
      // take-profit of 1.1050; a sell gets them the other way round.
      const double k = m_dPointSize;
      const bool buy = order.direction == 1;
      order.stopLoss = std::fabs(slValue) < 0.001 ? 0 : (buy ? order.price - k * slValue : order.price + k * slValue);
      order.takeProfit = std::fabs(tpValue) < 0.001 ? 0 : (buy ? order.price + k * tpValue : order.price - k * tpValue);
      // A distance that does not fit the record's 16 bits is refused, never cut.
      const double factor = kind == kDlgOddSubmitMarketRequest ? 1 : RatioByte(*symbol);
      // Fractions of a point are dropped before scaling. For a pending order with a ratio byte of
      // 10, 50.7 gives 500; 6553 gives 65530 and passes, 6554 gives 65540 and is refused.
      const double loss = std::trunc(slValue) * factor, win = std::trunc(tpValue) * factor;
      const struct {
        double points;
        UINT text;
        CTradeEdit2* box;
      } sides[2] = {{loss, 63441, &m_editStopLoss}, {win, 63447, &m_editTakeProfit}};
      // Both sides are checked as doubles before the casts to WORD below, since a cast value would
      // no longer show that it was too large.
      for (const auto& side : sides) {
        if (side.points < 0 || side.points > 65535) {
          ShowOwnedBox(DlgOddSubmitText(side.text) + u"(0 - 65535)", DlgOddSubmitText(31018), 0, side.box);
          return FALSE;
        }
      }
      order.losspoint = WORD(loss);
      order.winpoint = WORD(win);
    }
    // Zero in both modes: typed distances have already been turned into prices, and the point
    // counts only travel beside them.
    order.usedip = 0;
    // At the product's digits, as the broker books them: the levels sent are the levels set.
    order.stopLoss = RoundToPriceUnit(digits, order.stopLoss);
    order.takeProfit = RoundToPriceUnit(digits, order.takeProfit);
  }

  // Has to follow the stops block, because it compares the rounded levels, or the kept ones copied
  // for a collapsed section. A change that alters nothing is refused before it uses up a request
  // id.
  if (m_bModify && PriceEquals(digits, order.price, m_keptOrder.price) &&
      std::fabs(order.volume - m_keptOrder.volume) <= 0.001 && PriceEquals(digits, order.stopLoss, m_keptOrder.stopLoss) &&
      PriceEquals(digits, order.takeProfit, m_keptOrder.takeProfit)) {
    ShowOwnedBox(DlgOddSubmitText(46180), DlgOddSubmitText(31018), 0);
    return FALSE;
  }
  if (kind == kDlgOddSubmitMarketRequest) {
    // Remembered at submission, whatever the answer will be, and under the product that the symbol
    // names as its source.
    if (ProductEntry* owner = store.FindProductByNameW(symbol->Source)) owner->lastVolume = order.volume;
  }

  // Drawn only after the last check and registered before the send, so the request is already on
  // record when an answer can come.
  order.requestId = ++TradeRequestSequence;
  store.RegisterRequest(order.requestId, kind);
  const CString name = order.symbol;
  if (kind == kDlgOddSubmitMarketRequest) {
    WriteLog(3,
             u"【市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,usedip=%d,"
             u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
             int(order.accountId), int(order.direction), int(order.type), int(order.status), name, order.volume,
             int(order.range), order.price, int(order.usedip != 0), order.stopLoss, order.takeProfit,
             int(order.losspoint), int(order.winpoint));
  } else {
    WriteLog(3,
             kind == kDlgOddSubmitNewPendingRequest
                 ? u"【挂单下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,usedip=%d,"
                   u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d"
                 : u"【修改挂单】accountid=%d,dir=%d,utype=%d,status=%d,symbol=%s,volume=%.2f,Type=%d,price=%.6f,usedip=%d,"
                   u"stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
             int(order.accountId), int(order.direction), int(order.type), int(order.status), name, order.volume,
             int(order.validity), order.price, int(order.usedip != 0), order.stopLoss, order.takeProfit,
             int(order.losspoint), int(order.winpoint));
  }
  // The send happens on a later timer tick, after this local record is gone, so the dialog keeps
  // its own copy.
  m_submitOrder = order;
  m_dwRequestId = order.requestId;
  m_nRequestKind = kind;
  // The ids answers are matched by belong to this request from now on.
  if (!m_bModify) CCommTools::ZeroStruct(&m_keptOrder);
  BeginSubmit();
  return TRUE;
}

void CDlgOdd::BeginSubmit() {
  m_submitStart = GetTickCount64();
  m_confirmedAt = m_bConfirmByPointer ? m_submitStart : 0;
  m_bSendPending = 1;
  // State 1 is a submitted request, 2 a shown result and 0 neither. Within state 1, m_bSendPending
  // tells a request still held back from one already sent.
  m_nSubmitState = 1;
  ClearResultFields();
  // A time-out left running by an earlier request would otherwise end this one too early.
  KillTimer(kTimerTimeout);
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
  // The same 300 ms tick drives the animation and checks the delay, so even with a delay of 0 the
  // request leaves on the first tick and not at once.
  SetTimer(kTimerSubmit, 300);
}

void CDlgOdd::OnSubmitTimer(UINT_PTR id) {
  switch (id) {
    case kTimerTimeout:
      KillTimer(kTimerTimeout);
      KillTimer(kTimerSubmit);
      // A timer message already queued survives KillTimer, so the time-out may still arrive after
      // an answer has moved the state on.
      if (m_nSubmitState == 1) {
        if (m_bPending) OnPendingTimeout(m_bModify);
        else OnMarketTimeout();
      }
      return;
    case kTimerFocus:
      KillTimer(kTimerFocus);
      GotoDlgCtrl(&m_editPrice);
      return;
    case kTimerRepeat:
      // The repeat and lots timers are not tied to the button's release here; each stops itself on
      // the first tick that finds its condition gone.
      if (m_bButtonHeld) RepeatStep(m_nPressedZone);
      else KillTimer(kTimerRepeat);
      return;
    case kTimerLotsHeld:
      if (!m_bButtonHeld || m_nZone != 52) KillTimer(kTimerLotsHeld);
      return;
    case kTimerSubmit:
      break;
    default:
      return;
  }
  // The answer handlers stop only the time-out timer. The animation timer ends here, on its next
  // tick after the result.
  if (m_nSubmitState == 2) {
    KillTimer(kTimerSubmit);
    UpdateActionButtons();
    SubmitAnimationStep = 0;
  }
  const ULONGLONG elapsed = GetTickCount64() - m_submitStart;
  // Seconds to milliseconds, widened before multiplying. A delay of 2 gives 2000, so the send
  // falls on about the seventh tick, near 2100 ms.
  const ULONGLONG delay = ULONGLONG(CCurrentUser::GetInstance()->submitDelay) * 1000;
  if (elapsed >= delay && m_bSendPending) {
    // Market orders and new pending orders both go through PendOrder; the record's type tells them
    // apart.
    if (m_bModify) GetOrderTransport().UpdateOrder(m_submitOrder);
    else GetOrderTransport().PendOrder(m_submitOrder);
    // Cleared so that the following ticks animate without sending the order again.
    m_bSendPending = 0;
    m_sentAt = GetTickCount64();
    // The time-out counts from the send, so a long order delay never runs into it.
    SetTimer(kTimerTimeout, 60000);
  }
  if (m_nSubmitState != 1) return;
  m_btnProgress.SetWindowText(SubmitProgressText(SubmitAnimationStep));
  m_btnProgress.Invalidate(FALSE);
  ++SubmitAnimationStep;
}

// Works only until the send; afterwards it does nothing, as the server may already have the order.
// It resets the state but not the display, so the caller has to refresh the controls.
void CDlgOdd::WithdrawUnsent(const char16_t* why) {
  if (m_nSubmitState != 1 || !m_bSendPending) return;
  KillTimer(kTimerSubmit);
  KillTimer(kTimerTimeout);
  DlgOddSubmitStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【撤回请求】requestid=%u,kind=%d,reason=%s", unsigned(m_dwRequestId), m_nRequestKind, why);
  m_bSendPending = 0;
  m_nSubmitState = 0;
  m_dwRequestId = 0;
  SubmitAnimationStep = 0;
}

// Must run before WithdrawUnsent, which clears the state, the flag and the request id this method
// reads.
void CDlgOdd::KeepUnsent() {
  if (m_nSubmitState != 1 || !m_bSendPending) return;
  SentTradeRequest unsent;
  unsent.requestId = m_dwRequestId;
  unsent.kind = m_nRequestKind;
  unsent.order = m_submitOrder;
  // Nothing was sent, so this is the server time at which the request was noted.
  unsent.sentAt = GetServerTime();
  CUnansweredRequests::Instance().NoteNotSent(DWORD(DlgOddSubmitStore().GetUserInfo().accountNumber), unsent);
}

// TRUE means an open request was given up and its result is now on show; FALSE means there was
// none and the dialog is unchanged.
BOOL CDlgOdd::AbandonAnswer() {
  // Still waiting for its submit delay: withdrawn, and the user is told it was never sent (the
  // dialog would otherwise end hidden, as after a success).
  if (m_nSubmitState == 1 && m_bSendPending) {
    KeepUnsent();
    // Saved before WithdrawUnsent zeroes m_dwRequestId; TakeLostOutcome later matches an outcome
    // by this id.
    m_dwLostRequestId = m_dwRequestId;
    WithdrawUnsent(u"connection lost");
    ClearResultFields();
    m_bSucceeded = 0;
    m_nResultCode = kResultNotSent;
    m_result.errorText = ConnectionResultText(kResultNotSent, 0);
    // WithdrawUnsent has set the state to 0, so it is raised again for the message to be shown as
    // a result.
    m_nSubmitState = 2;
    RefreshControls();
    UpdateActionButtons();
    Invalidate(FALSE);
    return TRUE;
  }
  // Sent and waiting, or timed out and still taking a late answer.
  const bool waiting = (m_nSubmitState == 1 && !m_bSendPending) || (m_nSubmitState == 2 && m_nResultCode == -2);
  if (!waiting || m_dwRequestId == 0) return FALSE;
  m_dwLostRequestId = m_dwRequestId;
  KillTimer(kTimerSubmit);
  KillTimer(kTimerTimeout);
  DlgOddSubmitStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【结果未知】requestid=%u,kind=%d", unsigned(m_dwRequestId), m_nRequestKind);
  ClearResultFields();
  m_bSucceeded = 0;
  m_nResultCode = kResultUnknown;
  m_result.errorText = ResultUnknownText(m_nRequestKind);
  m_nSubmitState = 2;
  // With the id at zero TakesAnswer refuses any direct answer, and only TakeLostOutcome can still
  // replace the unknown result.
  m_dwRequestId = 0;
  SubmitAnimationStep = 0;
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
  return TRUE;
}

BOOL CDlgOdd::TakeLostOutcome(const LostRequestOutcome& outcome) {
  if (m_nSubmitState != 2 || m_dwLostRequestId == 0 || m_dwLostRequestId != outcome.requestId || !IsWindowVisible())
    return FALSE;
  // A request that never left keeps its message; the return value only says whether the outcome,
  // state 3, agrees with it.
  if (m_nResultCode == kResultNotSent) return outcome.state == 3;
  if (m_nResultCode != kResultUnknown) return FALSE;
  if (outcome.state == 0) return TRUE;  // still unknown, as the dialog says
  // Cleared with the first definite outcome, so a second report for the same request is refused.
  m_dwLostRequestId = 0;
  m_nResultCode = ConnectionResultOf(outcome.state);
  m_result.errorText = ConnectionResultText(m_nResultCode, outcome.ticket, m_nRequestKind);
  if (outcome.ticket) m_result.id = FormatString(u"%u", unsigned(outcome.ticket));
  UpdateActionButtons();
  Invalidate(FALSE);
  return TRUE;
}

void CDlgOdd::OnMarketTimeout() {
  if (m_nSubmitState == 0) return;
  KillTimer(kTimerTimeout);
  m_bPending = 0;
  m_bSucceeded = 0;
  // The request id stays set, and together with this code it lets TakesAnswer accept an answer
  // that arrives after the time-out.
  m_nResultCode = -2;
  m_nSubmitState = 2;
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
}

void CDlgOdd::OnPendingTimeout(int modify) {
  if (m_nSubmitState == 0) return;
  const ProductEntry* product = DlgOddSubmitStore().FindProduct(m_strSymbol);
  // Two digits serve as a fallback when the product or its symbol data is not in the store.
  m_nDigits = product && product->symbol ? product->symbol->Digits : 2;
  KillTimer(kTimerTimeout);
  m_bPending = 1;
  m_bSucceeded = 0;
  m_nResultCode = -2;
  m_bModify = modify;
  m_nSubmitState = 2;
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
}

// Whether an answer belongs to the submission the dialog waits for: its request id, or (an
// answer without one) the kept ids the controller matched. Late answers of a timed-out request
// still land; once a result is shown no further answer changes it.
static bool TakesAnswer(const CDlgOdd& d, DWORD requestId) {
  const bool waiting = d.m_nSubmitState == 1 || (d.m_nSubmitState == 2 && d.m_nResultCode == -2);
  return waiting && d.m_dwRequestId != 0 && (requestId == 0 || requestId == d.m_dwRequestId);
}

// Has to come before the result handler for the same answer, which zeroes the request id and so
// closes the dialog to further records.
void CDlgOdd::SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) {
  if (TakesAnswer(*this, requestId)) m_keptOrder = order;
}

void CDlgOdd::OnMarketOrderResult(const VRM2_CHICANG_INDENT* position, int result, DWORD requestId) {
  if (!TakesAnswer(*this, requestId)) return;
  KillTimer(kTimerTimeout);
  // Set ahead of SaveOrderInfo, which chooses by it between the market and the pending fields.
  m_bPending = 0;
  m_nResultCode = result;
  m_bSucceeded = result == 0;
  ClearResultFields();
  CTradeData& store = DlgOddSubmitStore();
  // A success without a position leaves the result fields cleared and writes no status line.
  if (result == 0 && position) {
    m_result.id = position->key;
    m_result.direction = position->direction;
    m_result.volume = position->volume;
    m_result.symbol = position->symbol;
    m_result.displayName = store.GetProductShowName(position->symbol);
    m_result.price = position->openPrice;
    m_result.stopLoss = position->stopLoss;
    m_result.takeProfit = position->takeProfit;
    m_result.time = position->openTime;
    m_result.digits = store.GetDigits(position->symbol);
  }
  // The time-out code gets no text from GetErrorText, just like success.
  if (result != 0 && result != -2) m_result.errorText = GetErrorText(result);
  SaveOrderInfo();
  PlayTradeSound(0);
  m_nSubmitState = 2;
  m_dwRequestId = 0;
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
  OrderDialogServices& services = GetOrderDialogServices();
  if (result == 0 && position && services.IsSummaryEnabled()) {
    const CString line =
        u"市价开仓成功," + Quoted(u"交易账号", services.GetLoginAccount()) + u"," + Quoted(u"订单号", position->key) +
        u"," + Quoted(u"方向", DlgOddSubmitText(position->direction == 1 ? 23410 : 23413)) + u"," +
        Quoted(u"手数", FormatString(u"%f", position->volume)) + u"," + Quoted(u"产品", m_result.displayName) + u"," +
        Quoted(u"价格", FormatString(u"%f", position->openPrice)) + u"," +
        Quoted(u"止盈", FormatString(u"%f", position->takeProfit)) + u"," +
        Quoted(u"止损", FormatString(u"%f", position->stopLoss));
    services.SetStatusText(line);
  }
  // The finished order's ids are dropped so that they cannot link a later answer to it.
  m_keptOrder.id = 0;
  m_keptOrder.refId = 0;
  m_keptOrder.posid = 0;
}

void CDlgOdd::OnPendingOrderResult(const VRM2_DATA_ORDER* order, int result, int modify, DWORD requestId) {
  if (m_nSubmitState == 0 || !TakesAnswer(*this, requestId)) return;
  KillTimer(kTimerTimeout);
  m_bModify = modify;
  m_bPending = 1;
  m_nResultCode = result;
  m_bSucceeded = result == 0;
  ClearResultFields();
  CTradeData& store = DlgOddSubmitStore();
  if (result == 0 && order) {
    // The store looks products up by GBK names, while the record holds a wide one.
    const std::string symbol = WideToGbk(order->symbol.Str());
    const bool known = store.FindProduct(store.MapProductName(symbol)) != nullptr;
    m_result.volume = order->volume;
    m_result.price = order->price;
    m_result.symbol = symbol;
    m_result.displayName = store.GetProductShowName(symbol);
    m_result.direction = order->direction;
    m_result.stopLoss = order->stopLoss;
    m_result.takeProfit = order->takeProfit;
    // The 64-bit time is also kept as two halves, low first: 0x100000002 gives 2 here and 1 in the
    // next field.
    m_result.value91 = DWORD(order->time & 0xFFFFFFFF);
    m_result.value95 = DWORD(std::uint64_t(order->time) >> 32);
    m_result.time = order->time;
    m_result.id = FormatString(u"%u", unsigned(order->id));
    m_result.usedip = order->usedip;
    // A zero distance is raised to 1 only if the order uses points and its product is known;
    // otherwise the server's number stands.
    m_result.lossPoints = order->losspoint == 0 && known && order->usedip ? 1 : order->losspoint;
    m_result.winPoints = order->winpoint == 0 && known && order->usedip ? 1 : order->winpoint;
    m_result.digits = store.GetDigits(symbol);
  }
  if (result != 0 && result != -2) m_result.errorText = GetErrorText(result);
  OrderDialogServices& services = GetOrderDialogServices();
  if (result == 0 && order && services.IsSummaryEnabled()) {
    const CString account = services.GetLoginAccount();
    services.AppendSummaryLine(
        u"挂单成功," + Quoted(u"交易账号", account) + u"," + Quoted(u"订单号", FormatString(u"%u", unsigned(order->id))) +
            u"," + Quoted(u"方向", DlgOddSubmitText(order->direction == 1 ? 23410 : 23413)) + u"," +
            Quoted(u"手数", FormatString(u"%f", order->volume)) + u"," + Quoted(u"产品", m_result.displayName) + u"," +
            Quoted(u"价格", FormatString(u"%f", order->price)) + u"," +
            Quoted(u"止盈", FormatString(u"%f", order->takeProfit)) + u"," +
            Quoted(u"止损", FormatString(u"%f", order->stopLoss)),
        1);
    // This line and the next quote the panels' texts as they are at this moment, not the fields of
    // the answer.
    auto cell = [&](int column) { return services.GetPanelItemText(0, 1, column); };
    services.AppendSummaryLine(u"仓位动态-挂单," + Quoted(u"交易账号", account) + u"," + Quoted(u"订单号", cell(9)) + u"," +
                                   Quoted(u"方向", cell(1)) + u"," + Quoted(u"手数", cell(2)) + u"," +
                                   Quoted(u"产品", cell(0)) + u"," + Quoted(u"价格", cell(4)) + u"," +
                                   Quoted(u"类型", cell(3)) + u"," + Quoted(u"有效期", cell(7)),
                               1);
    auto live = [&](int column) { return services.GetPanelItemText(1, 1, column); };
    services.AppendSummaryLine(u"仓位动态-实时动态," + Quoted(u"交易账号", account) + u"," + Quoted(u"时间", live(0)) + u"," +
                                   Quoted(u"状态", live(1)) + u"," + Quoted(u"信息", live(2)),
                               1);
  }
  SaveOrderInfo();
  PlayTradeSound(2);
  m_nSubmitState = 2;
  m_dwRequestId = 0;
  RefreshControls();
  UpdateActionButtons();
  Invalidate(FALSE);
  // After a change the ids stay, because BuildAndSubmit finds the order by them if the user
  // changes it again.
  if (!m_bModify) {
    m_keptOrder.id = 0;
    m_keptOrder.refId = 0;
    m_keptOrder.posid = 0;
  }
}

// Updates only the half that fits the current order form, then writes the whole record, so the
// other half keeps its earlier values. A pending order's price is stored as "0", not as typed.
void CDlgOdd::SaveOrderInfo() {
  const CString lots = EditText(m_editLots);
  if (m_bPending) {
    m_orderInfo.conPrice = u"0";
    m_orderInfo.conHands = lots;
    m_orderInfo.conPips = m_bPointsMode ? 1 : 0;
  } else {
    m_orderInfo.hands = lots;
    m_orderInfo.pips = m_bPointsMode ? 1 : 0;
  }
  WriteOrderInfo(CString(GbkToWide(m_strSymbol)), m_orderInfo);
}

// Replaces the whole record, including a band that was noted but not yet written by SaveOrderInfo.
void CDlgOdd::ReadOrderInfoOf(const std::string& symbol) { m_orderInfo = ReadOrderInfo(CString(GbkToWide(symbol))); }
