// Order traffic of the trading controller: the openings that charts, the quote board and the
// panels call (TradeOrders.h) with their refusal checks, and the server's answers to orders,
// matched to the requests by their ids and handed to the waiting dialog, the order panel, the
// chart's order lines and the trade message log.
#include <cmath>

#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/CommonHelpers.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/netmoor/CommTools.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/MessageBox.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/PellantDlg.h"
#include "trading/ProductHelpers.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"
#include "trading/TradeOrders.h"
#include "trading/TradeSettingsFiles.h"
#include "trading/UnansweredRequests.h"

// Source of the ids that tie an answer to its request. It is raised before use, so the first id is
// 1 and 0 can stand for no request. A sender registers the id with its kind; the answer brings it
// back, KindOf tells which dialog is concerned, and the handler removes it.
DWORD TradeRequestSequence = 0;

namespace {

CTradeData& Store() { return *CTradeData::GetInstance(); }

// Zero must stay free among these kinds, because KindOf returns it for an unknown id.
// OnSimpleResponse also compares kinds by number when it decides which requests to remove, so
// renumbering them affects that test.
constexpr int kMarketRequest = requestkind::kMarket;
constexpr int kOneClickRequest = requestkind::kOneClick;
constexpr int kNewPendingRequest = requestkind::kNewPending;
constexpr int kModifyPendingRequest = requestkind::kModifyPending;
constexpr int kCloseRequest = requestkind::kClose;
constexpr int kStopsRequest = requestkind::kStops;
constexpr int kCancelRequest = requestkind::kCancel;

// Gives 0 for an id that was never registered here or has already been removed. Handlers therefore
// read the kind before they call RemoveRequest.
int KindOf(DWORD requestId) {
  const int* kind = Store().FindRequest(requestId);
  return kind ? *kind : 0;
}

// An order in any other status is not listed when it is announced, and an update to such a status
// takes it off the list.
bool IsActive(BYTE status) { return status == 1 || status == 3; }
// Types 1 and 8 are handled in branches of their own before this test: 1 for orders of the entry
// or the one-click panel, 8 for closings.
bool IsPending(BYTE type) { return type == 2 || type == 4; }

// The market-data code of an order's symbol, for the chart's order lines (0 when unknown).
int CodeOf(const CString& symbol) {
  // The code is used only if the mapping reports success, so whatever it may have left in the
  // variable on failure is not passed on.
  int code = 0;
  return TradeSymbolToCodeId(WideToGbk(symbol.Str()), code) ? code : 0;
}

// The action tells the charts what happened to the line: 1 for a new order, 2 for a changed one, 0
// for one that is gone.
void TellKLineViews(const VRM2_DATA_ORDER& order, int action) {
  GetTradeShellServices().NotifyKLineViewsOfCode(CodeOf(order.symbol), order.id, 7, action);
}

// The checks every opening of the order entry or the stop-loss dialog passes first. `refills`: the
// opening fills the order entry anew, which it may do while the entry itself is the dialog up and
// waits for no answer.
bool PassesOrderChecks(CPellantDlg& c, DWORD code, bool refills = false) {
  // The checks run from the session outwards to the dialogs and stop at the first failure, so the
  // user sees one reason at a time.
  if (c.m_nSessionState[0] != sessionstate::kLoggedIn) {
    c.PostStatusText(TradeText(32024));
    return false;
  }
  // Posts its own status text on failure, so none is added here.
  if (!CheckTradeConnected()) return false;
  // A true answer refuses the product: SubmitOneClickOrder uses the same test for products that
  // are for quotes only.
  if (IsTradableQuoteCode(int(code))) {
    c.PostStatusText(TradeText(32030));
    return false;
  }
  // Preset so that a lookup which does not write the state still gives GetOrderResultText a
  // defined code.
  int state = 404;
  if (!Store().IsSymbolTradableByName(int(code), &state)) {
    c.PostStatusText(GetOrderResultText(state));
    return false;
  }
  const auto showing = [](const auto& d) { return d && d->ShowingFlag() == 1; };
  // Lets the entry be refilled while it is itself the dialog up. All parts are needed: an entry
  // showing and idle passes when refills is set, but one that waits for an answer, or a stop-loss
  // or close dialog showing beside it, leads to raising the open dialog instead.
  const bool entryOnlyIdle = refills && showing(c.m_pDlgOdd) && !c.m_pDlgOdd->WaitsForAnswer() &&
                             !showing(c.m_pDlgStopLose) && !showing(c.m_pDlgPingCang);
  if (!c.NoTradeDialogOpen() && !entryOnlyIdle) {
    c.BringTradeDialogToTop();
    return false;
  }
  return true;
}

void ShowAndRaise(ITradeWindow* w) {
  ShowTradeWindow(w, SW_SHOW);
  // The window is raised only once it really exists, since GetTradeHwnd is called on it.
  if (HasWindow(w)) ::BringWindowToTop(w->GetTradeHwnd());
}

// Serves the lines dragged on a chart and those opened for editing. Kinds 4, 5 and 6 are a pending
// order's price, stop loss and take profit; 1 and 2 are a position's stop loss and take profit. A
// null price opens the dialog with the stored values unchanged.
void EditLine(DWORD code, DWORD id, int lineKind, const double* price) {
  CPellantDlg* c = g_pPellantDlg;
  if (!c || !PassesOrderChecks(*c, code)) return;
  if (lineKind >= 4) {
    const VRM2_DATA_ORDER* stored = Store().FindOrder(id);
    if (!stored || !c->m_pDlgOdd) return;
    // The new price goes into a copy. Dragging a stop line of kind 5 to 1.2345 changes only
    // order.stopLoss in what the dialog is given; the stored order keeps its old value, and
    // OnOrderUpdated replaces it when the server reports the change.
    VRM2_DATA_ORDER order = *stored;
    if (price && lineKind == 4) order.price = *price;
    if (price && lineKind == 5) order.stopLoss = *price;
    if (price && lineKind == 6) order.takeProfit = *price;
    c->m_pDlgOdd->OpenModifyOrder(order, lineKind);
    ShowAndRaise(c->m_pDlgOdd.get());
    c->m_pDlgOdd->FocusPriceEdit();
    return;
  }
  // Position entries are found by the id written in decimal, so id 1024 is looked up as "1024".
  // CloseOrCancelTradeLine builds its record key in the same form.
  const VRM2_CHICANG_INDENT* entry = Store().FindPositionEntry(FormatString(u"%u", id));
  if (!entry || !c->m_pDlgStopLose) return;
  VRM2_CHICANG_INDENT record = *entry;
  if (price && lineKind == 1) record.stopLoss = *price;
  if (price && lineKind == 2) record.takeProfit = *price;
  c->m_pDlgStopLose->OpenForPosition(record, lineKind);
  c->m_pDlgStopLose->ResetView(lineKind);
}

}  // namespace

