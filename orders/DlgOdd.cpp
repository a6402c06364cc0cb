// The new-order dialog's frame: template, controls and their layout, opening for a new order or
// a modification, the action buttons and keys, quotes, captions and skin.
#include "orders/DlgOdd.h"

#include "platform/win/CrtNumbers.h"

#include <algorithm>
#include <cmath>

#include "controls/ColorManager.h"
#include "controls/FocusMark.h"
#include "controls/RefusedInput.h"
#include "controls/SkinResources.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "orders/SubmitProgress.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "orders/OrderDialogServices.h"
#include "platform/netmoor/CommTools.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/Clock.h"
#include "shell/app/CorvaneApp.h"
#include "trading/InterfaceSymbol.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeStart.h"

namespace {

CTradeData& DlgOddStore() { return *CTradeData::GetInstance(); }
CString DlgOddText(UINT id) { return TradeText(id); }
OrderDialogServices& Services() { return GetOrderDialogServices(); }

// Dialog templates are measured in dialog units, so the pixel size is multiplied by 4 or 8 and
// divided by the base unit. The integer division can lose a pixel or so, which is why OnInitDialog
// sets the exact pixel size again once the window exists.
DialogTemplate OrderDialogTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgOdd::kWidth * 4 / kDialogBaseUnitX, CDlgOdd::kHeightHidden * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

// The value of WM_HOTKEY; PreTranslateMessage swallows this message so that it reaches neither the
// dialog nor its controls.
constexpr UINT kWmHotKey = 0x312;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
// CBS_DROPDOWNLIST allows a choice from the list but no typed text, so the selected index is
// enough to know the value.
constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;

// The number of an edit's text (0 for an empty or non-numeric text).
double NumberOf(const CString& text) { return _wtof(text); }

}  // namespace

// A non-zero LargePipsRatio wins; PipsRatio, widened to DWORD, stands in when it is 0. With
// LargePipsRatio 0 and PipsRatio 10 the result is 10; with LargePipsRatio 1000 it is 1000 whatever
// PipsRatio holds. Both being 0 gives 0, so a caller that divides by it must test first.
DWORD PointsRatioOf(const VRM2_DATA_SYMBOL& symbol) {
  return symbol.LargePipsRatio != 0 ? symbol.LargePipsRatio : DWORD(symbol.PipsRatio);
}

CDlgOdd::CDlgOdd() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_bPressesLeaveKeys = TRUE;  // a click on a choice leaves the keys in the box typed in
  // The two arrays are read in parallel, and CreateControls picks the fonts by index: 0 for the
  // action buttons, 1 for the mode tabs, 2 for edits, lists and ticks, 3 for the lot presets, 4
  // for the radios. Reordering the entries changes those controls' looks.
  const int heights[5] = {14, 13, 14, 12, 13};
  const int weights[5] = {FW_BOLD, FW_BOLD, FW_NORMAL, FW_NORMAL, FW_NORMAL};
  for (int i = 0; i < 5; ++i) m_fonts[i].CreateFont(heights[i], 0, 0, 0, weights[i], 0, 0, 0, 136, 0, 0, 2, 0x20, u"宋体");
  CCommTools::ZeroStruct(&m_submitOrder);
  CCommTools::ZeroStruct(&m_keptOrder);
}

CDlgOdd::~CDlgOdd() {
  delete m_pResultIcon;
  delete m_pFailureIcon;
  delete m_pWaitIcon;
  // The spot source holds a lambda that captured this dialog, so it is taken away before the
  // window goes. DestroyWindow is called here, while the object is still a CDlgOdd, so WM_DESTROY
  // still reaches this class's OnWndMsg and its clean-up of the unsent order and the watched code.
  if (m_hWnd) {
    CUiProbe::SetSpotSource(m_hWnd, nullptr);
    DestroyWindow();
  }
  // The radios hold plain pointers to the state images, so these are deleted after the window has
  // been destroyed and can no longer paint with them.
  for (Gdiplus::Image* image : m_pArrows) delete image;
  for (Gdiplus::Image* image : m_pRadioImages) delete image;
}

void CDlgOdd::RegisterTemplate() { RegisterDialogTemplate(kTemplateId, OrderDialogTemplate); }

BOOL CDlgOdd::CreateTradeWindow(UINT templateId, HWND parent) {
  // The template has to be known under its id before Create looks it up; registering here spares
  // callers a separate step.
  RegisterTemplate();
  return Create(templateId, CWnd::FromHandle(parent));
}

// Gives 0 before the window is created as well as while it is hidden. Since IsWindowVisible also
// looks at the parents, a hidden parent gives 0 too.
int CDlgOdd::ShowingFlag() const { return m_hWnd && ::IsWindowVisible(m_hWnd) ? 1 : 0; }

BOOL CDlgOdd::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  m_strNotSet = DlgOddText(43141);
  LoadPngResource(503, &m_pResultIcon);
  LoadPngResource(501, &m_pFailureIcon);
  LoadPngResource(499, &m_pWaitIcon);
  const UINT arrows[4] = {459, 460, 681, 680};
  // The images are loaded before CreateControls runs, because that method copies the radio image
  // pointers into the radios; loaded later, the radios would keep the old pointers.
  for (int i = 0; i < 4; ++i) LoadPngResource(arrows[i], &m_pArrows[i]);
  const UINT radios[4] = {463, 464, 461, 462};
  for (int i = 0; i < 4; ++i) LoadPngResource(radios[i], &m_pRadioImages[i]);
  CreateControls();
  // LayoutControls returns at once until this flag is set, so a WM_SIZE during creation cannot
  // move controls that do not exist yet. It is set before the resize below so that the resulting
  // WM_SIZE does lay them out.
  m_bCreated = TRUE;
  SetWindowPos(nullptr, 0, 0, kWidth, kHeightHidden, SWP_NOMOVE | SWP_NOZORDER);
  DlgOddStore().AddNotifyWnd(m_hWnd);
  // For a driver outside the program: the market and pending tabs ("mode-tab:0", "mode-tab:1"),
  // the picture the result page drew beside its title ("result-icon", its place only) and the
  // result of a request the connection carried away, as painted ("result-title", "result-text").
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    std::vector<UiProbeSpot> spots;
    // m_nSubmitState is 0 on the entry form, 1 while an order is in progress and 2 on the result
    // page. The tabs are offered on the form of a new order alone, since a modification has no
    // choice of mode.
    if (!m_bModify && m_nSubmitState == 0) {
      spots.push_back({"mode-tab:0", CRect(10, 5, 90, 30), DlgOddText(23684)});
      spots.push_back({"mode-tab:1", CRect(90, 5, 170, 30), DlgOddText(16009)});
    }
    // An empty rectangle means that no picture has been drawn, so no spot is reported for it.
    if (m_nSubmitState == 2 && !m_rcResultIcon.IsRectEmpty()) spots.push_back({"result-icon", m_rcResultIcon, CString()});
    if (m_nSubmitState != 2 || !IsConnectionResult(m_nResultCode)) return spots;
    CRect client;
    GetClientRect(&client);
    spots.push_back({"result-title", client, ConnectionResultTitle(m_nResultCode)});
    spots.push_back({"result-text", client, m_result.errorText});
    return spots;
  });
  // Texts come first, then colours and images, then the refresh of the controls, so the form is
  // complete before anyone shows it.
  LoadTexts();
  ApplySkin();
  RefreshControls();
  return TRUE;
}

