// The new-order dialog's inputs: the product list and its order, a product's figures, buy and
// sell, pending kind and validity, the edits' handlers, the lots check, the saved values of a
// product and the pending price band.
#include <algorithm>
#include <cmath>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/TimeHelpers.h"
#include "orders/DlgOdd.h"
#include "platform/win/CrtNumbers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductHelpers.h"
#include "trading/ProductSettings.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"

namespace {

CTradeData& DlgOddInputsStore() { return *CTradeData::GetInstance(); }
CString DlgOddInputsText(UINT id) { return TradeText(id); }

// Callers test this pointer before use: the two add methods drop the product when there is no
// dictionary, and LoadProduct then leaves the quote name and code as they were.
CDict* DlgOddInputsDict() { return CData::GetInstance()->GetDict(); }

int CompanyMode() { return CClientConfig::GetInstance()->GetConfigInt(1); }

// The company filter on a product: its display name (modes 3 and 5) or its dictionary type
// bytes 6, 5, 4 (modes 2 and 4); a product without a dictionary entry passes modes 2 and 4.
bool PassesCompany(int mode, const CString& name, const CodeDictItem* entry) {
  // Modes 3 and 5 are allow lists on the exact name, so a new product stays hidden in them until
  // it is named here. Modes 2 and 4 work the other way round and hide only the type patterns
  // below; any other mode lets every product through.
  if (mode == 3) return name == u"XAUUSD" || name == u"XAGUSD" || name == u"XAUUSD.Weekly";
  if (mode == 5) return name == u"XAUUSD" || name == u"XAGUSD" || name == u"XAUUSD.Weekly" || name == u"Copper";
  if ((mode == 2 || mode == 4) && entry) {
    const int b6 = entry->byType[2], b5 = entry->byType[1], b4 = entry->byType[0];
    // Type bytes 6, 3, 8 (byType[0] to byType[2]) are hidden in modes 2 and 4, while 2, 3, 8 are
    // hidden in mode 2 alone.
    if (b6 == 8 && b5 == 3 && b4 == 6) return false;
    if (mode == 2 && b6 == 8 && b5 == 3 && b4 == 2) return false;
  }
  return true;
}

// The text after the last "/".
std::string AfterLastSlash(const std::string& s) {
  // "a/b/GOLD" gives "GOLD", text without a slash comes back whole, and text that ends in a slash
  // gives an empty string.
  const std::size_t at = s.rfind('/');
  return at == std::string::npos ? s : s.substr(at + 1);
}

// The value is narrowed to float before it is rounded, so lots that pass through here are compared
// with a margin of 0.00001 rather than exactly.
double Round4(double v) { return RoundFloat(4, float(v)); }

}  // namespace

// ---------------------------------------------------------------- the product list

int CDlgOdd::GetProductInsertPosition(DWORD symbolId) const {
  // Keeps symbols of type 2 together at the end of the list. A result of -1 means "no fixed place"
  // and makes the callers use AddString; it is returned when the sequence setting is 0, the
  // product list is empty or the symbol is unknown.
  if (ReadClientIniInt(u"FUNCCTL", u"orderlist-sequence", 1) == 0) return -1;
  if (DlgOddInputsStore().CopyProductList().empty()) return -1;
  CInterfaceSymbol* registry = CInterfaceSymbol::GetInstance();
  const VRM2_DATA_SYMBOL* symbol = registry->Find(symbolId);
  if (!symbol) return -1;
  const int count = m_comboProduct.GetCount();
  if (symbol->type == 2) return count;
  // Another type goes in front of the first type 2 row. With rows A, B, X where only X is of type
  // 2, a new ordinary product gets index 2 and a new type 2 product gets index 3.
  for (int i = 0; i < count; ++i) {
    const VRM2_DATA_SYMBOL* listed = registry->Find(DWORD(m_comboProduct.GetItemData(i)));
    if (listed && listed->type == 2) return i;
  }
  return count;
}