// ---------------------------------------------------------------- openings

int CheckTradeConnected() {
  // States 1 and 3 count as connected. In any other state the refusal is posted as status text, or
  // passes silently when there is no controller to post it.
  const int state = CState::GetInstance()->GetNetState();
  if (state == 1 || state == 3) return 1;
  if (g_pPellantDlg) g_pPellantDlg->PostStatusText(TradeText(60754));
  return 0;
}

void OpenOrderEntry(DWORD code, int direction, int flag, const std::string& symbol) {
  CPellantDlg* c = g_pPellantDlg;
  // An entry open on its input or its result view is filled anew for the product asked for, as if
  // it had been closed: a click on another product's price never leaves the old product's confirm
  // under the trader's next Return.
  if (!c || !PassesOrderChecks(*c, code, true) || !c->m_pDlgOdd) return;
  OrderOpenRequest request;
  // The dialog starts from this request alone, at 0.1 lots for every product. The symbol text is
  // passed beside the code as the caller gave it.
  request.symbol = symbol;
  request.flag = flag;
  request.direction = direction;
  request.lots = 0.1;
  request.productCode = int(code);
  c->m_pDlgOdd->OpenOrder(request);
  ShowAndRaise(c->m_pDlgOdd.get());
  c->m_pDlgOdd->FocusPriceEdit();
}

