// The close dialog's single close: opening for a position (and quick close), the band remembered
// per product, the checks, the close request sent after the order delay, the time-out and the
// results, and the painted views of Part of the display.
#include "orders/DlgPingCang.h"

#include <algorithm>
#include <cmath>

#include "controls/ColorManager.h"
#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "controls/SkinResources.h"
#include "core/LangPublic.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/EnvironmentFiles.h"
#include "core/ImageHelpers.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DataInterface.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/ProfitHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "orders/OrderDialogServices.h"
#include "orders/OrderInfo.h"
#include "orders/OrderTransport.h"
#include "orders/SubmitProgress.h"
#include "platform/netmoor/CommTools.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/Edit.h"
#include "trading/PellantDlg.h"
#include "trading/ProductSettings.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

CTradeData& DlgPingCangStore() { return *CTradeData::GetInstance(); }
CString DlgPingCangText(UINT id) { return TradeText(id); }
// This number goes with the close wherever it is tracked: in the store's request register, the log
// lines, the unsent record of KeepUnsent, and the calls that choose the texts for a lost answer.
constexpr int kDlgPingCangCloseRequest = 5;
// The close dialog's own animation counter.
int CloseAnimationStep = 0;

// Dialog templates measure in dialog units, a quarter of the base width and an eighth of the base
// height, so the pixel size is converted back here. The integer division may drop a few pixels;
// SetSubmitState compares the real window size with the wanted one and corrects it.
DialogTemplate CloseTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgPingCang::kSingleWidth * 4 / kDialogBaseUnitX, CDlgPingCang::kSingleHeight * 8 / kDialogBaseUnitY};
  return t;
}

// A close trades the other side of its position: a buy is closed by selling.
UINT CloseTradedSideText(int positionDirection) { return positionDirection == 1 ? 23413 : 23410; }
// "Ask", beside the bid's "Bid" (61518) in the price row.
constexpr UINT kCloseAskLabelText = 65611;

// The single layout's edits and spin areas.
const CRect kLotsRect(115, 83, 177, 103), kBandRect(115, 113, 177, 133);

}  // namespace

CDlgPingCang::CDlgPingCang() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_bPressesLeaveKeys = TRUE;  // a click on a choice leaves the keys in the box typed in
  m_fonts[0].CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
  m_fonts[1].CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
  m_fonts[2].CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
  // A zero posid in m_closeOrder means that no close has been put together yet. Closing() tests it
  // and then returns an empty record.
  CCommTools::ZeroStruct(&m_keptOrder);
  CCommTools::ZeroStruct(&m_closeOrder);
}

CDlgPingCang::~CDlgPingCang() {
  if (m_hWnd) {
    // The spot source captures this object, so it is taken away before the window and the members
    // it reads go.
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
  // The pictures are owned here. The radio buttons hold copies of the m_pRadioImages pointers from
  // CreateControls, so the pictures are deleted after the window is destroyed and can no longer
  // paint with them.
  for (Gdiplus::Image* image : m_pImages) delete image;
  for (Gdiplus::Image* image : m_pArrows) delete image;
  for (Gdiplus::Image* image : m_pRadioImages) delete image;
}

void CDlgPingCang::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, CloseTemplate); }

// The template is registered on every call, before Create needs it, so a caller does not have to
// call RegisterTemplate first.
BOOL CDlgPingCang::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplate();
  return Create(templateId, CWnd::FromHandle(parent));
}

int CDlgPingCang::ShowingFlag() const { return m_hWnd && ::IsWindowVisible(m_hWnd) ? 1 : 0; }

COLORREF CDlgPingCang::Palette(int entry) const { return CColorManager::GetInstance()->GetColor(entry); }

// A box that does not exist yet reads as empty text, which the number conversions of the callers
// turn into 0.
CString CDlgPingCang::EditText(const CWnd& edit) const {
  CString text;
  if (edit.m_hWnd) edit.GetWindowText(text);
  return text;
}

// The mapped name, not the position's own symbol, is the key for the store's product data, for
// m_quotes and for the section of the stored band. It is worked out from m_position each time, so
// m_position must be set before it is called.
std::string CDlgPingCang::MappedName() const { return DlgPingCangStore().MapProductName(m_position.symbol); }

// The entry is looked up anew on each call instead of being held, so callers must test both the
// entry and its symbol record for null.
ProductEntry* CDlgPingCang::Product() const {
  if (m_bBatch) return BatchProduct();
  return FindPositionProduct(DlgPingCangStore(), MappedName(), m_position.key);
}

// The range value of the symbol record for the current account type; `other` for other types.
WORD CDlgPingCang::AccountRange(const VRM2_DATA_SYMBOL& symbol, WORD other) const {
  return SymbolRangeOfAccountKind(symbol, DlgPingCangStore().GetCurrentAccount().Status, other);
}

BOOL CDlgPingCang::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  const UINT images[3] = {503, 501, 499}, arrows[4] = {459, 460, 681, 680}, radios[4] = {463, 464, 461, 462};
  // The pictures come before CreateControls, which copies the radio picture pointers into the
  // buttons; loaded later, the buttons would keep the pointers from before the load.
  for (int i = 0; i < 3; ++i) LoadPngResource(images[i], &m_pImages[i]);
  for (int i = 0; i < 4; ++i) LoadPngResource(arrows[i], &m_pArrows[i]);
  for (int i = 0; i < 4; ++i) LoadPngResource(radios[i], &m_pRadioImages[i]);
  DlgPingCangStore().AddNotifyWnd(m_hWnd);
  // The result page as painted, for a driver outside the program: the picture beside its title
  // ("result-icon", its place only); the single close's "result-title" and "result-text"; the
  // batch's "batch-title" and a "batch-line:<n>" per close.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    // Outside the result state no spots are reported, so a driver can take the first non-empty
    // list as the sign that the result page is up.
    if (m_nSubmitState != 2) return spots;
    CRect client;
    GetClientRect(&client);
    spots.push_back({"result-icon", kResultIconRect, CString()});
    if (!m_bBatch) {
      spots.push_back({"result-title", client, ResultTitle()});
      spots.push_back({"result-text", client, m_bSucceeded ? CString() : m_strErrorText});
      return spots;
    }
    // The batch lines are numbered from 0 in the order of m_batchCloses, so "batch-line:0" is the
    // first close of the batch.
    spots.push_back({"batch-title", client, BatchResultTitle()});
    for (std::size_t i = 0; i < m_batchCloses.size(); ++i)
      spots.push_back({"batch-line:" + std::to_string(i), client, BatchCloseLine(m_batchCloses[i])});
    return spots;
  });
  // The order matters: the controls must exist before SetSubmitState captions and shows them, and
  // that call also gives the window its final size, which CenterWindow needs.
  CreateControls();
  SetSubmitState(0);
  ApplySkin();
  CenterWindow();
  return TRUE;
}

void CDlgPingCang::CreateControls() {
  // A placeholder: Layout moves the controls the user sees to their real places once the dialog
  // has its size.
  const CRect none(0, 0, 10, 10);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  m_editLots.Create(style, kLotsRect, this, kLotsEdit);
  m_editBand.Create(style, kBandRect, this, kBandEdit);
  m_editHidden[0].Create(WS_CHILD, none, this, 1560);
  m_editHidden[1].Create(WS_CHILD, none, this, 1559);
  for (CTradeEdit2* e : {&m_editLots, &m_editBand}) e->SetFont(&m_fonts[1]);
  // The band is a whole number of points, so the box takes neither decimals nor a point.
  m_editBand.m_nDecimals = 0;
  m_editBand.m_bAllowPoint = FALSE;
  m_btnConfirm.Create(DlgPingCangText(23711), none, this, kConfirmButton, kMsgConfirm);
  m_btnClose.Create(DlgPingCangText(23714), none, this, kCloseButton, kMsgClose);
  m_btnStatus.Create(SubmitProgressText(2), none, this, kStatusButton, kMsgStatus);
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnClose, &m_btnStatus}) b->m_pFont = &m_fonts[0];
  // Tab reaches the two buttons, which then take Return or Space as their click; the progress
  // button only shows the request's state.
  LeaveOutOfTabWalk({&m_btnStatus});
  // The batch's side beside its product, one choice for the keyboard; the single close's side only
  // shows the position's.
  m_radioBuy.Create(DlgPingCangText(23410), none, this, kBuyRadio, kMsgBuyRadio);
  m_radioSell.Create(DlgPingCangText(23413), none, this, kSellRadio, kMsgSellRadio);
  m_tabBuy.Create(LanguageText(u"买仓", u"買倉", u"Buy"), none, this, kBuyTab, kMsgBuyTab);
  m_tabSell.Create(LanguageText(u"卖仓", u"賣倉", u"Sell"), none, this, kSellTab, kMsgSellTab);
  // The two tabs form one key group, as they are two answers to one question. The single close's
  // pair is left out of the Tab walk because it is locked to the position's side.
  CMySkinRadioButton::JoinKeyGroup({&m_tabBuy, &m_tabSell});
  LeaveOutOfTabWalk({&m_radioBuy, &m_radioSell});
  const DWORD comboStyle = WS_CHILD | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
  m_comboProducts[0].Create(comboStyle, CRect(0, 0, 10, 300), this, kProductList1);
  m_comboProducts[1].Create(comboStyle, CRect(0, 0, 10, 300), this, kProductList2);
  for (CTradeComboboxEx& c : m_comboProducts) {
    c.SetDropDown(1);
    c.SetAutoSort(0);
    c.SetReadOnly(1);
    c.SetFont(&m_fonts[1]);
  }
  // The grid and the product lists are created without WS_VISIBLE; UpdateControls shows them in
  // the batch's input state.
  m_grid.Create(none, this, kGrid, u"", WS_CHILD | WS_TABSTOP);
  m_chkHidden[0].Create(DlgPingCangText(13072), none, this, 1384, 0x4E0);
  m_chkHidden[1].Create(DlgPingCangText(13090), none, this, 1385, 0x4E1);
  for (CMySkinRadioButton* r : {&m_radioBuy, &m_radioSell, &m_tabBuy, &m_tabSell}) {
    r->m_pCustomFont = &m_fonts[1];
    r->m_bIndentText = TRUE;
    // Only the pointers are copied; the pictures stay owned by the dialog and are deleted in its
    // destructor.
    for (int i = 0; i < 4; ++i) r->m_pStateImages[i] = m_pRadioImages[i];
  }
}

