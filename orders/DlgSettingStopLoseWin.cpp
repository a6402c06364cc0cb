/*
 * Lets a trader set, change or remove the stop-loss and take-profit levels of one open position
 * and shows the outcome in the same window. OpenForPosition loads the position and its product
 * limits, ResetView shows the dialog, and Submit checks the levels and sends the position record
 * under a new request id. m_nState decides what is shown and accepted: 0 is input, 1 waiting for
 * the answer, 2 the result page, whose content depends on m_nResult. OnUpdateResult, also called
 * by the timeout timer, or AbandonAnswer moves it from 1 to 2. Meanwhile quotes and edits refresh
 * the allowed ranges and the profit estimates.
 */
#include "orders/DlgSettingStopLoseWin.h"

#include <cmath>

#include "controls/ColorManager.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "controls/RefusedInput.h"
#include "controls/SkinResources.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "orders/OrderDialogServices.h"
#include "orders/OrderTransport.h"
#include "orders/SubmitProgress.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/SystemInfo.h"
#include "trading/ProductHelpers.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"

namespace {

CTradeData& DlgSettingStopLoseWinStore() { return *CTradeData::GetInstance(); }
CString DlgSettingStopLoseWinText(UINT id) { return TradeText(id); }
CString StopLoseBackText() { return LanguageText(u"返回", u"返回", u"Back"); }
// The kind this dialog's requests are registered under; the log line and the text for a lost
// connection name the same kind, so the three uses must stay equal.
constexpr int kDlgSettingStopLoseWinStopsRequest = 7;
constexpr UINT kDlgSettingStopLoseWinWmHotKey = 0x312;

// Dialog templates measure in dialog units, so the pixel size is converted: with a base unit of 8
// across, 400 pixels become 400 * 4 / 8 = 200 units. The division can round, which is why
// OnInitDialog sets the exact pixel size again.
DialogTemplate StopLossTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgSettingStopLoseWin::kWidth * 4 / kDialogBaseUnitX, CDlgSettingStopLoseWin::kHeight * 8 / kDialogBaseUnitY};
  return t;
}

// The rows of the input view.
const CRect kStopLossBoxRect(20, 40, 110, 62), kStopLossEditRect(120, 40, 220, 62);
// These rectangles are client pixels with more than one user: CreateControls places the controls
// by them and HitTest derives the step arrows from the right edge of the edit rectangles.
// DrawInputView has its own fixed positions to match, such as the range texts at y 64 and 116,
// just under rows ending at 62 and 114; move both together.
const CRect kTakeProfitBoxRect(20, 92, 110, 114), kTakeProfitEditRect(120, 92, 220, 114);
const CRect kPriceModeRect(300, 40, 440, 62);

}  // namespace

CDlgSettingStopLoseWin::CDlgSettingStopLoseWin() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_bPressesLeaveKeys = TRUE;  // a click on a choice leaves the keys in the box typed in
  // The fonts are picked by index elsewhere: 0 for boxes, edits and values, 1 for the range texts
  // and the note, 2, the bold one, for buttons, caption and result title.
  const int heights[4] = {14, 12, 13, 12};
  const int weights[4] = {400, 400, 700, 400};
  for (int i = 0; i < 4; ++i) m_fonts[i].CreateFont(heights[i], 0, 0, 0, weights[i], 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
}

CDlgSettingStopLoseWin::~CDlgSettingStopLoseWin() {
  if (m_hWnd) {
    // The spot source set in OnInitDialog captures this, so it is taken away before the window and
    // the object go.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
  // The dialog owns the pictures that OnInitDialog loaded through these raw pointers.
  for (Gdiplus::Image* image : m_pImages) delete image;
}

void CDlgSettingStopLoseWin::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, StopLossTemplate); }

// Registers the template first, so that the id is known when Create asks for it. Only kTemplateId
// is registered here; another templateId would need its own registration.
BOOL CDlgSettingStopLoseWin::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplate();
  return Create(templateId, CWnd::FromHandle(parent));
}

int CDlgSettingStopLoseWin::ShowingFlag() const { return m_hWnd && ::IsWindowVisible(m_hWnd) ? 1 : 0; }

BOOL CDlgSettingStopLoseWin::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  // Set before CreateControls, which writes this text into both edits. From then on it is compared
  // with the edit text to tell "no level" from a typed number.
  m_strNotSet = DlgSettingStopLoseWinText(43141);
  const UINT images[3] = {503, 501, 499};
  for (int i = 0; i < 3; ++i) LoadPngResource(images[i], &m_pImages[i]);
  CreateControls();
  // From here on sizes are real pixels; the painting code and the fixed rectangles rely on that.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  // From now on the store's notices reach this window; OnWndMsg handles them as kMsgDataNotify.
  DlgSettingStopLoseWinStore().AddNotifyWnd(m_hWnd);
  // The result page as painted, for a driver outside the program: "result-title", "result-text"
  // and the picture beside the title ("result-icon", its place only).
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    // Nothing is reported outside the result page, so a driver can take the presence of the spots
    // as the sign that an outcome is shown.
    if (m_nState != 2) return spots;
    CRect client;
    GetClientRect(&client);
    spots.push_back({"result-title", client, ResultTitle()});
    spots.push_back({"result-text", client, ResultText()});
    spots.push_back({"result-icon", kResultIconRect, CString()});
    return spots;
  });
  // Comes after CreateControls because it sets colours and images on controls that must already
  // exist.
  ApplySkin();
  return TRUE;
}

void CDlgSettingStopLoseWin::CreateControls() {
  // A placeholder: Layout, called at the end, gives the three buttons their real places. The ticks
  // and edits get fixed rectangles instead.
  const CRect none(0, 0, 10, 10);
  m_btnSubmit.Create(DlgSettingStopLoseWinText(23711), none, this, kSubmitButton, kMsgSubmit);
  m_btnCancel.Create(DlgSettingStopLoseWinText(23714), none, this, kCancelButton, kMsgCancel);
  m_btnStatus.Create(LanguageText(u"提交中", u"提交中", u"Submitting"), none, this, kStatusButton, kMsgStatus);
  for (CPngButtonEx* b : {&m_btnSubmit, &m_btnCancel, &m_btnStatus}) b->m_pFont = &m_fonts[2];
  // Return and Escape are the dialog's submit and cancel; the ticks are its tab stops.
  LeaveOutOfTabWalk({&m_btnSubmit, &m_btnCancel, &m_btnStatus});
  // Created in the order Tab follows: each tick, then the level it opens (Tab after a tick by the
  // pointer reaches its box), then the price mode.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  m_chkStopLoss.Create(DlgSettingStopLoseWinText(46162), kStopLossBoxRect, this, kStopLossBox, kMsgStopLossBox);
  m_editStopLoss.Create(style, kStopLossEditRect, this, kStopLossEdit);
  m_chkTakeProfit.Create(DlgSettingStopLoseWinText(46165), kTakeProfitBoxRect, this, kTakeProfitBox, kMsgTakeProfitBox);
  m_editTakeProfit.Create(style, kTakeProfitEditRect, this, kTakeProfitEdit);
  m_chkPriceMode.Create(LanguageText(u"按价格", u"按價格", u"By price"), kPriceModeRect, this, kPriceModeBox, kMsgPriceMode);
  for (CMySkinCheckBox* c : {&m_chkPriceMode, &m_chkStopLoss, &m_chkTakeProfit}) {
    c->m_bBoxLeft = TRUE;
    c->m_pCustomFont = &m_fonts[0];
  }
  // A ticked box means the edits hold prices; m_bPipsMode is its opposite and has to be changed
  // along with it.
  m_chkPriceMode.m_bChecked = TRUE;
  for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
    e->SetFont(&m_fonts[0]);
    e->SetWindowTextW(m_strNotSet);
    e->EnableWindow(FALSE);
  }
  Layout();
}