void CDlgOdd::CreateControls() {
  const CRect none(0, 0, 10, 10);
  // Created in the form's reading order, which Tab follows: the market and pending tabs, the
  // product, the side (or the pending kind), the price, the lots and their presets, the validity,
  // the stops section's "+", then each stop's tick and its level. A group of radios is one stop
  // (its checked radio); the arrows move its choice.
  m_modeTabs.Create(this, kModeTabs, kMsgModeTab);
  m_comboProduct.Create(kComboStyle, CRect(0, 0, 10, 300), this, kProductList);
  m_radioSell.Create(DlgOddText(12036), none, this, kSellRadio, kMsgSell);
  m_radioBuy.Create(DlgOddText(12033), none, this, kBuyRadio, kMsgBuy);
  // The index k used here is the value of m_nPendingKind throughout: 0 buy limit, 1 sell limit, 2
  // buy stop, 3 sell stop. Even is therefore a buy and odd a sell, which the labels, colours and
  // checks rely on. The message numbers do not rise with k, so they must be matched by table and
  // not by adding k.
  const UINT pendingIds[4] = {kPendingBuyLimit, kPendingSellLimit, kPendingBuyStop, kPendingSellStop};
  const UINT pendingMessages[4] = {0x4E5, 0x4E6, 0x4E3, 0x4E4};
  for (int k = 0; k < 4; ++k)
    m_radioPending[k].Create(DlgOddText(k % 2 == 0 ? 12033 : 12036), none, this, pendingIds[k], pendingMessages[k]);
  m_comboKind.Create(kComboStyle, CRect(0, 0, 10, 200), this, kPendingKindList);
  m_editPrice.Create(kEditStyle, none, this, kPriceEdit);
  m_editLots.Create(kEditStyle, none, this, kLotsEdit);
  const WCHAR* presets[5] = {u"0.1", u"0.5", u"1", u"2", u"10"};
  // Ids and messages rise by one per preset, because OnWndMsg gets the index back as msg -
  // kMsgPreset: the third button sends kMsgPreset + 2 and picks index 2, which is the lot size 1.
  for (int i = 0; i < 5; ++i) m_btnPresets[i].Create(presets[i], none, this, kPresetButton + UINT(i), kMsgPreset + UINT(i));
  m_comboValidity.Create(kComboStyle, CRect(0, 0, 10, 100), this, kValidityList);
  m_btnExpand.Create(u"", none, this, kExpandButton, kMsgExpand);
  m_chkStopLoss.Create(DlgOddText(46162), none, this, kStopLossBox, kMsgStopLoss);
  m_editStopLoss.Create(kEditStyle, none, this, kStopLossEdit);
  m_chkTakeProfit.Create(DlgOddText(46165), none, this, kTakeProfitBox, kMsgTakeProfit);
  m_editTakeProfit.Create(kEditStyle, none, this, kTakeProfitEdit);
  m_chkPoints.Create(DlgOddText(46168), none, this, kPointsBox, kMsgPoints);
  m_chkSecond.Create(DlgOddText(46171), none, this, kSecondBox, 0);
  m_btnConfirm.Create(DlgOddText(23711), none, this, kConfirmButton, kMsgConfirm);
  m_btnSecond.Create(DlgOddText(23714), none, this, kSecondButton, kMsgSecond);
  m_btnProgress.Create(SubmitProgressText(0), none, this, kProgressButton, kMsgProgress);
  m_btnLogin.Create(LanguageText(u"请登录", u"請登錄", u"Log In"), none, this, kLoginButton, kMsgLogin);
  const UINT hidden[4] = {1560, 1559, 4030, 4031};
  for (int i = 0; i < 4; ++i) m_hiddenEdits[i].Create(WS_CHILD, none, this, hidden[i]);

  for (CTradeEdit2* e : {&m_editPrice, &m_editLots, &m_editStopLoss, &m_editTakeProfit}) e->SetFont(&m_fonts[2]);
  for (CTradeComboboxEx* c : {&m_comboKind, &m_comboProduct, &m_comboValidity}) {
    c->SetDropDown(1);
    // The lists must keep the order in which their lines were added: the validity and the pending
    // kind are stored and restored as positions, so a sorted list would make an index stand for
    // another choice.
    c->SetAutoSort(0);
    c->SetReadOnly(1);
    c->SetFont(&m_fonts[2]);
  }
  m_modeTabs.m_pFont = &m_fonts[1];
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnSecond, &m_btnProgress, &m_btnLogin}) b->m_pFont = &m_fonts[0];
  for (CPngButtonEx& b : m_btnPresets) b.m_pFont = &m_fonts[3];
  for (CMySkinCheckBox* c : {&m_chkStopLoss, &m_chkTakeProfit, &m_chkPoints, &m_chkSecond}) {
    c->m_bBoxLeft = TRUE;
    c->m_pCustomFont = &m_fonts[2];
  }
  // Points or price has a meaning only for a stop that is on, so this tick starts disabled;
  // LoadOrderStops enables it when either stop is set.
  m_chkPoints.EnableButton(FALSE);
  m_chkSecond.ShowWindow(SW_HIDE);
  // The choices that decide what is sent take the keyboard; the action buttons keep Return and
  // Escape, which the form decides, and the points tick follows the stop ticks.
  LeaveOutOfTabWalk({&m_btnConfirm, &m_btnSecond, &m_btnProgress, &m_btnLogin, &m_chkPoints, &m_chkSecond});
  // The six radios: light labels, the 13-px font and the four state images.
  for (CMySkinRadioButton* r : {&m_radioSell, &m_radioBuy, &m_radioPending[0], &m_radioPending[1], &m_radioPending[2],
                                &m_radioPending[3]}) {
    // These are starting colours: ApplySkin replaces both from the palette and its own constant,
    // so a lasting change of the radio text colours belongs there.
    r->m_clrText = r->m_clrDisabledText = 0xDDDDDD;
    r->m_pCustomFont = &m_fonts[4];
    r->m_bIndentText = TRUE;
    // The six radios share the same four images. The dialog keeps the ownership and deletes them
    // once, in its destructor.
    for (int i = 0; i < 4; ++i) r->m_pStateImages[i] = m_pRadioImages[i];
  }
  // The market sides and the pending kinds are two separate groups, so moving the choice by arrow
  // keys in one leaves the other's checked radio alone.
  CMySkinRadioButton::JoinKeyGroup({&m_radioSell, &m_radioBuy});
  CMySkinRadioButton::JoinKeyGroup({&m_radioPending[0], &m_radioPending[1], &m_radioPending[2], &m_radioPending[3]});
}

// ---------------------------------------------------------------- layout