// Sizes and places the controls of the single or the batch layout.
void CDlgPingCang::Layout() {
  // WM_SIZE can arrive while the window is being created, before there are controls to place.
  if (!m_btnConfirm.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_rcClose.SetRect(client.right - 20, 3, client.right - 5, 18);
  const int bottom = client.bottom - 14;
  // Confirm and close are 100 wide and stand 10 to each side of the centre. The progress button,
  // 120 wide, is centred over the same spot, which works because UpdateControls shows either the
  // pair or the progress button.
  m_btnConfirm.MoveWindow(client.CenterPoint().x - 110, bottom - 30, 100, 30, FALSE);
  m_btnClose.MoveWindow(client.CenterPoint().x + 10, bottom - 30, 100, 30, FALSE);
  m_btnStatus.MoveWindow(client.CenterPoint().x - 60, bottom - 30, 120, 30, FALSE);
  if (!m_bBatch) {
    m_editLots.MoveWindow(&kLotsRect, FALSE);
    m_editBand.MoveWindow(&kBandRect, FALSE);
    m_radioBuy.MoveWindow(250, 28, 70, 20, FALSE);
    m_radioSell.MoveWindow(325, 28, 70, 20, FALSE);
  } else {
    m_tabBuy.MoveWindow(20, 28, 70, 20, FALSE);
    m_tabSell.MoveWindow(95, 28, 70, 20, FALSE);
    m_comboProducts[0].MoveWindow(240, 27, 95, 22, FALSE);
    m_comboProducts[1].MoveWindow(345, 27, 95, 22, FALSE);
    PlaceBatchGrid();
    m_editLots.MoveWindow(540, 86, 62, 20, FALSE);
    m_editBand.MoveWindow(540, 116, 62, 20, FALSE);
  }
  // The moves above pass FALSE and repaint nothing, so one invalidation here redraws the dialog in
  // its new layout.
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- opening

void CDlgPingCang::OpenForPosition(const VRM2_CHICANG_INDENT& position, int, BOOL noQuickClose, double price) {
  if (!m_hWnd || m_nSubmitState == 1) return;
  CTradeData& store = DlgPingCangStore();
  // Cleared first: should the product not be found, data notices for the former symbol no longer
  // match this dialog.
  m_nSymbolId = 0;
  ProductEntry* product = PositionProductOrLoadingMessage(position, m_hWnd);
  if (!product) return;
  WithdrawUnsent(u"reopened");
  StopTimers();
  m_position = position;
  // The copy drops its product pointer; Product() finds the entry through the store whenever it is
  // needed.
  m_position.product = nullptr;
  // Set before anything asks for the product or the band limit, since Product() answers for the
  // batch while this flag is on.
  m_bBatch = FALSE;
  const std::string name = MappedName();
  m_nContractSize = int(store.GetContractSize(name));
  // The entry stored under the mapped name wins over the one found for the position, so that
  // digits, lot limits and watch code come from the same product as the contract size.
  if (ProductEntry* found = store.FindProduct(name)) product = found;
  // Two digits stand when the product has no symbol record.
  m_nDigits = 2;
  if (const VRM2_DATA_SYMBOL* symbol = product->symbol) {
    m_nSymbolId = int(symbol->id);
    m_nDigits = symbol->Digits;
    m_dMinLots = symbol->minVolume;
    m_dProductMaxLots = symbol->maxVolume;
    m_dLotStep = symbol->volumeStep;
  }
  // The quote watch is swapped only when the code changes. Hiding the dialog removes the watch and
  // sets the code to 0, so the next opening subscribes again.
  if (int(product->codeId) != m_nWatchCode) {
    CDataInterface::GetInstance()->ReplaceWatchCode(m_nWatchCode, int(product->codeId), true);
    m_nWatchCode = int(product->codeId);
  }
  m_strShowName = store.GetProductShowName(position.symbol);
  // OnQuote stores quotes for all products it is told of, so a price is often known already.
  // Failing that, the caller's price fills the side this position closes at: a buy is closed by
  // selling at the bid, a sell by buying at the ask.
  auto quote = m_quotes.find(name);
  if (quote != m_quotes.end()) {
    m_quote = quote->second;
  } else {
    m_quote = QuoteNotice();
    m_quote.symbol = position.symbol;
    if (position.direction == 1) m_quote.bid = price;
    else m_quote.ask = price;
  }
  // No arrows for a newly opened position until a quote differs from the one shown.
  m_nBidMove = m_nAskMove = 0;
  // At most the whole position can be closed. StepLots and ValidateClose both measure against this
  // value, while the product's own maximum is kept apart in m_dProductMaxLots.
  m_dMaxLots = position.volume;
  m_editLots.m_dMinimum = 0;
  m_editLots.m_dMaximum = position.volume;
  m_editLots.m_nDecimals = 2;
  m_editBand.m_dMinimum = 0;
  m_editBand.m_dMaximum = BandLimit();
  m_editBand.m_nDecimals = 0;
  m_dPipSize = store.GetPipSize(name);
  // The price value of one point: with 5 digits it is 0.00001. BandRangeText multiplies the band
  // by it.
  m_dPriceUnit = std::pow(10.0, -m_nDigits);
  m_bSucceeded = TRUE;
  m_nResultCode = 0;
  // The locked states show the position's side without letting it be changed.
  m_radioBuy.m_nState = position.direction == 1 ? CMySkinRadioButton::kCheckedLocked : CMySkinRadioButton::kUncheckedLocked;
  m_radioSell.m_nState = position.direction == 1 ? CMySkinRadioButton::kUncheckedLocked : CMySkinRadioButton::kCheckedLocked;
  m_editBand.EnableWindow(TRUE);
  ClearPositions();
  m_editLots.SetWindowTextW(FormatString(u"%.2f", position.volume));
  // The input state must be set before SetCaptionAndBand, which fills the band box in that state
  // only.
  SetSubmitState(0);
  SetCaptionAndBand();
  UpdateEstimate();
  UpdateControls();
  Invalidate(FALSE);
  // Quick close: at once, without waiting for the user.
  if (!noQuickClose && store.GetTradeSettings().CloseMode != 0) {
    // The box shows 0 because such a close is sent with a range of 0; ValidateClose skips its band
    // check for it and SaveBand does not store it.
    if (QuickCloseWithoutBand()) m_editBand.SetWindowTextW(u"0");
    // Quick close takes the same road as the confirm button, so the checks, the order delay and
    // the time-out apply to it as well.
    OnMarketClose();
  }
}

// True when quick close is on and the band flag is off. The band box, ValidateClose, the range of
// the order and SaveBand all ask here, so they agree on when the band does not count.
bool CDlgPingCang::QuickCloseWithoutBand() const {
  return DlgPingCangStore().GetTradeSettings().CloseMode != 0 && !GetOrderDialogServices().BandFlag();
}

void CDlgPingCang::SetCaptionAndBand() {
  SetWindowText(FormatString(u"%s #%s", DlgPingCangText(14000), m_position.key));
  // On a waiting or result page only the caption changes; the band stays as it was sent.
  if (m_nSubmitState != 0) return;
  const CString symbol = CString(GbkToWide(m_position.symbol));
  if (symbol != m_strLastSymbol || m_position.key != m_strLastPositionId) {
    m_strLastSymbol = symbol;
    m_strLastPositionId = m_position.key;
  }
  // The section is the mapped product name, the same one OnMarketClose saves under, so the band
  // used last comes back for the next position of that product.
  m_dBand = StartingBand(CString(GbkToWide(MappedName())));
  m_editBand.SetWindowTextW(FormatString(u"%d", int(m_dBand)));
}

// The band is in points of the product's price digits everywhere the order road shows or sends
// one: the most the account kind may send, at least 1.
int CDlgPingCang::BandLimit() const {
  const ProductEntry* product = Product();
  // Without product data 1000 merely bounds the edit box; ValidateClose refuses such a close
  // before it looks at the band.
  if (!product || !product->symbol) return 1000;
  const WORD range = AccountRange(*product->symbol, product->symbol->uRange_);
  // A range of 0 becomes a limit of 1, so the allowed span from 1 to the limit is never empty.
  return range ? range : 1;
}

// The band a close starts with: the one stored for the product (the new-order dialog shares the
// key), kept within the limit, else the limit itself.
int CDlgPingCang::StartingBand(const CString& section) const {
  const int limit = BandLimit();
  // With a limit of 30, a stored 50 gives 30 and a stored 20 gives 20. A missing entry reads as -1
  // and, like a stored 0, gives the limit.
  const int stored = LoadBand(section);
  return stored > 0 ? std::min(stored, limit) : limit;
}

// Returns -1 when there is no section name, no user file or no stored band. The profile call
// returns an unsigned number, and the cast brings its -1 default back.
int CDlgPingCang::LoadBand(const CString& section) const {
  CString file;
  if (section.IsEmpty() || !GetUserFilePath(u"OrderInfo.ini", file)) return -1;
  return int(GetPrivateProfileIntW(section, u"Band", -1, file));
}

void CDlgPingCang::SaveBand(const CString& section, const CString& text) const {
  // A quick close without band has put 0 in the box itself; storing that would overwrite the band
  // the user chose for the product.
  if (section.IsEmpty() || QuickCloseWithoutBand()) return;
  WriteOrderInfoKey(section, u"Band", text);
}

// Called when the symbol's data changes while the dialog is visible. The text typed in the boxes
// is left alone; only the limits and the values worked out from them are renewed. The batch has
// its own figures and returns early.
void CDlgPingCang::RefreshProductInfo() {
  CTradeData& store = DlgPingCangStore();
  if (m_bBatch) {
    m_nDigits = store.GetDigits(m_strBatchProduct);
    m_dPriceUnit = std::pow(10.0, -m_nDigits);
    UpdateBatchRange();
    UpdateProfitCells();
    UpdateBatchSelection();
    return;
  }
  const std::string name = MappedName();
  m_nContractSize = int(store.GetContractSize(name));
  const ProductEntry* product = Product();
  if (product && product->symbol) {
    const VRM2_DATA_SYMBOL& s = *product->symbol;
    m_nSymbolId = int(s.id);
    m_nDigits = s.Digits;
    m_dMinLots = s.minVolume;
    m_dProductMaxLots = s.maxVolume;
    m_dLotStep = s.volumeStep;
    // The range allowed to the account may have changed with the record, so the box's upper bound
    // follows it.
    m_editBand.m_dMaximum = BandLimit();
  }
  m_dPipSize = store.GetPipSize(name);
  m_dPriceUnit = std::pow(10.0, -m_nDigits);
  UpdateEstimate();
  Invalidate(FALSE);
}

// The profit is worked out for the lots now in the box, not for the whole position, and so must be
// renewed on each change of lots, quote or product data.
void CDlgPingCang::UpdateEstimate() {
  m_dEstimate = CalcFloatingProfit(m_position.direction, Product(), m_position.openPrice, _wtof(EditText(m_editLots)));
}

void CDlgPingCang::Popup() {
  if (!m_hWnd) return;
  // Centred only when it was hidden; a dialog already open stays where the user has moved it.
  if (!IsWindowVisible()) CenterWindow();
  if (m_bBatch) ScrollToTopLeft();
  ShowWindow(SW_SHOW);
  BringWindowToTop();
  // The close of one position opens with the keyboard in its lots, the number selected, whatever
  // held the keyboard when the dialog last hid (the batch's buttons share the window); the batch
  // road asks for its band box itself.
  if (!m_bBatch && m_nSubmitState == 0) GotoDlgCtrl(&m_editLots);
}

void CDlgPingCang::ShowWindowEx(int cmd) {
  if (m_bBatch) ScrollToTopLeft();
  ShowWindow(cmd);
}

void CDlgPingCang::FocusBandEdit() {
  // The keyboard is given to the band box twice: now, and by a timer shortly after, for the case
  // that the window is not yet showing. PreTranslateMessage cancels the second one as soon as the
  // user presses a key or clicks.
  GotoDlgCtrl(&m_editBand);
  SetTimer(kTimerFocus, 1);
}

void CDlgPingCang::ScrollToTopLeft() {
  // Row 0 holds the titles, so row 1 is the first position, and a grid with titles alone has
  // nothing to scroll to.
  if (m_grid.m_hWnd && m_grid.GetRowCount() > 1) m_grid.EnsureVisible(1, 0);
}

// ---------------------------------------------------------------- checks

BOOL CDlgPingCang::IsLotMultiple(const std::string& name, double lots) const {
  const ProductSettings* settings = ProductSettingsMap::Instance().Find(name);
  // Without settings for the product there is no step to test against, and the lots pass.
  if (!settings) return TRUE;
  // Lots of about 0 stand for "use what is in the lots box".
  if (std::fabs(lots) < 0.001) lots = _wtof(EditText(m_editLots));
  const double step = settings->volumeStep;
  // A step of nearly 0 gives a ratio of 0, which lets any lots from 0.0001 up pass and avoids a
  // division by zero.
  const double ratio = std::fabs(step) < 1e-6 ? 0 : lots / step;
  // Rounds to the nearest whole number of steps, then allows 0.001 either way for floating-point
  // error. With a step of 0.05, 0.15 lots give a ratio of about 3 and n = 3, which passes; 0.12
  // lots give 2.4 and n = 2, which is refused.
  const int n = int(ratio + 0.501);
  return n > ratio - 0.001 && n < ratio + 0.001 && lots >= 0.0001;
}

// The checks run in order: product data, then the lots for a single close, then the band. The
// first failure ends them. With show FALSE the answer is the same but no message appears and the
// keyboard does not move.
BOOL CDlgPingCang::ValidateClose(BOOL show) {
  TradeShellServices& shell = GetTradeShellServices();
  UpdateData(TRUE);
  // Never a close for an unknown product.
  const ProductEntry* product = Product();
  if (!product || !product->symbol) {
    if (show) shell.ShowMessageBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."), 0, m_hWnd);
    return FALSE;
  }
  // The batch has no lots check here, since its lots are in the grid's rows and not in the box.
  const std::string name = m_bBatch ? m_strBatchProduct : MappedName();
  if (!m_bBatch) {
    const double lots = _wtof(EditText(m_editLots));
    // Lots of 0, or beyond the position, are refused like lots off the step.
    if (!IsLotMultiple(name, lots) || lots <= 0 || lots > m_dMaxLots + 0.00001) {
      const ProductSettings* settings = ProductSettingsMap::Instance().Find(name);
      // The step is only needed for the message; 0.05 is named when the product has no settings.
      const double step = settings ? settings->volumeStep : 0.05;
      if (show) {
        shell.ShowOwnedMessageBox(m_hWnd, FormatString(DlgPingCangText(31000).GetString(), step), DlgPingCangText(31018), 0);
        GotoDlgCtrl(&m_editLots);  // the refused lots' box, its text selected for the lots typed next
      }
      return FALSE;
    }
  }
  // A quick close without the band flag goes without deviation, whatever the field holds.
  if (!m_bBatch && QuickCloseWithoutBand()) return TRUE;
  // 1 to the account kind's limit: a range of 0 would let the server fill at any price.
  const int maximum = BandLimit();
  CString band = EditText(m_editBand);
  band.Trim();
  if (band.IsEmpty()) {
    if (show) {
      shell.ShowMessageBox(DlgPingCangText(30684), 0, m_hWnd);
      GotoDlgCtrl(&m_editBand);
    }
    return FALSE;
  }
  // Text that is not a number converts to 0 and is refused by the lower bound. With a limit of 30,
  // both 1 and 30 pass while 0 and 31 do not.
  const double value = _wtof(band);
  if (value < 1 || value > maximum + 0.0001) {
    if (show) {
      shell.ShowOwnedMessageBox(m_hWnd, FormatString(u"%s(%d %d)", DlgPingCangText(30693), 1, maximum), DlgPingCangText(31018), 0);
      GotoDlgCtrl(&m_editBand);
    }
    return FALSE;
  }
  return TRUE;
}

// One step up or down for the arrow keys and the spin areas, held between the minimum lots and the
// position's volume.
void CDlgPingCang::StepLots(BOOL up) {
  const double current = _wtof(EditText(m_editLots));
  if (up) {
    // A step that would pass the position's volume lands on it: at 0.45 of 0.50 with a step of
    // 0.10 the box goes to 0.50, which lets an odd volume be closed in full.
    if (m_dLotStep + current > m_dMaxLots) m_editLots.SetWindowTextW(FormatString(u"%.2f", m_dMaxLots));
    else m_editLots.AddValue(m_dLotStep);
    return;
  }
  // At the minimum already, so there is nothing to take off.
  if (std::fabs(current - m_dMinLots) <= 0.001) return;
  // A step that would fall below the minimum lands on it: with a minimum and step of 0.10, 0.15
  // goes to 0.10. The 0.0001 keeps a step that ends exactly on the minimum out of this branch.
  if (m_dMinLots > current - m_dLotStep + 0.0001) {
    // A position smaller than the product's minimum keeps its own volume as the lowest value,
    // since more than that cannot be closed.
    m_editLots.SetWindowTextW(FormatString(u"%.2f", std::min(m_dMinLots, m_dMaxLots)));
    return;
  }
  m_editLots.MinusValue(m_dLotStep);
}

// ---------------------------------------------------------------- confirm and submit

LRESULT CDlgPingCang::OnMarketClose() {
  OrderDialogServices& services = GetOrderDialogServices();
  // The confirm button means something else in each state: on a result page (2) it finishes or
  // goes back, while waiting (1) it does nothing, and in the input (0) it checks and submits. A
  // timed-out close passes through here unchanged, as its own button leads to OnCancel.
  if (m_nSubmitState == 2) {
    if (m_bSucceeded) {
      services.ShowIndentAfterClose();
      ShowWindow(SW_HIDE);
    } else if (m_nResultCode != -2) {
      // A busy prompt still open must be answered first; it is brought forward and the failure
      // page stays.
      if (services.IsBusyPromptOpen()) {
        services.BringBusyPromptToTop();
        return 0;
      }
      SetSubmitState(0);
      // Back to the batch's rows as the positions are now.
      if (m_bBatch) {
        FillBatchRows(TRUE);
        UpdateBatchSelection();
      }
      UpdateControls();
      Invalidate(FALSE);
    }
    return 0;
  }
  // A second press while the close is waiting must not send the position's close twice.
  if (m_nSubmitState == 1) {
    UpdateControls();
    return 0;
  }
  // Lots still in a cell's editor are what the trader sees: they are taken before anything is
  // checked or sent (a click on 確定 leaves the keys, and so the editor, where they were).
  if (m_bBatch) {
    m_grid.StopEditing();
    // The grid tells an ended edit by a posted notice: taken now, before the rows are read.
    MSG edited;
    while (PeekMessageW(&edited, m_hWnd, kMsgCellEdited, kMsgCellEdited, PM_REMOVE)) DispatchMessageW(&edited);
  }
  UpdateData(TRUE);
  if (TellRefusedInput()) return 0;
  if (!ValidateClose(TRUE)) return 0;
  if (m_bBatch) {
    SubmitBatch();
    return 0;
  }
  const int band = _wtoi(EditText(m_editBand));
  const CString section = CString(GbkToWide(MappedName()));
  // Stored before the price check, so the band is remembered even when the close is then held back
  // for want of a price.
  SaveBand(section, FormatString(u"%d", band));
  const ProductEntry* product = Product();
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
  // The close carries the band the user set (and sees), in points of the price digits.
  const WORD range = QuickCloseWithoutBand() ? WORD(0) : WORD(std::clamp(band, 0, 65535));
  const double lots = _wtof(EditText(m_editLots));
  double price = ClosePrice();
  if (symbol) price = RoundByFormat(symbol->Digits, price);
  // No close without a price (no quote yet and none given by the caller).
  if (!(price > 0)) {
    GetTradeShellServices().ShowMessageBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."), 0, m_hWnd);
    return 0;
  }
  CTradeData& store = DlgPingCangStore();
  const LoginUserInfo user = store.GetUserInfo();
  VRM2_DATA_ORDER order;
  CCommTools::ZeroStruct(&order);
  // The position's key is its number as text. The same number goes into all three id fields, and
  // answers and deals are later matched to this dialog by posid.
  const DWORD id = DWORD(_wtoi64(m_position.key));
  order.id = order.refId = order.posid = id;
  order.accountId = DWORD(user.accountNumber);
  order.userId = user.id;
  // The opposite side of the position: a buy (1) is closed by an order of direction 2, and the
  // other way round.
  order.direction = m_position.direction == 1 ? 2 : 1;
  // SetServerOrder looks for this same type when it takes an order as the answer to a batch close.
  order.type = 8;
  order.status = 1;
  order.symbol = symbol ? symbol->Name : CString(GbkToWide(m_position.symbol));
  order.volume = lots;
  order.price = price;
  order.range = range;
  order.validity = 1;
  // Each close gets a fresh number, by which OnCloseResult and SetServerOrder recognise their own
  // answer. It is registered before anything is sent, and WithdrawUnsent and AbandonAnswer take it
  // out again.
  order.requestId = ++TradeRequestSequence;
  store.RegisterRequest(order.requestId, kDlgPingCangCloseRequest);
  // Kept apart from the box, so the result lines go on showing the lots that were sent.
  m_dSentLots = lots;
  WriteLog(4, u"【市价平仓】id=%d,posid=%d,accountid=%d,dir=%d,type=%d,status=%d,symbol=%s,volume=%.2f,range=%d,price=%.6f\n",
           int(order.refId), int(order.posid), int(order.accountId), int(order.direction), int(order.type),
           int(order.status), order.symbol, order.volume, int(order.range), order.price);
  // The order is kept because it is not sent here: the submit timer sends this copy once the order
  // delay is over.
  m_closeOrder = order;
  m_dwRequestId = order.requestId;
  CCommTools::ZeroStruct(&m_keptOrder);
  m_keptOrder.posid = id;
  m_keptPosition = _st_Data2_Pos();
  BeginSubmit();
  return 0;
}

// Starts the wait before sending. Nothing goes out yet: m_bSendPending marks the time in which the
// close can still be withdrawn, and the submit timer ends it.
void CDlgPingCang::BeginSubmit() {
  m_submitStart = GetTickCount64();
  m_bSendPending = TRUE;
  m_strErrorText.Empty();
  // The answer and deal of an earlier close are dropped, so the success page cannot mix their
  // price or time with the new close.
  m_resultPosition = _st_Data2_Pos();
  m_deal = VRM2_DATA_DEAL();
  SetSubmitState(1);
  UpdateControls();
  Invalidate(FALSE);
  // One timer serves both the progress animation and the order delay, so the delay is rounded up
  // to the next tick: a delay of 1 second is sent at about 1200 ms, a delay of 0 at about 300 ms.
  SetTimer(kTimerSubmit, 300);
}

// Takes back a close that is still in its order delay and returns to the input. Once the order has
// been handed to the transport it does nothing, because the server may already be acting on it.
// The reason goes to the log only.
void CDlgPingCang::WithdrawUnsent(const char16_t* why) {
  if (m_nSubmitState != 1 || !m_bSendPending) return;
  StopTimers();
  DlgPingCangStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【撤回请求】requestid=%u,kind=%d,reason=%s", unsigned(m_dwRequestId), kDlgPingCangCloseRequest, why);
  m_bSendPending = FALSE;
  m_dwRequestId = 0;
  SetSubmitState(0);
}

// Stops sending, time-out and spin repeat. The focus timer is not touched, as it belongs to the
// band box and not to a request.
void CDlgPingCang::StopTimers() {
  KillTimer(kTimerSubmit);
  KillTimer(kTimerTimeout);
  KillTimer(kTimerRepeat);
}

// Besides storing the state, this sets the button captions and the window size. For state 2 the
// captions depend on m_bSucceeded and m_nResultCode, so callers must set both before the call.
void CDlgPingCang::SetSubmitState(int state) {
  m_nSubmitState = state;
  if (!m_hWnd) return;
  if (state == 2 && m_bSucceeded) {
    m_btnConfirm.SetWindowText(DlgPingCangText(61533));
    m_btnClose.SetWindowText(DlgPingCangText(61536));
  } else if (state == 2 && m_nResultCode == -2) {
    // After a time-out the progress button takes over as the confirm button; the other two are
    // hidden by UpdateControls.
    m_btnStatus.SetWindowText(DlgPingCangText(23711));
  } else if (state == 2) {
    m_btnConfirm.SetWindowText(LanguageText(u"返回", u"返回", u"Back"));
    m_btnClose.SetWindowText(DlgPingCangText(61539));
  } else {
    m_btnConfirm.SetWindowText(DlgPingCangText(23711));
    m_btnClose.SetWindowText(DlgPingCangText(23714));
  }
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnClose, &m_btnStatus}) b->Invalidate(FALSE);
  const int width = m_bBatch ? kBatchWidth : kSingleWidth, height = m_bBatch ? kBatchHeight : kSingleHeight;
  CRect rc;
  GetWindowRect(&rc);
  // The size changes only when the dialog goes between single and batch, and the window stays in
  // its place.
  if (rc.Width() != width || rc.Height() != height) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  UpdateControls();
}