// Places the parts that depend on the client size. Submit and Cancel are 100 wide with a gap of 20
// around the centre line, while the status button, 120 wide, sits on the centre and overlaps both.
// UpdateButtons therefore shows either the pair or the status button.
void CDlgSettingStopLoseWin::Layout() {
  // A size message can come before CreateControls has run; without a button window there is
  // nothing to place.
  if (!m_btnSubmit.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int bottom = client.bottom - 14;
  m_btnSubmit.MoveWindow(client.CenterPoint().x - 110, bottom - 28, 100, 28, FALSE);
  m_btnCancel.MoveWindow(client.CenterPoint().x + 10, bottom - 28, 100, 28, FALSE);
  m_btnStatus.MoveWindow(client.CenterPoint().x - 60, bottom - 28, 120, 28, FALSE);
  m_rcClose.SetRect(client.right - 20, 3, client.right - 5, 18);
}

// Takes the number of decimals from m_nDigits, so RefreshProductInfo has to run before it. A
// product with 0 digits takes no decimal point at all.
void CDlgSettingStopLoseWin::ConfigureEdits() {
  for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
    e->m_dMaximum = 999999.9999;
    e->m_dMinimum = 0;
    e->m_nDecimals = m_nDigits;
    e->m_bAllowPoint = m_nDigits > 0;
  }
}

void CDlgSettingStopLoseWin::StopTimers() {
  KillTimer(kTimerTimeout);
  KillTimer(kTimerAnimation);
  KillTimer(kTimerRepeat);
}

COLORREF CDlgSettingStopLoseWin::Palette(int entry) const { return CColorManager::GetInstance()->GetColor(entry); }

// Gives an empty string for an edit that has no window yet, so callers need no check of their own.
CString CDlgSettingStopLoseWin::EditText(const CWnd& edit) const {
  CString text;
  if (edit.m_hWnd) edit.GetWindowText(text);
  return text;
}

// ---------------------------------------------------------------- opening

void CDlgSettingStopLoseWin::OpenForPosition(const VRM2_CHICANG_INDENT& position, int kind) {
  if (!m_hWnd) return;
  // Without a product entry there are no digits or limits to work with, so the opening ends here;
  // the helper is given the window for its loading message.
  ProductEntry* product = PositionProductOrLoadingMessage(position, m_hWnd);
  if (!product) return;
  // A pending request keeps its position and levels: opening for another position now would put
  // the coming answer beside the wrong data.
  if (m_nState == 1) return;
  // A reopened dialog starts clean: no timer of an earlier request runs on.
  StopTimers();
  m_dwRequestId = 0;
  m_dNearestStopLoss = m_dNearestTakeProfit = 0;
  m_dStopLossEstimate = m_dTakeProfitEstimate = 0;
  m_strStopLossEstimate = m_strTakeProfitEstimate = u"---";
  m_strNotSet = DlgSettingStopLoseWinText(43141);
  m_nState = 0;
  m_nResult = 0;
  SetViewMode(0);
  m_bPipsMode = 0;
  m_chkPriceMode.m_bChecked = TRUE;
  m_chkStopLoss.EnableButton(TRUE);
  m_chkTakeProfit.EnableButton(TRUE);
  m_dwSymbolId = 0;
  const double stopLoss = position.stopLoss, takeProfit = position.takeProfit;
  m_position = position;
  // The copied pointer is dropped on purpose, since the product list belongs to the store.
  // Product() looks the entry up again by name and key whenever it is needed.
  m_position.product = nullptr;
  // With kind -1 the position's levels are also remembered, and ResetView(-1) later fills the
  // edits from these two fields.
  if (kind == -1) {
    m_dStoredStopLoss = stopLoss;
    m_dStoredTakeProfit = takeProfit;
  }
  // Order matters: this loads the digits that ConfigureEdits and the FormatPrice calls below
  // depend on.
  RefreshProductInfo();
  ConfigureEdits();
  m_chkStopLoss.m_bChecked = m_chkTakeProfit.m_bChecked = FALSE;
  m_editStopLoss.EnableWindow(FALSE);
  m_editTakeProfit.EnableWindow(FALSE);
  // A level that is not set leaves its box unticked. For a position with a stop at 1.0950 and no
  // take-profit, the stop box is ticked and its edit reads 1.0950, while the other edit shows the
  // not-set text and stays disabled.
  if (IsSet(stopLoss) || IsSet(takeProfit)) {
    const struct {
      double level;
      CMySkinCheckBox* box;
      CTradeEdit2* edit;
    } sides[2] = {{stopLoss, &m_chkStopLoss, &m_editStopLoss}, {takeProfit, &m_chkTakeProfit, &m_editTakeProfit}};
    for (const auto& side : sides) {
      if (IsSet(side.level)) {
        side.box->m_bChecked = TRUE;
        side.edit->EnableWindow(TRUE);
        side.edit->SetWindowTextW(CRivenalWnd::FormatPrice(side.level, m_nDigits));
      } else {
        side.edit->SetWindowTextW(m_strNotSet);
      }
    }
  }
  // Called a second time because it enables each edit according to its tick, and the ticks have
  // only now been set.
  SetViewMode(0);
  // OnQuote keeps the last quote of every symbol it is given, so a price can be available at once
  // without waiting for the next tick.
  auto quote = m_quotes.find(m_strProduct);
  if (quote != m_quotes.end()) m_quote = quote->second;
  RefreshRangeTexts();
  UpdateButtons();
  Invalidate(FALSE);
}

ProductEntry* CDlgSettingStopLoseWin::Product() const {
  return FindPositionProduct(DlgSettingStopLoseWinStore(), m_strProduct, m_position.key);
}

// Loads digits, pip and point size and the distance limits of the position's product. The store's
// digits serve as the fallback and are replaced by the symbol's own when the symbol is there. It
// runs on opening and again on a data notice for the shown symbol.
void CDlgSettingStopLoseWin::RefreshProductInfo() {
  CTradeData& store = DlgSettingStopLoseWinStore();
  m_strProduct = store.MapProductName(m_position.symbol);
  const ProductEntry* product = Product();
  m_strShowName = store.GetProductShowName(m_position.symbol);
  m_dPipSize = store.GetPipSize(m_strProduct);
  m_dPointSize = store.GetPointSize(m_strProduct);
  m_nDigits = store.GetDigits(m_strProduct);
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
  if (symbol) {
    m_nDigits = symbol->Digits;
    m_dwSymbolId = symbol->id;
    m_nContract = symbol->Contract;
    // The limits arrive in a finer unit and are kept in pips. With a ratio of 10 a StopLevel of 50
    // becomes a minimum distance of 5 pips; multiplied by m_dPipSize it is a price distance again.
    // A ratio of 0 is replaced by 1, which avoids a division by zero.
    m_nPipsRatio = symbol->LargePipsRatio ? symbol->LargePipsRatio : symbol->PipsRatio;
    const double ratio = m_nPipsRatio ? double(m_nPipsRatio) : 1.0;
    m_dMinDistance = symbol->StopLevel / ratio;
    m_dMaxDistance = symbol->MaxStopL / ratio;
  }
  RefreshRangeTexts();
  Invalidate(FALSE);
}