void EditTradeLineAtPrice(DWORD code, DWORD id, int lineKind, double price) { EditLine(code, id, lineKind, &price); }

void EditTradeLine(DWORD code, DWORD id, int lineKind) { EditLine(code, id, lineKind, nullptr); }

void CloseOrCancelTradeLine(DWORD code, DWORD id, int lineKind) {
  CPellantDlg* c = g_pPellantDlg;
  if (!c) return;
  TradeShellServices& shell = GetTradeShellServices();
  // Pending orders go their own way: open dialogs are ended first, then the user is asked. An
  // order no longer in the store gets the general question but can still be cancelled, since only
  // its id is sent. Any answer but 1 leaves it alone.
  if (lineKind == 4) {
    c->EndOpenDialogs();
    const VRM2_DATA_ORDER* order = Store().FindOrder(id);
    const CString question = order ? PendingCancelQuestion(*order) : TradeText(31015);
    if (shell.ShowMessageBoxEx(question, TradeText(31018), 0x21) != 1) return;
    SendCancel(id);
    return;
  }
  // Only kind 0, the position itself, can be closed here; the stop and target lines of a position
  // do nothing.
  if (lineKind != 0) return;
  _st_Data2_Pos position;
  if (!Store().FindPositionByText(FormatString(u"%u", id), &position)) return;
  const std::string symbol = WideToGbk(position.symbol.Str());
  if (!Store().IsSymbolClosable(symbol)) {
    // The presets matter: if the lookup finds no flags, both stay at -1 and GetSymbolStateText
    // gives its text for an unknown symbol.
    int enable = -1, tradable = -1;
    Store().GetSymbolFlags(symbol, &enable, &tradable);
    shell.ShowMessageBoxEx(GetSymbolStateText(enable, tradable), TradeText(31018), 0x30);
    return;
  }
  if (!c->NoTradeDialogOpen()) {
    c->BringTradeDialogToTop();
    return;
  }
  if (!CheckTradeConnected() || !c->m_pDlgPingCang) return;
  // The display record of the position (its figures when the panel has none yet).
  VRM2_CHICANG_INDENT record;
  // The panel's entry is preferred because it already carries the displayed figures. The fallback
  // copies only what the position itself knows and leaves the other fields at their defaults.
  if (const VRM2_CHICANG_INDENT* entry = Store().FindPositionEntry(FormatString(u"%u", id))) {
    record = *entry;
  } else {
    record.key = FormatString(u"%u", id);
    record.symbol = symbol;
    record.volume = position.volume;
    record.direction = position.direction;
    record.openPrice = position.openPrice;
    record.openTime = position.openTime;
    record.stopLoss = position.StopLoss;
    record.takeProfit = position.TakeProfit;
  }
  c->m_pDlgPingCang->OpenForPosition(record, 1, TRUE, 0.0);
  c->m_pDlgPingCang->Popup();
}

// Sends one cancel per order at a time and returns its request id, or 0 when an earlier one is
// still unanswered. For order 77 cancelled by request 12, a second click finds 12 registered and
// sends nothing. Once an answer has removed 12, the old mapping is erased and a new cancel may go
// out.
DWORD SendCancel(DWORD orderId) {
  // The line's mark clicked twice or the menu chosen again before the answer: the order is
  // cancelled once; a second request would only come back refused.
  static std::map<DWORD, DWORD> pellantDlgOrdersCancelsSent;  // order id -> its cancel's request id
  if (auto sent = pellantDlgOrdersCancelsSent.find(orderId); sent != pellantDlgOrdersCancelsSent.end()) {
    if (Store().FindRequest(sent->second)) return 0;
    pellantDlgOrdersCancelsSent.erase(sent);
  }
  const DWORD request = ++TradeRequestSequence;
  pellantDlgOrdersCancelsSent[orderId] = request;
  // Registered before anything is sent, so that the answer finds its kind however quickly it
  // comes.
  Store().RegisterRequest(request, kCancelRequest);
  if (g_pPellantDlg && g_pPellantDlg->m_pSession) {
    SentTradeRequest sent;
    sent.requestId = request;
    sent.cancelId = orderId;
    // The order as listed, so that the cancel can be named by its product.
    if (const VRM2_DATA_ORDER* order = Store().FindOrder(orderId)) sent.order = *order;
    // The same time is noted and sent with the cancel, so the record of the unanswered request
    // agrees with what the server received.
    sent.sentAt = sent.stamp = GetServerTime();
    CUnansweredRequests::Instance().NoteSent(sent);
    g_pPellantDlg->m_pSession->CancelOrder(orderId, Store().GetUserInfo().accountNumber, request,
                                           Store().GetAccountGroupId(), sent.stamp);
  }
  return request;
}