// Appends one product if it passes every gate: a dictionary code, tradable trade info, a tradable
// symbol inside its trading hours, and the company filter. A product that fails is skipped
// silently, so the list may be shorter than the store's.
void CDlgOdd::AddProductToList(const ProductEntry* entry) {
  if (!entry || !entry->symbol) return;
  const VRM2_DATA_SYMBOL& symbol = *entry->symbol;
  const int code = int(entry->codeId);
  if (!DlgOddInputsDict() || !DlgOddInputsDict()->HasCode(code)) return;
  SymbolSearchItem info;
  if (!DlgOddInputsStore().GetCodeTradeInfo(code, &info) || !info.bTradable) return;
  if (symbol.Tradable != 1 || !IsInTradingTimeSpan(int(symbol.id))) return;
  CodeDictItem item;
  const bool inDict = DlgOddInputsDict()->GetOneDict(code, &item);
  if (!PassesCompany(CompanyMode(), symbol.DipName, inDict ? &item : nullptr)) return;
  // Rows are recognised by the symbol id in their item data, not by their text, which changes with
  // the symbol name mode. This keeps each id to a single row, and the searches by id rely on that.
  for (int i = 0; i < m_comboProduct.GetCount(); ++i)
    if (DWORD(m_comboProduct.GetItemData(i)) == symbol.id) return;
  WriteLog(1, u"_AddProductComboBox %s", CString(GbkToWide(entry->name)));
  const CString text = DlgOddInputsStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), entry->name);
  const int at = GetProductInsertPosition(symbol.id);
  const int index = at < 0 ? m_comboProduct.AddString(text) : m_comboProduct.InsertString(at, text);
  // The id must be attached to the row just added: OnProductSelected finds the product through it,
  // and the duplicate test reads it for the next product. A negative index means that the
  // insertion failed.
  if (index >= 0) m_comboProduct.SetItemData(index, symbol.id);
}

// The same gates as AddProductToList, but starting from a name: the trade info is fetched by that
// name instead of by code. In modes 3 and 5 the company filter compares the dictionary's strCode
// here, not the display name.
void CDlgOdd::AddProductBySymbol(const std::string& name) {
  CTradeData& store = DlgOddInputsStore();
  const ProductEntry* entry = store.FindProduct(name);
  if (!entry || !entry->symbol) return;
  const VRM2_DATA_SYMBOL& symbol = *entry->symbol;
  const int code = int(entry->codeId);
  if (!DlgOddInputsDict() || !DlgOddInputsDict()->HasCode(code)) return;
  SymbolSearchItem info;
  if (!store.GetQuoteInfo(&info, nullptr, name) || !info.bTradable) return;
  if (symbol.Tradable != 1 || !IsInTradingTimeSpan(int(symbol.id))) return;
  CodeDictItem item;
  if (DlgOddInputsDict()->GetOneDict(code, &item) && !PassesCompany(CompanyMode(), item.strCode, &item)) return;
  for (int i = 0; i < m_comboProduct.GetCount(); ++i)
    if (DWORD(m_comboProduct.GetItemData(i)) == symbol.id) return;
  const CString text = store.GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), name);
  const int at = GetProductInsertPosition(symbol.id);
  const int index = at < 0 ? m_comboProduct.AddString(text) : m_comboProduct.InsertString(at, text);
  if (index >= 0) m_comboProduct.SetItemData(index, symbol.id);
}

// Rebuilds the rows and tries to keep the same product selected. The selection is read before
// ResetContent, which clears it. Only the row is set here; the method does not load the product
// into the form, so a caller that needs that must also run OnProductSelected.
void CDlgOdd::RefillProductList() {
  if (!m_comboProduct.m_hWnd) return;
  const std::string selected = m_strSymbol;
  const int hadSelection = m_comboProduct.GetCurSel();
  m_comboProduct.ResetContent();
  for (const ProductEntry* entry : DlgOddInputsStore().CopyProductList()) AddProductToList(entry);
  int index = 0;
  if (hadSelection != CB_ERR && !selected.empty()) {
    // The old row number means nothing after the refill, since products may have come or gone, so
    // the row is found again by its short name in the current name mode. If it is no longer there,
    // row 0 is taken.
    const CString name = DlgOddInputsStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), selected);
    const int found = m_comboProduct.FindStringExact(-1, name);
    if (found != CB_ERR) index = found;
  }
  if (m_comboProduct.GetCount() > 0) m_comboProduct.SetCurSel(index);
}