// Decides from the state, the batch flag and the result code which controls are shown and enabled,
// then places them. It can be called at any time, since it sets every control anew and does not
// rely on what was shown before.
void CDlgPingCang::UpdateControls() {
  if (!m_hWnd) return;
  const bool input = m_nSubmitState == 0, submitting = m_nSubmitState == 1, result = m_nSubmitState == 2;
  const bool timeout = result && m_nResultCode == -2;
  auto show = [](CWnd& w, bool shown, bool enabled) {
    w.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    w.EnableWindow(enabled);
  };
  // The batch shows the lots box but locks it, as lots are typed in the rows there.
  show(m_editLots, !result, input && !m_bBatch);
  // The band is shown while it can be set: the user sees what the close will carry.
  show(m_editBand, !result && !(m_bBatch && !input), input);
  for (CTradeEdit2& e : m_editHidden) show(e, false, false);
  show(m_btnConfirm, !submitting && !timeout, true);
  show(m_btnClose, !submitting && !timeout, true);
  // While the close is waiting the button only shows progress; it can be pressed after a time-out.
  show(m_btnStatus, submitting || timeout, timeout);
  show(m_radioBuy, !result && !m_bBatch, false);
  show(m_radioSell, !result && !m_bBatch, false);
  for (CMySkinCheckBox& c : m_chkHidden) show(c, false, false);
  show(m_tabBuy, input && m_bBatch, true);
  show(m_tabSell, input && m_bBatch, true);
  show(m_comboProducts[0], input && m_bBatch, false);
  show(m_comboProducts[1], input && m_bBatch, true);
  show(m_grid, input && m_bBatch, true);
  Layout();
}