// Puts the dialog back into the input view and shows it. Kind -1 also refills ticks and edits from
// the stored levels, while another kind leaves them as they are. The caption, the edits and the
// stored levels come from OpenForPosition, so that has to be called first.
void CDlgSettingStopLoseWin::ResetView(int kind) {
  // While its own request is pending an opening changes nothing.
  if (!m_hWnd || m_nState == 1) return;
  // The size values are not used by Layout, which reads the client rectangle itself; the message
  // only makes it run once more.
  PostMessage(WM_SIZE, 0, 0);
  StopTimers();
  m_nState = 0;
  if (kind == -1) SetViewMode(0);
  SetWindowText(FormatString(u"%s #%s", DlgSettingStopLoseWinText(62006), m_position.key));
  m_bPipsMode = 0;
  m_chkPriceMode.m_bChecked = TRUE;
  ConfigureEdits();
  if (kind == -1) {
    if (!IsSet(m_dStoredStopLoss) && !IsSet(m_dStoredTakeProfit)) {
      for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
        e->SetWindowTextW(m_strNotSet);
        e->EnableWindow(FALSE);
      }
      m_chkStopLoss.m_bChecked = m_chkTakeProfit.m_bChecked = FALSE;
    } else {
      // The stored prices are written first for the boxes already ticked; the loop after it then
      // brings tick, enabled state and not-set text in line with the stored levels.
      if (m_chkStopLoss.m_bChecked) m_editStopLoss.SetWindowTextW(CRivenalWnd::FormatPrice(m_dStoredStopLoss, m_nDigits));
      if (m_chkTakeProfit.m_bChecked)
        m_editTakeProfit.SetWindowTextW(CRivenalWnd::FormatPrice(m_dStoredTakeProfit, m_nDigits));
      const struct {
        double level;
        CMySkinCheckBox* box;
        CTradeEdit2* edit;
      } sides[2] = {{m_dStoredStopLoss, &m_chkStopLoss, &m_editStopLoss},
                    {m_dStoredTakeProfit, &m_chkTakeProfit, &m_editTakeProfit}};
      for (const auto& side : sides) {
        side.box->m_bChecked = IsSet(side.level);
        side.edit->EnableWindow(IsSet(side.level));
        if (!IsSet(side.level)) side.edit->SetWindowTextW(m_strNotSet);
      }
    }
  }
  for (CMySkinCheckBox* c : {&m_chkPriceMode, &m_chkStopLoss, &m_chkTakeProfit}) c->Invalidate(FALSE);
  UpdateButtons();
  // A dialog already on screen stays where the trader has put it.
  if (!IsWindowVisible()) CenterWindow();
  ShowWindow(SW_SHOW);
  BringWindowToTop();
}

// ---------------------------------------------------------------- levels

double CDlgSettingStopLoseWin::CurrentPrice() const { return Buy() ? m_quote.bid : m_quote.ask; }

// Gives the levels closest to the market that the minimum distance allows. A buy is closed at the
// bid and a sell at the ask, hence CurrentPrice. For a buy with bid 1.1000, 5 pips and a pip of
// 0.0001, d is 0.0005: the stop may be 1.0995 or lower, the take-profit 1.1005 or higher. A sell
// mirrors this.
void CDlgSettingStopLoseWin::ComputeNearestLevels(double* stopLoss, double* takeProfit) const {
  const double p = CurrentPrice(), d = m_dMinDistance * m_dPipSize;
  *stopLoss = Buy() ? p - d : p + d;
  *takeProfit = Buy() ? p + d : p - d;
}

// The signs follow the direction: a buy's stop lies at or below its nearest level and its
// take-profit at or above, and for a sell they swap. These texts depend on the quote, so OnQuote
// and each change of an edit call this again.
void CDlgSettingStopLoseWin::RefreshRangeTexts() {
  ComputeNearestLevels(&m_dNearestStopLoss, &m_dNearestTakeProfit);
  m_strStopLossRange = (Buy() ? u"≤" : u"≥") + CRivenalWnd::FormatPrice(m_dNearestStopLoss, m_nDigits);
  m_strTakeProfitRange = (Buy() ? u"≥" : u"≤") + CRivenalWnd::FormatPrice(m_dNearestTakeProfit, m_nDigits);
}

// Fills a freshly ticked box. In price mode this is the nearest allowed level; in pips mode it is
// 0, which PipsToPrices reads as no level.
void CDlgSettingStopLoseWin::FillDefaultLevel(BOOL stopLoss) {
  CTradeEdit2& edit = stopLoss ? m_editStopLoss : m_editTakeProfit;
  if (m_bPipsMode) {
    edit.SetWindowTextW(u"0");
    return;
  }
  // Worked out again from the present quote rather than from what was last painted.
  ComputeNearestLevels(&m_dNearestStopLoss, &m_dNearestTakeProfit);
  const double level = stopLoss ? m_dNearestStopLoss : m_dNearestTakeProfit;
  // Away from the market: down for a level below the price, up for one above it.
  edit.SetWindowTextW(FormatPriceWithDigits(m_nDigits, level > CurrentPrice(), level));
}

// Returns true when the level is refused, not when it is good. Side 1 stands for a level above the
// price, side 2 for one below. Without a product symbol there are no limits to compare with and
// the answer is false. The message is optional, so OnCtlColor can ask through IsLevelOutOfRange
// without building a text.
bool CDlgSettingStopLoseWin::ValidateLevel(CString* message, int side, BOOL stopLoss, double value, double price) const {
  const ProductEntry* product = Product();
  if (!product || !product->symbol) return false;
  // Pips count from the opening price, but the band lies around the current price, so a pip value
  // has to become a price before it is compared.
  double level = value;
  if (m_bPipsMode)
    level = RoundToPriceUnit(m_nDigits, side == 1 ? m_position.openPrice + value * m_dPipSize : m_position.openPrice - value * m_dPipSize);
  // Both distances are kept in pips, so they are multiplied by the pip size to get a band in
  // prices.
  double lower = 0, upper = 0;
  PriceLevelBand(side == 1, price, m_dMinDistance * m_dPipSize, m_dMaxDistance * m_dPipSize, m_nDigits, &lower,
                 &upper);
  // Level and limits go through the same rounding to float, so equal prices do not differ by
  // conversion alone.
  const float l = RoundFloat(m_nDigits, float(level));
  const float lo = RoundFloat(m_nDigits, float(lower)), up = RoundFloat(m_nDigits, float(upper));
  // The tolerance is a tenth of the last digit, so a level exactly on the edge passes. With 2
  // digits it is 0.001: against an upper limit of 100.00 a level of 100.00 is accepted, while
  // 100.01 exceeds it by 0.01 and is refused.
  const double eps = m_nDigits == 0 ? 0.1 : std::pow(10.0, -(m_nDigits + 1));
  if (double(up) - double(l) >= -eps && double(l) - double(lo) >= -eps) return false;
  if (message) {
    // Formats twice: the inner call builds the pattern, with 5 digits "(%.5f - %.5f)", and the
    // outer one puts the two limits into it.
    const CString band = FormatString(FormatString(u"(%%.%df - %%.%df)", m_nDigits, m_nDigits).GetString(), lower, upper);
    *message = DlgSettingStopLoseWinText(stopLoss ? 63441 : 63447) + u"\r\n" + band;
  }
  return true;
}

bool CDlgSettingStopLoseWin::IsLevelOutOfRange(double value, double price, int side) const {
  // The stop-loss flag only selects the message text, and there is no message here, so TRUE serves
  // for both kinds of level.
  return ValidateLevel(nullptr, side, TRUE, value, price);
}