void CDlgOdd::ClearProductBox() {
  if (m_comboProduct.m_hWnd) m_comboProduct.ResetContent();
}

// The symbol id of the product named `symbol`, left unchanged when there is none.
static void FindSymbolIdOfProduct(DWORD* id, const std::string& symbol) {
  const ProductEntry* product = DlgOddInputsStore().FindProduct(symbol);
  if (product && product->symbol) *id = product->symbol->id;
}

// Selects a product from code. It does nothing while m_nSubmitState is not 0, so the product
// cannot be switched this way during those states. A symbol without a row leaves the selection
// alone.
void CDlgOdd::SelectProductBySymbol(const std::string& symbol) {
  if (m_nSubmitState != 0) return;
  DWORD id = 0;
  FindSymbolIdOfProduct(&id, symbol);
  const int current = m_comboProduct.GetCurSel();
  // A row that is already selected is still processed again, which reloads the product's figures
  // and switches both stops off.
  if (current != CB_ERR && DWORD(m_comboProduct.GetItemData(current)) == id) {
    OnProductSelected();
    return;
  }
  for (int i = 0; i < m_comboProduct.GetCount(); ++i) {
    if (DWORD(m_comboProduct.GetItemData(i)) == id) {
      m_comboProduct.SetCurSel(i);
      OnProductSelected();
      break;
    }
  }
  if (!m_bPending) Invalidate(FALSE);
}

// Carries a selection into the form: LoadProduct takes the figures, ChangeProductInputs resets the
// edits, ApplyOrderInfo puts the saved values back, and then the quote and the texts that depend
// on the product follow. The order matters because later steps overwrite or read what earlier ones
// set.
void CDlgOdd::OnProductSelected() {
  if (!m_comboProduct.m_hWnd) return;
  const int selection = m_comboProduct.GetCurSel();
  if (selection == CB_ERR || selection >= m_comboProduct.GetCount()) return;
  const DWORD id = DWORD(m_comboProduct.GetItemData(selection));
  for (const ProductEntry* entry : DlgOddInputsStore().CopyProductList()) {
    if (!entry->symbol || entry->symbol->id != id) continue;
    // A product for quotes only cannot be traded: the user is told so, and the list goes back to
    // the product the form holds, so nothing is ever sent for it.
    if (IsTradableQuoteCode(int(entry->codeId))) {
      // m_strSymbol has not been changed yet at this point, so it still names the product the form
      // held before the selection.
      DWORD held = 0;
      FindSymbolIdOfProduct(&held, m_strSymbol);
      for (int i = 0; i < m_comboProduct.GetCount(); ++i)
        if (held && DWORD(m_comboProduct.GetItemData(i)) == held) m_comboProduct.SetCurSel(i);
      // If the selection has not moved, the held product has no other row to return to. Clearing
      // it keeps the refused product from appearing to be chosen.
      if (m_comboProduct.GetCurSel() == selection) m_comboProduct.SetCurSel(-1);
      GetTradeShellServices().ShowMessageBox(TradeText(32030), 0, m_hWnd);
      return;
    }
    LoadProduct(entry->symbol);
    ChangeProductInputs();
    // LoadProduct has already applied the saved values, but in market mode ChangeProductInputs
    // then wrote the maximum band into the price edit. This second call brings the saved band
    // back.
    ApplyOrderInfo(!m_bPending, TRUE);
    if (m_bPending) SetDefaultPendingPrice();
    break;
  }
  // After a successful load m_strSymbol is the new product's name, so the lookup must come after
  // the loop.
  auto quote = m_quotes.find(m_strSymbol);
  if (quote != m_quotes.end()) m_quote = quote->second;
  m_quote.symbol = m_strSymbol;
  if (!m_bPending) {
    UpdateMarketRangeText();
    UpdateStopRangeTexts();
    UpdateProfitEstimates();
  } else {
    // Runs a second time on purpose of order: the call in the loop came before m_quote was
    // switched to this product.
    SetDefaultPendingPrice();
    UpdatePendingProfitTexts();
  }
  Invalidate(FALSE);
  // ApplyOrderInfo may have changed m_bPointsMode after ChangeProductInputs set the stop limits,
  // so they are set again from the final mode.
  SetStopEditLimits();
}