void CDlgOdd::LayoutControls() {
  // The layout runs on WM_SIZE and is also called directly after a change of state. It sets
  // places, not visibility, and both modes' controls exist all the time, so hiding the ones not
  // wanted is left to other code.
  if (!m_bCreated) return;
  CRect client;
  GetClientRect(&client);
  const int h = client.Height();
  // Takes the four edges and turns them into position and size: 95, 40, 260, 62 becomes a control
  // 165 wide and 22 high. The FALSE holds back each single repaint; the Invalidate at the end of
  // the method draws the form once.
  auto place = [](CWnd& w, int l, int t, int r, int b) { w.MoveWindow(l, t, r - l, b - t, FALSE); };

  place(m_modeTabs, 10, 0, 170, 30);
  place(m_comboProduct, 95, 40, 260, 62);
  m_rcProductLabel.SetRect(20, 40, 92, 62);
  m_rcModifyProduct.SetRect(95, 40, 300, 62);
  // The two modes place the shared price, lots and preset controls differently. The pending form
  // needs a second row of radios, so its lots start at 168 instead of 142. A change of mode must
  // therefore be followed by a new layout.
  if (!m_bPending) {
    place(m_radioSell, 95, 76, 155, 96);
    place(m_radioBuy, 240, 76, 300, 96);
    place(m_editPrice, 95, 108, 150, 130);
    place(m_editLots, 95, 142, 150, 164);
    // Each preset is 42 wide with a gap of 4: the first spans 95 to 137, the fifth starts at 95 +
    // 46 * 4 = 279 and ends at 321.
    for (int i = 0; i < 5; ++i) place(m_btnPresets[i], 95 + 46 * i, 176, 137 + 46 * i, 198);
  } else {
    place(m_radioPending[0], 142, 76, 212, 96);
    place(m_radioPending[1], 218, 76, 288, 96);
    place(m_radioPending[2], 142, 104, 212, 124);
    place(m_radioPending[3], 218, 104, 288, 124);
    m_rcPendingLabel.SetRect(20, 136, 92, 158);
    place(m_editPrice, 95, 136, 175, 158);
    m_rcPendingHint.SetRect(190, 136, 400, 158);
    place(m_editLots, 95, 168, 150, 190);
    // The pending form puts the presets beside the lots, so they are narrower, 28 wide with a gap
    // of 2: the fifth spans 370 to 398.
    for (int i = 0; i < 5; ++i) place(m_btnPresets[i], 250 + 30 * i, 168, 278 + 30 * i, 190);
    place(m_comboValidity, 95, 200, 200, 222);
  }
  place(m_btnExpand, 368, 206, 388, 226);
  // The stop-loss/take-profit section.
  const int s = 240;
  // The offsets of this section are all counted from s, so the whole block moves by changing that
  // one number; the stop edits, for example, start at 240 + 28 = 268.
  place(m_chkStopLoss, 20, s, 130, s + 22);
  place(m_chkTakeProfit, 220, s, 330, s + 22);
  place(m_editStopLoss, 20, s + 28, 110, s + 50);
  place(m_editTakeProfit, 220, s + 28, 310, s + 50);
  place(m_chkPoints, 20, s + 104, 160, s + 126);
  m_rcProfitLabel.SetRect(20, s + 78, 110, s + 100);
  // The action buttons at the bottom.
  place(m_btnConfirm, 96, h - 50, 196, h - 16);
  // The progress and login buttons have the confirm button's exact rectangle, so no two of the
  // three may be visible together. They are measured from the client bottom and so follow the
  // window when its height changes.
  place(m_btnProgress, 96, h - 50, 196, h - 16);
  place(m_btnLogin, 96, h - 50, 196, h - 16);
  place(m_btnSecond, 216, h - 50, 316, h - 16);
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- opening

BOOL CDlgOdd::OpenOrder(const OrderOpenRequest* request) {
  // The return value tells the caller whether the form was opened. An order in progress must not
  // lose its dialog to a new form, and without a window there is nothing to fill.
  if (!request || m_nSubmitState == 1 || !m_hWnd) return 0;
  // Step 3's look-up first: a refused opening leaves the dialog as it was.
  CTradeData& store = DlgOddStore();
  // The packed product code goes first; the symbol name is tried when there is no code or the code
  // finds nothing. If neither finds a product, the opening is refused.
  const ProductEntry* product = request->productCode ? store.FindProductByName(UnpackCode3(DWORD(request->productCode)))
                                                     : nullptr;
  if (!product && !request->symbol.empty()) product = store.FindProduct(request->symbol);
  if (!product) return 0;
  WithdrawUnsent(u"reopened");
  m_confirmedAt = m_formShownAt = 0;  // a new form: no click of the last one is pending

  // Direction 1 is a buy and any other value opens the form as a sell.
  m_bBuy = request->direction == 1;
  // The placeholder is read again in the present language, because StopEditIsSet recognises an
  // unset stop by comparing its text with this string. The edits are rewritten with it further
  // down.
  m_strNotSet = DlgOddText(43141);
  m_bModify = 0;

  m_comboValidity.ResetContent();
  m_comboValidity.AddString(DlgOddText(62512));
  m_comboValidity.AddString(DlgOddText(62515));
  m_comboValidity.SetCurSel(1);
  m_nValidityIndex = 1;
  m_editLots.m_nDecimals = 2;
  m_editLots.EnableWindow(TRUE);

  // The store's own figure for the name stands in when the product has no symbol record, so
  // m_nDigits is set either way before prices are formatted.
  m_nDigits = product->symbol ? product->symbol->Digits : store.GetDigits(product->name);
  m_radioBuy.SetCheck(m_bBuy);
  m_radioSell.SetCheck(!m_bBuy);
  m_bPointsMode = 0;
  m_chkPoints.m_bChecked = FALSE;
  m_chkPoints.EnableButton(m_bStopLoss || m_bTakeProfit);
  SetStopEditLimits();

  // The list is filled again only when it has fewer lines than the store has products; an equally
  // long list is kept as it is.
  if (m_comboProduct.GetCount() < int(store.CopyProductList().size())) RefillProductList();

  // A new form starts with a limit order on the requested side, 0 for a buy and 1 for a sell, even
  // if it opens in market mode, so a later switch to pending finds a valid kind.
  m_nPendingKind = m_bBuy ? 0 : 1;
  for (int k = 0; k < 4; ++k) {
    m_radioPending[k].EnableButton(TRUE);
    m_radioPending[k].m_nState = k == m_nPendingKind ? CMySkinRadioButton::kChecked : CMySkinRadioButton::kUnchecked;
    m_radioPending[k].Invalidate(FALSE);
  }
  // The loop wrote the radio states directly, not through a click, so the key group is told to
  // catch up with the radio now checked.
  m_radioPending[0].SyncKeyGroup();

  m_nSubmitState = 0;
  m_nResultCode = 0;
  m_bPending = request->flag ? 1 : 0;
  m_strSymbol = request->symbol.empty() ? product->name : request->symbol;
  // The last quote kept by OnQuote fills the form at once. Without one an empty notice is used, so
  // that the figures of the product shown before do not stay; the symbol is written in both cases.
  auto quote = m_quotes.find(m_strSymbol);
  m_quote = quote != m_quotes.end() ? quote->second : QuoteNotice();
  m_quote.symbol = m_strSymbol;

  m_bStopLoss = m_bTakeProfit = 0;
  m_chkStopLoss.m_bChecked = m_chkTakeProfit.m_bChecked = FALSE;
  for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
    e->SetWindowTextW(m_strNotSet);
    e->EnableWindow(FALSE);
  }
  ClearResultFields();
  // Posted, not sent, so the layout runs after this method has finished filling the form. The zero
  // size does no harm to LayoutControls, which reads the client rectangle itself.
  PostMessage(WM_SIZE, 0, 0);

  UpdateCaption();
  // Selecting the product loads its figures, presets and saved values and runs the product
  // handler; then the lots handler once.
  SelectProductBySymbol(product->displayName.IsEmpty() ? product->name : WideToGbk(product->displayName.Str()));
  if (m_bPending) {
    ApplyOrderInfo(FALSE, TRUE);
    SetDefaultPendingPrice();
  } else {
    ApplyOrderInfo(TRUE, TRUE);
  }
  OnLotsChanged();
  ShowFilledForm();
  return 1;
}

