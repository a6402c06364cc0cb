/*
 * Runs the trading panel for one product: title, last price with its change, sell and buy buttons,
 * volume and range inputs, preset volumes and a small quote table. SetProduct and UpdateData copy
 * the stored quote into m_quote, and the button texts and drawing code work from that copy. The
 * trade mode kept in CTradeData decides what a press on sell or buy does: mode 0 opens the order
 * dialog, mode 1 orders at price on a click, mode 2 on a double click. Create must come before
 * Layout, which needs the screen stored there and fills the rectangles that drawing and hit
 * testing read.
 */
#include "chartwnd/TradeWndEx.h"

#include <algorithm>
#include <cmath>

#include "chartwnd/ChartOrderOpener.h"
#include "chartwnd/ChartQuotePort.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/RefusedInput.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/EnvironmentFiles.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/LoginBusy.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/CrtNumbers.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeDataReader.h"

namespace {

constexpr int kTradeWndExBackgroundEntry = 82, kBandEntry = 86, kTradeWndExFrameEntry = 166, kTradeWndExTitleEntry = 158, kTradeWndExLabelEntry = 159,
              kModeTextEntry = 160, kPlainValueEntry = 161, kLevelEntry = 174, kRiseEntry = 172, kFallEntry = 173;
// Indexed by trade mode 0, 1 and 2; a mode outside that range is shown with the text of mode 0.
constexpr int kModeTexts[3] = {64000, 64006, 64003};
constexpr int kSellLabel = 23561, kBuyLabel = 23558, kLotLabel = 64009;
constexpr int kRangeLabel = 61521;  // the range box's name when it refused a key
constexpr int kPresetPngLight = 586, kPresetPngDark = 637, kModePng = 585;
// Four ids for direction 1, then four for direction 2. Inside each four, the pair for a nonzero
// theme comes first, and inside a pair the id for a nonzero colour mode. ArrowResource computes an
// index from this order, so it must not be rearranged.
constexpr int kArrowIds[8] = {5644, 588, 709, 707, 5646, 587, 710, 708};
// Starting captions for hidden buttons; LoadDefaults writes the product's own volumes over them.
// Create reads this array up to kPresetCount, so the two sizes must stay in step.
constexpr const char16_t* kPresetTexts[8] = {u"0.05", u"0.1", u"0.5", u"1", u"2", u"5", u"10", u"20"};
constexpr int kNotAllowedText = 65734;  // no range for the account kind or the product: it may not be traded on it

// A positive height asks GDI for the cell height, internal leading included; a negative one would
// ask for the character height and give larger text.
void TradeWndExMakeFont(CFont& font, int height, int weight) {
  font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FF_SWISS, u"宋体");
}

// The caller owns the returned image. If the loader leaves the pointer unset, the result is empty,
// so users of the image have to cope with null.
std::unique_ptr<Gdiplus::Image> LoadPng(int id) {
  Gdiplus::Image* image = nullptr;
  LoadPngResource(UINT(id), &image);
  return std::unique_ptr<Gdiplus::Image>(image);
}

// Every text of the panel lies in a box of fixed width: a price of many decimals is drawn whole,
// in a smaller font, rather than cut at the box's edges.
void DrawTextIn(CDC* dc, CFont* font, COLORREF colour, const CString& text, CRect rc, UINT format) {
  CFont* old = dc->SelectObject(font);
  dc->SetTextColor(colour);
  DrawTextFitted(dc, text, rc, format);
  // The font is put back but the text colour is not, so each drawing step sets its own colour
  // first.
  dc->SelectObject(old);
}

CString PriceText(int decimals, float value) {
  CString out;
  FormatFloatOrDash(out, decimals, value, false);
  return out;
}

}  // namespace

CTradeWndEx::CTradeWndEx() {
  TradeWndExMakeFont(m_fontTitle, 25, FW_BOLD);
  TradeWndExMakeFont(m_fontLast, 22, FW_BOLD);
  TradeWndExMakeFont(m_fontLabel, 12, FW_NORMAL);
  TradeWndExMakeFont(m_fontEdit, 13, FW_NORMAL);
  TradeWndExMakeFont(m_fontPrice, 16, FW_NORMAL);
  TradeWndExMakeFont(m_fontTable, 12, FW_BOLD);
  // Arrows for both themes and both colour modes are loaded once here; Arrow picks among them at
  // paint time, so a theme change needs no reload.
  for (int i = 0; i < 8; ++i) m_arrows[i] = LoadPng(kArrowIds[i]);
  m_spinUp.LoadBitmap(690);
  m_spinDown.LoadBitmap(689);
}

CTradeWndEx::~CTradeWndEx() {
  // The handle is null for an edit that was never created, for instance when the panel is
  // destroyed without Create having run.
  for (CTradeEdit2* edit : {&m_editVolume, &m_editRange})
    if (edit->m_hWnd) edit->DestroyWindow();
  // The buttons only borrow images owned by m_presetImage and m_modeImage. Clearing the pointers
  // first means no button holds a freed image, whatever order the members are destroyed in.
  for (CPriceButtonEx& b : m_presets) b.m_pImage = nullptr;
  m_btnMode.m_pImage = nullptr;
}