// An order from the server tells a batch close that it succeeded, hence code 0 with the price. For
// a single close it is merely kept; the page turns when OnCloseResult is called.
void CDlgPingCang::SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) {
  if (m_bBatch && order.type == 8) OnBatchCloseAnswer(requestId, 0, order.price);
  if (m_nSubmitState == 1 && requestId == m_dwRequestId) m_keptOrder = order;
}

void CDlgPingCang::TakeDeal(const VRM2_DATA_DEAL& deal) {
  // Deals are matched by position number, and a deal of another position is ignored. The deal's
  // price is preferred to the requested one wherever a result is shown.
  if (deal.posid == m_closeOrder.posid) m_deal = deal;
  Invalidate(FALSE);
}

ClosingPosition CDlgPingCang::Closing() const {
  ClosingPosition c;
  if (m_closeOrder.posid == 0) return c;
  c.account = m_closeOrder.accountId;
  c.orderId = m_closeOrder.posid;
  c.positionId = m_closeOrder.posid;
  c.direction = m_position.direction;
  c.lots = m_dSentLots;
  c.symbol = m_closeOrder.symbol;
  // The price at which the deal was made, or the requested price until the deal is known.
  c.closePrice = m_deal.price != 0 ? m_deal.price : m_closeOrder.price;
  return c;
}