int CDlgOdd::OpenModifyOrder(const VRM2_DATA_ORDER* order, int fieldKind) {
  if (!order || m_nSubmitState == 1 || !m_hWnd) return 0;
  WithdrawUnsent(u"reopened");
  m_confirmedAt = m_formShownAt = 0;
  // The copy outlives the caller's pointer and is used after the opening: its id for the caption,
  // its stops for the checks of a collapsed section. HideAfterResult and CloseAfterResult set the
  // id back to 0.
  m_keptOrder = *order;
  // The original values of a dragged field come from the store's order: the edit shows the
  // dragged value, the "nothing changed" test compares with what the server holds.
  if (fieldKind >= 4 && fieldKind <= 6) {
    // If the store no longer has the order, the values passed in stay. Example: an order stored at
    // 1.1000 and dragged to 1.1050 with fieldKind 4 keeps 1.1000 here, while the price edit is
    // filled from the argument and reads 1.1050.
    if (const VRM2_DATA_ORDER* stored = DlgOddStore().FindOrder(order->id)) {
      if (fieldKind == 4) m_keptOrder.price = stored->price;
      if (fieldKind == 5) m_keptOrder.stopLoss = stored->stopLoss;
      if (fieldKind == 6) m_keptOrder.takeProfit = stored->takeProfit;
    }
  }
  m_bModify = 1;
  // A modification uses the pending form, whatever mode the dialog was in before; the price checks
  // and the layout follow this flag.
  m_bPending = 1;
  m_strSymbol = WideToGbk(order->symbol.Str());
  m_nSubmitState = 0;
  m_nResultCode = 0;
  m_bBuy = order->direction == 1;
  m_strNotSet = DlgOddText(43141);
  m_comboValidity.ResetContent();
  m_comboValidity.AddString(DlgOddText(62512));
  m_comboValidity.AddString(DlgOddText(62515));
  m_nValidityIndex = order->validity == 1 ? 0 : 1;
  m_comboValidity.SetCurSel(m_nValidityIndex);
  if (m_comboProduct.GetCount() == 0) RefillProductList();
  auto quote = m_quotes.find(m_strSymbol);
  m_quote = quote != m_quotes.end() ? quote->second : QuoteNotice();
  m_quote.symbol = m_strSymbol;
  ClearResultFields();

  // Type 2 is a limit and type 4 a stop order, and direction 2 is a sell. Type 4 with direction 2
  // gives 3, sell stop; type 2 with direction 1 gives 0, buy limit.
  if (order->type == 2) m_nPendingKind = order->direction == 2 ? 1 : 0;
  else if (order->type == 4) m_nPendingKind = order->direction == 2 ? 3 : 2;
  else m_nPendingKind = 1;
  for (int k = 0; k < 4; ++k) {
    // The locked states show the kind without letting it be changed: a modification alters the
    // order's values, not its side or type.
    m_radioPending[k].m_nState = k == m_nPendingKind ? CMySkinRadioButton::kCheckedLocked : CMySkinRadioButton::kUncheckedLocked;
    m_radioPending[k].Invalidate(FALSE);
  }
  m_radioPending[0].SyncKeyGroup();

  // The product's figures, without its saved values: the order's own fill the edits.
  const std::string display = WideToGbk(DlgOddStore().GetProductShowName(m_strSymbol).Str());
  ProductEntry* product = DlgOddStore().FindProduct(m_strSymbol);
  if (product && product->symbol) {
    // Loading the product sets up its figures before the price is formatted below. The matching
    // line of the product list is found by the symbol id stored as item data, as the displayed
    // names may differ from the symbol.
    LoadProduct(product->symbol);
    for (int i = 0; i < m_comboProduct.GetCount(); ++i)
      if (DWORD(m_comboProduct.GetItemData(i)) == product->symbol->id) m_comboProduct.SetCurSel(i);
  } else {
    m_nDigits = DlgOddStore().GetDigits(m_strSymbol);
  }
  (void)display;
  // The edit's limits are set before its text, with the decimals of this product, so the price is
  // written and later typed with the same precision.
  m_editPrice.m_nDecimals = m_nDigits;
  m_editPrice.m_bAllowPoint = TRUE;
  m_editPrice.m_dMinimum = 0;
  m_editPrice.m_dMaximum = 99999.999;
  UpdateCaption();

  m_editPrice.SetWindowTextW(CRivenalWnd::FormatPrice(order->price, m_nDigits));
  // Lots are shown with two decimals, so a volume of 0.1 reads 0.10.
  m_editLots.SetWindowTextW(FormatString(u"%.2f", order->volume));
  LoadOrderStops(*order);
  // The order's stops show, as everything the change sends does.
  if ((m_bStopLoss || m_bTakeProfit) && !m_bStopsShown) OnToggleExpand();
  UpdatePendingBands();
  UpdatePendingProfitTexts();
  ShowFilledForm();
  return 1;
}

// The last step of both openings. Buttons, places and visibility are settled before the window is
// shown, so the user does not see the last form or a result page flash up first.
void CDlgOdd::ShowFilledForm() {
  UpdateActionButtons();
  LayoutControls();
  RefreshControls();
  ShowWindow(SW_SHOW);
  Invalidate(FALSE);
}

// Sets flags, ticks, edits and the points mode together from one order, so that they cannot
// disagree. It serves the opening of a modification and also CheckKeptStops, which uses it to
// bring back the order's own levels.
void CDlgOdd::LoadOrderStops(const VRM2_DATA_ORDER& order) {
  // Prices under 0.001 count as no stop, but an order in points mode goes on to the next test even
  // with both prices 0, because its levels are in losspoint and winpoint.
  const bool hasStops = std::fabs(order.stopLoss) >= 0.001 || std::fabs(order.takeProfit) >= 0.001 || order.usedip;
  m_bStopLoss = m_bTakeProfit = 0;
  if (hasStops) {
    m_bPointsMode = order.usedip ? 1 : 0;
    // A side is on when it has a price or points. In points mode with losspoint 50 and all else 0,
    // the stop loss is ticked and reads 50, while the take profit stays unticked and shows the
    // placeholder.
    m_bStopLoss = !(order.stopLoss == 0 && order.losspoint == 0);
    m_bTakeProfit = !(order.takeProfit == 0 && order.winpoint == 0);
  } else {
    m_bPointsMode = 0;
  }
  m_chkPoints.m_bChecked = m_bPointsMode;
  m_chkStopLoss.m_bChecked = m_bStopLoss;
  m_chkTakeProfit.m_bChecked = m_bTakeProfit;
  SetStopEditLimits();
  auto stopText = [&](BOOL on, double price, WORD points) {
    if (!on) return m_strNotSet;
    return order.usedip ? FormatString(u"%d", int(points)) : CRivenalWnd::FormatPrice(price, m_nDigits);
  };
  m_editStopLoss.SetWindowTextW(stopText(m_bStopLoss, order.stopLoss, order.losspoint));
  m_editTakeProfit.SetWindowTextW(stopText(m_bTakeProfit, order.takeProfit, order.winpoint));
  // An edit takes input only while its stop is on, and the points tick only while at least one is,
  // the same rule that OpenOrder and LoadTexts keep for stops that are off.
  m_editStopLoss.EnableWindow(m_bStopLoss);
  m_editTakeProfit.EnableWindow(m_bTakeProfit);
  m_chkPoints.EnableButton(m_bStopLoss || m_bTakeProfit);
  m_chkStopLoss.Invalidate(FALSE);
  m_chkTakeProfit.Invalidate(FALSE);
  m_chkPoints.Invalidate(FALSE);
}

