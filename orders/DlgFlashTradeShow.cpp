/*
 * Shows the panel of a one-click order from its delay before sending to its result. StartSubmit
 * takes the order and BeginSubmit starts a 300 ms timer, whose handler in OnWndMsg sends the order
 * once the user's delay is over. OnOrderResult ends the wait, called with the answer or, after 60
 * seconds, with code -2. A lost connection ends it through ShowNotSent or AbandonAnswer, depending
 * on whether the order had left. m_dwRequestId tells these apart: while waiting, 0 means nothing
 * was sent, another value that an answer is due. OnPaint picks its view from m_bWaiting,
 * m_bSuccess and m_nResultCode, tested in that order.
 */
#include "orders/DlgFlashTradeShow.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinResources.h"
#include "core/LangPublic.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/ImageHelpers.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "marketdata/TimeHelpers.h"
#include "orders/OrderDialogServices.h"
#include "orders/OrderInfo.h"
#include "orders/OrderTransport.h"
#include "orders/SubmitProgress.h"
#include "platform/netmoor/CommTools.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/UiProbe.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

CTradeData& DlgFlashTradeShowStore() { return *CTradeData::GetInstance(); }
CString DlgFlashTradeShowText(UINT id) { return TradeText(id); }
// The request kind under which the order is registered, logged and noted as unsent.
constexpr int kDlgFlashTradeShowOneClickRequest = 2;

DialogTemplate FlashTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  // Turns pixels into dialog units: with a horizontal base unit of 8, 100 pixels become 50 units.
  // The division rounds down, so OnInitDialog sets the exact pixel size again.
  t.rect = {0, 0, CDlgFlashTradeShow::kWidth * 4 / kDialogBaseUnitX, CDlgFlashTradeShow::kHeight * 8 / kDialogBaseUnitY};
  return t;
}

}  // namespace

CDlgFlashTradeShow::CDlgFlashTradeShow() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_bPressesLeaveKeys = TRUE;  // a click on a choice leaves the keys in the box typed in
  // Height and weight go in pairs: fonts 0 and 2 are both 14 high, and 2 is the bold one, used for
  // the button and for titles.
  const int heights[4] = {14, 12, 14, 12};
  const int weights[4] = {400, 400, 700, 400};
  for (int i = 0; i < 4; ++i) m_fonts[i].CreateFont(heights[i], 0, 0, 0, weights[i], 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
  CCommTools::ZeroStruct(&m_serverOrder);
  CCommTools::ZeroStruct(&m_shownOrder);
  CCommTools::ZeroStruct(&m_sentOrder);
}

CDlgFlashTradeShow::~CDlgFlashTradeShow() {
  if (m_hWnd) {
    // The spot source holds this pointer, so it is taken off before the object goes. The window is
    // destroyed here while the members its messages use still exist.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
  // The panel owns the images that OnInitDialog loaded.
  for (Gdiplus::Image* image : m_pImages) delete image;
}

void CDlgFlashTradeShow::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, FlashTemplate); }

// RegisterTemplate covers kTemplateId only; another templateId would need its own registration
// beforehand.
BOOL CDlgFlashTradeShow::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplate();
  return Create(templateId, CWnd::FromHandle(parent));
}

// 1 only for a window that exists and is visible; before creation it is 0.
int CDlgFlashTradeShow::ShowingFlag() const { return m_hWnd && ::IsWindowVisible(m_hWnd) ? 1 : 0; }