void CDlgPingCang::OnCloseResult(const _st_Data2_Pos* position, int code, DWORD requestId) {
  // A batch close refused: its own line says so once the batch is answered.
  if (m_bBatch && code != 0) OnBatchCloseAnswer(requestId, code, 0);
  // Only the answers of the close this dialog sent.
  if (m_nSubmitState != 1 || m_dwRequestId == 0 || (requestId != 0 && requestId != m_dwRequestId)) return;
  // While the order delay runs nothing has been sent, so no answer can belong to this close.
  if (m_bSendPending) return;
  // The submit timer is left to run: on its next tick it sees state 2, stops itself and resets the
  // animation.
  KillTimer(kTimerTimeout);
  if (position) m_resultPosition = *position;
  m_nResultCode = code;
  m_bSucceeded = code == 0;
  if (code == 0) GetOrderDialogServices().ShowIndentAfterClose();
  // Code -2 is the time-out, for which DrawFailure has its own fixed lines.
  if (code != 0 && code != -2) m_strErrorText = GetErrorText(code);
  SaveBand(CString(GbkToWide(MappedName())), EditText(m_editBand));
  PlayTradeSound(1);
  // Comes after the code and the success flag are set, since the captions are chosen by them.
  SetSubmitState(2);
  Invalidate(FALSE);
  OrderDialogServices& services = GetOrderDialogServices();
  if (code == 0 && position && services.IsSummaryEnabled()) {
    const std::string symbol = WideToGbk(position->symbol.Str());
    services.SetStatusText(FormatString(u"平仓成功,交易账号=\"%s\",订单号=\"%d\",方向=\"%s\",手数=\"%.2f\",产品=\"%s\"，价格=\"%f\"",
                                        services.GetLoginAccount(), int(position->PositionId),
                                        DlgPingCangText(CloseTradedSideText(position->direction)), m_dSentLots,
                                        DlgPingCangStore().GetProductShowNameW(position->symbol), position->closePrice));
  }
  m_keptOrder.id = 0;
  m_keptOrder.posid = 0;
  m_keptPosition.PositionId = 0;
  // With the number cleared and the state at 2, a repeated answer to the same request is ignored.
  m_dwRequestId = 0;
}

// Notes the waiting close as not sent, under the account's number. It must be called before
// WithdrawUnsent, which clears the request number and the pending flag this depends on.
void CDlgPingCang::KeepUnsent() {
  if (m_nSubmitState != 1 || !m_bSendPending) return;
  SentTradeRequest unsent;
  unsent.requestId = m_dwRequestId;
  unsent.kind = kDlgPingCangCloseRequest;
  unsent.order = m_closeOrder;
  unsent.sentAt = GetServerTime();
  CUnansweredRequests::Instance().NoteNotSent(DWORD(DlgPingCangStore().GetUserInfo().accountNumber), unsent);
}

// For a lost connection: TRUE means the dialog has turned to a result page about the lost request,
// FALSE that it was waiting for nothing. A close not yet sent is known to have failed; one already
// sent may have been carried out, so its result is shown as unknown.
BOOL CDlgPingCang::AbandonAnswer() {
  // The batch stays in its input while its closes are on their way: any of them unanswered turns
  // it to the page of their results, those lost not known yet.
  if (m_bBatch && m_nSubmitState == 0) return AbandonBatchAnswers();
  // Still waiting for its submit delay: withdrawn, and the user is told it was never sent.
  if (m_nSubmitState == 1 && m_bSendPending) {
    KeepUnsent();
    // The number is copied before WithdrawUnsent clears it; TakeLostOutcome needs it to recognise
    // the later news.
    m_dwLostRequestId = m_dwRequestId;
    WithdrawUnsent(u"connection lost");
    m_nResultCode = kResultNotSent;
    m_bSucceeded = FALSE;
    m_strErrorText = ConnectionResultText(kResultNotSent, 0);
    SetSubmitState(2);
    Invalidate(FALSE);
    return TRUE;
  }
  if (m_nSubmitState != 1 || m_bSendPending || m_dwRequestId == 0) return FALSE;
  m_dwLostRequestId = m_dwRequestId;
  StopTimers();
  DlgPingCangStore().RemoveRequest(m_dwRequestId);
  WriteLog(3, u"【结果未知】requestid=%u,kind=%d", unsigned(m_dwRequestId), kDlgPingCangCloseRequest);
  m_nResultCode = kResultUnknown;
  m_bSucceeded = FALSE;
  m_strErrorText = ResultUnknownText(kDlgPingCangCloseRequest);
  m_keptOrder.id = 0;
  m_keptOrder.posid = 0;
  m_keptPosition.PositionId = 0;
  // From here on an answer is no longer taken by OnCloseResult; m_dwLostRequestId carries the
  // number on for TakeLostOutcome.
  m_dwRequestId = 0;
  SetSubmitState(2);
  Invalidate(FALSE);
  return TRUE;
}

// Takes later news about a lost request. TRUE means that this dialog is showing that request to
// the user, so its page must be the result page, visible, and hold the same number.
BOOL CDlgPingCang::TakeLostOutcome(const LostRequestOutcome& outcome) {
  if (m_bBatch) return TakeBatchLostOutcome(outcome);
  if (m_nSubmitState != 2 || m_dwLostRequestId == 0 || m_dwLostRequestId != outcome.requestId || !IsWindowVisible())
    return FALSE;
  // A close known not to have been sent already says so; the news is accepted if it agrees, and
  // the text does not change.
  if (m_nResultCode == kResultNotSent) return outcome.state == 3;
  if (m_nResultCode != kResultUnknown) return FALSE;
  if (outcome.state == 0) return TRUE;  // still unknown, as the dialog says
  // A settled outcome is taken once; clearing the number makes later news for it fall through.
  // m_bSucceeded stays FALSE, so DrawFailure goes on painting the page, with title and picture
  // chosen by the new code.
  m_dwLostRequestId = 0;
  m_nResultCode = ConnectionResultOf(outcome.state);
  m_strErrorText = ConnectionResultText(m_nResultCode, outcome.ticket, kDlgPingCangCloseRequest);
  Invalidate(FALSE);
  return TRUE;
}