// Returns TRUE when a message was shown, and the caller must then stop. The box is found by its
// window handle and named by its label, which for the price differs between the two modes. The
// keyboard goes back to the refused box once the message is closed.
BOOL CDlgOdd::TellRefusedKeys() {
  const auto nameOf = [this](HWND box) {
    if (box == m_editPrice.m_hWnd) return DlgOddText(m_bPending ? 46210u : 7724u);
    if (box == m_editLots.m_hWnd) return DlgOddText(61524);
    if (box == m_editStopLoss.m_hWnd) return DlgOddText(46162);
    if (box == m_editTakeProfit.m_hWnd) return DlgOddText(46165);
    return CString();
  };
  CString words;
  const HWND box = TakeRefusedInput(TypedInputBoxesIn(m_hWnd), nameOf, &words);
  if (!box) return FALSE;
  ShowOwnedBox(words, DlgOddText(31018), 0, CWnd::FromHandle(box));
  return TRUE;
}

BOOL CDlgOdd::CheckKeptStops(double reference, BOOL buy) {
  // Kind 1 goes with a level above the price, the take profit of a buy or the stop loss of a sell,
  // and kind 2 with one below it. For a sell order with a stop loss the row is thus kind 1 with
  // title 63441.
  const struct {
    double level;
    int kind;
    UINT title;
    CTradeEdit2* box;
  } sides[2] = {{m_keptOrder.takeProfit, buy ? 1 : 2, 63447, &m_editTakeProfit},
                {m_keptOrder.stopLoss, buy ? 2 : 1, 63441, &m_editStopLoss}};
  for (const auto& side : sides) {
    CString text;
    // CheckStopPriceBand answers TRUE for a refused level, so FALSE moves on to the next side.
    // Levels under 0.001 are unset and skipped. The take profit is tested first, and the first
    // refusal ends the method.
    if (std::fabs(side.level) < 0.001 || !CheckStopPriceBand(&text, side.kind, side.level, reference)) continue;
    // The section comes back with what it stood for, so the box named reads the refused level.
    LoadOrderStops(m_keptOrder);
    if (!m_bStopsShown) OnToggleExpand();
    Invalidate(FALSE);
    ShowOwnedBox(DlgOddText(side.title) + text, DlgOddText(31018), 0, side.box);
    return FALSE;
  }
  return TRUE;
}

void CDlgOdd::UpdateCaption() {
  CString caption = DlgOddText(46207);
  // A modification shows the first four characters of its text and the order number, such as #123
  // for id 123. It depends on m_bModify and m_keptOrder, so both are set before this is called.
  if (m_bModify) {
    caption = FormatString(u"%s #%s", DlgOddText(46201).Left(4), FormatString(u"%d", int(m_keptOrder.id)));
  } else if (g_nClientType == 1) {
    caption = u"Open Position For " + caption;
  }
  SetWindowText(caption);
}

void CDlgOdd::ClearResultFields() { m_result = OrderResultFields(); }

// ---------------------------------------------------------------- buttons

int CDlgOdd::ShowOwnedBox(const CString& text, const CString& caption, int style, CWnd* refused) {
  // While the box is up messages can still reach this dialog, and OnOrderConfirm refuses to run as
  // long as the count is above 0. A counter, not a flag, keeps that true if a second box opens
  // before the first closes. The refused control gets the keyboard only after the box is gone.
  ++m_nBoxesUp;
  const int answer = GetTradeShellServices().ShowOwnedMessageBox(m_hWnd, text, caption, style);
  --m_nBoxesUp;
  if (refused) GotoDlgCtrl(refused);
  return answer;
}

// Whether less than the system's double-click interval has passed since `tick` (0: never).
static bool DlgOddWithinDoubleClick(ULONGLONG tick) {
  // With an interval of 500 ms, a tick of 10000 and the clock at 10300, 300 is below 500 and the
  // answer is true; at 10500 it is false.
  return tick != 0 && GetTickCount64() - tick < ULONGLONG(GetDoubleClickTime());
}

LRESULT CDlgOdd::OnOrderConfirm() {
  // One button does two jobs, and the state picks between them: on the result page it continues or
  // goes back, on the form it checks the input and sends.
  if (m_nSubmitState == 1 || m_nBoxesUp > 0) return 0;
  // The confirm button and the result page's first button are one button at one place: the second
  // click of a double click that sent an order lands on the result page, and one more would place
  // the same order again on the form it brings back. Clicks that close after a click that sent,
  // or that brought the form back, do nothing; keys are no half of a double click.
  if (m_bConfirmByPointer && m_nSubmitState == 2 && DlgOddWithinDoubleClick(m_confirmedAt)) return 0;
  if (m_bConfirmByPointer && m_nSubmitState == 0 && DlgOddWithinDoubleClick(m_formShownAt)) return 0;
  if (m_nSubmitState == 2) {
    // Continue or back, by the outcome.
    if (m_bModify) {
      if (m_bSucceeded) {
        Services().ShowIndentAfterOrder();
        m_nSubmitState = 0;
        m_nResultCode = 0;
        CloseAfterResult();
        return 0;
      }
      // A refused change waits while the busy prompt is open: the prompt is brought forward and
      // the result page stays, with its state untouched, so the button can be pressed again
      // afterwards.
      if (Services().IsBusyPromptOpen()) {
        Services().BringBusyPromptToTop();
        return 0;
      }
    } else if (!m_bSucceeded && m_nResultCode == -2) {
      // Result -2 for a new order does not lead back to the form. The lists are asked for again
      // and the dialog closes, so the user sees what the server holds before placing another
      // order.
      Services().RequestAllIndentList();
      m_nSubmitState = 0;
      m_nResultCode = 0;
      CloseAfterResult();
      return 0;
    }
    // Worked out before the result code is cleared below, since it depends on it. It is true after
    // a new order that succeeded or a change that failed, and false for result -2 in either case.
    const bool refreshStops = m_nResultCode != -2 && (m_bModify ? !m_bSucceeded : m_bSucceeded);
    m_nSubmitState = 0;
    m_nResultCode = 0;
    // A click stamps the time so that the second half of a double click is ignored on the form; a
    // key press writes 0, which counts as no pending click.
    m_formShownAt = m_bConfirmByPointer ? GetTickCount64() : 0;
    LayoutControls();
    UpdateQuickLotButtons();
    if (refreshStops) SetStopEditLimits();
    UpdateActionButtons();
    RefreshControls();
    Invalidate(FALSE);
    // The form back for the next order: the keyboard, hidden with the result page's controls, is
    // in the lots, their number selected.
    GotoDlgCtrl(&m_editLots);
    return 0;
  }
  // The input checks, in their order; the first that fails ends the handler.
  UpdateData(TRUE);
  if (TellRefusedKeys()) return 0;
  // An empty or non-numeric price reads as 0, so this test stops those too.
  if (m_bPending && EditValue(m_editPrice) <= 0) {
    ShowOwnedBox(LanguageText(u"挂单价格不能小于0！", u"掛單價格不能小於0！", u"The pending price must not be below 0!"), DlgOddText(31018), 0, &m_editPrice);
    return 0;
  }
  CString range;
  if (!CheckLots(&range, TRUE, m_strSymbol)) return 0;
  const VRM2_DATA_SYMBOL* symbol = CurrentSymbol();
  // A product that cannot be traded closes the form after the message, as nothing the user could
  // change there would help. A missing symbol record passes this test.
  if (symbol && symbol->Enable == 0) {
    ShowOwnedBox(DlgOddText(16057), DlgOddText(31018), 0x30);
    ShowWindow(SW_HIDE);
    return 0;
  }
  // Open positions and orders are counted together: 60 and 40 make 100 and are refused, while 99
  // in all still lets one more through. A change adds no order, so it is not limited.
  if (!m_bModify) {
    std::map<DWORD, _st_Data2_Pos> positions;
    DlgOddStore().CopyPositions(&positions);
    if (positions.size() + DlgOddStore().CopyOrders().size() >= 100) {
      ShowOwnedBox(FormatString(DlgOddText(46174).GetString(), 100), DlgOddText(31018), 0x30);
      return 0;
    }
  }
  const double typed = EditValue(m_editPrice);
  // The stops are measured from the price at which the order would open: the typed one for a
  // pending order, the market price otherwise.
  const double reference = m_bPending ? typed : MarketPrice();
  CString text;
  if (m_bPending) {
    // Buy limit and sell stop belong below the market and use kind 6; sell limit and buy stop
    // belong above it and use kind 5. Buys are compared with the ask, sells with the bid. A sell
    // stop, kind 3, is thus tested as 6 against the bid.
    const int kind = (m_nPendingKind == 0 || m_nPendingKind == 3) ? 6 : 5;
    const double side = (m_nPendingKind == 0 || m_nPendingKind == 2) ? m_quote.ask : m_quote.bid;
    if (CheckStopBand(&text, kind, typed, side)) {
      ShowOwnedBox(text, DlgOddText(31018), 0, &m_editPrice);
      return 0;
    }
  }
  const BOOL buy = m_bPending ? (m_nPendingKind == 0 || m_nPendingKind == 2) : m_bBuy;
  // A change sent with the section put away keeps the order's own levels: they go out, so they are
  // checked against the new price like shown ones. A new order's collapsed levels are not sent,
  // so not checked either.
  if (m_bModify && !m_bStopsShown && !CheckKeptStops(reference, buy)) return 0;
  // The level is checked only if the section is shown, the side is ticked and the box holds more
  // than 0 or the placeholder. As elsewhere here, a TRUE from the band check means refused.
  if (m_bStopsShown && m_bTakeProfit && StopEditIsSet(m_editTakeProfit)) {
    if (CheckStopBand(&text, buy ? 1 : 2, EditValue(m_editTakeProfit), reference)) {
      ShowOwnedBox(DlgOddText(63447) + text, DlgOddText(31018), 0, &m_editTakeProfit);
      return 0;
    }
  }
  if (m_bStopsShown && m_bStopLoss && StopEditIsSet(m_editStopLoss)) {
    if (CheckStopBand(&text, buy ? 2 : 1, EditValue(m_editStopLoss), reference)) {
      ShowOwnedBox(DlgOddText(63441) + text, DlgOddText(31018), 0, &m_editStopLoss);
      return 0;
    }
  }
  BuildAndSubmit();
  return 0;
}