// The first matching test wins. With enable 1, tradable 0 or 2 gives one text and 3 another;
// enable 3 has its own text whatever tradable says. Combinations not named, such as 1 and 1, fall
// through to the general text at the end.
CString GetSymbolStateText(int enable, int tradable) {
  if (enable == 1 && (tradable == 0 || tradable == 2)) return TradeText(33300);
  if (enable == 1 && tradable == 3) return TradeText(30921);
  if (enable == 3) return TradeText(30918);
  // Both flags unknown: the symbol is not in the registry at all.
  if (enable == -1 && tradable == -1) return TradeText(46150);
  return TradeText(10027);
}

// Returns -1 when there is no range to give: the product is unknown, it has no symbol record, or
// the account kind is none of 0, 2 and 4. Callers must test for it before using the number.
int AccountKindRangeOfCode(DWORD code) {
  const ProductEntry* product = Store().FindProductByName(UnpackCode3(code));
  if (!product || !product->symbol) return -1;
  const int kind = Store().GetCurrentAccount().Status;
  if (kind != 0 && kind != 2 && kind != 4) return -1;
  return SymbolRangeOfAccountKind(*product->symbol, kind, 0);
}

// Goes by its own checks and not by PassesOrderChecks, so an open order dialog does not hold up a
// one-click order. Each refusal tells the user the reason, except the last lookup of product and
// panel, which just returns false.
bool SubmitOneClickOrder(DWORD code, int direction, int range, double lots) {
  CPellantDlg* c = g_pPellantDlg;
  if (!c) return false;
  // A product for quotes only is never ordered, whichever road the order came by.
  if (IsTradableQuoteCode(int(code))) {
    c->PostStatusText(TradeText(32030));
    return false;
  }
  int state = 404;
  if (!Store().IsSymbolTradableByName(int(code), &state)) {
    c->PostStatusText(GetOrderResultText(state));
    return false;
  }
  std::map<DWORD, _st_Data2_Pos> positions;
  Store().CopyPositions(&positions);
  // Positions and pending orders count together against the limit. 60 positions and 40 orders are
  // refused; 60 and 39 still pass, and this order becomes the hundredth.
  if (positions.size() + Store().CopyOrders().size() >= 100) {
    HWND parent = ::GetParent(c->m_hWnd);
    // The box belongs to the parent only while that is visible; otherwise to the controller's own
    // window.
    HWND owner = parent && ::IsWindowVisible(parent) ? parent : c->m_hWnd;
    MessageBoxW(owner, FormatString(TradeText(46174).GetString(), 100), TradeText(31018), MB_ICONWARNING);
    return false;
  }
  // Both sides pass through the same rounding and must differ by more than 0.00001, so float noise
  // around zero does not count as a volume. 0.01 passes; 0 and negative volumes are refused.
  if (!(RoundFloat(4, float(lots)) - RoundFloat(4, 0.0f) > 0.00001f)) {
    GetTradeShellServices().ShowMessageBox(LanguageText(u"闪电下单手数不能小于等于0！", u"閃電下單手數不能小於等於0！", u"The one-click volume must be above 0!"), 0, c->VisibleOwner());
    return false;
  }
  const ProductEntry* product = Store().FindProductByName(UnpackCode3(code));
  if (!product || !product->symbol || !c->m_pDlgFlashTrade) return false;
  VRM2_DATA_ORDER order;
  // Fields not set below, such as the stop loss and take profit, reach StartSubmit as zero.
  CCommTools::ZeroStruct(&order);
  order.accountId = Store().GetUserInfo().accountNumber;
  order.direction = BYTE(direction);
  order.type = 1;
  order.status = 1;
  order.symbol = product->symbol->Name;
  order.volume = lots;
  // The volume is remembered for the symbol before the price is checked, so it is kept even if the
  // order then stops for want of a quote.
  SaveOneClickVolume(lots, product->symbol->Name);
  order.range = WORD(range);
  // The first price is what a buyer pays (the ask), the second what a seller gets (the bid).
  order.price = RoundToDigits(direction == 1 ? product->buyPrice : product->sellPrice, product->symbol->Digits);
  // No quote yet: no price to send (the new-order dialog refuses the same).
  if (!(order.price > 0)) {
    // The test is written as not greater than zero, so it also catches a price that is not a
    // number.
    GetTradeShellServices().ShowMessageBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."), 0, c->VisibleOwner());
    return false;
  }
  order.validity = 1;
  // True means that the panel took the order for sending. The server's verdict comes later,
  // through OnOrderAdded or OnSimpleResponse.
  return c->m_pDlgFlashTrade->StartSubmit(order) != 0;
}