BOOL CDlgFlashTradeShow::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  // The order fixes the indexes OnPaint uses: 0 for success, 2 for waiting and time-out; the
  // failure view gets its index from ResultPictureOf.
  const UINT images[3] = {503, 501, 499};
  for (int i = 0; i < 3; ++i) LoadPngResource(images[i], &m_pImages[i]);
  m_button.Create(DlgFlashTradeShowText(7437), CRect(0, 0, 132, 28), this, kButtonId, kMsgButton);
  m_button.m_image.SetImage(640, 3, 1, u"png");
  m_button.m_clrText = m_button.m_clrDisabledText = 0xFFFFFF;
  m_button.m_pFont = &m_fonts[2];
  // Sized before LayoutButton, which places the button by the client area.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  SetWindowText(DlgFlashTradeShowText(46243));
  LayoutButton();
  ApplySkin();
  // The time-out view as painted, for a driver outside the program: "advice-title" and
  // "advice:<n>" per sentence of the advice, each with the box it was drawn in and its words.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    // No spots outside the time-out view: the boxes recorded by an earlier paint would no longer
    // match the screen.
    if (m_bWaiting || m_nResultCode != -2) return spots;
    spots.push_back({"advice-title", m_titleDrawn.rect, m_titleDrawn.text});
    for (std::size_t i = 0; i < m_adviceDrawn.size(); ++i)
      spots.push_back({"advice:" + std::to_string(i), m_adviceDrawn[i].rect, m_adviceDrawn[i].text});
    return spots;
  });
  return TRUE;
}

// Puts the texts in again after a language change. During a wait the next timer tick writes the
// progress text back on the button.
void CDlgFlashTradeShow::LoadTexts() {
  if (!m_hWnd) return;
  SetWindowText(DlgFlashTradeShowText(46243));
  m_button.SetWindowText(DlgFlashTradeShowText(7437));
  m_button.Invalidate(FALSE);
  Invalidate(FALSE);
}

void CDlgFlashTradeShow::ApplySkin() {
  // Without a button window there is nothing to recolour, so a call before creation has no effect.
  if (!m_button.m_hWnd) return;
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_button.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  m_button.m_clrText = m_button.m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
  m_button.m_clrBackground = white ? 0xFFFFFF : 0x000000;
  m_button.Invalidate(FALSE);
}

void CDlgFlashTradeShow::LayoutButton() {
  if (!m_button.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Centred, with 20 pixels left below: the top is 48 above the bottom and the height is 28. In a
  // client area 400 wide the left edge is (400 - 132) / 2 = 134.
  m_button.MoveWindow((client.Width() - 132) / 2, client.bottom - 48, 132, 28, FALSE);
}

void CDlgFlashTradeShow::StopTimers() {
  KillTimer(kTimerSubmit);
  KillTimer(kTimerTimeout);
}

// FALSE means one thing: an earlier order is still waiting on screen, so this one is refused and
// the panel comes to the front. A null order or a missing window gives TRUE with nothing started.
BOOL CDlgFlashTradeShow::StartSubmit(const VRM2_DATA_ORDER* order) {
  if (!order || !m_hWnd) return TRUE;
  if (m_bWaiting && IsWindowVisible()) {
    BringWindowToTop();
    return FALSE;
  }
  // An earlier order's timers must not run on, or its time-out would end the wait of this one.
  StopTimers();
  m_bWaiting = 1;
  // Stays 0 until the timer handler sends the order, which is how the other methods know that
  // nothing has left.
  m_dwRequestId = 0;
  m_dwLostRequestId = 0;
  m_dwLostTicket = 0;
  // Two copies are kept: this one is painted and has its ids cleared at the end, while m_sentOrder
  // goes out and carries the request id.
  m_shownOrder = *order;
  m_result = VRM2_CHICANG_INDENT();  // no earlier result shows through
  m_strResultName.Empty();
  m_nResultCode = 0;
  m_bSuccess = 0;
  // Brings back the normal height in case the last order ended in the time-out view.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  LayoutButton();
  m_nDigits = DlgFlashTradeShowStore().GetDigits(WideToGbk(m_shownOrder.symbol.Str()));
  m_button.SetWindowText(LanguageText(u"提交中", u"提交中", u"Sending"));
  m_button.Invalidate(FALSE);
  m_sentOrder = *order;
  BeginSubmit();
  return TRUE;
}

void CDlgFlashTradeShow::BeginSubmit() {
  // The delay counts from here, when the panel appears.
  m_startTime = GetTickCount64();
  m_bSubmitPending = 1;
  Invalidate(TRUE);
  CenterWindow();
  ShowWindow(SW_SHOW);
  BringWindowToTop();
  // One timer serves both the delay and the progress text, so an order leaves on a tick: with a
  // delay of 1 second nominally on the fourth, at 1200 ms, and with no delay on the first, at 300
  // ms.
  SetTimer(kTimerSubmit, 300);
}

void CDlgFlashTradeShow::SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) {
  // The details count only for the request being waited for; a late or foreign id changes nothing.
  if (m_bWaiting && m_dwRequestId != 0 && requestId == m_dwRequestId) m_serverOrder = order;
}