LRESULT CDlgOdd::OnOrderCancel() {
  // After a success the list that now holds the order is shown and the dialog hides. With the
  // deposit button the account page opens and the method returns early, so the result page stays.
  // In the other cases the button just closes the dialog.
  if (m_nSubmitState == 2 && m_bSucceeded) {
    if (m_bPending) Services().ShowIndentAfterOrder();
    else Services().ShowIndentAfterClose();
  } else if (m_nSubmitState == 2 && m_bDepositButton) {
    Services().OpenAccountMenuPage(u"存款");
    return 0;
  }
  HideAfterResult();
  return 0;
}

LRESULT CDlgOdd::OnClosePending() {
  // Acts on the result page alone. Result -2 asks for all lists again before hiding, as OnCancel
  // does, so closing by either way refreshes what the user sees.
  if (m_nSubmitState != 2) return 0;
  if (m_nResultCode == -2) Services().RequestAllIndentList();
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CDlgOdd::OnLoginWindowReset() {
  // The main window and this dialog are hidden before the login window appears, so trading cannot
  // go on behind it. The account list, the stored name and the text box are all cleared, so none
  // of them can bring the old account back.
  if (HWND main = GetTradeShellServices().GetMainWindow()) ::ShowWindow(main, SW_HIDE);
  ShowWindow(SW_HIDE);
  if (CDlgLogin* login = LoginWindowHolder::GetInstance()->GetLoginDlg()) {
    login->m_comboAccount.SendMessage(CB_RESETCONTENT);
    login->m_strAccount.Empty();
    login->SetDlgItemText(CDlgLogin::kAccountBoxId, u"");
    login->ShowWindow(SW_SHOW);
  }
  return 0;
}

void CDlgOdd::HideAfterResult() {
  // Leaving state 2 puts the dialog back to the form state; state 1 is left alone. Setting the
  // kept id to 0 marks that no order is being modified.
  if (m_nSubmitState == 2) m_nSubmitState = 0;
  ShowWindow(SW_HIDE);
  m_keptOrder.id = 0;
}

void CDlgOdd::CloseAfterResult() {
  if (m_nSubmitState == 2) {
    m_nSubmitState = 0;
    // The button images depend on the state, so they are chosen again after it has changed; this
    // is what sets this method apart from HideAfterResult.
    UpdateConfirmButtonImages();
  }
  ShowWindow(SW_HIDE);
  m_keptOrder.id = 0;
}

// Return where no button holds the keyboard: the confirm button's action (the order, or the
// result page's first choice).
void CDlgOdd::OnOK() {
  // A call from here leaves m_bConfirmByPointer false, so the double-click guards in
  // OnOrderConfirm do not hold back Return.
  if (m_nSubmitState != 1) OnOrderConfirm();
}

void CDlgOdd::OnCancel() {
  // The dialog cannot be closed by this way while an order is in progress, so its outcome still
  // has a place to be shown.
  if (m_nSubmitState == 1) return;
  if (m_nSubmitState == 2 && m_nResultCode == -2) Services().RequestAllIndentList();
  ShowWindow(SW_HIDE);
}

BOOL CDlgOdd::PreTranslateMessage(MSG* msg) {
  if (msg->message == kWmHotKey) return TRUE;
  // Keys of the dialog and its controls only: a box it owns walks its keys through it too.
  const bool own = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
  if (!own) return IBaseSkinDialog::PreTranslateMessage(msg);
  // The trader's first key or click decides where the keyboard is: the price box's second focus,
  // still waiting for the window to appear, would take back a Tab already pressed.
  if (IsUsersInput(msg->message)) KillTimer(kTimerFocus);
  // The arrows step the number in the focused edit, and the message still goes to the base class
  // afterwards, so other uses of these keys keep working.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) StepFocusedEdit(int(msg->wParam));
  return IBaseSkinDialog::PreTranslateMessage(msg);
}

// The form's own focus, which selects the box's text: a number typed at once replaces it.
void CDlgOdd::FocusPriceEdit() {
  // The focus is set at once and again by the timer, for the case that the window is not visible
  // yet. The timer comes in through WM_TIMER and OnSubmitTimer, and PreTranslateMessage stops it
  // at the user's first input.
  GotoDlgCtrl(&m_editPrice);
  SetTimer(kTimerFocus, 1);
}

// ---------------------------------------------------------------- quotes

void CDlgOdd::OnQuote(const QuoteNotice& quote, const std::string& symbol) {
  const std::string key = symbol.empty() ? quote.symbol : symbol;
  // The product's previous quote is what a move is measured against.
  auto previous = m_quotes.find(key);
  // The old price is copied out before the map entry is overwritten below, because the iterator
  // points to that same entry and would then read the new price.
  const bool hadPrevious = previous != m_quotes.end();
  const double before = hadPrevious ? previous->second.last : 0;
  // Quotes are kept for whatever product they belong to, also while the form shows another one or
  // a result page, so that an opening can start from the last known price.
  m_quotes[key] = quote;
  // The margin uses this rate whichever product is shown, so the update stands before the test
  // that drops other products' quotes.
  if (key == "USDCNY") UpdateMarginForLots();
  // The entry form alone follows the price; in progress or on the result page the quote is stored
  // and the display stays still.
  if (key != m_strSymbol || m_nSubmitState != 0) return;
  m_quote = quote;
  m_quote.symbol = key;
  // The first quote of a product is no move. From 1.10000 to 1.10002 the difference is above
  // 0.00001, so it is a tick upwards; an unchanged price clears both flags.
  m_bTick = hadPrevious && std::fabs(quote.last - before) > 0.00001;
  m_bTickUp = m_bTick && quote.last > before;
  if (m_bPending) {
    // The allowed band is brought up to date before the price follows it, and the profit texts
    // come last because they belong to the price as it then stands.
    UpdatePendingBands();
    FollowBandWithFill();
    UpdatePendingProfitTexts();
  } else {
    UpdateMarketRangeText();
    UpdateStopRangeTexts();
    UpdateProfitEstimates();
  }
  CheckLotsQuietly();
  if (m_bPending) CheckPendingPriceQuietly();
  if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------- captions and skin

void CDlgOdd::LoadTexts() {
  if (!m_hWnd) return;
  // The placeholder changes with the language, and the unticked stop edits must be rewritten with
  // it below; an old placeholder left in a box would be taken by StopEditIsSet for a typed level.
  m_strNotSet = DlgOddText(43141);
  m_modeTabs.m_strMarket = DlgOddText(23684);
  m_modeTabs.m_strPending = DlgOddText(16009);
  m_modeTabs.Invalidate(FALSE);
  SetButtonLabels(DlgOddText(23711), DlgOddText(23714));
  m_radioBuy.SetText(DlgOddText(12033));
  m_radioSell.SetText(DlgOddText(12036));
  for (int k = 0; k < 4; ++k) m_radioPending[k].SetText(DlgOddText(k % 2 == 0 ? 12033 : 12036));
  m_chkStopLoss.SetText(DlgOddText(46162));
  m_chkTakeProfit.SetText(DlgOddText(46165));
  m_chkPoints.SetText(DlgOddText(46168));
  RefillProductList();
  UpdateCaption();
  // Emptying the list loses the selection, so its position is saved and set again afterwards.
  // CB_ERR, no selection, becomes the first line.
  const int selection = m_comboValidity.GetCurSel();
  m_comboValidity.ResetContent();
  m_comboValidity.AddString(DlgOddText(62512));
  m_comboValidity.AddString(DlgOddText(62515));
  m_comboValidity.SetCurSel(selection == CB_ERR ? 0 : selection);
  m_comboKind.ResetContent();
  // The four lines must stand in the order of m_nPendingKind, 0 to 3, since the kind is used
  // directly as the selected position.
  for (UINT id : {46216u, 46219u, 46222u, 46225u}) m_comboKind.AddString(DlgOddText(id));
  m_comboKind.SetCurSel(m_nPendingKind);
  if (!m_bStopLoss) {
    m_editStopLoss.SetWindowTextW(m_strNotSet);
    m_editStopLoss.EnableWindow(FALSE);
  }
  if (!m_bTakeProfit) {
    m_editTakeProfit.SetWindowTextW(m_strNotSet);
    m_editTakeProfit.EnableWindow(FALSE);
  }
  UpdateActionButtons();
  Invalidate(FALSE);
}

BOOL CDlgOdd::IsWhite() const { return CConfig::GetInstance()->IsWhiteStyle(); }

COLORREF CDlgOdd::Palette(int entry) const { return CColorManager::GetInstance()->GetColor(entry); }

BOOL CDlgOdd::IsGuest() const { return GuestMode() != 0; }

void CDlgOdd::ApplySkin() {
  if (!m_hWnd) return;
  const bool white = IsWhite();
  for (CMySkinRadioButton* r : {&m_radioSell, &m_radioBuy, &m_radioPending[0], &m_radioPending[1], &m_radioPending[2],
                                &m_radioPending[3]}) {
    r->m_clrBase = Palette(107);
    r->m_clrText = Palette(112);
    r->m_clrDisabledText = 0xFFFFFF;  // the checked label
    r->Invalidate(FALSE);
  }
  m_modeTabs.m_clrBack = Palette(107);
  m_modeTabs.m_clrText = Palette(112);
  m_modeTabs.m_clrCurrent = Palette(113);
  m_modeTabs.Invalidate(FALSE);
  // The mark behind a checked label: the sell colour or the buy colour of the palette.
  m_radioSell.m_clrHighlight = Palette(121);
  m_radioBuy.m_clrHighlight = Palette(120);
  // Even kinds are buys and take the same palette entry as the buy radio, odd kinds that of the
  // sell radio.
  for (int k = 0; k < 4; ++k) m_radioPending[k].m_clrHighlight = Palette(k % 2 == 0 ? 120 : 121);
  for (CMySkinCheckBox* c : {&m_chkStopLoss, &m_chkTakeProfit, &m_chkPoints}) {
    c->m_clrBk = Palette(107);
    c->ApplySkin(white);
  }
  for (CPngButtonEx& b : m_btnPresets) {
    b.m_image.SetImage(white ? 586 : 637, 3, 1, u"png");
    b.m_clrText = Palette(112);
    b.m_clrBackground = Palette(107);
    b.Invalidate(FALSE);
  }
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnLogin, &m_btnSecond, &m_btnProgress}) {
    // The disabled colour equals the normal one, so the text of these buttons looks the same
    // whether they are enabled or not.
    b->m_clrText = b->m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
    b->m_clrBackground = Palette(107);
  }
  m_btnSecond.m_image.SetImage(white ? 641 : 644, 3, 1, u"png");
  m_btnProgress.m_image.SetImage(white ? 640 : 645, 3, 1, u"png");
  const bool whiteHabit = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  // The picture depends on whether the stops section is open as well as on the theme: 691 or 692
  // while open, 693 or 694 while closed. It therefore has to be set again when the section is
  // toggled. The theme is read from the user's habits here, not from IsWhite.
  m_btnExpand.m_image.SetImage(m_bStopsShown ? (whiteHabit ? 692 : 691) : (whiteHabit ? 694 : 693), 3, 1, u"png");
  m_btnExpand.m_clrBackground = Palette(107);
  UpdateConfirmButtonImages();
  for (CTradeComboboxEx* c : {&m_comboKind, &m_comboProduct, &m_comboValidity}) c->SetSkin(1);
  Invalidate(FALSE);
}