void CDlgSettingStopLoseWin::PipsToPrices(double lossPips, double winPips, double* stopLoss, double* takeProfit) const {
  // A distance that rounds to 0 at four decimals counts as none, and the level becomes 0, meaning
  // not set. Without this test 0 pips would yield the opening price as a level.
  auto counts = [](double v) { return std::fabs(double(RoundFloat(4, float(v)) - RoundFloat(4, 0.0f))) > 0.00001; };
  const double open = m_position.openPrice, k = m_dPipSize;
  // At the product's digits, as the broker books them: the level sent is the level set.
  *stopLoss = !counts(lossPips) ? 0 : RoundToPriceUnit(m_nDigits, Buy() ? open - k * lossPips : open + k * lossPips);
  *takeProfit = !counts(winPips) ? 0 : RoundToPriceUnit(m_nDigits, Buy() ? open + k * winPips : open - k * winPips);
}

// The profit at each checked level; in pips mode at the price the level will be sent as.
void CDlgSettingStopLoseWin::EstimateProfits() {
  // One row per side, so that both levels go through the same steps; the index also tells which of
  // the two PipsToPrices arguments to fill.
  const struct {
    CMySkinCheckBox* box;
    CTradeEdit2* edit;
    double* value;
    CString* text;
  } sides[2] = {{&m_chkStopLoss, &m_editStopLoss, &m_dStopLossEstimate, &m_strStopLossEstimate},
                {&m_chkTakeProfit, &m_editTakeProfit, &m_dTakeProfitEstimate, &m_strTakeProfitEstimate}};
  for (int i = 0; i < 2; ++i) {
    const auto& side = sides[i];
    *side.value = 0;
    *side.text = u"---";
    const CString raw = EditText(*side.edit);
    const double v = raw == m_strNotSet ? 0 : _wtof(raw);
    // An unticked box or a zero value keeps the dashes and the amount 0 just written, so no
    // estimate of an earlier level stays on screen.
    if (!side.box->m_bChecked || !IsSet(v)) continue;
    double level = v;
    if (m_bPipsMode) {
      double sl = 0, tp = 0;
      PipsToPrices(i == 0 ? v : 0, i == 1 ? v : 0, &sl, &tp);
      level = i == 0 ? sl : tp;
    }
    const double open = m_position.openPrice;
    // The operands swap for a sell, where a falling price is the gain. A buy opened at 1.1000 with
    // a stop at 1.0950, volume 1 and contract 100000 comes to -0.005 * 100000 = -500 before
    // CalcProfit is given the amount to work on.
    const double diff = Buy() ? PriceDifference(m_nDigits, level, open) : PriceDifference(m_nDigits, open, level);
    double amount = diff * m_position.volume * double(m_nContract);
    DlgSettingStopLoseWinStore().CalcProfit(&amount, Buy(), level, m_strProduct, 0);
    *side.value = amount;
    *side.text = FormatString(u"%.2f", amount);
  }
}

// ---------------------------------------------------------------- submit and results

LRESULT CDlgSettingStopLoseWin::Submit() {
  // Runs for the submit button and for Return, and what it does depends on the state: nothing
  // while waiting, closing or going back on the result page, checking and sending in the input
  // view. Each refusal returns before any request id is taken.
  CTradeData& store = DlgSettingStopLoseWinStore();
  TradeShellServices& shell = GetTradeShellServices();
  if (m_nState == 1) return 0;
  if (m_nState == 2) {
    if (m_nResult == 0) {
      ShowWindow(SW_HIDE);
      return 0;
    }
    // An open busy prompt comes first: it is brought to the front and the result page stays.
    if (GetOrderDialogServices().IsBusyPromptOpen()) {
      GetOrderDialogServices().BringBusyPromptToTop();
      return 0;
    }
    // Goes back to the input view with ticks and texts kept, so the trader can correct and send
    // again. The state is set first because UpdateButtons reads it.
    m_nState = 0;
    SetViewMode(0);
    UpdateButtons();
    m_editStopLoss.EnableWindow(m_chkStopLoss.m_bChecked);
    m_editTakeProfit.EnableWindow(m_chkTakeProfit.m_bChecked);
    Invalidate(FALSE);
    return 0;
  }
  UpdateData(TRUE);
  // A level box that refused what the trader typed and still reads what it read before: nothing
  // is sent, the trader is told which box it is.
  const auto nameOf = [this](HWND box) {
    return DlgSettingStopLoseWinText(box == m_editTakeProfit.m_hWnd ? 46165u : 46162u);
  };
  CString words;
  if (const HWND box = TakeRefusedInput(TypedInputBoxesIn(m_hWnd), nameOf, &words)) {
    shell.ShowOwnedMessageBox(m_hWnd, words, DlgSettingStopLoseWinText(31018), 0);
    GotoDlgCtrl(CWnd::FromHandle(box));
    return 0;
  }
  _st_Data2_Pos record;
  // The record is fetched fresh from the store and only its levels and login are changed, so the
  // other fields go out as the store holds them. If the position is no longer there, nothing is
  // sent.
  if (!store.FindPositionByText(m_position.key, &record)) return 0;
  const CString slText = CString(EditText(m_editStopLoss)).Trim(), tpText = CString(EditText(m_editTakeProfit)).Trim();
  auto valueOf = [&](const CString& t) { return t == m_strNotSet ? 0.0 : _wtof(t); };
  const double slValue = valueOf(slText), tpValue = valueOf(tpText);
  // Needs a ticked box and a level other than zero. Otherwise the submit is taken as a wish to
  // remove both levels, which the else branch handles.
  const bool anyInput = (m_chkStopLoss.m_bChecked || m_chkTakeProfit.m_bChecked) && (IsSet(slValue) || IsSet(tpValue));
  if (anyInput) {
    // Read once, so that both levels are judged against the same price even if a quote comes while
    // a message box is open.
    const double price = CurrentPrice();
    const struct {
      BOOL checked;
      const CString* text;
      double value;
      BOOL stopLoss;
    } sides[2] = {{m_chkStopLoss.m_bChecked, &slText, slValue, TRUE}, {m_chkTakeProfit.m_bChecked, &tpText, tpValue, FALSE}};
    for (const auto& side : sides) {
      // A plain 0 or the not-set text means this side is to have no level, so there is nothing to
      // compare with the band.
      if (!side.checked || *side.text == u"0" || *side.text == m_strNotSet) continue;
      // A buy's stop and a sell's take-profit belong below the price (2); a buy's take-profit and
      // a sell's stop belong above it (1).
      const int where = (side.stopLoss == (Buy() ? TRUE : FALSE)) ? 2 : 1;
      CString message;
      if (ValidateLevel(&message, where, side.stopLoss, side.value, price)) {
        shell.ShowOwnedMessageBox(m_hWnd, message, DlgSettingStopLoseWinText(31018), 0);
        // The refused level's box has the keyboard again with its text selected: the level typed
        // next replaces it.
        GotoDlgCtrl(side.stopLoss ? &m_editStopLoss : &m_editTakeProfit);
        return 0;
      }
    }
    // An unticked side goes out as 0, which removes a level the position had there.
    double sl = m_chkStopLoss.m_bChecked ? slValue : 0, tp = m_chkTakeProfit.m_bChecked ? tpValue : 0;
    // The inputs are passed by value, so the same variables can take the results.
    if (m_bPipsMode) PipsToPrices(sl, tp, &sl, &tp);
    sl = RoundToPriceUnit(m_nDigits, sl);
    tp = RoundToPriceUnit(m_nDigits, tp);
    // Compared at the product's digits: if neither level would change, the trader is told so and
    // no request is made.
    if (PriceEquals(m_nDigits, record.StopLoss, sl) && PriceEquals(m_nDigits, record.TakeProfit, tp)) {
      shell.ShowOwnedMessageBox(m_hWnd, DlgSettingStopLoseWinText(23735), DlgSettingStopLoseWinText(31018), 0);
      return 0;
    }
    record.StopLoss = sl;
    record.TakeProfit = tp;
  } else {
    // Nothing entered and nothing to remove is also no change; only a position that has at least
    // one level reaches the clearing below.
    if (!IsSet(record.StopLoss) && !IsSet(record.TakeProfit)) {
      shell.ShowOwnedMessageBox(m_hWnd, DlgSettingStopLoseWinText(23735), DlgSettingStopLoseWinText(31018), 0);
      return 0;
    }
    record.StopLoss = record.TakeProfit = 0;
  }
  record.Login = DWORD(store.GetUserInfo().accountNumber);
  // The new id ties the answer to this submit. It is registered before the send, so the store
  // already knows it when an answer comes, and AbandonAnswer takes it out again.
  m_dwRequestId = ++TradeRequestSequence;
  store.RegisterRequest(m_dwRequestId, kDlgSettingStopLoseWinStopsRequest);
  GetOrderTransport().UpdatePosition(record, m_dwRequestId);
  // From here OnUpdateResult accepts an answer. The state goes before UpdateButtons, which swaps
  // the button pair for the status button.
  m_nState = 1;
  SetViewMode(1);
  UpdateButtons();
  // After 60 seconds without an answer the timer reports -2 through OnUpdateResult; the other
  // timer changes the status text every 300 milliseconds.
  SetTimer(kTimerTimeout, 60000);
  SetTimer(kTimerAnimation, 300);
  Invalidate(FALSE);
  return 0;
}