// Ends the wait with a result: code 0 is success and -2 the time-out. A request id of 0 is taken
// as meant for the waiting order; any other must match. Once the wait is over, a second or late
// answer falls at the first test.
void CDlgFlashTradeShow::OnOrderResult(const VRM2_CHICANG_INDENT* position, int code, DWORD requestId) {
  // Only the answer of the order this panel sent.
  if (!m_bWaiting || m_dwRequestId == 0 || (requestId != 0 && requestId != m_dwRequestId)) return;
  m_bWaiting = 0;
  // The submit timer may go on: its next tick finds the wait over, stops it and resets the
  // progress step.
  KillTimer(kTimerTimeout);
  // The time-out view has its own height for its sentences of advice. The button is placed after
  // this, since it hangs on the bottom edge.
  if (code == -2) SetWindowPos(nullptr, 0, 0, kWidth, kTimeoutHeight, SWP_NOMOVE | SWP_NOZORDER);
  LayoutButton();
  m_button.SetWindowText(DlgFlashTradeShowText(7437));
  m_button.Invalidate(FALSE);
  CenterWindow();
  // Shows the panel even if the user hid it after the order was sent.
  ShowWindow(SW_SHOW);
  BringWindowToTop();
  m_nResultCode = code;
  m_bSuccess = code == 0;
  // Success without a position leaves m_result as StartSubmit cleared it.
  if (code == 0 && position) {
    m_result = *position;
    m_result.product = nullptr;  // the panel may outlive the store's products (a new login)
    m_strResultName = DlgFlashTradeShowStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), position->symbol);
    // The price is painted with the digits of the symbol in the answer, not of the one sent.
    m_nDigits = DlgFlashTradeShowStore().GetDigits(position->symbol);
    SaveOrderInfo();
  }
  Invalidate(FALSE);
  PlayTradeSound(0);
  m_serverOrder.id = m_serverOrder.posid = 0;
  m_shownOrder.id = m_shownOrder.posid = 0;
  // Cleared last; from here on SetServerOrder and OnOrderResult find no request to match.
  m_dwRequestId = 0;
}

void CDlgFlashTradeShow::ShowNotSent() {
  // Kept to be told at the account's next login too; it has no request id yet (it gets one as it
  // leaves): the message names it by its order.
  SentTradeRequest unsent;
  unsent.kind = kDlgFlashTradeShowOneClickRequest;
  unsent.order = m_sentOrder;
  unsent.sentAt = GetServerTime();
  CUnansweredRequests::Instance().NoteNotSent(DWORD(DlgFlashTradeShowStore().GetUserInfo().accountNumber), unsent);
  StopTimers();
  if (m_dwRequestId) DlgFlashTradeShowStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【撤回请求】requestid=%u,kind=%d,reason=%s", unsigned(m_dwRequestId), kDlgFlashTradeShowOneClickRequest,
           u"connection lost");
  m_bWaiting = 0;
  m_bSubmitPending = 0;
  m_bSuccess = 0;
  // This code takes OnPaint to its last branch, where the title and text of a connection result
  // are drawn.
  m_nResultCode = kResultNotSent;
  m_dwRequestId = 0;
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  LayoutButton();
  m_button.SetWindowText(DlgFlashTradeShowText(7437));
  m_button.Invalidate(FALSE);
  // The step is shared with the timer handler; starting at 0 lets the next order begin with the
  // first progress text.
  SubmitAnimationStep = 0;
  Invalidate(FALSE);
}

