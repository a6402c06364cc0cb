/*
 * Draws and runs one quote tile of the board: name, last price, time, bid and ask buttons, day
 * range, spread and, in the quick-trade modes, a volume box. Host messages bring quotes into
 * SetQuote, which keeps the former snapshot, works out digits and directions, and invalidates the
 * parts that changed; OnPaint then draws from the stored state. ComputeItemRects supplies the
 * rectangles that painting, child placement and hit tests share. Clicks end in StartOrder, where
 * the quick-trade mode decides between the order dialog, an order at m_dVolume, or nothing. Create
 * has to run before the volume box exists, so the methods that use it check m_pCombo.
 */
#include "quoteboard/TradeCell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/RefusedInput.h"
#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "core/UserUsageHabit.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/CursorService.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "quoteboard/VirtualWndHost.h"

namespace {

constexpr COLORREF kGreyText = 0x777777;
constexpr COLORREF kDisabledCaption = 0x969696;
// A COLORREF is laid out as 0x00BBGGRR, so this value is red D6, green E9, blue D1, and not the
// other way round.
constexpr COLORREF kLightCaption = 0xD1E9D6;
constexpr COLORREF kLightPrice = 0xFFFFFF;
// Pixels of this colour in the title mark are left out by TransparentBlt in OnPaint.
constexpr COLORREF kMaskColour = 0xFF00FF;
// The texts of the tile (language strings) and the quick-trade tips (text library).
constexpr UINT kLastText = 301;
constexpr UINT kHighText = 310;
constexpr UINT kLowText = 311;
constexpr UINT kBuyCaptionText = 338;
constexpr UINT kSellCaptionText = 339;
constexpr UINT kVolumeText = 50285;
constexpr UINT kTradeCellClickTipText = 46129;
constexpr UINT kTradeCellDoubleClickTipText = 46132;

COLORREF TradeCellPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
CFont* Font(int index) { return CPublicDraw::GetInstance()->GetFont(index); }
COLORREF ColorOfKind(int kind) { return CPublicDraw::GetInstance()->GetColor(kind); }
bool LightTheme() { return CUserUsageHabit::GetInstance()->m_nTheme == 1; }

int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// A quote value that carries no price (the all-ones pattern) counts as 0: the tile then shows
// dashes instead of a NaN.
double Value(float v) { return std::isfinite(v) ? double(v) : 0.0; }

// 25/26 (or 28/29) by a direction, with the colour set swapping rise and fall.
int DirectionKind(int direction, int rise, int fall, int flat, int colourSet) {
  // Only rise and fall change places; flat stays. With rise 25, fall 26 and a non-zero colour set,
  // a direction of 1 gives 26 and -1 gives 25.
  if (colourSet != 0) std::swap(rise, fall);
  return direction > 0 ? rise : (direction < 0 ? fall : flat);
}

// Text that does not begin with a number gives 0, so the "---" placeholder of the volume box reads
// as a volume of 0.
double ParseVolume(const CString& text) { return std::atof(text.ToUtf8().c_str()); }

CString TwoDecimals(double v) {
  CString s;
  s.Format(u"%.2f", v);
  return s;
}

const VRM2_DATA_SYMBOL* SymbolOf(const ProductEntry* product) { return product ? product->symbol : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// QuoteSnapshot

QuoteSnapshot& QuoteSnapshot::operator=(const QuoteSnapshot& other) {
  // code and prevClose are not copied and keep the target's own values. Code that compares m_quote
  // with m_prevQuote must therefore use codeText to notice a change of product, as SetQuote does.
  if (this == &other) return *this;
  codeText = other.codeText;
  codeText2 = other.codeText2;
  name = other.name;
  time = other.time;
  bid = other.bid;
  ask = other.ask;
  last = other.last;
  high = other.high;
  low = other.low;
  spread = other.spread;
  directions = other.directions;
  return *this;
}

void QuoteSnapshot::Reset() {
  code = 0;
  codeText.Empty();
  codeText2.Empty();
  name = u"---";
  time = 0;
  bid = ask = last = high = low = prevClose = spread = 0;
  directions = 0;
}

// ---------------------------------------------------------------------------------------------
// Pure helpers

void CTradeCell::ComputeItemRects(int width, int height, RECT rects[kItemCount]) {
  // The upper rows have fixed heights; the bottom of the low and high fields and the spread box
  // follow the height. The side areas are 94 pixels wide and hang on the left and right edges.
  // With width 200, W is 199 and mid 99: sell spans 3 to 97, buy 103 to 197, and the spread box 86
  // to 114, reaching into both columns.
  const int W = width - 1;
  const int H = height - 1;
  const int mid = (W - 1) / 2;
  for (int i = 0; i < kItemCount; ++i) rects[i] = RECT{};
  rects[kTitle] = {1, 1, W, 23};
  rects[kVolumeLabel] = {W - 81, 0, W - 53, 22};
  rects[kVolumeCombo] = {W - 53, 2, W - 1, 24};
  rects[kLastStrip] = {1, 24, mid, 44};
  rects[kTimeStrip] = {mid, 24, W, 44};
  rects[kSellArea] = {3, 44, 97, 106};
  rects[kBuyArea] = {W - 96, 44, W - 2, 106};
  rects[kSellCaption] = {13, 82, 43, 102};
  rects[kBuyCaption] = {W - 34, 82, W - 4, 102};
  rects[kSellPrice] = {3, 44, 97, 79};
  rects[kBuyPrice] = {W - 96, 44, W - 2, 79};
  rects[kLow] = {3, 108, 3 + (W - 5) / 2, H - 2};
  rects[kHigh] = {W - 2 - (W - 5) / 2, 108, W - 2, H - 2};
  rects[kSpreadBox] = {mid - 13, H - 36, mid + 15, H - 20};
}

// Places low label, low price, high label and high price in one row; x[1] and x[2] start at their
// preferred columns and move right when the text before them is wide. With left 11, right 189,
// columns 39 and 100 and widths 20, 40, 20, 40 the result is 11, 39, 100, 149. With prices 70
// wide, x[2] becomes 117 and its label would end past x[3] = 119, so it returns false, marks both
// labels -1 and moves the low price to the left edge.
bool CTradeCell::LayOutRangeRow(int left, int right, int lowPriceFrom, int highLabelFrom, const int widths[4],
                                int x[4]) {
  constexpr int kLabelGap = 4;   // between a label and its price
  constexpr int kPriceGap = 8;   // between the low and the high label
  x[0] = left;
  x[1] = std::max(lowPriceFrom, left + widths[0] + kLabelGap);
  x[3] = right - widths[3];
  x[2] = std::max(highLabelFrom, x[1] + widths[1] + kPriceGap);
  if (x[2] + widths[2] + kLabelGap <= x[3]) return true;
  x[0] = x[2] = -1;
  x[1] = left;
  return false;
}

// Cuts a formatted price into three runs, so that DrawPrice can show the two digits before the
// last k in a big font. "1.23456" with factor 10 has k = 1 and gives "1.23", "45", "6"; "1234.56"
// with factor 1 has k = 0 and gives "1234.", "56" and an empty tail.
void CTradeCell::SplitPrice(const CString& text, int pointFactor, CString* head, CString* big, CString* tail) {
  // k: the decimal digits of the point factor minus one (1 -> 0, 10 -> 1, 100 -> 2).
  int digitsOfFactor = 1;
  // A factor of 0 or below 10 leaves k at 0; the sign plays no part.
  for (int f = std::abs(pointFactor); f >= 10; f /= 10) ++digitsOfFactor;
  const int k = digitsOfFactor - 1;
  const int n = text.GetLength();
  head->Empty();
  big->Empty();
  tail->Empty();
  // Too short to hold two big digits and the tail: the whole text goes into the tail, and head and
  // big stay empty.
  if (n - k - 2 < 0) {
    *tail = text;
    return;
  }
  int start = 0;
  int length = 2;
  // The decimal point must not count as one of the big digits. When it lies among them the big run
  // takes three characters: "1234.5" with factor 1 gives "123" and "4.5".
  if (text.Right(k).Find(u'.') < 0) {
    const CString lead = text.Left(n - k);
    if (lead.Right(2).Find(u'.') >= 0) {
      length = 3;
      start = n - k - 3;
    } else {
      start = n - k - 2;
    }
    *tail = text.Right(k);
  } else {
    // The point lies within the last k characters, so the tail takes one character more: "1234.5"
    // with factor 100 gives "1", "23", "4.5".
    start = n - k - 3;
    *tail = text.Right(k + 1);
  }
  // A text of exactly k + 2 characters can bring start to -1 in the branches that step back by k +
  // 3.
  start = std::max(start, 0);
  *big = text.Mid(start, length);
  *head = text.Left(start);
}

// Adds a hundredth of the last shown digit before formatting, so that a value stored just under a
// half still rounds up: 1.005 with two digits is held as 1.00499..., becomes 1.0051 and prints
// "1.01". The clamp keeps the format string and the power within 0 to 10 digits.
CString CTradeCell::FormatPrice(double value, int digits) {
  digits = std::clamp(digits, 0, 10);
  CString format;
  format.Format(u"%%0.%df", digits);
  CString text;
  text.Format(format.GetString(), value + std::pow(10.0, -(digits + 2)));
  return text;
}

void CTradeCell::FallbackDigits(const CString& codeText, const CString& gold, const CString& silver, int* digits,
                                int* pointFactor) {
  *pointFactor = 10;
  // Used when the product has no symbol record. The configured codes count only when they are not
  // empty, since an empty code text would otherwise equal an empty setting. The order matters: the
  // named codes are tried before the JPY search, and whatever is left gets 5 digits with factor
  // 10.
  if ((!silver.IsEmpty() && codeText == silver) || codeText == u"LLS") {
    *digits = 3;
    *pointFactor = 1;
  } else if ((!gold.IsEmpty() && codeText == gold) || codeText == u"LLG" || codeText == u"CLWTI" ||
             codeText == u"USDX") {
    *digits = 2;
    *pointFactor = 1;
  } else if (codeText.Find(u"JPY") >= 0) {
    *digits = 3;
  } else {
    *digits = 5;
  }
}

// Gives the spread in points, one point being pointFactor units of the last digit. With 5 digits
// and factor 10 a point is 0.0001, so ask 1.23456 and bid 1.23436 give 2.0. Both sides are rounded
// first so that float noise below the last digit does not reach the difference.
double CTradeCell::ComputeSpread(double ask, double bid, int digits, int pointFactor) {
  double point = pointFactor * std::pow(10.0, -digits);
  // A factor of 0 would divide by zero; the spread is then the plain price difference.
  if (point <= 0) point = 1.0;
  return (RoundToDigits(ask, digits) - RoundToDigits(bid, digits)) / point;
}

// The row is the direction (up, down, flat), the column the theme and colour set. For the sell
// side, not light, a rise gives 4 with colour set 0 and 3 with another; a fall gives 3 and 4. The
// numbers of the two themes belong to different picture stores, so the same number does not mean
// the same picture; see SetSideSkin.
int CTradeCell::ChooseSkinKind(Side side, int direction, bool lightTheme, int colourSet) {
  // Columns: light u = 0, light u != 0, other u = 0, other u != 0.
  static constexpr int kSellKinds[3][4] = {{6, 8, 4, 3}, {8, 6, 3, 4}, {7, 7, 11, 11}};
  static constexpr int kBuyKinds[3][4] = {{10, 12, 6, 5}, {12, 10, 5, 6}, {5, 5, 12, 12}};
  const int row = direction > 0 ? 0 : (direction < 0 ? 1 : 2);
  const int column = (lightTheme ? 0 : 2) + (colourSet != 0 ? 1 : 0);
  return side == kSell ? kSellKinds[row][column] : kBuyKinds[row][column];
}

// ---------------------------------------------------------------------------------------------
// Life cycle

CTradeCell::CTradeCell() {
  // Gives the rectangles valid values for the default size before LayoutRects first runs with the
  // real one.
  m_settings = TradeSettings{};
  ComputeItemRects(kWidth, kHeight, m_rcItems);
  Reset();
}

CTradeCell::~CTradeCell() {
  // The buttons are members: only the hosted volume box goes through RemoveAll.
  m_children.clear();
  // These may point at the button members, so they are cleared together with the child list before
  // RemoveAll runs.
  m_pPressedChild = m_pHoverChild = nullptr;
  RemoveAll();
  m_pCombo = nullptr;
}

// Builds the tile in an order later steps depend on: the buttons and their regions, then the child
// list, then the volume box, and LayoutRects after that, because it writes the box's rectangle
// into the record that AddHostedWnd made.
BOOL CTradeCell::Create(CWnd* host, int, int cx, int cy) {
  Init(host, cx, cy, nullptr);
  Refresh();

  CPublicDraw* draw = CPublicDraw::GetInstance();
  const RECT empty{};
  struct Setup {
    CVirtualSkinButton* button;
    int id;
    int skinKind;
  };
  // 11 and 12 are the flat entries that ChooseSkinKind returns outside the light theme with either
  // colour set. They stand until SetSideSkin picks a skin from a direction.
  for (const Setup& s : {Setup{&m_btnSell, kSellButtonId, 11}, Setup{&m_btnBuy, kBuyButtonId, 12}}) {
    s.button->Create(&empty, host, this, s.id, this);
    CBitmap* skin = draw->GetBrush(s.skinKind);
    s.button->SetSkin(skin ? HBITMAP(skin->m_hObject) : nullptr, 8, 8);
    s.button->m_clrText = draw->GetColor(6);
    s.button->m_clrDisabledText = kDisabledCaption;
    s.button->m_pFont = Font(2);
  }

  // The click regions: a rounded card less the corner where the spread box sits.
  CRgn card;
  card.CreateRoundRectRgn(0, 0, 96, 81, 2, 2);
  CRgn box;
  box.CreateRectRgn(0, 0, 96, 81);
  box.CombineRgn(&box, &card, RGN_AND);
  CRgn notch;
  // CombineRgn writes into an existing region, so the target is created empty first.
  m_rgnSell.CreateRectRgn(0, 0, 0, 0);
  notch.CreateRoundRectRgn(76, 62, 96, 81, 2, 2);
  m_rgnSell.CombineRgn(&box, &notch, RGN_DIFF);
  m_rgnBuy.CreateRectRgn(0, 0, 0, 0);
  // The object still owns the sell side's notch, which must be released before it can take a new
  // region.
  notch.DeleteObject();
  notch.CreateRoundRectRgn(0, 62, 20, 81, 2, 2);
  m_rgnBuy.CombineRgn(&box, &notch, RGN_DIFF);
  // The buttons get the addresses of member regions, and CanDrag tests the same regions. Their
  // coordinates start at the button's top left corner, not the tile's.
  m_btnSell.SetRegion(&m_rgnSell);
  m_btnBuy.SetRegion(&m_rgnBuy);

  // No quote has come yet, so both buttons start disabled; the first SetQuote that brings a
  // product asks for them to be enabled.
  SetButtonsEnabled(FALSE);
  UpdateTradableState();

  // The buy button first: hit tests go buy, then sell.
  const RECT seed{0, 0, 21, 82};
  AddChild(&m_btnBuy, &seed);
  AddChild(&m_btnSell, &seed);
  for (auto [button, item] : {std::pair{&m_btnSell, kSellArea}, std::pair{&m_btnBuy, kBuyArea}}) {
    button->m_rect = m_rcItems[item];
    button->OnSize(m_rcItems[item].right - m_rcItems[item].left, m_rcItems[item].bottom - m_rcItems[item].top);
    button->SetVisible(TRUE, TRUE);
  }

  m_pCombo = new CTradeCombobox;
  if (host && host->m_hWnd &&
      m_pCombo->Create(WS_CHILD | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_DROPDOWN, empty, host, kComboId)) {
    AddHostedWnd(m_pCombo, empty);
    m_pCombo->SetFont(Font(2));
    m_pCombo->m_bValidate = TRUE;
    m_pCombo->m_bAllowDecimal = TRUE;
    m_pCombo->m_nMaxDecimals = 2;
    m_pCombo->m_dMin = 0.0;
    // A starting limit only: FillVolumeList and ShowDefaultVolume replace it with the symbol's
    // maxVolume, or 1.0 without a symbol.
    m_pCombo->m_dMax = 9999.0;
    m_pCombo->m_bSkin = TRUE;
    m_pCombo->m_pHandler = this;
  } else {
    // Without a host window the tile goes on with no volume box, and m_pCombo stays null for the
    // checks elsewhere.
    delete m_pCombo;
    m_pCombo = nullptr;
  }

  LayoutRects();
  Invalidate(TRUE);
  if (m_pCombo) m_pCombo->SetEditSel(0, -1);
  return TRUE;
}

// Recomputes the rectangles from m_cx and m_cy and hands them to the buttons. For the volume box
// only the hosted record is updated here; the window itself is not moved.
void CTradeCell::LayoutRects() {
  ComputeItemRects(m_cx, m_cy, m_rcItems);
  for (auto [button, item] : {std::pair{&m_btnSell, kSellArea}, std::pair{&m_btnBuy, kBuyArea}}) {
    button->m_rect = m_rcItems[item];
    button->OnSize(m_rcItems[item].right - m_rcItems[item].left, m_rcItems[item].bottom - m_rcItems[item].top);
    button->SetVisible(TRUE, TRUE);
  }
  if (m_pCombo)
    if (HostedWndRecord* record = FindHostedWnd(m_pCombo)) record->rect = m_rcItems[kVolumeCombo];
}

void CTradeCell::OnSize(int cx, int cy) {
  Invalidate(TRUE);
  CVirtualWndBase::OnSize(cx, cy);
  if (m_pCombo && m_pCombo->m_hWnd) {
    m_pCombo->SetEditSel(0, -1);
    m_pCombo->Invalidate(TRUE);
  }
  // Comes after the base class has handled the new size, because LayoutRects reads m_cx and m_cy.
  LayoutRects();
}

void CTradeCell::Reset() {
  // An already empty tile is left alone, which spares the repaint.
  if (m_quote.code == 0 && m_quote.codeText.IsEmpty()) return;
  m_quote.Reset();
  // Makes the next SetQuote load the name, digits, button state and volume list again, even if the
  // same product comes back.
  m_bForceReload = 1;
  m_nAskDirection = m_nBidDirection = 0;
  m_bAskSkinPending = m_bBidSkinPending = 0;
  m_nDigits = 3;
  m_dVolume = 0;
  m_bSelected = 0;
  m_bTradable = 0;
  m_nLastDirection = 0;
  m_dLastPriceSeen = 0;
  // Shrinks the box to nothing, as an empty tile has no volume to enter.
  if (m_pCombo && m_pCombo->m_hWnd) m_pCombo->MoveWindow(0, 0, 0, 0, TRUE);
  Invalidate(TRUE);
}

void CTradeCell::Refresh() { InvalidateItem(kTitle, TRUE); }

void CTradeCell::InvalidateItem(Item item, BOOL erase) { InvalidateRect(&m_rcItems[item], erase); }

// ---------------------------------------------------------------------------------------------
// Trading state

BOOL CTradeCell::IsTradableSymbol() const {
  return m_quote.code != 0 && QuoteBoardTrading().IsSymbolTradableByName(m_quote.code, nullptr);
}

// Tradability outranks the request: for a product that cannot be traded, or no product at all,
// TRUE still disables both buttons. Callers can therefore pass TRUE just to have the state checked
// again.
void CTradeCell::SetButtonsEnabled(BOOL enable) {
  if (!IsTradableSymbol()) {
    for (CVirtualSkinButton* button : {&m_btnSell, &m_btnBuy}) {
      button->SetEnabled(FALSE);
      button->Invalidate(TRUE);
    }
    return;
  }
  for (CVirtualSkinButton* button : {&m_btnSell, &m_btnBuy}) {
    button->SetEnabled(enable);
    if (enable) button->RefreshHover(0);
    else button->Invalidate(TRUE);
  }
}

void CTradeCell::UpdateTradableState() {
  const VRM2_DATA_SYMBOL* symbol = SymbolOf(QuoteBoardTrading().FindProduct(m_quote.code));
  // m_bTradable comes from the symbol's two flags and rules the volume box, the hand cursor and
  // the tip. The buttons and orders go by IsTradableSymbol instead, which asks the trading store,
  // so a change to one does not carry over to the other. A missing product or symbol gives false.
  m_bTradable = symbol && symbol->Enable == 1 && symbol->Tradable == 1;
  if (m_pCombo && m_pCombo->m_hWnd) {
    m_pCombo->EnableWindow(m_bTradable);
    m_pCombo->SetEditSel(0, -1);
  }
  InvalidateItem(kTitle, TRUE);
}

// Takes over new trade settings, then lays out and checks tradability again. The volume box is
// hidden through both its record and its window, so the two agree; its text is renewed only when
// the tile is visible and a quick-trade mode is on.
void CTradeCell::ApplyTradeSettings() {
  m_settings = QuoteBoardTrading().GetTradeSettings();
  LayoutRects();
  UpdateTradableState();
  const BOOL tradable = IsTradableSymbol();
  for (CVirtualSkinButton* button : {&m_btnSell, &m_btnBuy}) {
    button->SetEnabled(tradable);
    button->Invalidate(TRUE);
  }
  if (m_pCombo && m_pCombo->m_hWnd) {
    if (HostedWndRecord* record = FindHostedWnd(m_pCombo)) record->wantVisible = 0;
    m_pCombo->ShowWindow(SW_HIDE);
  }
  InvalidateItem(kTitle, TRUE);
  InvalidateItem(kVolumeLabel, TRUE);
  if (m_pCombo && m_pCombo->m_hWnd) m_pCombo->SetEditSel(0, -1);
  if (IsVisibleInTree() && QuickTradeMode() != 0) ShowDefaultVolume();
}

// Refills the list for the product in m_quote.code, so m_quote must already hold the new product.
// The choices keep the symbol's order. Without a symbol the list stays empty and the limit is 1.0.
void CTradeCell::FillVolumeList(const CString& codeText) {
  if (!m_pCombo || !m_pCombo->m_hWnd) return;
  m_pCombo->ResetContent();
  const VRM2_DATA_SYMBOL* symbol = SymbolOf(QuoteBoardTrading().FindProduct(m_quote.code));
  if (symbol) {
    int index = 0;
    for (double choice : symbol->volumeList) m_pCombo->InsertString(index++, TwoDecimals(choice).GetString());
  }
  m_pCombo->m_dMax = symbol ? symbol->maxVolume : 1.0;
  ShowDefaultVolume();
  CString text;
  m_pCombo->GetWindowText(text);
  m_dVolume = ParseVolume(text);
}

// Writes the product's default volume into the box and into m_dVolume. A product that is missing
// or not tradable shows "---", which parses to a volume of 0.
void CTradeCell::ShowDefaultVolume() {
  if (!m_pCombo || !m_pCombo->m_hWnd) return;
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  const ProductEntry* product = trading.FindProduct(m_quote.code);
  const CString text =
      product && trading.IsSymbolTradableByName(m_quote.code, nullptr) ? TwoDecimals(product->defaultVolume) : u"---";
  m_pCombo->m_dMax = SymbolOf(product) ? product->symbol->maxVolume : 1.0;
  if (!text.IsEmpty()) {
    // The box's guard keeps the program's own text from reaching OnTradeComboTextChanged.
    m_pCombo->m_bSettingText = TRUE;
    m_pCombo->SetWindowText(text.GetString());
    m_pCombo->m_bSettingText = FALSE;
    m_pCombo->m_strLastValid = text;
    m_dVolume = ParseVolume(text);
  }
  m_pCombo->SetEditSel(0, -1);
  m_pCombo->Invalidate(TRUE);
}

void CTradeCell::OnTradeComboTextChanged(UINT controlId) {
  if (controlId != kComboId || !m_pCombo) return;
  CString text;
  m_pCombo->GetWindowText(text);
  m_dVolume = ParseVolume(text);
  // A typed volume becomes the product's default, except when it rounds to nothing at four
  // decimals: 0.01 is stored, while an empty box or 0.00004 is not. m_dVolume takes the parsed
  // value either way.
  if (RoundToDigits(m_dVolume, 4) > 1e-5 && m_quote.code != 0)
    QuoteBoardTrading().SetDefaultVolume(m_quote.code, m_dVolume);
}

// ---------------------------------------------------------------------------------------------
// Quotes

void CTradeCell::OnHostMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == 0x401 && wParam == 13) {
    Refresh();
  } else if (message == kQuoteMessage && wParam && IsVisibleInTree()) {
    // wParam carries a pointer to the quote; SetQuote copies the fields it needs and does not keep
    // the pointer. Quotes for a tile that is not visible are dropped.
    SetQuote(reinterpret_cast<const MarketItem*>(wParam));
  }
}