// Copies the symbol's figures into the dialog's members, then applies the saved values. Null is
// ignored. It does not reset the stops; ChangeProductInputs does that afterwards.
void CDlgOdd::LoadProduct(const VRM2_DATA_SYMBOL* symbol) {
  if (!symbol) return;
  CTradeData& store = DlgOddInputsStore();
  // The mapped name without its path becomes m_strSymbol, the key used for the quotes, the saved
  // values and the store lookups. Everything below that takes m_strSymbol needs this line first.
  m_strSymbol = AfterLastSlash(store.MapProductName(WideToGbk(symbol->Name.Str())));
  int code = 0;
  CodeDictItem item;
  if (TradeSymbolToCodeId(m_strSymbol, code) && DlgOddInputsDict() && DlgOddInputsDict()->GetOneDict(code, &item)) {
    m_strQuoteName = item.strName;
    m_nQuoteCodeId = code;
  }
  m_nPointsRatio = symbol->LargePipsRatio;
  m_nPointsRatioByte = symbol->PipsRatio;
  m_nDigits = symbol->Digits;
  m_dMinLots = symbol->minVolume;
  m_dLotStep = symbol->volumeStep;
  m_dMaxLots = symbol->maxVolume;
  const DWORD ratio = PointsRatioOf(*symbol);
  // The stop level is divided by the points ratio: a level of 50 with a ratio of 10 becomes 5. A
  // ratio of 0 leaves the level undivided instead of dividing by zero.
  m_dStopLevel = ratio ? double(symbol->StopLevel) / double(ratio) : double(symbol->StopLevel);
  m_nMaxBand = MarketBandLimit(*symbol);
  m_nContract = symbol->Contract;
  m_dPointSize = store.GetPipSize(m_strSymbol);
  m_dPointSizeByDigits = store.GetPointSize(m_strSymbol);
  if (const ProductEntry* byCode = store.FindProductByNameW(symbol->Source)) {
    const int watch = int(byCode->codeId);
    // The watched code is replaced only when it really changes, and m_nWatchCodeId must follow it,
    // because the next change hands it over as the code to be replaced.
    if (watch != m_nWatchCodeId) {
      CDataInterface::GetInstance()->ReplaceWatchCode(m_nWatchCodeId, watch, true);
      m_nWatchCodeId = watch;
    }
  }
  // In market mode the price edit holds the allowed band, not a price, so its maximum is the band
  // limit.
  if (!m_bPending) m_editPrice.m_dMaximum = m_nMaxBand;
  m_editLots.m_nDecimals = 2;
  // The edit itself accepts values below the product's minimum; CheckLots applies the lower limit.
  m_editLots.m_dMinimum = 0;
  m_editLots.m_dMaximum = m_dMaxLots;
  m_bPointsMode = 0;
  m_chkPoints.m_bChecked = FALSE;
  m_nPresetCount = 0;
  // At most five presets are taken, one for each button. Unused slots are set to 0 so that nothing
  // from the previous product remains, since ApplyOrderInfo reads all five slots.
  for (std::size_t i = 0; i < symbol->volumeList.size() && i < 5; ++i) m_presets[m_nPresetCount++] = float(symbol->volumeList[i]);
  for (int i = m_nPresetCount; i < 5; ++i) m_presets[i] = 0;
  UpdateQuickLotButtons();
  ReadOrderInfoOf(m_strSymbol);
  // Reads the band limit, lot limits and presets set above as well as m_orderInfo, so it has to
  // stay behind them. It also overrides the points mode cleared a few lines earlier.
  ApplyOrderInfo(!m_bPending, TRUE);
  UpdateMarginForLots();
}

// The product change: the price/band edit takes the mode's limits, both stops are switched off.
void CDlgOdd::ChangeProductInputs() {
  SetPriceEditLimits();
  m_bStopLoss = m_bTakeProfit = 0;
  m_chkStopLoss.m_bChecked = m_chkTakeProfit.m_bChecked = FALSE;
  m_chkStopLoss.Invalidate(FALSE);
  m_chkTakeProfit.Invalidate(FALSE);
  for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
    // A stop that is off shows the "not set" text in a disabled edit, so the edit's text is a
    // number only while its stop is on.
    e->EnableWindow(FALSE);
    e->SetWindowTextW(m_strNotSet);
  }
  m_chkPoints.EnableButton(FALSE);
  Invalidate(FALSE);
}