// Read from the store at each call and not cached, so a mode changed by another window takes
// effect at the next use here.
int CTradeWndEx::CurrentTradeMode() { return CTradeData::GetInstance()->GetTradeSettings().TradeMode; }

// The trade store is searched by name, so the numeric code is unpacked first. The result is null
// without a product or a matching entry, and the entry's symbol can be null too; callers check
// both.
const ProductEntry* CTradeWndEx::Product() const {
  if (!m_bHasProduct) return nullptr;
  return CTradeData::GetInstance()->FindProductByName(UnpackCode3(DWORD(m_nProductId)));
}

void CTradeWndEx::Redraw() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

// Registers the children with provisional rectangles. The buttons start hidden, and Layout gives
// them their real places and shows them.
void CTradeWndEx::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  screen->AddChild(&m_separator1, this, TRUE, RECT{0, 0, width, 3});
  screen->AddChild(&m_separator2, this, TRUE, RECT{0, 3, width, 6});
  // The tick list (m_pContent) is added and placed by the view, once, below the panel.

  m_presetImage = LoadPng(kPresetPngLight);
  for (int i = 0; i < kPresetCount; ++i) {
    CPriceButtonEx& preset = m_presets[i];
    preset.m_nId = kFirstPresetId + i;
    preset.m_pHandler = this;
    preset.m_strText = kPresetTexts[i];
    // A borrowed pointer: whoever replaces m_presetImage must hand the new image to each preset
    // before the next paint, as ApplySkin does.
    preset.m_pImage = m_presetImage.get();
    preset.m_nFrameCount = 3;
    preset.m_pFont = &m_fontLabel;
    screen->AddChild(&preset, this, FALSE, RECT{0, 0, 33, 14});
  }

  const DWORD style = WS_CHILD | WS_VISIBLE;
  m_editVolume.Create(style, RECT{110, 120, 160, 136}, screen, kVolumeEditId);
  m_editRange.Create(style, RECT{233, 120, 283, 136}, screen, kRangeEditId);
  for (CTradeEdit2* edit : {&m_editVolume, &m_editRange}) edit->SetFont(&m_fontEdit);
  m_editVolume.SetWindowTextW(u"0.05");
  screen->AddChildControl(this, &m_editVolume, kVolumeEditId, TRUE, RECT{110, 120, 160, 136});
  screen->AddChildControl(this, &m_editRange, kRangeEditId, TRUE, RECT{233, 120, 283, 136});

  const int mode = CurrentTradeMode();
  const CString modeText = LoadTextRes(UINT(kModeTexts[mode >= 0 && mode <= 2 ? mode : 0]));
  for (CPriceButtonEx* b : {&m_btnSell, &m_btnBuy}) {
    b->m_nId = b == &m_btnSell ? kSellId : kBuyId;
    b->m_pHandler = this;
    b->m_pFont = &m_fontPrice;
    b->m_bPriceText = TRUE;
    b->m_nPriceLayout = b == &m_btnSell ? 0 : 1;
    if (mode == 1 || mode == 2) b->m_strTipText = modeText;
    screen->AddChild(b, this, FALSE, RECT{0, 0, 10, 10});
  }
  m_modeImage = LoadPng(kModePng);
  m_btnMode.m_nId = kModeId;
  m_btnMode.m_pHandler = this;
  m_btnMode.m_pFont = &m_fontLabel;
  m_btnMode.m_pImage = m_modeImage.get();
  m_btnMode.m_nFrameCount = 2;
  m_btnMode.m_strText = modeText;
  m_btnMode.m_clrText = PalettePort().GetColor(kModeTextEntry);
  screen->AddChild(&m_btnMode, this, FALSE, RECT{0, 0, 66, 20});
}

void CTradeWndEx::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  Layout();
}