// Ends the wait and turns to the result page. Result 0 is success, -2 means no answer in time, and
// other values are failures. An answer carrying request id 0 is taken as belonging to the pending
// request.
void CDlgSettingStopLoseWin::OnUpdateResult(const _st_Data2_Pos* record, int result, DWORD requestId) {
  // Only the answer of the request the dialog waits for; anything else changes nothing.
  if (m_nState != 1 || m_dwRequestId == 0 || (requestId != 0 && requestId != m_dwRequestId)) return;
  if (result != -2) KillTimer(kTimerTimeout);
  // A timeout brings no record, so m_acknowledged keeps its old content then; the result page
  // reads it only for result 0.
  if (record) m_acknowledged = *record;
  m_nResult = result;
  m_nState = 2;
  // With the id cleared and the state at 2, a late or repeated answer fails the test at the top
  // and cannot replace the shown result.
  m_dwRequestId = 0;
  SetViewMode(2);
  if (result == -2) {
    m_btnStatus.SetWindowText(DlgSettingStopLoseWinText(23711));
  } else if (result != 0) {
    m_btnSubmit.SetWindowText(StopLoseBackText());
    m_btnCancel.SetWindowText(DlgSettingStopLoseWinText(61539));
  }
  PlayTradeSound(3);
  UpdateButtons();
  Invalidate(FALSE);
}

// Gives up waiting for an answer and shows the outcome as unknown. Returns FALSE if no request of
// this dialog was pending, so the caller can tell whether it was concerned.
BOOL CDlgSettingStopLoseWin::AbandonAnswer() {
  if (m_nState != 1 || m_dwRequestId == 0) return FALSE;
  KillTimer(kTimerTimeout);
  KillTimer(kTimerAnimation);
  DlgSettingStopLoseWinStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【结果未知】requestid=%u,kind=%d", unsigned(m_dwRequestId), kDlgSettingStopLoseWinStopsRequest);
  // Kept after m_dwRequestId is cleared, so that TakeLostOutcome can later match the real outcome
  // to this page.
  m_dwLostRequestId = m_dwRequestId;
  m_nResult = kResultUnknown;
  m_nState = 2;
  m_dwRequestId = 0;
  SetViewMode(2);
  m_btnSubmit.SetWindowText(StopLoseBackText());
  m_btnCancel.SetWindowText(DlgSettingStopLoseWinText(61539));
  SubmitAnimationStep = 0;
  UpdateButtons();
  Invalidate(FALSE);
  return TRUE;
}

// Replaces an unknown result once the fate of the lost request is established. TRUE means the
// outcome belongs to the page on screen; a hidden dialog, another request or a page already
// settled answers FALSE.
BOOL CDlgSettingStopLoseWin::TakeLostOutcome(const LostRequestOutcome& outcome) {
  if (m_nState != 2 || m_nResult != kResultUnknown || m_dwLostRequestId == 0 ||
      m_dwLostRequestId != outcome.requestId || !IsWindowVisible())
    return FALSE;
  if (outcome.state == 0) return TRUE;  // still unknown, as the dialog says
  // Clearing the id makes this a one-time step. The title and text are read from m_nResult on each
  // paint, so changing it and repainting is enough.
  m_dwLostRequestId = 0;
  m_nResult = ConnectionResultOf(outcome.state);
  m_dwLostTicket = outcome.ticket;
  Invalidate(FALSE);
  return TRUE;
}

// Brings captions, enabled state and visibility of the three buttons in line with m_nState and
// m_nResult, so both must be set before the call.
void CDlgSettingStopLoseWin::UpdateButtons() {
  if (!m_hWnd) return;
  auto set = [](CPngButtonEx& b, const CString* text, BOOL enabled, BOOL shown) {
    // A null text leaves the caption alone; while waiting, that caption belongs to the animation
    // timer.
    if (text) b.SetWindowText(*text);
    b.EnableButton(enabled);
    b.Invalidate(FALSE);
    b.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  };
  if (m_nState == 0) {
    const CString submit = DlgSettingStopLoseWinText(23711), cancel = DlgSettingStopLoseWinText(23714);
    set(m_btnSubmit, &submit, TRUE, TRUE);
    set(m_btnCancel, &cancel, TRUE, TRUE);
    set(m_btnStatus, nullptr, FALSE, FALSE);
  } else if (m_nState == 1) {
    m_btnSubmit.ShowWindow(SW_HIDE);
    m_btnCancel.ShowWindow(SW_HIDE);
    set(m_btnStatus, nullptr, FALSE, TRUE);
  } else if (m_nResult == 0) {
    const CString submit = DlgSettingStopLoseWinText(61548), cancel = DlgSettingStopLoseWinText(61539);
    set(m_btnSubmit, &submit, TRUE, TRUE);
    set(m_btnCancel, &cancel, TRUE, TRUE);
    set(m_btnStatus, nullptr, FALSE, FALSE);
  } else if (m_nResult == -2) {
    set(m_btnSubmit, nullptr, TRUE, FALSE);
    set(m_btnCancel, nullptr, TRUE, FALSE);
    // After a timeout only the status button remains, and it is enabled here; pressing it goes
    // through OnCancel, which asks for the position list again.
    const CString status = DlgSettingStopLoseWinText(23711);
    set(m_btnStatus, &status, TRUE, TRUE);
  } else {
    const CString submit = StopLoseBackText(), cancel = DlgSettingStopLoseWinText(61539);
    set(m_btnSubmit, &submit, TRUE, TRUE);
    set(m_btnCancel, &cancel, TRUE, TRUE);
    set(m_btnStatus, nullptr, FALSE, FALSE);
  }
}