void CTradeCell::SetQuote(const MarketItem* item) {
  if (!item) return;
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  // Must come before the first write to m_quote, since the direction and repaint tests below
  // compare against it.
  m_prevQuote = m_quote;
  const VRM2_DATA_SYMBOL* symbol = SymbolOf(trading.FindProduct(item->codeId));
  const int roundDigits = symbol ? symbol->Digits : 3;

  m_quote.code = item->codeId;
  m_quote.codeText = item->code;
  m_quote.codeText2 = item->code;
  m_quote.time = __int64(item->time);
  // The names turn round here: the price the trader sells at is the bid, and the one he buys at is
  // the ask.
  m_quote.bid = Value(item->sellPrice);
  m_quote.ask = Value(item->buyPrice);
  m_quote.high = RoundToDigits(Value(item->high), roundDigits);
  m_quote.low = RoundToDigits(Value(item->low), roundDigits);
  m_quote.prevClose = RoundToDigits(Value(item->prevClose), roundDigits);
  m_quote.directions = item->tickDirections;

  // A quote with code 0 leaves name, digits and point factor as they were, unless a reload is
  // pending.
  if (m_bForceReload || item->codeId != 0) {
    m_quote.name = item->name;
    if (symbol) {
      m_nDigits = symbol->Digits;
      // LargePipsRatio wins when it is set; PipsRatio is the fallback.
      m_nPointFactor = symbol->LargePipsRatio != 0 ? int(symbol->LargePipsRatio) : int(symbol->PipsRatio);
    } else {
      FallbackDigits(m_quote.codeText, trading.GetXauusdCode(), trading.GetXagusdCode(), &m_nDigits, &m_nPointFactor);
    }
  }

  // Runs on a new product or after Reset. It needs the code and code text set above, because the
  // tradability checks and the volume list look the product up by m_quote.code.
  if (m_bForceReload || m_quote.codeText != m_prevQuote.codeText) {
    m_bForceReload = 0;
    SetButtonsEnabled(TRUE);
    UpdateTradableState();
    FillVolumeList(m_quote.codeText);
    Refresh();
  }

  // The last price: +1 when it rose past the last price seen, as the two sides count.
  const double last = Value(item->last);
  // 0 stands for no price seen yet. The first price then becomes its own base and gives no
  // direction. After that 1.10 to 1.20 sets the direction to rising, and a repeat of 1.20 leaves
  // it so.
  if (m_dLastPriceSeen == 0) m_dLastPriceSeen = last;
  const int d = ComparePrices(m_nDigits, last, m_dLastPriceSeen);
  if (d != 0) {
    m_nLastDirection = d;
    m_dLastPriceSeen = last;
  }
  m_quote.last = last;

  // Needs the digits and point factor chosen above for this product.
  m_quote.spread = ComputeSpread(m_quote.ask, m_quote.bid, m_nDigits, m_nPointFactor);

  if (m_quote.name != m_prevQuote.name) InvalidateItem(kTitle, TRUE);
  if (m_quote.time != m_prevQuote.time) InvalidateItem(kTimeStrip, TRUE);

  struct SideStep {
    Side side;
    double now;
    double before;
    int byte;
    int* direction;
    int* pending;
    CVirtualSkinButton* button;
  };
  // The low byte of directions belongs to the ask, the next byte to the bid.
  const SideStep steps[2] = {
      {kSell, m_quote.bid, m_prevQuote.bid, (m_quote.directions >> 8) & 0xFF, &m_nBidDirection, &m_bBidSkinPending,
       &m_btnSell},
      {kBuy, m_quote.ask, m_prevQuote.ask, m_quote.directions & 0xFF, &m_nAskDirection, &m_bAskSkinPending,
       &m_btnBuy}};
  for (const SideStep& s : steps) {
    // With an earlier price the direction comes from comparing the two; without one, from the
    // quote's own byte, read as signed. For 0x01FF the bid byte 0x01 means up and the ask byte
    // 0xFF means -1, so down.
    const int move = std::fabs(s.before) > 1e-6 ? ComparePrices(m_nDigits, s.now, s.before)
                                                 : Sign(int(static_cast<signed char>(s.byte)));
    // An unchanged price keeps the side's direction, and with it the colour and skin of its last
    // move.
    if (move == 0) continue;
    *s.direction = Sign(move);
    *s.pending = 1;
    SetSideSkin(s.side);
    s.button->Invalidate(TRUE);
  }

  if (m_nLastDirection != 0) InvalidateItem(kLastStrip, TRUE);
  // The comparisons take the tile's digits, so that a change too small to be shown causes no
  // repaint.
  if (ComparePrices(m_nDigits, m_quote.high, m_prevQuote.high) != 0) InvalidateItem(kHigh, TRUE);
  if (ComparePrices(m_nDigits, m_quote.low, m_prevQuote.low) != 0) InvalidateItem(kLow, TRUE);
  if (ComparePrices(m_nDigits, m_quote.spread, m_prevQuote.spread) != 0) InvalidateItem(kSpreadBox, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Skins and colours

int CTradeCell::GetColourSet() const { return CDeepReportData::GetInstance()->GetColourSet(); }

// The light theme takes its bitmaps from the colour manager, the other from CPublicDraw, so the
// kind has to come from the matching columns of ChooseSkinKind. 94 and 62 equal the width and
// height ComputeItemRects gives both side areas.
void CTradeCell::SetSideSkin(Side side) {
  const bool light = LightTheme();
  const int kind = ChooseSkinKind(side, side == kSell ? m_nBidDirection : m_nAskDirection, light, GetColourSet());
  CBitmap* bitmap = light ? CColorManager::GetInstance()->GetBitmap(UINT(kind)) : CPublicDraw::GetInstance()->GetBrush(kind);
  CVirtualSkinButton& button = side == kSell ? m_btnSell : m_btnBuy;
  button.SetSkin(bitmap ? HBITMAP(bitmap->m_hObject) : nullptr, light ? 0 : 94, light ? 0 : 62);
  (side == kSell ? m_nSellSkinKind : m_nBuySkinKind) = kind;
}

// Chooses both skins again from the stored directions and the current theme and colour set, with
// no new quote needed.
void CTradeCell::ApplyButtonSkins() {
  SetSideSkin(kSell);
  SetSideSkin(kBuy);
  m_btnSell.Invalidate(TRUE);
  m_btnBuy.Invalidate(TRUE);
  Invalidate(FALSE);
}

// SetQuote raises one flag per side; here each raised flag is lowered and its skin applied once,
// so a second call without a new price move does nothing.
void CTradeCell::RefreshPendingSkins() {
  if (m_bBidSkinPending) {
    m_bBidSkinPending = 0;
    SetSideSkin(kSell);
    m_btnSell.Invalidate(TRUE);
  }
  if (m_bAskSkinPending) {
    m_bAskSkinPending = 0;
    SetSideSkin(kBuy);
    m_btnBuy.Invalidate(TRUE);
  }
}

int CTradeCell::GetPriceColor(Side side) const {
  return DirectionKind(side == kSell ? m_nBidDirection : m_nAskDirection, 25, 26, 27, GetColourSet());
}

int CTradeCell::GetSideLabelColor(Side side) const {
  return DirectionKind(side == kSell ? m_nBidDirection : m_nAskDirection, 28, 29, 30, GetColourSet());
}

// Low and high are coloured against the previous close, not against the quote before. Without a
// previous close it is 0, so a real price takes the rise colour.
int CTradeCell::GetRangeColor(double price) const {
  return DirectionKind(ComparePrices(m_nDigits, price, m_quote.prevClose), 25, 26, 27, GetColourSet());
}

int CTradeCell::GetLastPriceColor() const { return DirectionKind(m_nLastDirection, 25, 26, 27, GetColourSet()); }

CString CTradeCell::FormatQuoteTime() const {
  const __int64 t = m_quote.time;
  // Zero, a negative value and the all-ones 32-bit pattern count as no time. The last test turns
  // away values from 2147483649000 upwards.
  if (t <= 0 || t == 0xFFFFFFFFLL || t / 1000 > (__int64(1) << 31)) return u"---";
  DateParts parts;
  SplitZoneTime(t, &parts);
  CString text;
  text.Format(u"%02d:%02d:%02d", parts.hour, parts.minute, parts.second);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Painting

int CTradeCell::PaintState() const {
  // Returns 0 for the normal mark, 1 when the code maps to no trade symbol, and 2 when it maps but
  // cannot be traded. An empty code text and the four codes listed here give 0 without asking the
  // trading store. OnPaint changes the mark and greys the name for 1 and 2.
  const CString& text = m_quote.codeText;
  if (text.IsEmpty() || text == u"CLWTI" || text == u"USDX" || text == u"USDCNY" || text == u"USDHKD") return 0;
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  if (trading.MapTradeSymbol(text).IsEmpty()) return 1;
  return trading.IsSymbolTradableByName(m_quote.code, nullptr) ? 0 : 2;
}

// Measures the three runs of SplitPrice, centres them as one block and draws each in its own font.
// blockWidth includes the two single-pixel gaps beside the big digits.
void CTradeCell::DrawPrice(CDC* dc, double price, const RECT& rect) {
  CString head, big, tail;
  SplitPrice(FormatPrice(price, m_nDigits), m_nPointFactor, &head, &big, &tail);
  CFont* oldFont = dc->SelectObject(Font(4));
  const CSize headSize = dc->GetTextExtent(head);
  const CSize tailSize = dc->GetTextExtent(tail);
  dc->SelectObject(Font(5));
  const CSize bigSize = dc->GetTextExtent(big);

  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int blockWidth = headSize.cx + 1 + bigSize.cx + tailSize.cx + 1;
  if (price >= 1e-6 && blockWidth > width) {
    // A price of many decimals: whole, in one font made as small as it must be, rather than its
    // big digits cut at the button's edges.
    dc->SelectObject(Font(5));
    DrawTextFitted(dc, FormatPrice(price, m_nDigits), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(oldFont);
    return;
  }
  const int blockHeight = std::max<int>(bigSize.cy, (tailSize.cy ? tailSize.cy : headSize.cy) + 16);
  int left = rect.left + width / 2 - blockWidth / 2;
  const int centre = rect.top + height / 2;
  const int top = centre - blockHeight / 2;
  const int bottom = centre + blockHeight / 2;
  // When the centred block comes too near the right edge, half of the spare width becomes the left
  // margin. With width 94, block 80 and tail 8, left starts at 7; 7 - 8 + 17 + 80 = 96 passes 94,
  // spare is 5, and left becomes 2.
  const int spare = width - blockWidth - 17 + tailSize.cx;
  if (left - tailSize.cx + 17 + blockWidth > rect.right && spare > 0) left = rect.left + spare / 2;
  const int right = left + blockWidth;

  // The dashes replace the digits after measuring, so they stand where the digits of a formatted
  // zero would.
  if (price < 1e-6) {
    head = u"-";
    big = u"--";
    tail = u"-";
  }
  constexpr UINT kFormat = DT_BOTTOM | DT_SINGLELINE;
  dc->SelectObject(Font(4));
  CRect headRect(left, top, right, bottom);
  dc->DrawText(head, &headRect, kFormat);
  CRect tailRect(left + headSize.cx + 1 + bigSize.cx + 1, top, right + tailSize.cx, bottom);
  dc->DrawText(tail, &tailRect, kFormat);
  dc->SelectObject(Font(23));
  CRect bigRect(left + headSize.cx + 3, top + 1, right, bottom + 4);
  dc->DrawText(big, &bigRect, kFormat);
  dc->SelectObject(oldFont);
}

// In the quick-trade modes the name ends 4 pixels before the lots label; otherwise it may use the
// whole row. The maximum keeps the rectangle from turning inside out on a narrow tile.
RECT CTradeCell::GetNameRect() const {
  constexpr int kNameInset = 8, kGapBeforeLabel = 4;
  const RECT& row = m_rcItems[kTitle];
  const int right = QuickTradeMode() != 0 ? int(m_rcItems[kVolumeLabel].left) - kGapBeforeLabel : int(row.right);
  return RECT{row.left + kNameInset, row.top, std::max(int(row.left) + kNameInset, right), row.bottom};
}

RECT CTradeCell::GetLotsLabelRect() const { return QuickTradeMode() != 0 ? m_rcItems[kVolumeLabel] : RECT{}; }

// Paints the whole tile into a memory context in layers: background, title, buttons, then the
// texts that lie on the buttons, then the spread box and frame. Moving the buttons later would
// cover the captions and prices.
void CTradeCell::OnPaint(CDC* target) {
  const RECT client{0, 0, m_cx, m_cy};
  CMemDCLy memory(target, &client);
  CDC* dc = &memory;
  const RECT* r = m_rcItems;
  const int state = PaintState();
  IQuoteBoardTrading& trading = QuoteBoardTrading();
  constexpr UINT kLine = DT_VCENTER | DT_SINGLELINE;

  dc->SetBkMode(TRANSPARENT);
  dc->FillSolidRect(&client, TradeCellPalette(22));
  dc->FillSolidRect(&r[kTitle], TradeCellPalette(26));
  CFont* oldFont = dc->SelectObject(Font(2));

  // Title: the tradable mark and the name.
  dc->SetTextColor(TradeCellPalette(25));
  // A missing bitmap only leaves the mark out; the name keeps its place, because GetNameRect does
  // not depend on it.
  if (CBitmap* mark = CPublicDraw::GetInstance()->GetBrush(state == 0 ? 61 : 62)) {
    BITMAP bm{};
    if (mark->m_hObject && mark->GetBitmap(&bm) && bm.bmWidth > 0) {
      CDC source;
      source.CreateCompatibleDC(dc);
      CBitmap* old = source.SelectObject(mark);
      const int y = r[kTitle].top + (r[kTitle].bottom - r[kTitle].top) / 2 - 5;
      dc->TransparentBlt(r[kTitle].left + 8, y, bm.bmWidth, bm.bmHeight, &source, 0, 0, bm.bmWidth, bm.bmHeight,
                         kMaskColour);
      source.SelectObject(old);
    }
  }
  if (state > 0 || trading.IsTradableQuoteCode(m_quote.code)) dc->SetTextColor(kGreyText);
  CRect title(GetNameRect());
  dc->DrawText(m_quote.name, &title, kLine | DT_END_ELLIPSIS);

  // Last price and quote time.
  dc->SetTextColor(kGreyText);
  CRect lastLabel(r[kLastStrip].left + 8, r[kLastStrip].top, r[kLastStrip].right, r[kLastStrip].bottom);
  const CString lastText = LoadLangString(kLastText);
  dc->DrawText(lastText, &lastLabel, kLine);
  // The price begins after its label, however wide the language's word.
  const int lastFrom = std::max(r[kLastStrip].left + 38, lastLabel.left + int(dc->GetTextExtent(lastText).cx) + 4);
  dc->SelectObject(Font(8));
  dc->SetTextColor(ColorOfKind(GetLastPriceColor()));
  CRect lastValue(lastFrom, r[kLastStrip].top, r[kLastStrip].right, r[kLastStrip].bottom);
  // A price of many decimals is drawn whole within its strip, in a smaller font where it must.
  DrawTextFitted(dc, m_quote.last < 1e-6 ? CString(u"---") : FormatPrice(m_quote.last, m_nDigits), lastValue, kLine);
  dc->SelectObject(Font(2));
  dc->SetTextColor(TradeCellPalette(39));
  CRect time(r[kTimeStrip].left, r[kTimeStrip].top, r[kTimeStrip].right - 8, r[kTimeStrip].bottom);
  dc->DrawText(FormatQuoteTime(), &time, DT_RIGHT | kLine);

  if (QuickTradeMode() != 0) {
    CRect label(GetLotsLabelRect());
    dc->DrawText(LoadLangString(kVolumeText), &label, kLine);
    if (m_pCombo) m_pCombo->SetColors(TradeCellPalette(40), TradeCellPalette(41), TradeCellPalette(42), TradeCellPalette(43));
  }

  m_btnBuy.DrawButton(dc, r[kBuyArea]);
  m_btnSell.DrawButton(dc, r[kSellArea]);

  // The sides: caption and price.
  const bool light = LightTheme();
  // In the light theme the texts have fixed colours and the skin alone shows the direction;
  // otherwise the caption and price colours follow it too.
  for (Side side : {kSell, kBuy}) {
    dc->SetTextColor(light ? kLightCaption : ColorOfKind(GetSideLabelColor(side)));
    CRect caption(r[side == kSell ? kSellCaption : kBuyCaption]);
    dc->DrawText(LoadLangString(side == kSell ? kSellCaptionText : kBuyCaptionText), &caption,
                 kLine | (side == kSell ? 0 : DT_RIGHT));
    dc->SetTextColor(light ? kLightPrice : ColorOfKind(GetPriceColor(side)));
    DrawPrice(dc, side == kSell ? m_quote.bid : m_quote.ask, r[side == kSell ? kSellPrice : kBuyPrice]);
  }

  // Day low and high: measured and laid out so that no label runs into a price, whatever the
  // language's words and the product's digits.
  const CString rangeTexts[4] = {LoadLangString(kLowText),
                                 m_quote.low < 1e-6 ? CString(u"---") : FormatPrice(m_quote.low, m_nDigits),
                                 LoadLangString(kHighText),
                                 m_quote.high < 1e-6 ? CString(u"---") : FormatPrice(m_quote.high, m_nDigits)};
  // The prices in the tile's bold price font, or in the smaller bold one where that leaves no
  // room for the labels; where even that does not, the labels are left out.
  int widths[4] = {}, at[4] = {};
  int priceFont = 8;
  // Tries font 8, then 17, and stops at the first that leaves room for the labels. If both fail,
  // the prices are measured again in font 8 and laid out once more, so that widths and positions
  // fit the font they are drawn in, now without labels.
  for (int font : {8, 17}) {
    priceFont = font;
    for (int i = 0; i < 4; ++i) {
      dc->SelectObject(Font(i % 2 == 0 ? 2 : font));
      widths[i] = int(dc->GetTextExtent(rangeTexts[i]).cx);
    }
    if (LayOutRangeRow(r[kLow].left + 8, r[kHigh].right - 8, r[kLow].left + 36, r[kHigh].left, widths, at)) break;
    if (font == 17) {
      priceFont = 8;
      for (int i : {1, 3}) {
        dc->SelectObject(Font(8));
        widths[i] = int(dc->GetTextExtent(rangeTexts[i]).cx);
      }
      LayOutRangeRow(r[kLow].left + 8, r[kHigh].right - 8, r[kLow].left + 36, r[kHigh].left, widths, at);
    }
  }
  const COLORREF rangeColours[4] = {kGreyText, ColorOfKind(GetRangeColor(m_quote.low)), kGreyText,
                                    ColorOfKind(GetRangeColor(m_quote.high))};
  for (int i = 0; i < 4; ++i) {
    // LayOutRangeRow marks a label it had no room for with -1.
    if (at[i] < 0) continue;
    dc->SelectObject(Font(i % 2 == 0 ? 2 : priceFont));
    dc->SetTextColor(rangeColours[i]);
    CRect box(at[i], r[kLow].top, at[i] + widths[i], r[kLow].bottom + 2);
    dc->DrawText(rangeTexts[i], &box, kLine | DT_NOCLIP);
  }
  dc->SelectObject(Font(2));
  dc->SetTextColor(kGreyText);

  // The spread in points, in the notch the two buttons leave for it.
  dc->FillSolidRect(&r[kSpreadBox], TradeCellPalette(22));
  CString spread;
  spread.Format(u"%.1f", m_quote.spread);
  CRect spreadBox(r[kSpreadBox]);
  dc->DrawText(spread, &spreadBox, DT_CENTER | kLine);

  CBrush frame(TradeCellPalette(m_bSelected ? 24 : 23));
  dc->FrameRect(&client, &frame);
  dc->SelectObject(oldFont);
}

// ---------------------------------------------------------------------------------------------
// Input

POINT CTradeCell::CursorInTile() const {
  // Reads the live cursor and takes it from screen to host client to tile coordinates, for callers
  // such as StartOrder and OnSetCursor that are handed no position.
  POINT p{};
  GetCursorPos(&p);
  if (m_pHost && m_pHost->m_hWnd) m_pHost->ScreenToClient(&p);
  POINT local{};
  HostToLocal(&local, p.x, p.y);
  return local;
}

// Tests the plain rectangles, which the spread box can overlap, so callers test InSpreadBox as
// well.
bool CTradeCell::InButtonArea(POINT p) const {
  return PtInRect(&m_rcItems[kSellArea], p) || PtInRect(&m_rcItems[kBuyArea], p);
}

bool CTradeCell::InSpreadBox(POINT p) const { return PtInRect(&m_rcItems[kSpreadBox], p); }

void CTradeCell::ShowHostTip(BOOL show, const CString& text, const RECT& rc) {
  // A host that does not implement IVirtualWndHost, or no host at all, simply shows no tip.
  if (auto* host = dynamic_cast<IVirtualWndHost*>(m_pHost)) host->ShowTips(show, text, rc);
}

// Turns a click into an order step. Mode 0 opens the dialog on either kind of click; mode 1 acts
// on single clicks and mode 2 on double clicks, both with m_dVolume. A click of the other kind
// does nothing, so a single click in mode 2 sends no order. Direction 0 is buy, 1 is sell. The
// callers have already checked that the product can be traded.
void CTradeCell::StartOrder(BOOL singleClick, BOOL buy) {
  // A click on the spread box is no order, even though the box overlaps the buttons.
  if (InSpreadBox(CursorInTile())) return;
  const int direction = buy ? 0 : 1;
  const int mode = QuickTradeMode();
  IQuoteBoardOrders& orders = QuoteBoardOrders();
  if (mode == 0) {
    orders.OpenOrderDialog(m_quote.code, direction, 0);
  } else if ((mode == 1 && singleClick) || (mode == 2 && !singleClick)) {
    // The volume box refused what the trader typed and still reads what it read before: nothing
    // is sent, the trader is told, and the box takes the keys for the lots typed next.
    CString words;
    const HWND box = m_pCombo ? TakeRefusedInput({m_pCombo->m_hWnd}, [](HWND) { return LoadLangString(kVolumeText); },
                                                 &words)
                              : nullptr;
    if (box) {
      ShowMessageBox(words, 0, m_pHost ? m_pHost->m_hWnd : nullptr);
      // The box may have been destroyed while the message was open, so the handle is tested again
      // before it gets the focus.
      if (::IsWindow(box)) ::SetFocus(box);
      return;
    }
    orders.OpenOrderDialogAtPrice(m_quote.code, direction, 0, m_dVolume);
  }
}

void CTradeCell::OnButtonClick(int id) {
  if (!IsTradableSymbol()) return;
  if (id == kBuyButtonId || id == kSellButtonId) StartOrder(TRUE, id == kBuyButtonId);
}

void CTradeCell::OnButtonDblClick(int id) {
  if (!IsTradableSymbol()) return;
  if (id == kBuyButtonId || id == kSellButtonId) StartOrder(FALSE, id == kBuyButtonId);
}

void CTradeCell::OnMouseMove(int x, int y) {
  const POINT p{x, y};
  const RECT none{};
  if (!InButtonArea(p) || InSpreadBox(p)) {
    ShowHostTip(FALSE, CString(), none);
  } else if (m_bTradable) {
    const int mode = QuickTradeMode();
    if (mode == 1 || mode == 2) {
      POINT cursor{};
      LocalToHost(&cursor, x, y);
      // The tip sits 20 pixels below the pointer and is 60 by 20: a host position of (50, 60)
      // gives 50, 80, 110, 100. Outside modes 1 and 2 no tip is requested here.
      const RECT rc{cursor.x, cursor.y + 20, cursor.x + 60, cursor.y + 40};
      ShowHostTip(TRUE, LoadTextRes(mode == 1 ? kTradeCellClickTipText : kTradeCellDoubleClickTipText).Left(4), rc);
    }
  } else {
    ShowHostTip(FALSE, CString(), none);
  }
  CVirtualWndBase::OnMouseMove(x, y);
}

void CTradeCell::OnMouseLeave() { CVirtualWndBase::OnMouseLeave(); }

void CTradeCell::OnLButtonDown(int x, int y) {
  // Checks tradability again before the base class passes the press on, so the button under the
  // pointer is in its current state when it gets it.
  SetButtonsEnabled(TRUE);
  CVirtualWndBase::OnLButtonDown(x, y);
}

BOOL CTradeCell::OnSetCursor(CWnd*, UINT, UINT) {
  const POINT p = CursorInTile();
  const int mode = QuickTradeMode();
  // The hand appears only where a click can trade at once: on a button, outside the spread box,
  // with a tradable symbol and quick-trade mode 1 or 2. FALSE leaves the cursor to the caller.
  if (!InButtonArea(p) || InSpreadBox(p) || !m_bTradable || (mode != 1 && mode != 2)) return FALSE;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return TRUE;
}

// A drag may start anywhere but on the two button regions. The point is shifted into button
// coordinates first: with the sell button at (3, 44), the tile point (50, 60) is tested as (47,
// 16). A region not yet created blocks nothing.
BOOL CTradeCell::CanDrag(int x, int y) {
  if (m_rgnSell.m_hObject && m_rgnSell.PtInRegion(x - m_btnSell.m_rect.left, y - m_btnSell.m_rect.top)) return FALSE;
  if (m_rgnBuy.m_hObject && m_rgnBuy.PtInRegion(x - m_btnBuy.m_rect.left, y - m_btnBuy.m_rect.top)) return FALSE;
  return TRUE;
}

// Selection changes only the frame colour that OnPaint picks, entry 24 instead of 23.
BOOL CTradeCell::OnSelect() {
  m_bSelected = 1;
  Invalidate(TRUE);
  return TRUE;
}

BOOL CTradeCell::OnUnselect() {
  m_bSelected = 0;
  Invalidate(TRUE);
  return TRUE;
}

// The language strings are loaded while painting, so a repaint is enough to show the new ones.
void CTradeCell::OnLanguageChanged() { Invalidate(TRUE); }