// Brings the five buttons in line with m_presets; call it after m_nPresetCount or the submit state
// changes. Buttons beyond the count are emptied and hidden, and in submit state 2 all of them are
// hidden.
void CDlgOdd::UpdateQuickLotButtons() {
  for (int i = 0; i < 5; ++i) {
    CPngButtonEx& b = m_btnPresets[i];
    if (!b.m_hWnd) continue;
    if (i >= m_nPresetCount) {
      b.SetWindowText(u"");
      b.ShowWindow(SW_HIDE);
      continue;
    }
    CString text = FormatString(u"%.2f", double(m_presets[i]));
    // Zeros go first, then the point: "0.50" becomes "0.5", and "10.00" becomes "10." and then
    // "10". The point stops the first trim from eating the zeros of a whole number.
    text.TrimRight(u'0');
    text.TrimRight(u'.');
    b.SetWindowText(text);
    b.ShowWindow(m_nSubmitState == 2 ? SW_HIDE : SW_SHOW);
  }
}

// ---------------------------------------------------------------- saved values and limits

void CDlgOdd::ApplyOrderInfo(BOOL market, BOOL setLots) {
  // In the saved values the text "0" means that nothing was saved. A saved band is capped at the
  // product's limit: with a limit of 50, a saved 80 shows 50 and a saved 20 stays 20. Without a
  // saved band the limit itself is shown.
  if (market) {
    const int band = _wtoi(m_orderInfo.band);
    m_editPrice.SetWindowTextW(FormatString(u"%d", m_orderInfo.band != u"0" ? std::min(band, m_nMaxBand) : m_nMaxBand));
  } else {
    // OnProductSelected and SwitchMode call SetDefaultPendingPrice after this, so the text written
    // here is only a first value in pending mode.
    m_editPrice.SetWindowTextW(m_orderInfo.conPrice != u"0" ? m_orderInfo.conPrice : FormatString(u"%d", m_nMaxBand));
  }
  const CString saved = market ? m_orderInfo.hands : m_orderInfo.conHands;
  double lots = 0;
  const double minimum = Round4(m_dMinLots), maximum = Round4(m_dMaxLots);
  // The trade settings' fixed volume, when the trader set one, is the lots of every new order
  // (within the product's limits); otherwise the product's last lots stand.
  const TradeSettings settings = DlgOddInputsStore().GetTradeSettings();
  // With a minimum of 0.1 and a maximum of 20, a fixed volume of 0.05 becomes 0.1 and one of 30
  // becomes 20. A maximum of 0 counts as no upper limit.
  if (settings.IsConstVol && settings.ConstVol > 0) {
    lots = Round4(settings.ConstVol);
    if (lots < minimum - 0.00001) lots = minimum;
    if (m_dMaxLots > 0 && lots > maximum + 0.00001) lots = maximum;
  } else if (saved != u"0") {
    lots = Round4(_wtof(saved));
    if (lots < minimum - 0.00001) lots = minimum;
    if (m_dMaxLots > 0 && lots > maximum + 0.00001) lots = maximum;
  } else {
    // With nothing saved, the smallest preset is used, at most 5: presets 0.5, 1, 2, 5 and 10 give
    // 0.5. With fewer than five presets the zero slots make the result 0, which the next test
    // raises to the product's minimum.
    lots = 5;
    for (int i = 0; i < 5; ++i) lots = std::min(lots, double(m_presets[i]));
    lots = Round4(lots);
    if (lots < minimum - 0.00001) lots = minimum;
  }
  // SwitchMode passes FALSE so that lots already typed survive a change between market and
  // pending.
  if (setLots) m_editLots.SetWindowTextW(FormatString(u"%.2f", lots));
  // The stop edits' limits depend on this flag but are not refreshed here; OnProductSelected and
  // the market branch of SwitchMode call SetStopEditLimits afterwards.
  m_bPointsMode = (market ? m_orderInfo.pips : m_orderInfo.conPips) != 0;
  m_chkPoints.m_bChecked = m_bPointsMode;
  m_chkPoints.Invalidate(FALSE);
}