// Shows and enables the input controls for mode 0 (input), 1 (waiting) or 2 (result). It leaves
// m_nState alone, so callers set both. While waiting, the controls stay visible but locked, and
// the submitted values can still be read.
void CDlgSettingStopLoseWin::SetViewMode(int mode) {
  if (!m_hWnd) return;
  const BOOL result = mode == 2;
  for (CWnd* w : {static_cast<CWnd*>(&m_chkPriceMode), static_cast<CWnd*>(&m_editStopLoss),
                  static_cast<CWnd*>(&m_editTakeProfit), static_cast<CWnd*>(&m_chkStopLoss),
                  static_cast<CWnd*>(&m_chkTakeProfit)})
    w->ShowWindow(result ? SW_HIDE : SW_SHOW);
  m_chkPriceMode.EnableButton(mode == 0);
  m_chkStopLoss.EnableButton(mode == 0);
  m_chkTakeProfit.EnableButton(mode == 0);
  // Both edits are locked first; only the input view unlocks them again, and then only where the
  // box is ticked. The ticks must therefore be right before the call.
  m_editStopLoss.EnableWindow(FALSE);
  m_editTakeProfit.EnableWindow(FALSE);
  if (mode == 0) {
    m_editStopLoss.EnableWindow(m_chkStopLoss.m_bChecked);
    m_editTakeProfit.EnableWindow(m_chkTakeProfit.m_bChecked);
  }
  if (mode == 1) m_btnStatus.ShowWindow(SW_SHOW);
}

// Hides the dialog from any state. The close cross reaches it even while a request is pending;
// with the state back at 0, OnUpdateResult passes over the answer that comes afterwards.
void CDlgSettingStopLoseWin::OnCancelButton() {
  if (m_nState != 0) {
    StopTimers();
    m_nState = 0;
    SetViewMode(0);
  }
  ShowWindow(SW_HIDE);
}

// Return where no button holds the keyboard: the submit button's action.
void CDlgSettingStopLoseWin::OnOK() { Submit(); }

// Escape, and the status button after a timeout. Unlike OnCancelButton it does nothing while
// waiting. After a timeout it is not known whether the levels were set, so the list is requested
// again before hiding.
void CDlgSettingStopLoseWin::OnCancel() {
  if (m_nState == 1) return;
  if (m_nState == 2 && m_nResult == -2) GetOrderDialogServices().RequestAllIndentList();
  ShowWindow(SW_HIDE);
}

// Builds a minimal record with the removal action, so that a bare position id goes through the
// same test as a full record.
void CDlgSettingStopLoseWin::OnPositionClosed(DWORD positionId) {
  _st_Data2_Pos record;
  record.PositionId = positionId;
  record.UpdateAction = 2;
  CloseIfPositionRemoved(record);
}

void CDlgSettingStopLoseWin::CloseIfPositionRemoved(const _st_Data2_Pos& record) {
  // The key is text, so the numeric id is formatted before comparing. Removal of another position
  // leaves the dialog open.
  if (record.UpdateAction == 2 && FormatString(u"%d", int(record.PositionId)) == m_position.key) ShowWindow(SW_HIDE);
}

void CDlgSettingStopLoseWin::ReloadTexts() {
  if (!m_hWnd) return;
  m_strNotSet = DlgSettingStopLoseWinText(43141);
  SetWindowText(FormatString(u"%s #%s", DlgSettingStopLoseWinText(62006), m_position.key));
  m_chkStopLoss.SetText(DlgSettingStopLoseWinText(46162));
  m_chkTakeProfit.SetText(DlgSettingStopLoseWinText(46165));
  // The button captions depend on the state, so they are fetched again there rather than set here.
  UpdateButtons();
}

void CDlgSettingStopLoseWin::ApplySkin() {
  if (!m_hWnd) return;
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  for (CMySkinCheckBox* c : {&m_chkPriceMode, &m_chkStopLoss, &m_chkTakeProfit}) {
    // The same palette entry fills the background in OnPaint, so the controls blend into the
    // dialog.
    c->m_clrBk = Palette(107);
    c->ApplySkin(white);
  }
  m_btnSubmit.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  m_btnCancel.m_image.SetImage(white ? 641 : 644, 3, 1, u"png");
  m_btnStatus.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  for (CPngButtonEx* b : {&m_btnSubmit, &m_btnCancel, &m_btnStatus}) {
    // The disabled text gets the normal colour because the status button is disabled while waiting
    // and its progress text must stay readable.
    b->m_clrText = b->m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
    b->m_clrBackground = Palette(107);
    b->Invalidate(FALSE);
  }
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- quotes

void CDlgSettingStopLoseWin::OnQuote(const QuoteNotice& quote, const std::string& symbol) {
  // An explicit symbol takes precedence over the one in the notice. Quotes of other symbols are
  // stored as well, so that OpenForPosition can start with a price when the position changes.
  const std::string key = symbol.empty() ? quote.symbol : symbol;
  m_quotes[key] = quote;
  if (key == m_strProduct) {
    m_quote = quote;
    RefreshRangeTexts();
    if (m_hWnd) Invalidate(FALSE);
  }
  // The steps below only refresh estimates on screen, so a hidden dialog stops once the quote is
  // stored.
  if (!m_hWnd || !IsWindowVisible()) return;
  const ProductEntry* product = Product();
  if (!product || !product->symbol) return;
  // The conversion pair of the profit currency refreshes the estimates.
  const CString profit = product->symbol->strProfitCurrency_, base = product->symbol->strBaseCurrency_;
  // No conversion pair is watched when profit is already in USD or when USD is the base currency.
  if (profit.IsEmpty() || profit == u"USD" || base == u"USD") return;
  CTradeData& store = DlgSettingStopLoseWinStore();
  const std::string direct = WideToGbk((profit + u"USD").Str()), inverse = WideToGbk((u"USD" + profit).Str());
  // Prefers the direct pair and turns to the inverse one only if the direct pair does not exist.
  // For EURJPY the profit currency is JPY: if there is no JPYUSD product but there is USDJPY, a
  // USDJPY quote refreshes the estimates.
  if ((store.FindProductByCode(profit + u"USD") && key == direct) ||
      (!store.FindProductByCode(profit + u"USD") && store.FindProductByCode(u"USD" + profit) && key == inverse)) {
    EstimateProfits();
    Invalidate(TRUE);
  }
}

// ---------------------------------------------------------------- stepping and input

void CDlgSettingStopLoseWin::StepStopLoss(BOOL up) {
  WriteLog(1, u"bCheckPips=%d, m_fCurPrdPriceByOnePoint=%f", 0, m_dPipSize);
  // An unticked side has the not-set text in its edit, so there is no number to step. One step is
  // the product's point size.
  if (!m_chkStopLoss.m_bChecked) return;
  if (up) m_editStopLoss.AddValue(m_dPointSize);
  else m_editStopLoss.MinusValue(m_dPointSize);
}

void CDlgSettingStopLoseWin::StepTakeProfit(BOOL up) {
  if (!m_chkTakeProfit.m_bChecked) return;
  if (up) m_editTakeProfit.AddValue(m_dPointSize);
  else m_editTakeProfit.MinusValue(m_dPointSize);
}

// Turns a HitTest area into a step; other areas, such as the close cross or 0, do nothing, so the
// repeat timer can pass whatever is under the pointer.
void CDlgSettingStopLoseWin::AutoStep(int area) {
  switch (area) {
    case kStopLossUp: StepStopLoss(TRUE); break;
    case kStopLossDown: StepStopLoss(FALSE); break;
    case kTakeProfitUp: StepTakeProfit(TRUE); break;
    case kTakeProfitDown: StepTakeProfit(FALSE); break;
    default: break;
  }
}

// The step arrows are no windows but strips 13 pixels wide at the right of each edit. For the stop
// edit, right edge 220 and top 40, x 220 to 232 with y 40 to 49 is up and y 50 to 61 is down. They
// react only in the input view, the close cross in every state.
int CDlgSettingStopLoseWin::HitTest(CPoint p) const {
  const struct {
    const CRect& edit;
    int up;
  } spins[2] = {{kStopLossEditRect, kStopLossUp}, {kTakeProfitEditRect, kTakeProfitUp}};
  if (m_nState == 0) {
    for (const auto& s : spins) {
      if (CRect(s.edit.right, s.edit.top, s.edit.right + 13, s.edit.top + 10).PtInRect(p)) return s.up;
      // Relies on each down code being its up code plus one.
      if (CRect(s.edit.right, s.edit.top + 10, s.edit.right + 13, s.edit.bottom).PtInRect(p)) return s.up + 1;
    }
  }
  if (m_rcClose.PtInRect(p)) return kCloseArea;
  return 0;
}

BOOL CDlgSettingStopLoseWin::PreTranslateMessage(MSG* msg) {
  // Returning TRUE ends the message here, so it is not dispatched any further.
  if (msg->message == kDlgSettingStopLoseWinWmHotKey) return TRUE;
  // The arrow keys step the level that has the keyboard, and the message still goes on to the base
  // class afterwards.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    CWnd* focus = CWnd::GetFocus();
    if (focus == &m_editStopLoss) StepStopLoss(msg->wParam == VK_UP);
    else if (focus == &m_editTakeProfit) StepTakeProfit(msg->wParam == VK_UP);
  }
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

HBRUSH CDlgSettingStopLoseWin::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = IBaseSkinDialog::OnCtlColor(dc, wnd, ctlColor);
  if (!wnd || !dc) return brush;
  const int id = wnd->GetDlgCtrlID();
  if (id != int(kStopLossEdit) && id != int(kTakeProfitEdit)) return brush;
  // A brush is needed even if the base class gives none, because the caller paints the edit's
  // background with it.
  if (!brush) brush = GetSysColorBrush(ctlColor == CTLCOLOR_STATIC ? COLOR_BTNFACE : COLOR_WINDOW);
  const CString text = EditText(*wnd);
  bool red = false;
  // Empty, not-set and plain 0 texts stand for no level and stay black. Others turn red while they
  // would be refused, by the same ValidateLevel test that Submit uses, so the colour follows the
  // market price as well as the typing.
  if (text != m_strNotSet && text != u"0" && !text.IsEmpty()) {
    const bool stopLoss = id == int(kStopLossEdit);
    const int side = (stopLoss == Buy()) ? 2 : 1;
    red = IsLevelOutOfRange(_wtof(text), CurrentPrice(), side);
  }
  dc->SetTextColor(red ? RGB(255, 0, 0) : RGB(0, 0, 0));
  return brush;
}