void CDlgOdd::UpdateConfirmButtonImages() {
  const bool white = IsWhite();
  // The neutral picture serves while an order is in progress and on the result page. On the form
  // the side decides: a white skin with a buy limit gives 119, with a sell limit 120, and after
  // sending 640.
  UINT image = white ? 640 : 645;
  if (m_nSubmitState == 0) {
    // In market mode the side comes from the check bit of the buy radio, not from m_bBuy, so the
    // radio has to be set before this is called.
    const bool buy = m_bPending ? (m_nPendingKind == 0 || m_nPendingKind == 2) : (m_radioBuy.m_nState & 1) != 0;
    image = buy ? (white ? 119 : 121) : (white ? 120 : 122);
  }
  m_nConfirmImage = image;
  for (CPngButtonEx* b : {&m_btnConfirm, &m_btnLogin}) {
    b->m_image.SetImage(image, 3, 1, u"png");
    if (b->m_hWnd) b->Invalidate(FALSE);
  }
}

// ---------------------------------------------------------------- message map

BOOL CDlgOdd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgConfirm:
      // The flag holds for this one call and is cleared right after it, so a later confirm through
      // Return is not mistaken for a click.
      m_bConfirmByPointer = lParam != CPngButtonEx::kByKeyboard;
      answer = OnOrderConfirm();
      m_bConfirmByPointer = false;
      break;
    case kMsgSecond: answer = OnOrderCancel(); break;
    case kMsgProgress: answer = OnClosePending(); break;
    case kMsgLogin: answer = OnLoginWindowReset(); break;
    case kMsgBuy: OnBuySelected(); break;
    case kMsgSell: OnSellSelected(); break;
    case kMsgSetBuy: m_bBuy = 1; break;
    case kMsgSetSell: m_bBuy = 0; break;
    // A tick or a preset picked by the pointer (the keys elsewhere) gives the keys to the box it
    // filled in, selected: what the trader types next replaces it, and Return confirms.
    case kMsgStopLoss:
      answer = OnStopLossSwitch();
      if (m_bStopLoss && ::GetFocus() != m_chkStopLoss.m_hWnd) GotoDlgCtrl(&m_editStopLoss);
      break;
    case kMsgTakeProfit:
      answer = OnTakeProfitSwitch();
      if (m_bTakeProfit && ::GetFocus() != m_chkTakeProfit.m_hWnd) GotoDlgCtrl(&m_editTakeProfit);
      break;
    case kMsgPoints: answer = OnPointsModeSwitch(); break;
    case kMsgExpand: answer = OnToggleExpand(); break;
    case kMsgModeTab: SwitchMode(wParam != 0); break;
    case 0x4E3:
    case 0x4E4:
    case 0x4E5:
    case 0x4E6: answer = OnPendingTypeRadio(msg); break;
    case kMsgPreset:
    case kMsgPreset + 1:
    case kMsgPreset + 2:
    case kMsgPreset + 3:
    case kMsgPreset + 4:
      answer = OnLotPreset(int(msg - kMsgPreset));
      if (::GetFocus() != m_btnPresets[msg - kMsgPreset].m_hWnd) GotoDlgCtrl(&m_editLots);
      break;
    case kMsgDataNotify: answer = OnDataNotify(wParam, lParam); break;
    case WM_TIMER: OnSubmitTimer(UINT_PTR(wParam)); break;
    case WM_PAINT: OnPaint(); break;
    // Claims the background as erased and leaves all drawing to OnPaint, which avoids a flicker
    // between the two.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE:
      IBaseSkinDialog::OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      LayoutControls();
      break;
    case WM_NCHITTEST: {
      CPoint p(lParam);
      ScreenToClient(&p);
      CRect client;
      GetClientRect(&client);
      // Empty areas answer as a caption, so the user can drag the window by them. The close box
      // and the zones found by HitTest must answer as client area, or they would receive no
      // ordinary mouse clicks.
      answer = client.PtInRect(p) && !m_rcClose.PtInRect(p) && HitTest(p) < 0 ? HTCAPTION : HTCLIENT;
      break;
    }
    case WM_SETCURSOR: {
      const bool hand = (m_nSubmitState == 0 && !m_bModify && (m_nZone == 1 || m_nZone == 2)) ||
                        (m_nSubmitState != 0 && m_nZone == 14);
      if (!hand) return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      answer = TRUE;
      break;
    }
    case WM_MOUSEMOVE: OnMouseMoveZone(UINT(wParam), CPoint(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDownZone(UINT(wParam), CPoint(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUpZone(UINT(wParam), CPoint(lParam)); break;
    case WM_DESTROY:
    case WM_SHOWWINDOW:
      if (msg == WM_DESTROY || !wParam) {
        // Hidden as the connection goes (the frame closes every window before the trading side
        // hears of it): the order was not sent, and the next login says so.
        if (IsConnectionLost()) KeepUnsent();
        // KeepUnsent stands before this call, since it has to record the order while it is still
        // there to be recorded. Hiding by any way comes through here, so the methods that hide the
        // dialog need not withdraw the order themselves.
        WithdrawUnsent(u"hidden");
        // The id is set to 0 once the watch is removed, so a hide followed by the destruction of
        // the window does not remove it twice. The market subscription is renewed after the
        // removal, not before.
        if (m_nWatchCodeId) {
          CDataInterface::GetInstance()->RemoveWatchCode(m_nWatchCodeId, true);
          CDataInterface::GetInstance()->SubscribeMarket(true);
          m_nWatchCodeId = 0;
        }
      }
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  // Messages handled above hand back their answer here, if the caller asked for one. Those that
  // also need the default handling have already returned through the base class.
  if (result) *result = answer;
  return TRUE;
}

BOOL CDlgOdd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // The notification code is tested before the control id, and a list change or text change counts
  // as handled even if no handler fits the id. Other commands go on to the base class.
  if (code == CBN_SELCHANGE) {
    if (id == kProductList) OnProductSelected();
    else if (id == kPendingKindList) OnPendingKindChanged();
    else if (id == kValidityList) OnValidityChanged();
    return TRUE;
  }
  if (code == EN_CHANGE) {
    if (id == kLotsEdit) OnLotsChanged();
    else if (id == kPriceEdit) OnPriceEditChanged();
    else if (id == kStopLossEdit || id == kTakeProfitEdit) OnStopEditChanged();
    return TRUE;
  }
  if (code == EN_SETFOCUS && (id == kStopLossEdit || id == kTakeProfitEdit)) {
    OnStopEditSetFocus(id == kStopLossEdit ? m_editStopLoss : m_editTakeProfit);
    return TRUE;
  }
  if (code == EN_KILLFOCUS && (id == kStopLossEdit || id == kTakeProfitEdit)) {
    OnStopEditKillFocus(id == kStopLossEdit ? m_editStopLoss : m_editTakeProfit);
    return TRUE;
  }
  return IBaseSkinDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- small helpers

double CDlgOdd::EditValue(const CTradeEdit2& edit) const { return NumberOf(EditText(edit)); }

CString CDlgOdd::EditText(const CWnd& edit) const {
  CString text;
  // Before the control has a window the text is empty, so EditValue gives 0 instead of failing.
  if (edit.m_hWnd) edit.GetWindowText(text);
  return text;
}

BOOL CDlgOdd::StopEditIsSet(const CTradeEdit2& edit) const {
  const CString text = EditText(edit);
  // A stop counts as unset when its text is exactly 0, the placeholder or empty. The comparison
  // with m_strNotSet works only while that string and the text in the box come from the same
  // language.
  return text != u"0" && text != m_strNotSet && !text.IsEmpty();
}

const VRM2_DATA_SYMBOL* CDlgOdd::CurrentSymbol() const {
  const ProductEntry* product = DlgOddStore().FindProduct(m_strSymbol);
  // Null both for an unknown product and for one without a symbol record, so the caller has to
  // test it, as OnOrderConfirm does.
  return product ? product->symbol : nullptr;
}

void CDlgOdd::ShowAndEnable(CWnd& wnd, BOOL show, BOOL enable) {
  // A control without a window is skipped. Visibility and the enabled state are set separately, so
  // a hidden control can stay enabled.
  if (!wnd.m_hWnd) return;
  wnd.ShowWindow(show ? SW_SHOW : SW_HIDE);
  wnd.EnableWindow(enable);
}