// Only hides the window. The WM_SHOWWINDOW handling then withdraws a close not yet sent and ends
// the quote watch, however the dialog came to be hidden.
void CDlgPingCang::OnCloseButton() {
  if (m_nSubmitState == 2 && m_bSucceeded) GetOrderDialogServices().BringIndentForward();
  m_keptOrder.id = 0;
  m_keptOrder.posid = 0;
  m_keptPosition.PositionId = 0;
  ShowWindow(SW_HIDE);
}

void CDlgPingCang::OnOK() {
  // Return where no button holds the keyboard: the confirm button's action, except that the batch
  // goes out by its confirm button only (Return elsewhere would close every ticked row at the lots
  // it shows, which the trader may not have looked at). A lots cell takes Return itself.
  if (m_nSubmitState == 1 || (m_nSubmitState == 0 && m_bBatch)) return;
  OnMarketClose();
}

void CDlgPingCang::OnCancel() {
  // Escape is ignored while a close is waiting, so the page with its result is not lost by
  // accident.
  if (m_nSubmitState == 1) return;
  // After a time-out nobody knows whether the close went through, so the indent list is requested
  // from the server's side before the dialog goes.
  if (m_nSubmitState == 2 && m_nResultCode == -2) GetOrderDialogServices().RequestAllIndentList();
  ShowWindow(SW_HIDE);
}

BOOL CDlgPingCang::PreTranslateMessage(MSG* msg) {
  // The trader's first key or click in the dialog decides where the keyboard is: the band box's
  // second focus, still waiting for the window to appear, would take back a Tab already pressed.
  if (IsUsersInput(msg->message) && m_hWnd && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd))) KillTimer(kTimerFocus);
  const HWND focus = ::GetFocus();
  // The arrow keys act on whichever box holds the keyboard, by one lot step or one point. The
  // message is still passed on to the base class.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    const BOOL up = msg->wParam == VK_UP;
    if (focus == m_editLots.m_hWnd && !m_bBatch) StepLots(up);
    else if (focus == m_editBand.m_hWnd) {
      if (up) m_editBand.AddValue(1);
      else m_editBand.MinusValue(1.0);
    }
  }
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- quotes, texts, skin

void CDlgPingCang::OnQuote(const QuoteNotice& quote, const std::string& symbol) {
  const std::string key = symbol.empty() ? quote.symbol : symbol;
  // Stored before any filter, also for products not on show, so that OpenForPosition finds the
  // latest quote of whatever is opened next.
  m_quotes[key] = quote;
  if (m_bBatch) {
    if ((key == BatchQuoteKey() || key == m_strBatchProduct) && m_nSubmitState == 0 && m_hWnd) {
      // Gives 1 for up, -1 for down, and 0 for a difference within 0.00001. A 0 leaves the former
      // arrow standing, and a side without an earlier price gets none: a bid going from 1.1000 to
      // 1.1002 gives 1.
      auto move = [](double now, double before) { return std::fabs(now - before) <= 1e-5 ? 0 : (now > before ? 1 : -1); };
      if (m_quote.bid != 0 && move(quote.bid, m_quote.bid)) m_nBidMove = move(quote.bid, m_quote.bid);
      if (m_quote.ask != 0 && move(quote.ask, m_quote.ask)) m_nAskMove = move(quote.ask, m_quote.ask);
      m_quote = quote;
      UpdateBatchRange();
      UpdateProfitCells();
      UpdateBatchSelection();
    }
    return;
  }
  // The quote on show is frozen once the close is submitted, and moves again when the dialog is
  // back in its input.
  if (key != MappedName() || m_nSubmitState != 0) return;
  auto move = [](double now, double before) { return std::fabs(now - before) <= 1e-5 ? 0 : (now > before ? 1 : -1); };
  if (m_quote.bid != 0 && move(quote.bid, m_quote.bid)) m_nBidMove = move(quote.bid, m_quote.bid);
  if (m_quote.ask != 0 && move(quote.ask, m_quote.ask)) m_nAskMove = move(quote.ask, m_quote.ask);
  m_quote = quote;
  UpdateEstimate();
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgPingCang::ReloadTexts() {
  if (!m_hWnd) return;
  // Setting the same state again is enough to rewrite the button captions in the new language.
  SetSubmitState(m_nSubmitState);
  m_radioBuy.SetText(DlgPingCangText(23410));
  m_radioSell.SetText(DlgPingCangText(23413));
  if (m_bBatch) {
    // The batch keeps its own caption; the grid's titles follow the language.
    SetWindowText(LanguageText(u"批量市价平仓", u"批量市價平倉", u"Close in Batch"));
    // The lists are filled anew with the present selection passed along, so that a change of
    // language does not change the product.
    FillBatchProductLists(m_comboProducts[1].GetCurSel());
    if (m_grid.m_hWnd && m_grid.GetColumnCount() == 5) {
      // The title texts are three apart, so columns 1 to 4 take the ids 30300, 30303, 30306 and
      // 30309.
      for (int c = 1; c < 5; ++c) m_grid.SetItemText(0, c, DlgPingCangText(30297 + 3 * c));
      m_grid.Invalidate(FALSE);
    }
  } else {
    SetWindowText(FormatString(u"%s #%s", DlgPingCangText(14000), m_position.key));
  }
  Invalidate(FALSE);
}

void CDlgPingCang::ApplySkin() {
  if (!m_hWnd) return;
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_btnConfirm.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  m_btnClose.m_image.SetImage(white ? 641 : 644, 3, 1, u"png");
  m_btnStatus.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnClose, &m_btnStatus}) {
    // The disabled colour equals the normal one, as the progress button is disabled while it shows
    // the request's state and must stay readable.
    b->m_clrText = b->m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
    b->m_clrBackground = Palette(107);
  }
  for (CMySkinRadioButton* r : {&m_radioBuy, &m_radioSell, &m_tabBuy, &m_tabSell}) {
    r->m_clrBase = Palette(107);
    r->m_clrText = Palette(112);
    r->m_clrDisabledText = 0xFFFFFF;
  }
  m_radioBuy.m_clrHighlight = m_tabBuy.m_clrHighlight = Palette(120);
  m_radioSell.m_clrHighlight = m_tabSell.m_clrHighlight = Palette(121);
  for (CTradeComboboxEx& c : m_comboProducts) c.SetSkin(white ? 1 : 0);
  ApplyGridSkin();
  // The children are redrawn too, because their colours and pictures were changed above without a
  // repaint.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---------------------------------------------------------------- messages

int CDlgPingCang::HitTest(CPoint p) const {
  // The codes are shared with Step and the painting: 0 is the close cross, 101 to 104 the single
  // close's spin areas, 105 to 108 the batch's, and -1 is nowhere.
  if (m_rcClose.PtInRect(p)) return 0;
  // The areas stand 12 pixels wide at the right edge of each box, split in the middle: the lots
  // box ends at x 177 and runs from y 83 to 103, so y 92 steps up and y 93 steps down. They must
  // move with kLotsRect and kBandRect.
  if (m_nSubmitState == 0 && !m_bBatch) {
    const struct {
      CRect rect;
      int code;
    } spins[4] = {{CRect(177, 83, 189, 93), 101}, {CRect(177, 93, 189, 103), 102},
                  {CRect(177, 113, 189, 123), 103}, {CRect(177, 123, 189, 133), 104}};
    for (const auto& s : spins)
      if (s.rect.PtInRect(p)) return s.code;
  }
  // Here the areas are taken from the boxes' real places and follow Layout: a lots box ending at x
  // 602 with its top at 86 has its upper area from 602 to 614 and 86 to 96.
  if (m_nSubmitState == 0 && m_bBatch) {
    CRect lots, band;
    m_editLots.GetWindowRect(&lots);
    ScreenToClient(&lots);
    m_editBand.GetWindowRect(&band);
    ScreenToClient(&band);
    const struct {
      CRect rect;
      int code;
    } spins[4] = {{CRect(lots.right, lots.top, lots.right + 12, lots.top + 10), 105},
                  {CRect(lots.right, lots.top + 10, lots.right + 12, lots.bottom), 106},
                  {CRect(band.right, band.top, band.right + 12, band.top + 10), 107},
                  {CRect(band.right, band.top + 10, band.right + 12, band.bottom), 108}};
    for (const auto& s : spins)
      if (s.rect.PtInRect(p)) return s.code;
  }
  return -1;
}