// Takes news of a request whose answer was lost. TRUE means this panel tells the user the outcome;
// FALSE means it has no part in it: it is waiting, hidden, or showing something else.
BOOL CDlgFlashTradeShow::TakeLostOutcome(const LostRequestOutcome& outcome) {
  if (m_bWaiting || !IsWindowVisible()) return FALSE;
  // A one-click order withdrawn unsent had no request id: the panel showing "not sent" told it.
  if (m_nResultCode == kResultNotSent) return outcome.state == 3 && outcome.requestId == 0;
  // The outcome must belong to the very request that AbandonAnswer gave up, and the panel must
  // still show it as unknown.
  if (m_nResultCode != kResultUnknown || m_dwLostRequestId == 0 || m_dwLostRequestId != outcome.requestId) return FALSE;
  if (outcome.state == 0) return TRUE;  // still unknown, as the panel says
  // Cleared so that a second outcome for the same request is not taken again.
  m_dwLostRequestId = 0;
  m_nResultCode = ConnectionResultOf(outcome.state);
  // Painted along with the result: OnPaint hands the ticket to ConnectionResultText.
  m_dwLostTicket = outcome.ticket;
  Invalidate(FALSE);
  return TRUE;
}

BOOL CDlgFlashTradeShow::AbandonAnswer() {
  // Still waiting for its delay: never sent, and told so.
  if (m_bWaiting && m_bSubmitPending && m_dwRequestId == 0 && IsWindowVisible()) {
    ShowNotSent();
    return TRUE;
  }
  // Nothing sent and nothing waiting: there is no answer to give up.
  if (!m_bWaiting || m_dwRequestId == 0) return FALSE;
  // Saved before m_dwRequestId is cleared, since TakeLostOutcome needs it to recognise the outcome
  // when it comes.
  m_dwLostRequestId = m_dwRequestId;
  StopTimers();
  DlgFlashTradeShowStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【结果未知】requestid=%u,kind=%d", unsigned(m_dwRequestId), kDlgFlashTradeShowOneClickRequest);
  m_bWaiting = 0;
  m_bSubmitPending = 0;
  m_bSuccess = 0;
  m_nResultCode = kResultUnknown;
  // With the id at 0 and the wait over, an answer that still arrives is not taken by
  // OnOrderResult.
  m_dwRequestId = 0;
  m_serverOrder.id = m_serverOrder.posid = 0;
  m_shownOrder.id = m_shownOrder.posid = 0;
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  LayoutButton();
  m_button.SetWindowText(DlgFlashTradeShowText(7437));
  m_button.Invalidate(FALSE);
  SubmitAnimationStep = 0;
  Invalidate(FALSE);
  return TRUE;
}

// Keeps volume and range under the product's own section, as the user sent them rather than as
// they were filled. %f writes six decimals, so 0.1 is stored as 0.100000.
void CDlgFlashTradeShow::SaveOrderInfo() {
  const CString section = CString(GbkToWide(DlgFlashTradeShowStore().MapProductName(WideToGbk(m_shownOrder.symbol.Str()))));
  WriteOrderInfoKey(section, u"Hands", FormatString(u"%f", m_shownOrder.volume));
  WriteOrderInfoKey(section, u"Band", FormatString(u"%d", int(m_shownOrder.range)));
}

void CDlgFlashTradeShow::PutAway() {
  // After a time-out it is open whether the order went through, so the list is asked for. The test
  // comes before hiding because it needs the panel still visible.
  if (!m_bWaiting && m_nResultCode == -2 && IsWindowVisible()) GetOrderDialogServices().RequestAllIndentList();
  ShowWindow(SW_HIDE);
}

// Enter, Escape and the close box hide the panel; it is not destroyed and serves the next order.
void CDlgFlashTradeShow::OnOK() { PutAway(); }
void CDlgFlashTradeShow::OnCancel() { PutAway(); }
void CDlgFlashTradeShow::OnCloseBox() { PutAway(); }