// ---------------------------------------------------------------- the controller's side

bool CPellantDlg::NoTradeDialogOpen() const {
  // Goes by the dialogs' own showing flag, not by the visibility of their windows. The one-click
  // panel is left out, so it never blocks another opening.
  auto showing = [](const IOrderDialogBase* d) { return d && d->ShowingFlag() == 1; };
  return !showing(m_pDlgOdd.get()) && !showing(m_pDlgStopLose.get()) && !showing(m_pDlgPingCang.get());
}

// Asks the same three dialogs as NoTradeDialogOpen and raises the first one showing. A dialog
// added to one of the two functions belongs in the other as well, or an opening would be refused
// with nothing brought forward.
void CPellantDlg::BringTradeDialogToTop() {
  if (m_pDlgOdd && m_pDlgOdd->ShowingFlag() == 1) {
    ShowAndRaise(m_pDlgOdd.get());
  } else if (m_pDlgStopLose && m_pDlgStopLose->ShowingFlag() == 1) {
    ShowAndRaise(m_pDlgStopLose.get());
  } else if (m_pDlgPingCang && m_pDlgPingCang->ShowingFlag() == 1) {
    m_pDlgPingCang->ShowWindowEx(SW_SHOW);
    if (HasWindow(m_pDlgPingCang.get())) ::BringWindowToTop(m_pDlgPingCang->GetTradeHwnd());
  }
}

// The text travels as a heap copy, because the caller's string may be gone by the time the posted
// message is handled. The matching deleter is given along with it.
void CPellantDlg::PostStatusText(const CString& text) {
  ::PostMessageW(m_hWnd, trademsg::kStatusText, WPARAM(new CString(text)), 0, &DeleteWParam<CString>);
}

// Sorts the server's announcement by order type, then uses the kind of the request to find the
// dialog that waits for it. An order without a known request still updates the store and the
// views, but settles nothing in a dialog.
void CPellantDlg::OnOrderAdded(const VRM2_DATA_ORDER& order) {
  CTradeData& store = Store();
  const int kind = KindOf(order.requestId);
  if (order.type == 1) {
    // Noted for each order of type 1, whoever placed it, provided the product is known here.
    if (ProductEntry* product = store.FindProduct(store.MapProductName(WideToGbk(order.symbol.Str()))))
      product->lastVolume = order.volume;
    if (kind == kMarketRequest) {
      // The dialog is told only if it is visible, but the request is removed either way; otherwise
      // an entry closed early would leave its id registered.
      if (IsTradeWindowVisible(m_pDlgOdd.get())) m_pDlgOdd->SetServerOrder(order, order.requestId);
      store.RemoveRequest(order.requestId);
    } else if (kind == kOneClickRequest) {
      if (m_pDlgFlashTrade) m_pDlgFlashTrade->SetServerOrder(order, order.requestId);
      store.RemoveRequest(order.requestId);
    }
    return;
  }
  if (order.type == 8) {
    if (kind == kCloseRequest) {
      if (IsTradeWindowVisible(m_pDlgPingCang.get())) m_pDlgPingCang->SetServerOrder(order, order.requestId);
      store.RemoveRequest(order.requestId);
    }
    return;
  }
  if (!IsPending(order.type)) return;
  // Logged before the status is looked at, so a pending order that arrives already inactive leaves
  // a line too.
  TradeMessageLog::GetInstance()->AddPendingOrderLine(order);
  if (kind == kNewPendingRequest) {
    if (IsTradeWindowVisible(m_pDlgOdd.get())) {
      m_pDlgOdd->SetServerOrder(order, order.requestId);
      // An order that arrives in an inactive status is reported to the dialog as -1, a failure,
      // although the server did send an order record.
      m_pDlgOdd->OnPendingOrderResult(&order, IsActive(order.status) ? 0 : -1, 0, order.requestId);
    }
    store.RemoveRequest(order.requestId);
  }
  if (!IsActive(order.status)) return;
  // The row and the chart line are added only when the store reports 1; any other result leaves
  // the views as they are.
  if (store.AddOrder(&order) == 1) {
    if (m_pDlgIndent) m_pDlgIndent->AddPendingOrderRow(order);
    TellKLineViews(order, 1);
  }
  if (m_pDlgOdd) m_pDlgOdd->OnPendingOrderResult(&order, 0, 0, order.requestId);
}