// One edit serves two purposes: a price with the product's digits in pending mode, and a
// whole-number band in market mode. The market branch also overwrites the text, so a saved band
// must be applied after this call, not before.
void CDlgOdd::SetPriceEditLimits() {
  if (m_bPending) {
    m_editPrice.m_nDecimals = m_nDigits;
    m_editPrice.m_bAllowPoint = TRUE;
    m_editPrice.m_dMinimum = 0;
    m_editPrice.m_dMaximum = 99999.999;
  } else {
    m_editPrice.m_nDecimals = 0;
    m_editPrice.m_bAllowPoint = FALSE;
    m_editPrice.m_dMinimum = 0;
    m_editPrice.m_dMaximum = m_nMaxBand;
    m_editPrice.SetWindowTextW(FormatString(u"%d", m_nMaxBand));
  }
  SetStopEditLimits();
}

// Without points mode the stop edits hold prices, which cannot be negative. In points mode they
// hold distances, so negative values are allowed and the decimals come from the points ratio.
void CDlgOdd::SetStopEditLimits() {
  if (!m_bPointsMode) {
    for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
      e->m_nDecimals = m_nDigits;
      e->m_bAllowPoint = TRUE;
      e->m_dMinimum = 0;
      e->m_dMaximum = 999999.9999;
    }
    return;
  }
  const int decimals = GetPointsDecimals();
  m_editStopLoss.m_dMinimum = -999999.0;
  m_editStopLoss.m_dMaximum = 999999.0;
  m_editTakeProfit.m_dMinimum = -999999.0;
  m_editTakeProfit.m_dMaximum = 999999.9999;
  for (CTradeEdit2* e : {&m_editStopLoss, &m_editTakeProfit}) {
    e->m_nDecimals = decimals;
    e->m_bAllowPoint = decimals > 0;
  }
}

// Counts how often the ratio can be divided by ten: 1 gives 0 decimals, 10 gives 1 and 100 gives
// 2. The byte ratio is used when the large one is 0; if both are 0 the result is 0, and
// SetStopEditLimits then forbids the decimal point.
int CDlgOdd::GetPointsDecimals() const {
  int ratio = int(m_nPointsRatio ? m_nPointsRatio : m_nPointsRatioByte);
  int decimals = 0;
  while (ratio > 9) {
    ratio /= 10;
    ++decimals;
  }
  return decimals;
}

// ---------------------------------------------------------------- direction, kind, validity

void CDlgOdd::OnBuySelected() {
  m_bBuy = 1;
  m_radioBuy.SetCheck(TRUE);
  m_radioSell.SetCheck(FALSE);
  // Only stops that are on are refilled; filling one that is off would replace its "not set" text.
  // The two flags of FillStopEdits pick the stop loss and the take profit.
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
}

// The mirror of OnBuySelected. SwitchMode also calls one of the two on its return to market mode,
// so a refresh added to one side belongs in the other too.
void CDlgOdd::OnSellSelected() {
  m_bBuy = 0;
  m_radioSell.SetCheck(TRUE);
  m_radioBuy.SetCheck(FALSE);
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
}

void CDlgOdd::OnPendingKindChanged() {
  // Kinds 0 and 2 are buys, 1 and 3 are sells; a value outside 0 to 3 leaves the direction alone.
  // CheckPendingPriceRange uses the same pairing to choose between ask and bid, so the two must
  // stay in step.
  if (m_nPendingKind >= 0 && m_nPendingKind <= 3) m_bBuy = (m_nPendingKind == 0 || m_nPendingKind == 2) ? 1 : 0;
  SetDefaultPendingPrice();
  if (m_bStopLoss) FillStopEdits(1, 0);
  if (m_bTakeProfit) FillStopEdits(0, 1);
  if (m_bPending) {
    SetDefaultPendingPrice();
    UpdatePendingProfitTexts();
  }
  Invalidate(FALSE);
}

void CDlgOdd::OnValidityChanged() {
  const int selection = m_comboValidity.GetCurSel();
  // With no row selected the validity falls back to index 0, so the member never holds CB_ERR as
  // an index.
  m_nValidityIndex = selection == CB_ERR ? 0 : selection;
}

// ---------------------------------------------------------------- edits