BOOL CDlgSettingStopLoseWin::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Only notices of the two level edits are handled here; the rest belong to the base class.
  if (id != kStopLossEdit && id != kTakeProfitEdit) return IBaseSkinDialog::OnCommand(wParam, lParam);
  CTradeEdit2& edit = id == kStopLossEdit ? m_editStopLoss : m_editTakeProfit;
  const CString text = EditText(edit);
  if (code == EN_SETFOCUS) {
    // The not-set text reads as 0 and is cleared on entry so that typing can begin at once; a
    // literal 0 is a typed value and stays. EN_KILLFOCUS puts the not-set text back if the edit is
    // left empty.
    if (std::fabs(double(RoundFloat(4, float(_wtof(text))))) <= 0.00001 && text != u"0") edit.SetWindowTextW(u"");
  } else if (code == EN_KILLFOCUS) {
    if (text.IsEmpty()) edit.SetWindowTextW(m_strNotSet);
  } else if (code == EN_CHANGE) {
    RefreshRangeTexts();
    EstimateProfits();
    Invalidate(FALSE);
  }
  return TRUE;
}

BOOL CDlgSettingStopLoseWin::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgSubmit: answer = Submit(); break;
    case kMsgCancel: OnCancelButton(); break;
    // The same typed number now stands for another level, so the estimates are worked out again.
    case kMsgPriceMode: m_bPipsMode = m_chkPriceMode.m_bChecked ? 0 : 1; EstimateProfits(); Invalidate(FALSE); break;
    case kMsgStopLossBox:
    case kMsgTakeProfitBox: {
      const BOOL stopLoss = msg == kMsgStopLossBox;
      CMySkinCheckBox& box = stopLoss ? m_chkStopLoss : m_chkTakeProfit;
      CTradeEdit2& edit = stopLoss ? m_editStopLoss : m_editTakeProfit;
      edit.EnableWindow(box.m_bChecked);
      if (box.m_bChecked) FillDefaultLevel(stopLoss);
      else edit.SetWindowTextW(m_strNotSet);
      // Ticked by the pointer (the keys elsewhere): the level it filled in takes the keys, selected,
      // so what the trader types next replaces it.
      if (box.m_bChecked && ::GetFocus() != box.m_hWnd) GotoDlgCtrl(&edit);
      EstimateProfits();
      Invalidate(FALSE);
      break;
    }
    case kMsgStatus:
      if (m_nState == 2) OnCancel();
      break;
    case kMsgDataNotify:
      // Notices for other symbols are passed over, and so are those that come while hidden, since
      // OpenForPosition loads the product figures anew.
      if (IsWindowVisible() && DWORD(lParam) == m_dwSymbolId) {
        if (wParam == 152) RefreshProductInfo();
        else if (wParam == 181) Invalidate(FALSE);
      }
      break;
    case WM_TIMER:
      if (wParam == kTimerRepeat) {
        // m_nHot follows the pointer, so sliding off an arrow pauses the stepping and sliding back
        // resumes it while the button is held.
        if (m_bHeld) AutoStep(m_nHot);
        else KillTimer(kTimerRepeat);
      } else if (wParam == kTimerTimeout) {
        // Both timers are stopped here because OnUpdateResult leaves the timeout timer running for
        // result -2.
        KillTimer(kTimerTimeout);
        KillTimer(kTimerAnimation);
        OnUpdateResult(nullptr, -2, m_dwRequestId);
      } else if (wParam == kTimerAnimation) {
        // This is where the animation ends after an ordinary answer: OnUpdateResult does not stop
        // this timer, and its next tick finds the result page and stops itself, with the shared
        // step counter back at 0.
        if (m_nState == 2) {
          KillTimer(kTimerAnimation);
          SubmitAnimationStep = 0;
          break;
        }
        m_btnStatus.SetWindowText(SubmitProgressText(SubmitAnimationStep));
        ++SubmitAnimationStep;
      }
      break;
    case WM_SIZE:
      IBaseSkinDialog::OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      Layout();
      break;
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area through a memory DC, so erasing first would only cause
    // flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_MOUSEMOVE: {
      const int hot = HitTest(CPoint(lParam));
      // Repaints only when the pointer enters another area, not on every move.
      if (hot != m_nHot) {
        m_nHot = hot;
        m_nCloseHover = hot == kCloseArea ? 0 : (hot ? hot : -1);
        Invalidate(FALSE);
      }
      break;
    }
    case WM_LBUTTONDOWN:
      m_nHot = HitTest(CPoint(lParam));
      m_bHeld = TRUE;
      // The cross acts on release and only if the press began on it, so dragging onto it or off it
      // closes nothing.
      m_bClosePressedHere = m_nHot == kCloseArea;
      SetTimer(kTimerRepeat, 300);
      // The first step comes at once; further ones follow every 300 milliseconds from the timer.
      AutoStep(m_nHot);
      break;
    case WM_LBUTTONUP: {
      m_bHeld = FALSE;
      KillTimer(kTimerRepeat);
      const int hot = HitTest(CPoint(lParam));
      if (m_bClosePressedHere && hot == kCloseArea) {
        // OnCancelButton resets the state without asking for the list, so the request that
        // OnCancel makes after a timeout is made here too.
        if (m_nState == 2 && m_nResult == -2) GetOrderDialogServices().RequestAllIndentList();
        OnCancelButton();
      }
      m_bClosePressedHere = FALSE;
      break;
    }
    // While a request is pending the timers outlive hiding, so the timeout can still end the wait.
    // The base class gets the message either way.
    case WM_SHOWWINDOW:
      // Closing the dialog ends every timer of it, so nothing of an old request outlives it.
      if (!wParam && m_nState != 1) StopTimers();
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// ---------------------------------------------------------------- painting