// Recomputes the rectangles in panel coordinates and moves the children to them. It has to run
// after a size change, because drawing and the spin hit test use the stored rectangles.
void CTradeWndEx::Layout() {
  if (!m_pScreen) return;
  const int w = m_nWidth, h = m_nHeight;
  m_pScreen->MoveChild(&m_separator1, RECT{0, 165, w, 166});
  m_pScreen->MoveChild(&m_separator2, RECT{0, h - 1, w, h});
  // With a width of 300, a is 122: the last price spans 10 to 122, the arrow 124 to 137, the
  // change 150 to 210 and the ratio 215 to 265.
  const int a = (w - 25) / 2 - 15;
  m_rcLast = CRect(10, 40, a, 65);
  m_rcArrow = CRect(a + 2, 42, a + 15, 62);
  m_rcChange = CRect(w / 2, 40, w / 2 + 60, 65);
  m_rcRatio = CRect(w / 2 + 65, 40, w / 2 + 115, 65);
  // A width of 300 gives b = 142, so sell spans 5 to 147 and buy 153 to 295, leaving a gap of 6.
  const int b = (w - 15) / 2;
  m_pScreen->MoveChild(&m_btnSell, RECT{5, 70, b + 5, 108});
  m_pScreen->MoveChild(&m_btnBuy, RECT{w - b - 5, 70, w - 5, 108});
  m_pScreen->MoveChild(&m_btnMode, RECT{6, 117, 72, 137});
  for (CPriceButtonEx* button : {&m_btnSell, &m_btnBuy, &m_btnMode}) m_pScreen->ShowChild(button, TRUE);
  m_rcVolumeLabel = CRect(77, 117, 107, 137);
  m_rcVolumeEdit = CRect(110, 120, 160, 136);
  // The two spin halves share the edit's 16 pixels of height and touch its right edge. They are
  // painted areas, not child windows.
  m_rcSpinUp = CRect(160, 120, 172, 128);
  m_rcSpinDown = CRect(160, 128, 172, 136);
  m_rcRangeEdit = CRect(233, 120, 283, 136);
  // The edits are real windows: the screen places them from the panel's origin and shows them
  // only while the panel and all its parents show.
  m_pScreen->MoveChildControl(this, &m_editVolume, m_rcVolumeEdit);
  m_pScreen->MoveChildControl(this, &m_editRange, m_rcRangeEdit);
  // Eight equal columns with 3 pixels between them: a width of 300 gives c = 33, so the presets
  // start at 5, 41, 77 and so on, and the last ends at 290.
  const int c = (w - 10) / 8 - 3;
  for (int i = 0; i < kPresetCount; ++i) {
    const int x = 5 + i * (c + 3);
    m_rcPresets[i] = CRect(x, 145, x + c, 159);
    m_pScreen->MoveChild(&m_presets[i], m_rcPresets[i]);
    m_pScreen->ShowChild(&m_presets[i], i < m_nPresetCount);
  }
  // Rows start at 168, 188 and 208, with the expiry row following at 228. Columns alternate label
  // and value; DrawInfoTable may shift copies of these cells but leaves the stored ones alone.
  for (int r = 0; r < 3; ++r) {
    const int y = 168 + 20 * r;
    m_rcTable[r][0] = CRect(5, y, 55, y + 20);
    m_rcTable[r][1] = CRect(60, y, 150, y + 20);
    m_rcTable[r][2] = CRect(150, y, 200, y + 20);
    m_rcTable[r][3] = CRect(200, y, 290, y + 20);
  }
  m_rcExpiryLabel = CRect(5, 228, 55, 248);
  // The expiry text reaches to 10 pixels short of the panel's right edge.
  m_rcExpiryText = CRect(60, 228, w - 10, 248);
}

// --- data

void CTradeWndEx::SetProduct(int productId) {
  SetActive(TRUE);
  m_nProductId = productId;
  m_bHasProduct = TRUE;
  // The digits must be set before the button prices are formatted, since UpdatePriceButtons uses
  // them.
  m_nDecimals = ChartQuotePort().GetSymbolDigits(productId);
  UpdateModeButton();
  RefreshQuote(TRUE);
  LoadSymbolInfo();
  LoadDefaults();
  // Comes after the quote and the symbol data are loaded, so the repainted buttons have the new
  // prices, digits and font size.
  UpdatePriceButtons();
  UpdateModeState();
  Redraw();
}

void CTradeWndEx::SetActive(BOOL) {
  m_bActive = TRUE;
  if (!m_bHasProduct) return;
  RefreshQuote(TRUE);
  UpdatePriceButtons();
  Redraw();
}

void CTradeWndEx::UpdateData(int id) {
  // An id of -1 addresses whatever product is shown; an update for another product is ignored.
  if (!m_bHasProduct || (id != -1 && id != m_nProductId)) return;
  RefreshQuote(FALSE);
  UpdatePriceButtons();
  Redraw();
}

// Overwrites m_quote with the stored quote. On failure, or while the panel is inactive, it clears
// the valid flag, which makes the drawing code leave out the head prices and show table prices as
// missing.
BOOL CTradeWndEx::RefreshQuote(BOOL newRequest) {
  if (!m_bActive) {
    m_quote.valid = 0;
    return FALSE;
  }
  if (newRequest) m_nRequestId = ChartQuotePort().NextRequestId();
  // The old prices must be saved before GetOneMarket overwrites them, because UpdatePriceButtons
  // compares the two reads to find the direction of the move. An invalid quote leaves the earlier
  // saved prices in place.
  if (m_quote.valid) {
    m_fPreviousBuy = m_quote.buyPrice;
    m_fPreviousSell = m_quote.sellPrice;
  }
  // The panel reads the stored quote; the view beside it keeps the product subscribed.
  RequestSlot slot;
  if (!ChartQuotePort().GetOneMarket(m_nProductId, &m_quote, &slot, false)) {
    m_quote.valid = 0;
    return FALSE;
  }
  return TRUE;
}

// Picks one of two neighbouring bitmaps. With a nonzero theme and colour mode a rise gives 682 and
// a fall 683; colour mode 0 swaps them. Zero means the price did not move.
int CTradeWndEx::GetPriceBitmap(float current, float previous) const {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  const int base = habit->m_nTheme ? 682 : 702;
  const bool redUp = habit->m_nUpDownColorMode != 0;
  if (current > previous) return base + (redUp ? 0 : 1);
  if (current < previous) return base + (redUp ? 1 : 0);
  return 0;
}