void CDlgOdd::OnLotsChanged() {
  // The checks run only while the dialog is visible, but the margin and profit refreshes below run
  // either way. In pending mode the price is tested first, and the lots only once the price has
  // passed.
  if (IsWindowVisible()) {
    if (m_bPending) {
      if (CheckPendingPriceQuietly()) CheckLotsQuietly();
    } else {
      CheckLotsQuietly();
    }
  }
  UpdateMarginForLots();
  if (m_bPending) UpdatePendingProfitTexts();
  else UpdateProfitEstimates();
  Invalidate(FALSE);
}

void CDlgOdd::OnPriceEditChanged() {
  // m_bFillingPrice marks a change written by the program. Any other change means that the price
  // is no longer the filled one, so m_bPriceIsFill is dropped.
  if (!m_bFillingPrice) m_bPriceIsFill = FALSE;
  if (!m_bPending) {
    // In market mode this edit is the allowed band, so the range texts are rebuilt when it
    // changes.
    UpdateMarketRangeText();
    UpdateStopRangeTexts();
  }
  if (IsWindowVisible()) {
    if (m_bPending) {
      if (CheckPendingPriceQuietly()) CheckLotsQuietly();
    } else {
      CheckLotsQuietly();
    }
  }
  if (m_bPending) UpdatePendingProfitTexts();
  Invalidate(FALSE);
}

void CDlgOdd::OnStopEditChanged() {
  if (!m_bPending) {
    UpdateStopRangeTexts();
    UpdateProfitEstimates();
  } else {
    UpdatePendingProfitTexts();
  }
  if (IsWindowVisible()) {
    if (m_bPending) {
      if (CheckPendingPriceQuietly()) CheckLotsQuietly();
    } else {
      CheckLotsQuietly();
    }
  }
  Invalidate(FALSE);
}

void CDlgOdd::UpdateMarginForLots() {
  if (!m_hWnd) return;
  // The area below the market lots row; the next paint redraws it.
  CRect area(20, 200, kWidth - 20, 206);
  InvalidateRect(&area, TRUE);
}