void CPellantDlg::OnOrderUpdated(const VRM2_DATA_ORDER& order) {
  CTradeData& store = Store();
  // Gives a pointer to the order held inside the dialog, so assigning through it changes what the
  // dialog itself works with.
  auto stored = [](IOrderDialogBase* d) { return d ? d->StoredOrder() : nullptr; };
  if (order.type == 1) {
    VRM2_DATA_ORDER* entry = stored(m_pDlgOdd.get());
    VRM2_DATA_ORDER* oneClick = stored(m_pDlgFlashTrade.get());
    const bool entryVisible = IsTradeWindowVisible(m_pDlgOdd.get());
    if (entryVisible && entry && entry->id == order.id) *entry = order;
    if (oneClick && oneClick->id == order.id) *oneClick = order;
    // On a matching refId the order entry comes first, and the one-click panel gets the order only
    // if the entry did not match. The comparison by id above treats the two separately.
    if (entryVisible && entry && entry->refId == order.refId) {
      *entry = order;
    } else if (oneClick && oneClick->refId == order.refId) {
      *oneClick = order;
    }
    return;
  }
  if (order.type == 8) {
    VRM2_DATA_ORDER* close = stored(m_pDlgPingCang.get());
    if (IsTradeWindowVisible(m_pDlgPingCang.get()) && close) {
      if (close->id == order.id) *close = order;
      if (close->refId == order.refId) *close = order;
    }
    return;
  }
  if (!IsPending(order.type)) return;
  if (IsActive(order.status)) {
    // The old order has to be read before AddOrder stores the new one, because the log line is
    // made from both.
    if (const VRM2_DATA_ORDER* old = store.FindOrder(order.id)) {
      TradeMessageLog::GetInstance()->AddModifyOrderLine(order, *old);
    }
    store.AddOrder(&order);
    TellKLineViews(order, 2);
    if (m_pDlgIndent) m_pDlgIndent->UpdatePendingOrderRow(order);
    // If the change answers a request sent from here, the dialog gets it as a result and the
    // request ends. Otherwise it came from elsewhere, and a dialog showing this very order just
    // takes over the new values.
    if (KindOf(order.requestId) == kModifyPendingRequest) {
      if (IsTradeWindowVisible(m_pDlgOdd.get())) m_pDlgOdd->OnPendingOrderResult(&order, 0, 1, order.requestId);
      store.RemoveRequest(order.requestId);
    } else if (IsTradeWindowVisible(m_pDlgOdd.get()) && stored(m_pDlgOdd.get()) && stored(m_pDlgOdd.get())->id == order.id) {
      *stored(m_pDlgOdd.get()) = order;
    }
    return;
  }
  // The order has left the active statuses and is taken from the panel, the chart and the store.
  // Status 2 alone writes no cancel line; the rest of the removal is the same for it.
  if (m_pDlgIndent) m_pDlgIndent->RemovePendingOrderRow(order);
  if (order.status != 2) TradeMessageLog::GetInstance()->AddCancelLine(order, order.status, 1);
  TellKLineViews(order, 0);
  store.RemoveOrder(order.id);
}