void CTradeWndEx::UpdatePriceButtons() {
  if (!m_quote.valid) {
    m_btnSell.m_strText.Empty();
    m_btnBuy.m_strText.Empty();
  } else {
    m_btnSell.m_strText = LoadTextRes(kSellLabel) + PriceText(m_nDecimals, m_quote.sellPrice);
    m_btnBuy.m_strText = LoadTextRes(kBuyLabel) + PriceText(m_nDecimals, m_quote.buyPrice);
    const struct {
      CPriceButtonEx* button;
      float current, previous;
    } moves[] = {{&m_btnSell, m_quote.sellPrice, m_fPreviousSell}, {&m_btnBuy, m_quote.buyPrice, m_fPreviousBuy}};
    for (const auto& m : moves) {
      const int id = GetPriceBitmap(m.current, m.previous);
      if (!id) continue;  // no move keeps the bitmap
      // A CBitmap must let go of its old handle before LoadBitmap attaches a new one, or the old
      // bitmap would leak.
      m.button->m_bitmap.DeleteObject();
      m.button->m_bitmap.LoadBitmap(UINT(id));
    }
  }
  m_btnSell.m_bPriceText = m_btnBuy.m_bPriceText = TRUE;
  if (m_pScreen) {
    m_pScreen->InvalidateChild(0, &m_btnSell, nullptr);
    m_pScreen->InvalidateChild(0, &m_btnBuy, nullptr);
  }
}

void CTradeWndEx::LoadSymbolInfo() {
  CodeDictItem entry;
  const ProductEntry* product = Product();
  if (!ChartQuotePort().GetOneDict(m_nProductId, &entry) || !product || !product->symbol) {
    m_strMargin1.Empty();
    m_strMargin2.Empty();
    return;
  }
  const VRM2_DATA_SYMBOL& s = *product->symbol;
  // Formatted here once per product; DrawInfoTable draws the two texts unchanged in its third row.
  m_strMargin1 = FormatString(u"%.2f%%", s.buyRate);
  m_strMargin2 = FormatString(u"%.2f%%", s.saleRate);
  m_dVolumeStep = s.volumeStep;
  m_dVolumeMin = s.minVolume;
  m_dVolumeMax = s.maxVolume;
  // A stored range of 0 counts as 1, the same rule LoadDefaults applies to its limit.
  m_nRangeLimit = s.uRange_ ? int(s.uRange_) : 1;
  // Trade products show their price in the larger font.
  const BOOL medium = IsTradableQuoteCode(m_nProductId) ? TRUE : FALSE;
  m_btnSell.m_bMediumPriceFont = m_btnBuy.m_bMediumPriceFont = medium;
}

// Resets the count, values and visibility. Captions stay, because LoadDefaults rewrites each one
// before its button is shown again.
void CTradeWndEx::ClearPresets() {
  m_nPresetCount = 0;
  for (int i = 0; i < kPresetCount; ++i) {
    m_presetValues[i] = 0;
    if (m_pScreen) m_pScreen->ShowChild(&m_presets[i], FALSE);
  }
}

void CTradeWndEx::LoadDefaults() {
  const ProductEntry* product = Product();
  if (!product || !product->symbol) return;
  const VRM2_DATA_SYMBOL& s = *product->symbol;
  // These start at zero, which stands for no saved value: the range then falls back to the
  // product's limit and the volume to its minimum.
  int band = 0, pips = 0;
  double lots = 0;
  LoadOrderInfo(AfterLastSlash(s.Name), band, lots, pips);
  const int limit = s.uRange_ ? int(s.uRange_) : 1;
  // With a limit of 50, a saved band of 30 gives 30, a band of 80 is cut to 50, and a band of 0
  // gives 50.
  const int range = band != 0 ? std::min(limit, band) : limit;
  // A saved volume below the product's minimum is raised to it: 0.01 with a minimum of 0.1 is
  // shown as 0.10.
  const double volume = std::max(lots, s.minVolume);

  m_editVolume.m_dMinimum = 0;
  m_editVolume.m_dMaximum = s.maxVolume;
  m_editVolume.m_nDecimals = 2;
  m_editVolume.m_bAllowPoint = TRUE;
  m_editVolume.SetWindowTextW(FormatString(u"%.2f", volume));
  m_editRange.m_dMinimum = 0;
  m_editRange.m_dMaximum = limit;
  m_editRange.m_nDecimals = 0;
  m_editRange.m_bAllowPoint = FALSE;
  m_editRange.SetWindowTextW(FormatString(u"%d", range));

  ClearPresets();
  const COLORREF colour = PalettePort().GetColor(kModeTextEntry);
  for (double lot : s.volumeList) {
    // Volumes beyond the number of buttons are dropped, which also keeps both arrays within
    // bounds.
    if (m_nPresetCount == kPresetCount) break;
    CPriceButtonEx& preset = m_presets[m_nPresetCount];
    m_presetValues[m_nPresetCount] = lot;
    CString text = FormatString(u"%.2f", lot);
    // Whole volumes lose their decimals: 1.00 becomes 1 and 10.00 becomes 10, while 0.50 keeps
    // both because it does not end in 00.
    if (text.GetLength() >= 3 && text.Mid(text.GetLength() - 2) == u"00") text = text.Left(text.GetLength() - 3);
    preset.m_strText = text;
    preset.m_clrText = colour;
    ++m_nPresetCount;
  }
  // Needed here as well as in Layout, because SetProduct does not call Layout and the new product
  // may have another number of presets.
  if (m_pScreen)
    for (int i = 0; i < kPresetCount; ++i) m_pScreen->ShowChild(&m_presets[i], i < m_nPresetCount);
}