BOOL CDlgFlashTradeShow::PreTranslateMessage(MSG* msg) {
  // The Return key is eaten; other messages that happen to carry 13 pass.
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
  if (key && msg->wParam == VK_RETURN) return TRUE;
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

BOOL CDlgFlashTradeShow::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kMsgButton:
      // During the wait the button only shows progress, and a click on it does nothing.
      if (!m_bWaiting) PutAway();
      if (result) *result = 0;
      return TRUE;
    case 0x401:
      if (result) *result = 0;
      return TRUE;
    // Reported as done without erasing: OnPaint fills the whole client area itself, so erasing
    // first would only flicker.
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      if (result) *result = 0;
      return TRUE;
    case WM_SIZE:
      IBaseSkinDialog::OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      LayoutButton();
      if (result) *result = 0;
      return TRUE;
    case WM_SHOWWINDOW:
      // Hidden, the panel stops: an order not sent yet is never sent (it took no number). An order
      // sent keeps its time-out: its answer, or the time-out, still shows the panel with the result.
      if (!wParam) {
        // The progress text stops with this timer; OnOrderResult writes the button's text itself
        // when the answer comes.
        KillTimer(kTimerSubmit);
        if (m_dwRequestId == 0) {
          KillTimer(kTimerTimeout);
          m_bWaiting = 0;
        }
        m_bSubmitPending = 0;
        SubmitAnimationStep = 0;
      }
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_TIMER:
      if (wParam == kTimerTimeout) {
        // Both timers stop, so the time-out fires once per order.
        StopTimers();
        // Passes the panel's own request id, so that the match in OnOrderResult succeeds.
        if (m_bWaiting) OnOrderResult(nullptr, -2, m_dwRequestId);
      } else if (wParam == kTimerSubmit) {
        m_lastTick = GetTickCount64();
        const ULONGLONG elapsed = m_lastTick - m_startTime;
        // submitDelay is in seconds and the tick count in milliseconds. This test comes before the
        // send below, so an order that is due is not sent without a trade session.
        if (elapsed >= ULONGLONG(CCurrentUser::GetInstance()->submitDelay) * 1000 && m_bSubmitPending &&
            IsTradeLoggedOut()) {
          // The trade session went while the order waited: it is not sent, and the panel says so
          // (it would otherwise wait for an answer that cannot come).
          ShowNotSent();
          // Leaves before the progress code below, which would write over the button text
          // ShowNotSent has just set.
          return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
        }
        if (elapsed >= ULONGLONG(CCurrentUser::GetInstance()->submitDelay) * 1000 && m_bSubmitPending) {
          // Cleared before the send: the timer keeps ticking for the progress text, and each later
          // tick would send the order again.
          m_bSubmitPending = 0;
          // The id is drawn at the moment of sending, so an order stopped during its delay uses
          // none up.
          m_sentOrder.requestId = ++TradeRequestSequence;
          m_dwRequestId = m_sentOrder.requestId;
          // Registered before the order goes out, so the request is known by the time an answer
          // can arrive.
          DlgFlashTradeShowStore().RegisterRequest(m_sentOrder.requestId, kDlgFlashTradeShowOneClickRequest);
          const VRM2_DATA_ORDER& o = m_sentOrder;
          WriteLog(3,
                   u"【闪电市价下单】accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f,"
                   u"usedip=%d,stoploss=%.6f,takeprofit=%.6f,losspoint=%d,winpoint=%d",
                   int(o.accountId), int(o.direction), int(o.type), int(o.status), o.symbol, o.volume, int(o.range),
                   o.price, o.usedip ? 1 : 0, o.stopLoss, o.takeProfit, int(o.losspoint), int(o.winpoint));
          GetOrderTransport().PendOrder(m_sentOrder);
          // The time-out counts from the send.
          SetTimer(kTimerTimeout, 60000);
        }
        m_button.SetWindowText(SubmitProgressText(SubmitAnimationStep));
        m_button.Invalidate(FALSE);
        ++SubmitAnimationStep;
        // The last tick after the wait: the lines above have just put a progress text on the
        // button, so its normal text is set again and the timer stops.
        if (!m_bWaiting) {
          KillTimer(kTimerSubmit);
          m_button.SetWindowText(DlgFlashTradeShowText(7437));
          m_button.Invalidate(FALSE);
          SubmitAnimationStep = 0;
        }
      }
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

// ---------------------------------------------------------------- painting

void CDlgFlashTradeShow::DrawTextInRect(CDC* dc, const CString& text, const RECT& rc, int font, COLORREF colour) {
  // The font number is a code of this method, not an index: 1 is the bold m_fonts[2], 2 the skin's
  // text font, 3 the small m_fonts[1], and anything else m_fonts[0].
  CFont* chosen = &m_fonts[0];
  if (font == 1) chosen = &m_fonts[2];
  else if (font == 2) chosen = &SkinTextFont;
  else if (font == 3) chosen = &m_fonts[1];
  // The earlier font goes back into the device context at the end, so the caller's own font choice
  // survives the call.
  CFont* old = dc->SelectObject(chosen);
  dc->SetTextColor(colour);
  dc->SetBkMode(TRANSPARENT);
  RECT r = rc;
  dc->DrawText(text, &r, 4);
  dc->SelectObject(old);
}

void CDlgFlashTradeShow::Separator(CDC* dc, int y) {
  CRect client;
  GetClientRect(&client);
  // Runs from 80 pixels inside the left edge to 80 inside the right.
  DrawLine(dc, 0x333333, 0, client.left + 80, y, client.right - 80, y);
}

void CDlgFlashTradeShow::OrderRow(CDC* dc, int y, const std::string& symbol, BYTE direction, double volume, double price) {
  CRect client;
  GetClientRect(&client);
  // The same left column as in OnPaint: a client width of 300 gives 300 / 3 - 25 = 75.
  const int x0 = client.Width() / 3 - 25;
  // The price format is built in two steps: with 5 digits the inner call yields " @%.5f", which
  // the outer one fills with the price.
  const CString name = DlgFlashTradeShowStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), symbol);
  // The side as the form's radios name it, whole in every language ("Buy", 買入).
  const CString row = name + u" " + DlgFlashTradeShowText(direction == 1 ? 12033 : 12036) +
                      FormatString(LanguageText(u" %s 手", u" %s 手", u" %s lots"), CRivenalWnd::FormatPrice(volume, 2)) +
                      FormatString(FormatString(u" @%%.%df", m_nDigits).GetString(), price);
  // A row wider than the space right of the picture column starts further left, never past the
  // panel's edge; wider than the panel (a price of many decimals), it is drawn whole in a smaller font.
  CFont* old = dc->SelectObject(&m_fonts[0]);
  // Measured after the font is selected, since the extent depends on it.
  const int width = dc->GetTextExtent(row).cx;
  const int margin = 8;
  // For a client 300 wide and x0 at 75, a row of 240 starts at 300 - 8 - 240 = 52. A row of 320
  // would start at -28 and is held at the margin of 8.
  const int left = std::max(margin, std::min(x0, int(client.right) - margin - width));
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(112));
  dc->SetBkMode(TRANSPARENT);
  // A row held at the left margin keeps the same margin on the right, so DrawTextFitted gets the
  // panel's width less 16.
  DrawTextFitted(dc, row, CRect(left, y, int(client.right) - (left == margin ? margin : 0), y + 30), DT_SINGLELINE);
  dc->SelectObject(old);
}