// Runs on the press and again on each tick of the repeat timer. Codes without a case, among them
// 105 and 106 for the batch's locked lots box, the cross and -1, do nothing.
void CDlgPingCang::Step(int area) {
  switch (area) {
    case 101:
      if (!m_bBatch && m_nSubmitState == 0) StepLots(TRUE);
      break;
    case 102:
      if (!m_bBatch && m_nSubmitState == 0) StepLots(FALSE);
      break;
    case 103:
    case 107: m_editBand.AddValue(1); break;
    case 104:
    case 108: m_editBand.MinusValue(1.0); break;
    default: break;
  }
}

BOOL CDlgPingCang::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Text set by the program also arrives here as a change, so the estimate follows the arrow keys
  // and spin areas as well as typing.
  if (id == kLotsEdit && code == EN_CHANGE) {
    if (!m_bBatch) UpdateEstimate();
    Invalidate(FALSE);
    return TRUE;
  }
  if (id == kBandEdit && code == EN_CHANGE) {
    if (m_bBatch) UpdateBatchRange();
    Invalidate(FALSE);
    return TRUE;
  }
  if (id == kProductList2 && code == CBN_SELCHANGE) {
    SelectBatchProduct(m_comboProducts[1].GetCurSel());
    return TRUE;
  }
  return IBaseSkinDialog::OnCommand(wParam, lParam);
}

BOOL CDlgPingCang::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgConfirm: answer = OnMarketClose(); break;
    case kMsgClose: OnCloseButton(); break;
    case kMsgStatus:
      // The progress button acts only on the time-out page, where it closes the dialog through
      // OnCancel.
      if (m_nSubmitState == 2) OnCancel();
      break;
    case kMsgBuyTab: SwitchBatchSide(TRUE); break;
    case kMsgSellTab: SwitchBatchSide(FALSE); break;
    case kMsgCellEdited: {
      // The notice carries a cell that is taken over here, so it is freed on every way out, also
      // for columns that are not used.
      std::unique_ptr<GridEditedCell> cell = TakeGridEditedCell(wParam);
      if (cell && cell->column == 2) {
        // The rows may have moved since the edit ended: the position it was typed for counts.
        auto ended = m_endedEdits.find(cell->row);
        if (ended != m_endedEdits.end()) {
          // Position and text are copied out first, since the erase below destroys the entry.
          const auto [position, text] = ended->second;
          m_endedEdits.erase(ended);
          OnLotsCellEdited(position, text);
        } else if (cell->row > 0 && cell->row < m_grid.GetRowCount()) {
          OnLotsCellEdited(DWORD(m_grid.GetItemData(cell->row, 0)), m_grid.GetItemText(cell->row, cell->column));
        }
      }
      // A refill that came while a cell was being edited was put off, as it would have replaced
      // the row under the editor. It is made up for once no editor is open.
      if (m_bRefillAfterEdit && !m_grid.editing) {
        m_bRefillAfterEdit = FALSE;
        FillBatchRows(TRUE);
        UpdateBatchSelection();
      }
      break;
    }
    case kMsgDataNotify:
      if (IsWindowVisible() && int(lParam) == m_nSymbolId) {
        if (wParam == 152) RefreshProductInfo();
        else if (wParam == 181) Invalidate(FALSE);
      }
      break;
    case WM_TIMER:
      switch (wParam) {
        case kTimerSubmit: {
          // The result has arrived since the last tick: the timer ends and the animation starts
          // from 0 next time.
          if (m_nSubmitState == 2) {
            KillTimer(kTimerSubmit);
            CloseAnimationStep = 0;
          }
          const ULONGLONG elapsed = GetTickCount64() - m_submitStart;
          if (elapsed >= ULONGLONG(CCurrentUser::GetInstance()->submitDelay) * 1000 && m_bSendPending) {
            // The 60 seconds count from the sending, not from the press of the button, so the
            // order delay does not shorten the time the server has to answer.
            SetTimer(kTimerTimeout, 60000);
            GetOrderTransport().PendOrder(m_closeOrder);
            m_bSendPending = FALSE;
          }
          if (m_nSubmitState == 1) {
            m_btnStatus.SetWindowText(SubmitProgressText(CloseAnimationStep));
            m_btnStatus.Invalidate(FALSE);
            ++CloseAnimationStep;
          }
          break;
        }
        case kTimerTimeout:
          KillTimer(kTimerTimeout);
          KillTimer(kTimerSubmit);
          if (m_nSubmitState == 1) {
            m_bSucceeded = FALSE;
            // The time-out is recorded as code -2, which selects the title, lines and button of
            // that page. A later answer to the single close finds state 2 and is ignored by
            // OnCloseResult.
            m_nResultCode = -2;
            SetSubmitState(2);
            Invalidate(FALSE);
          }
          break;
        case kTimerFocus:
          KillTimer(kTimerFocus);
          GotoDlgCtrl(&m_editBand);
          break;
        case kTimerRepeat:
          // m_nHot follows the mouse, so stepping pauses when the pointer leaves the spin area
          // with the button held and goes on when it returns.
          if (m_bAutoRepeat) Step(m_nHot);
          else KillTimer(kTimerRepeat);
          break;
        default: break;
      }
      break;
    case WM_PAINT: OnPaint(); break;
    // OnPaint fills the whole client area from a memory picture; erasing first would only make it
    // flicker.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE:
      IBaseSkinDialog::OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      Layout();
      break;
    case WM_MOUSEMOVE: {
      const int hot = HitTest(CPoint(lParam));
      // Repaints only when the pointer enters or leaves an area, not on each move.
      if (hot != m_nHot) {
        m_nHot = hot;
        m_nCloseHover = hot;
        Invalidate(FALSE);
      }
      break;
    }
    case WM_LBUTTONDOWN:
      m_nHot = HitTest(CPoint(lParam));
      m_bAutoRepeat = TRUE;
      m_bClosePressed = m_nHot == 0;
      SetTimer(kTimerRepeat, 300);
      Step(m_nHot);
      break;
    case WM_LBUTTONUP: {
      KillTimer(kTimerRepeat);
      m_bAutoRepeat = FALSE;
      const int hot = HitTest(CPoint(lParam));
      // The cross counts only when the button was both pressed and released on it, so sliding off
      // cancels the close.
      if (hot == 0 && m_bClosePressed) {
        if (m_nSubmitState == 2 && m_nResultCode == -2) GetOrderDialogServices().RequestAllIndentList();
        OnCloseButton();
      }
      m_bClosePressed = FALSE;
      break;
    }
    case WM_SHOWWINDOW:
      if (!wParam) {
        // With the connection lost, the unsent close is noted before it is withdrawn; the other
        // way round there would be nothing left to note.
        if (IsConnectionLost()) KeepUnsent();
        WithdrawUnsent(u"hidden");
        if (m_nWatchCode) {
          CDataInterface::GetInstance()->RemoveWatchCode(m_nWatchCode, true);
          CDataInterface::GetInstance()->SubscribeMarket(true);
          // A code of 0 means no watch is held, and makes OpenForPosition subscribe again next
          // time.
          m_nWatchCode = 0;
        }
      }
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// ---------------------------------------------------------------- painting

void CDlgPingCang::DrawLabel(CDC* dc, const CString& text, const RECT& rc, COLORREF colour, int font, UINT format) {
  DrawFontText(dc, &m_fonts[font], text, rc, colour, format);
}

void CDlgPingCang::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, Palette(107));
  CBrush frame(Palette(166));
  dc.FrameRect(&client, &frame);
  CString caption;
  // The template is a plain popup without a title bar, so the window text is painted here as the
  // caption.
  GetWindowText(caption);
  DrawLabel(&dc, caption, CRect(10, 2, client.right - 30, 22), Palette(112), 0);
  DrawCloseCross(&dc, m_rcClose, m_nHot == 0 ? Palette(113) : Palette(112));
  // The batch comes first because m_bSucceeded describes a single close only; the order of the
  // remaining tests follows from that.
  if (m_nSubmitState == 2 && m_bBatch) DrawBatchResult(&dc);
  else if (m_nSubmitState == 2 && !m_bSucceeded) DrawFailure(&dc);
  else if (m_nSubmitState == 2) DrawSuccess(&dc);
  else if (m_bBatch) DrawBatchInput(&dc);
  else DrawSingleInput(&dc);
}

// Draws bid and ask side by side, each as label, price and arrow. The single layout passes x 20,
// widths 70 and 90 and a gap of 35: the bid's price ends at 180 with its arrow at 170, and the ask
// starts at 215 and ends at 375.
void CDlgPingCang::DrawPrices(CDC* dc, int x, int y, int labelWidth, int priceWidth, int gap) {
  const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
  CColorManager* colours = CColorManager::GetInstance();
  auto draw = [&](const CString& label, double price, int move, int left) {
    DrawLabel(dc, label, CRect(left, y, left + labelWidth, y + 22), Palette(112), 1);
    const COLORREF colour = move > 0 ? colours->GetRiseColor(redUp) : move < 0 ? colours->GetFallColor(redUp) : Palette(174);
    const int right = left + labelWidth + priceWidth;
    DrawLabel(dc, CRivenalWnd::FormatPrice(price, m_nDigits), CRect(left + labelWidth, y, right, y + 22), colour, 0);
    // The arrows come in pairs, up then down: 0 and 1 when rising is not red, 2 and 3 when it is.
    if (move) DrawImage(dc, m_pArrows[(redUp ? 2 : 0) + (move > 0 ? 0 : 1)], right - 10, y + 5);
  };
  draw(PriceLabel(FALSE), m_quote.bid, m_nBidMove, x);
  draw(PriceLabel(TRUE), m_quote.ask, m_nAskMove, x + labelWidth + priceWidth + gap);
}