void CTradeWndEx::OnSymbolsChanged(int groupId) {
  const ProductEntry* product = Product();
  if (!product || !product->symbol || int(product->symbol->Groupid) != groupId) return;
  const int limit = product->symbol->uRange_;
  CString text;
  m_editRange.GetWindowText(text);
  // A typed range is lowered but not raised: with a limit of 30, 50 becomes 30 and 20 stays.
  if (_wtof(text) > limit) m_editRange.SetWindowTextW(FormatString(u"%d", limit));
}

void CTradeWndEx::RefreshExpiryText(int mode) {
  m_nExpiryMode = mode;
  const ProductEntry* product = Product();
  m_strExpiry.Empty();
  // Both times must be nonzero; otherwise the text stays empty and DrawExpiry shows the label with
  // nothing after it.
  if (product && product->symbol && product->symbol->endtime != 0 && product->symbol->starttime != 0)
    m_strExpiry = FormatZoneTime(product->symbol->endtime);
  Redraw();
}

// --- modes

void CTradeWndEx::UpdateModeButton() {
  const int mode = CurrentTradeMode();
  const int m = mode >= 0 && mode <= 2 ? mode : 0;
  m_btnMode.m_strText = LoadTextRes(UINT(kModeTexts[m]));
  m_btnMode.m_clrText = PalettePort().GetColor(kModeTextEntry);
  // In mode 0 the sell and buy buttons carry no tip; in the other modes the tip names the mode
  // that makes them order at price.
  const CString tip = m == 0 ? CString() : m_btnMode.m_strText;
  m_btnSell.m_strTipText = m_btnBuy.m_strTipText = tip;
  if (m_pScreen) m_pScreen->InvalidateChild(0, &m_btnMode, nullptr);
}

// Mode 0 passes no volume to the order dialog, so the volume edit and the presets are disabled in
// it. StepVolume checks the edit's state, so the spin arrows follow.
void CTradeWndEx::UpdateModeState() {
  const BOOL enabled = CurrentTradeMode() != 0;
  if (m_editVolume.m_hWnd) m_editVolume.EnableWindow(enabled);
  for (CPriceButtonEx& preset : m_presets) {
    preset.m_bEnabled = enabled;
    if (m_pScreen) m_pScreen->InvalidateChild(0, &preset, nullptr);
  }
  Redraw();
}

void CTradeWndEx::ShowMode(int mode) {
  // The settings are read fresh: only TradeMode changes, whatever another window changed.
  CTradeData* store = CTradeData::GetInstance();
  TradeSettings settings = store->GetTradeSettings();
  settings.TradeMode = mode;
  store->SetTradeSettings(settings);
  store->SaveTradeSetting();
  // Both updates read the mode back from the store, so the settings have to be written before
  // them.
  UpdateModeButton();
  UpdateModeState();
  Redraw();
}

// Goes from 0 to 2, from 2 to 1, and from anything else back to 0.
void CTradeWndEx::CycleTradeMode() {
  const int mode = CurrentTradeMode();
  ShowMode(mode == 0 ? 2 : mode == 2 ? 1 : 0);
}

// Returns true once the user has been told about refused input, and the caller must then give up
// the order. The range box is included only when the order takes its range from that box.
bool CTradeWndEx::TellRefusedInput(bool withRange) {
  std::vector<HWND> boxes{m_editVolume.m_hWnd};
  if (withRange) boxes.push_back(m_editRange.m_hWnd);
  const auto nameOf = [this](HWND box) { return LoadTextRes(box == m_editRange.m_hWnd ? kRangeLabel : kLotLabel); };
  CString words;
  const HWND box = TakeRefusedInput(boxes, nameOf, &words);
  if (!box) return false;
  ShowMessageBox(words, MB_OK, nullptr);
  // The message box runs its own message loop, so the edit may have been destroyed by the time it
  // closes.
  if (::IsWindow(box)) ::SetFocus(box);
  return true;
}

void CTradeWndEx::TradeByMode(bool buy) {
  const int direction = buy ? 0 : 1;
  switch (CurrentTradeMode()) {
    case 0:
      CCurrentUser::GetInstance();
      ChartOrderOpener().OpenOrderDialog(m_nProductId, direction, 0);
      break;
    case 1: {
      const ProductEntry* product = Product();
      const VRM2_ACCOUNT_INFO account = CTradeData::GetInstance()->GetCurrentAccount();
      // Stays -1 when there is no product or symbol or the account status is not listed below, and
      // the order then ends with a message. A stored range of 0 still goes on.
      int range = -1;
      if (product && product->symbol) {
        switch (account.Status) {
          case 0: range = product->symbol->uRange_; break;
          case 4: range = product->symbol->uRangeKind4; break;
          case 2: range = product->symbol->uRangeKind2; break;
          default: break;
        }
      }
      if (range < 0) {
        // No slippage range for this account or product: nothing is sent.
        ShowMessageBox(LoadTextRes(kNotAllowedText), MB_OK, nullptr);
        return;
      }
      // Has to come before the volume is read for the order. The range box is left out because the
      // range here comes from the symbol.
      if (TellRefusedInput(false)) return;
      CCurrentUser::GetInstance();
      ChartOrderOpener().OpenOrderDialogAtPrice(m_nProductId, direction, range, m_editVolume.GetValue());
      break;
    }
    // Mode 2 ends here: a single click does nothing, and DoubleClickTrade sends the order.
    default:
      break;
  }
}