void CDlgSettingStopLoseWin::DrawLabel(CDC* dc, const CString& text, const RECT& rc, COLORREF colour, int font,
                                       UINT format) {
  DrawFontText(dc, &m_fonts[font], text, rc, colour, format);
}

// Draws into a memory DC and not straight to the screen, which avoids flicker at the rate quotes
// arrive. The caption is the window text that ResetView and ReloadTexts set.
void CDlgSettingStopLoseWin::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, Palette(107));
  CBrush frame(Palette(166));
  dc.FrameRect(&client, &frame);
  CString caption;
  GetWindowText(caption);
  DrawLabel(&dc, caption, CRect(10, 2, client.right - 30, 24), Palette(112), 2);
  DrawCloseCross(&dc, m_rcClose, m_nHot == kCloseArea ? Palette(113) : Palette(112));
  if (m_nState == 2) DrawResultView(&dc);
  else DrawInputView(&dc);
}

void CDlgSettingStopLoseWin::DrawInputView(CDC* dc) {
  DrawComboButtonFrame(this, &m_editStopLoss, dc, kStopLossUp);
  DrawComboButtonFrame(this, &m_editTakeProfit, dc, kTakeProfitUp);
  // The range texts are prices and would not fit numbers typed as pips, so pips mode hides them.
  if (!m_bPipsMode) {
    DrawLabel(dc, m_strStopLossRange, CRect(120, 64, 300, 82), Palette(112), 1);
    DrawLabel(dc, m_strTakeProfitRange, CRect(120, 116, 300, 134), Palette(112), 1);
  }
  DrawLabel(dc, m_strShowName, CRect(300, 92, 440, 114), Palette(114), 0);
  // The profit line.
  const int y = 142;
  DrawLabel(dc, DlgSettingStopLoseWinText(61527), CRect(20, y, 110, y + 22), Palette(112), 0);
  // The setting decides which colours stand for rise and fall. Amounts within 0.0001 of zero stay
  // neutral, as does a side without an estimate, whose amount is 0.
  auto colour = [&](double v) {
    const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
    if (v > 0.0001) return CColorManager::GetInstance()->GetRiseColor(redUp);
    if (v < -0.0001) return CColorManager::GetInstance()->GetFallColor(redUp);
    return Palette(112);
  };
  DrawLabel(dc, m_strStopLossEstimate, CRect(120, y, 200, y + 22), colour(m_dStopLossEstimate), 0);
  DrawLabel(dc, u"/", CRect(200, y, 212, y + 22), Palette(118), 0);
  DrawLabel(dc, m_strTakeProfitEstimate, CRect(214, y, 300, y + 22), colour(m_dTakeProfitEstimate), 0);
}

// Shared by the painting and the spot source, so a driver reads the same title the trader sees.
// The timeout and connection results have titles of their own; other failures share one.
CString CDlgSettingStopLoseWin::ResultTitle() const {
  if (m_nResult == 0) return LanguageText(u"设置止损止盈成功", u"設置止損止盈成功", u"Stop-loss/take-profit set");
  if (m_nResult == -2) return DlgSettingStopLoseWinText(7748);
  return IsConnectionResult(m_nResult) ? ConnectionResultTitle(m_nResult) : DlgSettingStopLoseWinText(46255);
}

CString CDlgSettingStopLoseWin::ResultText() const {
  // Success has no text here because DrawResultView lays out the position key, time and levels
  // itself.
  if (m_nResult == 0) return CString();
  if (m_nResult == -2)
    return DlgSettingStopLoseWinText(62141) + u" " + DlgSettingStopLoseWinText(62144) + u" " + DlgSettingStopLoseWinText(62147);
  return IsConnectionResult(m_nResult) ? ConnectionResultText(m_nResult, m_dwLostTicket, kDlgSettingStopLoseWinStopsRequest)
                                       : GetErrorText(m_nResult);
}

void CDlgSettingStopLoseWin::DrawResultView(CDC* dc) {
  const CRect icon = kResultIconRect;
  DrawImage(dc, m_pImages[ResultPictureOf(m_nResult == 0, m_nResult)], icon.left, icon.top);
  if (m_nResult == 0) {
    DrawLabel(dc, ResultTitle(), CRect(75, 38, 300, 60), Palette(117), 2);
    DrawLabel(dc, u"#" + m_position.key, CRect(75, 62, 170, 82), Palette(112), 0);
    // Time and levels come from the acknowledged record and not from the edits, so the page shows
    // what was confirmed.
    DrawLabel(dc, FormatZoneTime(m_acknowledged.PositionTime), CRect(175, 62, 440, 82), Palette(112), 0);
    auto level = [&](double v) { return IsSet(v) ? CRivenalWnd::FormatPrice(v, m_nDigits) : DlgSettingStopLoseWinText(43141); };
    DrawLabel(dc, DlgSettingStopLoseWinText(30015) + u"：" + level(m_acknowledged.StopLoss), CRect(75, 84, 250, 104), Palette(112), 0);
    DrawLabel(dc, DlgSettingStopLoseWinText(30018) + u"：" + level(m_acknowledged.TakeProfit), CRect(255, 84, 440, 104), Palette(112), 0);
    // The note block: why the server's records decide.
    DrawImage(dc, m_pImages[2], 30, 114);
    // The old font is selected back after drawing, so the dialog's own font does not stay selected
    // in the DC.
    CFont* old = dc->SelectObject(&m_fonts[1]);
    dc->SetTextColor(Palette(112));
    dc->SetBkMode(TRANSPARENT);
    DrawWrappedText(dc, DlgSettingStopLoseWinText(62147) + u" " + DlgSettingStopLoseWinText(62500), CRect(75, 112, 440, 172));
    dc->SelectObject(old);
    return;
  }
  DrawLabel(dc, ResultTitle(), CRect(75, 38, 440, 60), Palette(117), 2);
  CFont* old = dc->SelectObject(&m_fonts[0]);
  dc->SetTextColor(Palette(112));
  dc->SetBkMode(TRANSPARENT);
  DrawWrappedText(dc, ResultText(), CRect(75, 66, 440, 166));
  dc->SelectObject(old);
}