void CPellantDlg::OnOrderCancelled(DWORD orderId, const VRM2_DATA_ORDER& order, BYTE bySystem, DWORD requestId) {
  CTradeData& store = Store();
  // The panel row is removed only for an order still in the store, while the log line and the
  // chart notice follow in any case.
  if (store.FindOrder(orderId) && m_pDlgIndent) m_pDlgIndent->RemovePendingOrderRow(order);
  TradeMessageLog::GetInstance()->AddCancelLine(order, order.status, bySystem);
  TellKLineViews(order, 0);
  store.RemoveOrder(orderId);
  // The cancel's request is answered: it leaves the registry.
  if (requestId && KindOf(requestId) == kCancelRequest) store.RemoveRequest(requestId);
}

// Takes the short answers that carry a result code but no full record. Where the request id is
// known, its kind picks the dialog; otherwise the order id is compared with the order each dialog
// holds.
void CPellantDlg::OnSimpleResponse(const VRM2_SIMPLE_RESPONSE& r) {
  CTradeData& store = Store();
  TradeMessageLog* log = TradeMessageLog::GetInstance();
  // The largest DWORD stands for a dialog that is missing or holds no order, so such a dialog does
  // not match an ordinary order id.
  auto storedId = [](IOrderDialogBase* d) { return d && d->StoredOrder() ? d->StoredOrder()->id : DWORD(-1); };
  switch (r.cmd) {
    case wire::CMD_GROUP_SYMBOL_LIST:
    case wire::CMD_ORDER_LIST:
    case wire::CMD_DEAL_TODAY_LIST:
    case wire::CMD_POSITION_LIST:
      // A refused list request is treated like a refused login, with the same reset and reconnect
      // handling. A result of 0 needs nothing here, as the lists arrive by their own pages.
      if (r.ret != 0) OnLoginInfo(BYTE(r.ret), nullptr);
      return;
    case wire::CMD_USER_LOGIN:
    case wire::CMD_USER_PHONE_LOGIN:
      OnLoginInfo(BYTE(r.ret), nullptr);
      return;
    case wire::CMD_ORDER_ADD:
    case wire::CMD_ORDER_UPDATE:
    case wire::CMD_ORDER_MODIFY:
    case wire::CMD_ORDER_CANCEL: {
      const int kind = KindOf(r.Msgid);
      // The failure line is written once for the kind, whether or not the dialog concerned is
      // still open to show the result.
      if (kind) {
        log->AddFailureLine(r.ret, kind);
        switch (kind) {
          case kMarketRequest:
            if (IsTradeWindowVisible(m_pDlgOdd.get())) m_pDlgOdd->OnMarketOrderResult(nullptr, r.ret, r.Msgid);
            break;
          case kOneClickRequest:
            if (m_pDlgFlashTrade) m_pDlgFlashTrade->OnOrderResult(nullptr, r.ret, r.Msgid);
            break;
          case kNewPendingRequest:
          case kModifyPendingRequest:
            if (IsTradeWindowVisible(m_pDlgOdd.get()))
              m_pDlgOdd->OnPendingOrderResult(nullptr, r.ret, kind == kModifyPendingRequest ? 1 : 0, r.Msgid);
            break;
          case kCloseRequest:
            // A result of 0 is not passed to the close dialog as an outcome, yet the request is
            // still removed below.
            if (IsTradeWindowVisible(m_pDlgPingCang.get()) && r.ret != 0) m_pDlgPingCang->OnCloseResult(nullptr, r.ret, r.Msgid);
            break;
          default:
            break;
        }
        // A refused cancel is answered too: left registered it would stop the next cancel.
        if ((kind >= 1 && kind <= 6) || kind == kCancelRequest) store.RemoveRequest(r.Msgid);
        return;
      }
      // A modify answer without a known request is handled by order id in OnOrderSystem, which
      // also takes a refused order off the list.
      if (r.cmd == wire::CMD_ORDER_MODIFY) {
        OnOrderSystem(r.id, r.ret, r.comment);
        return;
      }
      // The order is recognised by its id, as the answer belongs to no registered request; the
      // dialogs therefore get 0 as the request id.
      if (storedId(m_pDlgFlashTrade.get()) == r.id) {
        log->AddFailureLine(r.ret, kOneClickRequest);
        m_pDlgFlashTrade->OnOrderResult(nullptr, r.ret, 0);
      }
      if (IsTradeWindowVisible(m_pDlgOdd.get()) && storedId(m_pDlgOdd.get()) == r.id) {
        log->AddFailureLine(r.ret, kMarketRequest);
        m_pDlgOdd->OnMarketOrderResult(nullptr, r.ret, 0);
      }
      if (IsTradeWindowVisible(m_pDlgPingCang.get()) && storedId(m_pDlgPingCang.get()) == r.id) {
        log->AddFailureLine(r.ret, kCloseRequest);
        m_pDlgPingCang->OnCloseResult(nullptr, r.ret, 0);
      }
      return;
    }
    case wire::CMD_POSITION_UPDATE: {
      const int kind = KindOf(r.Msgid);
      // Without a known request there is no dialog to tell, so the answer is dropped without a log
      // line.
      if (!kind) return;
      log->AddFailureLine(r.ret, kind);
      if (kind == kStopsRequest) {
        if (m_pDlgStopLose) m_pDlgStopLose->OnUpdateResult(nullptr, r.ret, r.Msgid);
        store.RemoveRequest(r.Msgid);
      }
      return;
    }
    default:
      return;
  }
}