// Step and range test of the lots edit against the product's settings; every volume is tested
// (tiny ones too), and a product without settings passes.
BOOL CDlgOdd::CheckLots(CString* rangeText, BOOL show, const std::string& symbol) {
  // Settings are looked up under the display name first and under the symbol itself second.
  const CString display = DlgOddInputsStore().GetProductShowName(symbol);
  const ProductSettings* settings = ProductSettingsMap::Instance().Find(WideToGbk(display.Str()));
  if (!settings) settings = ProductSettingsMap::Instance().Find(symbol);
  if (!settings) return TRUE;
  const double v = EditValue(m_editLots);
  const double minimum = settings->minVolume, maximum = settings->maxVolume, step = settings->volumeStep;
  bool ok = true;
  // The maximum is accepted even when it is not a multiple of the step: with a maximum of 50 and a
  // step of 0.3, 50 is about 166.67 steps and would fail the test below.
  if (std::fabs(v - maximum) <= 0.001 && v > 0.00001) return TRUE;
  const double q = std::fabs(step) <= 0.000001 ? 0 : v / step;
  // Rounds to the nearest whole number of steps and allows 0.001 of floating-point error. With a
  // step of 0.1, 0.3 lots give q near 3 and n = 3, which passes; 0.15 lots give q = 1.5 and n = 2,
  // which fails. A step of practically 0 gives q = 0 and n = 0, so the step test always passes.
  const int n = int(q + 0.501);
  if (!(q - 0.001 < n && n < q + 0.001)) ok = false;
  // The range is tested only after the step has passed, so rangeText is written for a range
  // failure alone. On a step failure it keeps what the caller put there.
  if (ok && (v < 0.0001 || v < minimum - 0.00001 || v > maximum + 0.00001)) {
    ok = false;
    if (rangeText) *rangeText = FormatString(u"%s(%.2f-%.2f)", DlgOddInputsText(40409), minimum, maximum);
  }
  if (!ok && show)
    ShowOwnedBox(FormatString(DlgOddInputsText(31006).GetString(), minimum, maximum, step), DlgOddInputsText(31018), 0,
                 &m_editLots);
  return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------- modes

void CDlgOdd::SwitchMode(BOOL pending) {
  // The mode is fixed while an order is being modified or a submission is under way.
  if (m_bModify || m_nSubmitState != 0) return;
  m_bPending = pending ? 1 : 0;
  // Must come before ApplyOrderInfo, because in market mode it writes the maximum band into the
  // price edit and would wipe out the saved one.
  SetPriceEditLimits();
  LayoutControls();
  if (!m_bPending) {
    ApplyOrderInfo(TRUE, FALSE);
    SetStopEditLimits();
    if (m_bStopLoss) FillStopEdits(1, 0);
    if (m_bTakeProfit) FillStopEdits(0, 1);
    if (m_bBuy) OnBuySelected();
    else OnSellSelected();
    MarketItem item;
    // The store's current market prices are passed through OnQuote like an arriving quote, so the
    // market view need not wait for the next one. The item's buy price is the ask and its sell
    // price the bid.
    if (DlgOddInputsStore().GetMarketOfSymbol(m_strSymbol, &item)) {
      QuoteNotice quote;
      quote.symbol = m_strSymbol;
      quote.ask = item.buyPrice;
      quote.bid = item.sellPrice;
      quote.last = item.last;
      OnQuote(quote, m_strSymbol);
    }
  } else {
    ApplyOrderInfo(FALSE, FALSE);
    SetDefaultPendingPrice();
    // Pending mode starts with kind 0 for a buy and 1 for a sell, so the direction chosen in
    // market mode carries over. The radio's handler is then called directly for the same side.
    m_nPendingKind = m_bBuy ? 0 : 1;
    m_radioPending[m_nPendingKind].SetCheck(TRUE);
    OnPendingTypeRadio(m_bBuy ? 0x4E5 : 0x4E6);
    UpdatePendingProfitTexts();
  }
  RefreshControls();
  UpdateConfirmButtonImages();
  Invalidate(FALSE);
}

// ---------------------------------------------------------------- the pending price band

BOOL CDlgOdd::CheckPendingPriceRange(CString* text) {
  double ask = 0, bid = 0, dmin = 0, dmax = 0;
  int digits = 2;
  // The band is symmetrical around a reference price: the ask for buy kinds, the bid for sell
  // kinds. Distances from dmin to dmax are allowed on either side, whatever the kind.
  GetPendingBandInputs(&ask, &bid, &digits, &dmin, &dmax);
  const bool buy = m_nPendingKind == 0 || m_nPendingKind == 2;
  const double r = buy ? ask : bid;
  // A tenth of the last displayed digit, for example 0.001 with two digits, so that a price
  // exactly on a limit is not refused because of floating-point error.
  const double e = std::pow(10.0, -(digits + 1));
  const double p = EditValue(m_editPrice);
  // With r = 100, dmin = 1 and dmax = 10, prices from 90 to 99 and from 101 to 110 pass, while
  // 99.5 is too close to the market and 111 too far away.
  const bool inBelow = r - dmax - e <= p && p <= r - dmin + e;
  const bool inAbove = r + dmin - e <= p && p <= r + dmax + e;
  const bool ok = p >= 0.00001 && (inBelow || inAbove);
  // The pattern is built in two passes, since the number of decimals varies. With two digits the
  // doubled percent signs leave "%s", a line break and "(%.2f - %.2f)" twice, which the next call
  // fills in.
  const CString pattern = FormatString(u"%%s\n(%%.%df - %%.%df)\n(%%.%df - %%.%df)", digits, digits, digits, digits);
  // The band below the market ends at the product's smallest price, never at or below zero.
  const double floor = std::max(r - dmax, std::pow(10.0, -digits));
  const CString lead = LanguageText(u"挂单价格可输入范围", u"掛單價格可輸入範圍", u"Pending order price range");
  // The hint is rebuilt on every call, whether or not the price passes. Buys list the band above
  // the market first and sells the band below, so the arguments change places with the side.
  m_strRangeHint = buy ? FormatString(pattern.GetString(), lead, r + dmin, r + dmax, floor, r - dmin)
                       : FormatString(pattern.GetString(), lead, floor, r - dmin, r + dmin, r + dmax);
  if (text) *text = m_strRangeHint;
  return ok ? TRUE : FALSE;
}