// Orders in mode 2 only. Both boxes are checked because both the typed range and the typed volume
// go into the order.
void CTradeWndEx::DoubleClickTrade(bool buy) {
  if (CurrentTradeMode() != 2) return;
  if (TellRefusedInput(true)) return;
  CCurrentUser::GetInstance();
  ChartOrderOpener().OpenOrderDialogAtPrice(m_nProductId, buy ? 0 : 1, int(m_editRange.GetValue()),
                                           m_editVolume.GetValue());
}

void CTradeWndEx::StepVolume(bool up) {
  if (!m_editVolume.m_hWnd || !m_editVolume.IsWindowEnabled()) return;
  if (up) {
    m_editVolume.AddValue(m_dVolumeStep);
    return;
  }
  const double value = m_editVolume.GetValue();
  // Compared with a tolerance because the volume is a parsed double; at the minimum there is
  // nothing left to take off.
  if (std::fabs(value - m_dVolumeMin) < 0.001) return;
  // Stops a step from going below the minimum. With minimum and step both 0.1, 0.15 is set to
  // 0.10, while 0.20 takes a normal step; the 0.0001 keeps rounding noise from making that exact
  // landing look too low. A volume already under the minimum is raised to it.
  if (m_dVolumeMin > value - m_dVolumeStep + 0.0001)
    m_editVolume.SetWindowTextW(FormatString(u"%.2f", m_dVolumeMin));
  else
    m_editVolume.MinusValue(m_dVolumeStep);
}

void CTradeWndEx::OnLButtonDown(int x, int y) {
  const POINT p{x, y};
  if (m_rcSpinUp.PtInRect(p)) StepVolume(true);
  else if (m_rcSpinDown.PtInRect(p)) StepVolume(false);
}

void CTradeWndEx::OnClick(int id) {
  if (id == kModeId) {
    // The mode cannot be changed while the login flag is 1.
    if (g_nLoginBusy == 1) return;
    const int mode = CurrentTradeMode();
    // Going from mode 1 back to 0 needs no consent. Modes 0 and 2 lead to a mode that orders at
    // price, so the disclaimer must return 1 unless the user has turned the notice off.
    if (mode == 1) {
      ShowMode(0);
    } else if (CUserUsageHabit::GetInstance()->m_nTradeNoticeOff ||
               ChartOrderOpener().ShowOneClickDisclaimer() == 1) {
      CycleTradeMode();
    }
    return;
  }
  if (id >= kFirstPresetId && id < kFirstPresetId + kPresetCount) {
    const CPriceButtonEx& preset = m_presets[id - kFirstPresetId];
    if (!preset.m_bEnabled) return;
    // Takes the volume from the caption itself, so the edit matches what the button shows: 1 is
    // written as 1.00.
    m_editVolume.SetWindowTextW(FormatString(u"%.2f", _wtof(preset.m_strText)));
    return;
  }
  if (id == kSellId || id == kBuyId) TradeByMode(id == kBuyId);
}

void CTradeWndEx::OnDblClick(int id) {
  if (id == kSellId || id == kBuyId) DoubleClickTrade(id == kBuyId);
}

void CTradeWndEx::OnLanguageChanged() {
  UpdateModeButton();
  // The buy and sell buttons hold their word with the price: rebuilt now, not at the next quote.
  UpdatePriceButtons();
  Redraw();
}

void CTradeWndEx::ApplySkin() {
  // The assignment frees the old image while the presets still point at it; the loop below must
  // give them the new pointer before anything is painted.
  m_presetImage = LoadPng(CUserUsageHabit::GetInstance()->m_nTheme ? kPresetPngLight : kPresetPngDark);
  for (CPriceButtonEx& preset : m_presets) {
    preset.m_pImage = m_presetImage.get();
    preset.m_nFrameCount = 3;
    if (m_pScreen) m_pScreen->InvalidateChild(0, &preset, nullptr);
  }
}

// --- drawing

COLORREF CTradeWndEx::CompareWithReference(float value, float reference, int* direction) const {
  const int d = DictionaryDigits(m_nProductId);
  // A tenth of the last shown digit: with 2 digits it is 0.001, so a difference of 0.0003 from
  // float rounding counts as level and one of 0.01 as a move.
  const double tolerance = std::pow(10.0, -(d + 1));
  const double diff = double(value) - double(reference);
  *direction = diff > tolerance ? 1 : diff < -tolerance ? 2 : 0;
  IPalettePort& palette = PalettePort();
  if (*direction == 0) return palette.GetColor(kLevelEntry);
  const bool redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
  // The two palette entries trade places with the colour mode, so a nonzero mode paints a rise
  // with kFallEntry.
  const int rise = redUp ? kFallEntry : kRiseEntry, fall = redUp ? kRiseEntry : kFallEntry;
  return palette.GetColor(*direction == 1 ? rise : fall);
}

// Direction 2 with theme 0 and colour mode 0 gives column 3 and index 7, which is id 708. A level
// price has no arrow and gives 0.
int CTradeWndEx::ArrowResource(int direction, int theme, int colourMode) {
  if (direction != 1 && direction != 2) return 0;
  const int column = (theme ? 0 : 2) + (colourMode != 0 ? 0 : 1);
  return kArrowIds[(direction == 1 ? 0 : 4) + column];
}