void CDlgFlashTradeShow::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  CColorManager* colours = CColorManager::GetInstance();
  dc.FillSolidRect(&client, colours->GetColor(107));
  const COLORREF text = colours->GetColor(112);
  const int t = client.top, x0 = client.Width() / 3 - 25;
  // A title runs from beside the picture to the panel's margin: a long one ("Request timed out" in
  // bold) is never cut.
  const CRect title(x0 + 60, t + 25, int(client.right) - 20, client.bottom + 40);
  // Tested first, because during a wait the result fields hold the cleared values from StartSubmit
  // and would lead to the failure view.
  if (m_bWaiting) {
    DrawImage(&dc, m_pImages[2], x0 + 15, t + 20);
    const int mode = DlgFlashTradeShowStore().GetTradeSettings().TradeMode;
    DrawTextInRect(&dc,
                   mode == 2 ? LanguageText(u"双击下单", u"雙擊下單", u"Double-click")
                             : LanguageText(u"一击下单", u"一擊下單", u"One-click"),
                   title, 2, text);
    Separator(&dc, t + 80);
    // The waiting view paints the order as asked for; the success view below paints the position
    // that came back.
    OrderRow(&dc, t + 90, WideToGbk(m_shownOrder.symbol.Str()), m_shownOrder.direction, m_shownOrder.volume,
             m_shownOrder.price);
    Separator(&dc, t + 110);
  } else if (m_bSuccess) {
    DrawImage(&dc, m_pImages[0], x0 + 15, t + 20);
    DrawTextInRect(&dc, DlgFlashTradeShowText(46198), title, 2, text);
    DrawTextInRect(&dc, FormatZoneTime(m_result.openTime), CRect(x0, t + 60, client.right, t + 90), 0, text);
    Separator(&dc, t + 80);
    OrderRow(&dc, t + 90, m_result.symbol, m_result.direction, m_result.volume, m_result.openPrice);
    Separator(&dc, t + 110);
    DrawTextInRect(&dc, DlgFlashTradeShowText(23537) + FormatString(u"%s", m_result.key), CRect(x0, t + 120, client.right, t + 150), 0, text);
    Separator(&dc, t + 140);
  } else if (m_nResultCode == -2) {
    DrawImage(&dc, m_pImages[2], x0 + 15, t + 20);
    DrawTextInRect(&dc, DlgFlashTradeShowText(7748), title, 1, text);
    // The title's box and words are recorded for the spot source set in OnInitDialog.
    m_titleDrawn = {DlgFlashTradeShowText(7748), CRect(title.left, title.top, title.right, title.top + 30)};
    // The explanation, piece after piece, each measured and then drawn word-wrapped.
    CFont* old = dc.SelectObject(&m_fonts[0]);
    dc.SetBkMode(TRANSPARENT);
    // Emptied on each paint, so the list holds the sentences of the latest one only.
    m_adviceDrawn.clear();
    auto piece = [&](const CString& s, CRect box, COLORREF colour) {
      CRect measured = box;
      // 0x410 is DT_CALCRECT with DT_WORDBREAK: nothing is drawn, and the box grows to the height
      // the wrapped text needs. 0x10 below then draws into that box.
      dc.DrawText(s, &measured, 0x410);
      dc.SetTextColor(colour);
      dc.DrawText(s, &measured, 0x10);
      m_adviceDrawn.push_back({s, measured});
      return measured;
    };
    // Every sentence whole, each word-wrapped in the panel's width: whatever its wording in the
    // interface language, no part of it is lost.
    const int right = int(client.right) - 20;
    // Each sentence starts 10 pixels under the one before: a piece ending at 130 puts the next at
    // 140. Colours are 0x00BBGGRR, so 0x0000FA is red and 0xFFFF00 cyan.
    int y = piece(DlgFlashTradeShowText(62141), CRect(x0 - 25, t + 60, right, t + 80), 0x0000FA).bottom + 10;
    for (UINT id : {62144u, 62147u, 62150u, 62153u})
      y = piece(DlgFlashTradeShowText(id), CRect(x0 - 25, y, right, y + 20), 0xFFFF00).bottom + 10;
    // Widens the gap before the last group to 20 pixels.
    y += 10;
    for (UINT id : {62500u, 62503u})
      y = piece(DlgFlashTradeShowText(id), CRect(x0 - 25, y, right, y + 20), 0xFFFF00).bottom + 10;
    dc.SelectObject(old);
  } else {
    // Reached by every other failure, whether the connection was lost or the order was refused
    // with an error code.
    DrawImage(&dc, m_pImages[ResultPictureOf(false, m_nResultCode)], x0, t + 40);
    const bool connection = IsConnectionResult(m_nResultCode);
    DrawTextInRect(&dc, connection ? ConnectionResultTitle(m_nResultCode) : DlgFlashTradeShowText(23543),
                   CRect(x0 + 45, t + 45, x0 + 235, t + 75), 1, text);
    // A connection result has texts of its own and may name the ticket found later; other codes go
    // to GetErrorText.
    const CString error = connection ? ConnectionResultText(m_nResultCode, m_dwLostTicket) : GetErrorText(m_nResultCode);
    CFont* old = dc.SelectObject(&SkinTextFont);
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    // A text of more than 15 characters starts 45 pixels further left and so gets longer lines:
    // with x0 at 75 it begins at 30.
    const int left = error.GetLength() > 15 ? x0 - 45 : x0;
    DrawWrappedText(&dc, error, CRect(left, t + 80, client.right - 10, t + 140));
    dc.SelectObject(old);
  }
}