void CDlgPingCang::DrawSingleInput(CDC* dc) {
  const CString shortName = DlgPingCangStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), m_position.symbol);
  DrawLabel(dc, DlgPingCangText(61635) + u"：   ", CRect(20, 26, 110, 48), Palette(112), 1);
  DrawLabel(dc, shortName, CRect(110, 26, 245, 48), Palette(113), 0);
  DrawPrices(dc, 20, 54, 70, 90, 35);
  DrawLabel(dc, DlgPingCangText(61524), CRect(20, 83, 110, 103), Palette(112), 1);
  // The codes 101 and 103 are those HitTest gives for the upper halves, so the frame painted here
  // and the area that reacts to the mouse belong together.
  DrawComboButtonFrame(this, &m_editLots, dc, 101);
  DrawLabel(dc, DlgPingCangText(13033), CRect(20, 113, 110, 133), Palette(112), 1);
  DrawComboButtonFrame(this, &m_editBand, dc, 103);
  DrawLabel(dc, BandRangeText(), CRect(195, 113, 400, 133), Palette(112), 1);
  DrawLabel(dc, DlgPingCangText(61527), CRect(20, 143, 110, 163), Palette(112), 1);
  const BOOL redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
  // The colour goes by the rounded value: a profit of 0.004 is printed as 0.00 and so gets the
  // neutral colour.
  const double rounded = RoundByFormat(2, m_dEstimate);
  const COLORREF colour = rounded > 0   ? CColorManager::GetInstance()->GetRiseColor(redUp)
                          : rounded < 0 ? CColorManager::GetInstance()->GetFallColor(redUp)
                                        : Palette(112);
  DrawLabel(dc, FormatString(u"%.2f", m_dEstimate), CRect(115, 143, 300, 163), colour, 0);
}

CString CDlgPingCang::ResultTitle() const {
  // Success is tested first, then the time-out, then the connection results; any other code gets
  // the general failure title.
  if (m_bSucceeded) return DlgPingCangText(23681);
  if (m_nResultCode == -2) return DlgPingCangText(7748);
  return IsConnectionResult(m_nResultCode) ? ConnectionResultTitle(m_nResultCode) : DlgPingCangText(46249);
}

void CDlgPingCang::DrawSuccess(CDC* dc) {
  DrawImage(dc, m_pImages[0], kResultIconRect.left, kResultIconRect.top);
  DrawLabel(dc, ResultTitle(), CRect(75, 36, 380, 60), Palette(117), 0);
  // The time comes from the position in the answer when there was one, otherwise from the deal.
  const __int64 time = m_resultPosition.PositionId ? m_resultPosition.PositionTime : m_deal.time;
  DrawLabel(dc, FormatZoneTime(time), CRect(75, 64, 380, 84), Palette(112), 1);
  DrawLabel(dc, ResultNumberLine(), CRect(75, 88, 380, 108), Palette(112), 1);
  DrawLabel(dc, ResultTradeLine(), CRect(75, 112, 400, 132), Palette(112), 1);
}

CString CDlgPingCang::ResultNumberLine() const {
  // The number sent with the close comes first, since it is known even when the answer brought no
  // position; the answer and the deal fill in after it.
  const DWORD position = m_closeOrder.posid       ? m_closeOrder.posid
                         : m_resultPosition.PositionId ? m_resultPosition.PositionId
                                                       : m_deal.posid;
  return FormatString(u"%s #%u", m_strShowName, unsigned(position));
}

CString CDlgPingCang::BandRangeText() const {
  // With a closing price of 1.10000, a band of 20 and 5 digits, d is 0.00020 and the text reads
  // (1.09980 - 1.10020).
  const double p = ClosePrice(), d = _wtof(EditText(m_editBand)) * m_dPriceUnit;
  return FormatString(u"(%s - %s)", CRivenalWnd::FormatPrice(p - d, m_nDigits), CRivenalWnd::FormatPrice(p + d, m_nDigits));
}

CString CDlgPingCang::PriceLabel(BOOL ask) const { return DlgPingCangText(ask ? kCloseAskLabelText : 61518) + u"："; }

CString CDlgPingCang::ResultTradeLine() const {
  const double price = m_deal.price != 0 ? m_deal.price : m_resultPosition.closePrice;
  // Formatted in two passes. The first puts in the words and the digit count and turns "%%" into
  // "%", so 5 digits leave "%.2f" for the lots and "%.5f" for the price; the second fills those
  // in. The words inserted first must therefore hold no percent sign.
  const CString format = FormatString(LanguageText(u"%s  %s %%.2f手  @%%.%df", u"%s  %s %%.2f手  @%%.%df", u"%s  %s %%.2f lots  @%%.%df"), DlgPingCangText(14000),
                                      DlgPingCangText(CloseTradedSideText(m_position.direction)), m_nDigits);
  return FormatString(format.GetString(), m_dSentLots, price);
}

void CDlgPingCang::DrawFailure(CDC* dc) {
  const bool timeout = m_nResultCode == -2;
  DrawImage(dc, m_pImages[ResultPictureOf(false, m_nResultCode)], kResultIconRect.left, kResultIconRect.top);
  DrawLabel(dc, ResultTitle(), CRect(75, 36, 380, 60), Palette(117), 0);
  CFont* old = dc->SelectObject(&m_fonts[1]);
  dc->SetTextColor(Palette(112));
  dc->SetBkMode(TRANSPARENT);
  if (!timeout) {
    // A text shorter than 15 characters is moved in from 75 to 115, so that it does not cling to
    // the left of the page.
    const int left = m_strErrorText.GetLength() < 15 ? 115 : 75;
    DrawWrappedText(dc, m_strErrorText, CRect(left, 66, 390, 186));
  } else {
    int y = 66;
    // The time-out's five lines are 22 pixels apart, from y 66 to 154, and the first stands in red
    // as the warning.
    const UINT lines[] = {62141, 62144, 62147, 62150, 62153};
    for (UINT id : lines) {
      dc->SetTextColor(id == 62141 ? RGB(230, 60, 60) : Palette(112));
      DrawWrappedText(dc, DlgPingCangText(id), CRect(75, y, 400, y + 20));
      y += 22;
    }
  }
  // The former font is put back, so that the memory picture does not end with a font of this
  // dialog still selected.
  dc->SelectObject(old);
}

void CDlgPingCang::DrawBatchInput(CDC* dc) {
  DrawLabel(dc, DlgPingCangText(61635) + u"：", CRect(180, 28, 240, 48), Palette(112), 1);
  DrawPrices(dc, 455, 56, 46, 74, 8);  // the ask's arrow clear of the right border
  DrawLabel(dc, DlgPingCangText(61524), CRect(460, 86, 540, 106), Palette(112), 1);
  DrawComboButtonFrame(this, &m_editLots, dc, 105);
  DrawLabel(dc, DlgPingCangText(61521) + u"：", CRect(460, 116, 540, 136), Palette(112), 1);
  DrawComboButtonFrame(this, &m_editBand, dc, 107);
  // The inner call builds the format from the digits, "(%.5f,%.5f)" for 5, and the outer one fills
  // in the two ends of the range.
  const CString range = FormatString(FormatString(u"(%%.%df,%%.%df)", m_nDigits, m_nDigits).GetString(), m_dRangeLow, m_dRangeHigh);
  DrawLabel(dc, DlgPingCangText(7678) + u"：" + range, CRect(460, 146, 712, 166), Palette(112), 1);
  DrawLabel(dc, DlgPingCangText(61527), CRect(460, 176, 540, 196), Palette(112), 1);
  // With no row selected there is no profit to show, and dashes keep that apart from a true 0.00.
  if (m_nSelectedCount == 0) {
    DrawLabel(dc, u"---", CRect(540, 176, 700, 196), RGB(140, 140, 140), 0);
  } else {
    const COLORREF colour = m_dSelectedProfit > 0.0001    ? RGB(0, 250, 0)
                            : m_dSelectedProfit < -0.0001 ? RGB(250, 0, 0)
                                                          : Palette(112);
    DrawLabel(dc, FormatString(u"%.2f", m_dSelectedProfit), CRect(540, 176, 700, 196), colour, 0);
  }
  DrawLabel(dc, FormatString(LanguageText(u"已选择%d笔", u"已選擇%d筆", u"%d selected").GetString(), m_nSelectedCount),
            CRect(460, 206, 700, 226), Palette(112), 1);
}