Gdiplus::Image* CTradeWndEx::Arrow(int direction) const {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  const int id = ArrowResource(direction, habit->m_nTheme, habit->m_nUpDownColorMode);
  // An id of 0 matches no entry, so a level price yields null and DrawQuoteHead paints no arrow.
  for (int i = 0; i < 8; ++i)
    if (kArrowIds[i] == id) return m_arrows[i].get();
  return nullptr;
}

void CTradeWndEx::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  IPalettePort& palette = PalettePort();
  const int w = m_nWidth;
  // The fills must come first, since the text is drawn transparently over them; the one-pixel
  // frame line goes over the top of the band for the same reason.
  dc->FillSolidRect(0, 0, w, m_nHeight, palette.GetColor(kTradeWndExBackgroundEntry));
  dc->FillSolidRect(0, 112, w, 165 - 112, palette.GetColor(kBandEntry));
  dc->FillSolidRect(0, 112, w, 1, palette.GetColor(kTradeWndExFrameEntry));
  dc->SetBkMode(TRANSPARENT);
  DrawTitle(dc);
  DrawQuoteHead(dc);
  DrawLotLabel(dc);
  DrawExpiry(dc);
  DrawInfoTable(dc);
  DrawEditFrame(dc);
}

CString CTradeWndEx::TitleText() const {
  if (!m_bHasProduct) return CString();
  CodeDictItem entry;
  if (!ChartQuotePort().GetOneDict(m_nProductId, &entry)) return CString();
  const int mode = CConfig::GetInstance()->GetSymbolNameMode();
  CString title = mode == 1 ? entry.strNameBig5 : mode == 2 ? entry.strNameEn : entry.strName;
  if (mode == 2) {
    const ProductEntry* product = Product();
    // In name mode 2, a product of type 2 shows its converted code, or the part of its trade name
    // after the last slash when the conversion fails.
    if (product && product->symbol && product->symbol->type == 2) {
      CString converted;
      title = ConvertFuturesCode(&converted, entry.strNameEn) ? converted : AfterLastSlash(product->symbol->Name);
    }
  }
  return title;
}

void CTradeWndEx::DrawTitle(CDC* dc) {
  if (!m_bHasProduct) return;
  const CString title = TitleText();
  if (title.IsEmpty()) return;
  CFont* old = dc->SelectObject(&m_fontTitle);
  UINT format = DT_SINGLELINE | DT_VCENTER;
  // Measured with the title font already selected. A title wider than the panel stays
  // left-aligned, so its start remains readable and the end is clipped.
  if (dc->GetTextExtent(title).cx <= m_nWidth) format |= DT_CENTER;
  dc->SetTextColor(PalettePort().GetColor(kTradeWndExTitleEntry));
  CRect rc(0, 0, m_nWidth, 40);
  dc->DrawText(title, &rc, format);
  dc->SelectObject(old);
}

CString CTradeWndEx::HeadPriceText() const {
  return m_bHasProduct && m_quote.valid ? PriceText(m_nDecimals, m_quote.last) : CString();
}

void CTradeWndEx::DrawQuoteHead(CDC* dc) {
  if (!m_bHasProduct || !m_quote.valid) return;
  int direction = 0;
  // One comparison with the previous close sets the colour of price, change and ratio and also
  // picks the arrow, so the four agree.
  const COLORREF colour = CompareWithReference(m_quote.last, m_quote.prevClose, &direction);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  DrawTextIn(dc, &m_fontLast, colour, HeadPriceText(), m_rcLast, format);
  if (Gdiplus::Image* arrow = Arrow(direction))
    DrawImageStretched(dc, arrow, m_rcArrow.left, m_rcArrow.top, m_rcArrow.right, m_rcArrow.bottom);

  CString change = u"---";
  if (!IsNoValue(m_quote.change)) {
    double v = m_quote.change;
    // Turns float noise around zero into a true zero, which would otherwise print as -0.00 when
    // slightly negative.
    if (v > -1e-8 && v < 1e-8) v = 0;
    // Builds the format first: with 2 decimals the doubled percent sign collapses and the result
    // is %0.2f, which the next line applies to the change.
    const CString f = FormatString(u"%%0.%df", m_nDecimals);
    change = FormatString(f.GetString(), v);
  }
  // The change and the ratio use the table's 12-pixel bold font.
  DrawTextIn(dc, &m_fontTable, colour, change, m_rcChange, format);
  // The field is a fraction, so 100 makes it a percentage. The small addition lifts values just
  // under a rounding step: 1.23495 becomes 1.23505 and is shown as 1.24.
  const double ratio = double(QuoteField(m_quote, 16)) * 100 + 1e-4;
  DrawTextIn(dc, &m_fontTable, colour, FormatString(u"%0.2f", ratio) + u"%", m_rcRatio, format);
}

void CTradeWndEx::DrawLotLabel(CDC* dc) {
  DrawTextIn(dc, &m_fontLabel, PalettePort().GetColor(kTradeWndExLabelEntry), LoadTextRes(kLotLabel), m_rcVolumeLabel,
             DT_SINGLELINE | DT_VCENTER);
}