// Handles a result known only by its order id. Each dialog holding that order is told, even of a
// result of 0; a failure also removes the order from the panel, the chart and the store.
void CPellantDlg::OnOrderSystem(DWORD id, int result, const CString& comment) {
  TradeMessageLog* log = TradeMessageLog::GetInstance();
  auto storedId = [](IOrderDialogBase* d) { return d && d->StoredOrder() ? d->StoredOrder()->id : DWORD(-1); };
  if (storedId(m_pDlgFlashTrade.get()) == id) {
    log->AddFailureLine(result, kOneClickRequest);
    m_pDlgFlashTrade->OnOrderResult(nullptr, result, 0);
  }
  if (IsTradeWindowVisible(m_pDlgOdd.get()) && storedId(m_pDlgOdd.get()) == id) {
    log->AddFailureLine(result, kMarketRequest);
    m_pDlgOdd->OnMarketOrderResult(nullptr, result, 0);
  }
  if (IsTradeWindowVisible(m_pDlgPingCang.get()) && storedId(m_pDlgPingCang.get()) == id) {
    // A failed close builds its message here instead of using AddFailureLine. GetErrorTexts yields
    // two texts in one call: the one written to first goes into m.text, the returned one into
    // textTrad and textEng.
    if (result != 0) {
      TradeMessage m;
      m.kind = tradekind::kMarketClose;
      m.time = GetServerTime();
      CString first;
      const CString second = GetErrorTexts(result, &first);
      m.title = m.titleTrad = u"市价平仓";
      m.text = FormatString(u"平仓失败！%s", first);
      m.textTrad = FormatString(u"平仓失败！%s", second);
      m.titleEng = u"Market close";
      m.textEng = FormatString(u"Close failed! %s", second);
      log->AddTraditionalTexts(m, std::string());
      log->Append(m);
      log->Broadcast();
    }
    m_pDlgPingCang->OnCloseResult(nullptr, result, 0);
  }
  // A success ends here, so the stored order stays listed.
  if (result == 0) return;
  WriteLog(2, u"CPellantDlg::OnOrderSystem ,id=%u,ret=%d,comment=\"%s\"", id, result, comment);
  CTradeData& store = Store();
  if (const VRM2_DATA_ORDER* order = store.FindOrder(id)) {
    // The pointer leads into the store, and RemoveOrder takes that entry away. The copy keeps the
    // record usable for the panel and the chart whatever happens to the stored one.
    const VRM2_DATA_ORDER copy = *order;
    if (m_pDlgIndent) m_pDlgIndent->RemovePendingOrderRow(copy);
    TellKLineViews(copy, 0);
    store.RemoveOrder(id);
  }
}