void CTradeWndEx::DrawExpiry(CDC* dc) {
  if (m_nExpiryMode == 0) return;
  const COLORREF colour = PalettePort().GetColor(kTradeWndExLabelEntry);
  DrawTextIn(dc, &m_fontTable, colour, LanguageText(u"到期时间", u"到期時間", u"Expires"), m_rcExpiryLabel,
             DT_SINGLELINE | DT_VCENTER);
  DrawTextIn(dc, &m_fontTable, colour, m_strExpiry, m_rcExpiryText, DT_SINGLELINE | DT_VCENTER);
}

void CTradeWndEx::DrawInfoTable(CDC* dc) {
  IPalettePort& palette = PalettePort();
  const COLORREF label = palette.GetColor(kTradeWndExLabelEntry), plain = palette.GetColor(kPlainValueEntry);
  const bool valid = m_quote.valid != 0;
  // Without a valid quote the prices and the close all become the same missing value, so they
  // compare as level and the table keeps its shape.
  const float close = valid ? m_quote.prevClose : NoValueFloat;
  auto price = [&](float v, COLORREF* colour) {
    const float value = valid ? v : NoValueFloat;
    int direction = 0;
    *colour = CompareWithReference(value, close, &direction);
    return PriceText(m_nDecimals, value);
  };
  struct Cell {
    CString text;
    COLORREF colour;
  };
  COLORREF high = 0, open = 0, low = 0;
  // These calls also fill in the three colours, so they must run before the rows copy them.
  const CString highText = price(m_quote.high, &high), openText = price(m_quote.open, &open),
                lowText = price(m_quote.low, &low);
  const Cell rows[3][4] = {
      {{LoadTextRes(7135), label}, {highText, high}, {LoadTextRes(7132), label}, {openText, open}},
      {{LoadTextRes(7138), label}, {lowText, low}, {LoadTextRes(7141), label}, {PriceText(m_nDecimals, close), plain}},
      {{LoadLangString(315), label}, {m_strMargin1, plain}, {LoadLangString(314), label}, {m_strMargin2, plain}},
  };
  // A label column is as wide as its widest label ("Short Swap" is wider than "空头利息"); its
  // value column starts after it.
  int shift[2] = {0, 0};
  // Widths depend on the selected font, so the labels are measured with the one they are drawn in.
  CFont* old = dc->SelectObject(&m_fontTable);
  for (int r = 0; r < 3; ++r)
    for (int pair = 0; pair < 2; ++pair) {
      const CRect& cell = m_rcTable[r][pair * 2];
      // A label 62 pixels wide in a column of 50 needs 16 more, counting 4 pixels of space; a
      // label that fits gives zero or less and shifts nothing.
      const int need = int(dc->GetTextExtent(rows[r][pair * 2].text).cx) + 4 - cell.Width();
      shift[pair] = std::max(shift[pair], need);
    }
  dc->SelectObject(old);
  // Everything right of a widened label moves by its widening.
  const int moved[4] = {0, shift[0], shift[0], shift[0] + shift[1]};
  const int widened[4] = {shift[0], 0, shift[1], 0};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      CRect rc = m_rcTable[r][k];
      rc.OffsetRect(moved[k], 0);
      // The right edge stops 2 pixels short of the panel, but never left of the cell's own start,
      // so a cell pushed too far becomes empty instead of inverted.
      rc.right = std::min(LONG(rc.right + widened[k]), LONG(std::max(m_nWidth - 2, int(rc.left))));
      DrawTextIn(dc, &m_fontTable, rows[r][k].colour, rows[r][k].text, rc, DT_SINGLELINE | DT_VCENTER);
    }
}

void CTradeWndEx::DrawEditFrame(CDC* dc) {
  if (!m_editVolume.m_hWnd || !m_editVolume.IsWindowVisible()) return;
  const bool enabled = m_editVolume.IsWindowEnabled() != FALSE;
  // Drawn one pixel outside the edit and far enough right to enclose the spin arrows: an edit from
  // 110 to 160 gives a frame from 109 to 174, around arrows ending at 172.
  CRect frame(m_rcVolumeEdit.left - 1, m_rcVolumeEdit.top - 1, m_rcVolumeEdit.right + 1 + 13, m_rcVolumeEdit.bottom + 1);
  CBrush brush(enabled ? COLORREF(0xFFFFFF) : COLORREF(0xC8D0D4));
  CPen pen(PS_SOLID, 1, COLORREF(0x994101));
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(&frame);
  // The pen and brush are local objects and must be out of the DC before their destructors delete
  // them.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  // Each spin bitmap holds the enabled and the disabled arrow side by side.
  for (auto [bitmap, rc] : {std::pair<CBitmap*, CRect>{&m_spinUp, m_rcSpinUp}, {&m_spinDown, m_rcSpinDown}}) {
    if (!bitmap->m_hObject) continue;
    BITMAP info{};
    bitmap->GetObject(sizeof(info), &info);
    const int half = info.bmWidth / 2;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(bitmap);
    // The chosen half is scaled to the spin rectangle and its white pixels are skipped, so the
    // frame's fill shows through.
    dc->TransparentBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, enabled ? 0 : half, 0, half, info.bmHeight,
                       0xFFFFFF);
    // A bitmap can be selected into only one DC at a time, so it is released here for the next
    // paint.
    mem.SelectObject(old);
  }
}
