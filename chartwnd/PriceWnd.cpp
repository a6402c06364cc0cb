/*
 * Shows a product's sell and buy prices as a ladder of clickable buttons, with labels and volumes
 * painted beside them. A change of product, an activation or a market update runs one chain:
 * RefreshQuote copies the stored quote into m_quote and the level 1 prices, UpdateButtons turns
 * prices into text and colour, and Redraw asks the screen to paint. No quote is read until
 * SetActive has run after Create. ShowRows, LayoutButtons, UpdateButtons and Draw all take their
 * row count from GetRowCount, so buttons and painted labels line up.
 */
#include "chartwnd/PriceWnd.h"

#include <cmath>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartOrderOpener.h"
#include "chartwnd/ChartQuotePort.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"

namespace {

constexpr int kPriceWndBackgroundEntry = 82, kTitleEntry = 83, kPriceWndLabelEntry = 84;
constexpr COLORREF kSeparator = 0x474747;
constexpr int kNormalBitmap = 442, kWhiteBitmap = 580;
constexpr int kLevelColour = 36;

// Not the no-value pattern and away from 0 once rounded to four decimals.
bool PriceWndIsReal(float v) { return !IsNoValue(v) && std::fabs(RoundFloat(4, v)) > 1e-5; }

// Gives -1 for a product the dictionary does not hold. No kind test in the ladder matches -1, so
// such a product gets five rows and plain number formatting.
int PriceWndKindOf(int productId) {
  CodeDictItem entry;
  return ChartQuotePort().GetOneDict(productId, &entry) ? entry.byType[2] : -1;
}

void DrawWithFont(CDC* dc, int fontIndex, COLORREF colour, const CString& text, CRect rc, UINT format) {
  const LOGFONTW lf = CaptionStylePort().GetFont(fontIndex);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = dc->SelectObject(&font);
  dc->SetTextColor(colour);
  DrawTextFigureWhole(dc, text, rc, format);
  // The font lives for this one call, so the previous font must go back into the DC before CFont's
  // destructor deletes the GDI object.
  dc->SelectObject(old);
}

}  // namespace

CPriceWnd::CPriceWnd() = default;

CPriceWnd::~CPriceWnd() {
  CodeDictItem entry;
  if (m_bHasProduct && ChartQuotePort().GetOneDict(m_nProductId, &entry))
    ChartQuotePort().CancelMarketRequest(m_nRequestId, ProductTypeWord(entry), m_nProductId);
}

void CPriceWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = m_bHasProduct = FALSE;
  m_nRequestId = 0;
  for (int i = 0; i < kLevels; ++i) {
    for (CPriceButton* b : {&m_lower[i], &m_upper[i]}) {
      // The id encodes side and level for OnClick: i = 2 gives 2 for the lower button and 2 + 5 =
      // 7 for the upper one.
      b->m_nId = b == &m_lower[i] ? i : i + kLevels;
      b->m_pHandler = this;
      // Frees the bitmap of an earlier Create before another is loaded into the same object.
      b->m_bitmap.DeleteObject();
      b->m_bitmap.LoadBitmap(kNormalBitmap);
      b->m_nFontIndex = 3;
      b->m_nColorIndex = kLevelColour;
      b->m_strText.Empty();
      if (screen) screen->AddChild(b, this, FALSE, RECT{0, 0, kButtonWidth, kButtonHeight});
    }
  }
}

void CPriceWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  // Without a product nothing is placed yet; SetProduct lays the buttons out itself with the size
  // stored here.
  if (m_bHasProduct) LayoutButtons();
}

void CPriceWnd::Redraw() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

int CPriceWnd::GetRowCount() const {
  const int kind = m_bHasProduct ? PriceWndKindOf(m_nProductId) : -1;
  return kind == 4 || kind == 8 ? 1 : kLevels;
}

void CPriceWnd::SetActive(BOOL) {
  // Set before RefreshQuote, which otherwise marks the quote invalid and returns.
  m_bActive = TRUE;
  if (!m_bHasProduct) return;
  RefreshQuote(TRUE);
  UpdateButtons();
  Redraw();
}

void CPriceWnd::SetProduct(int productId) {
  // The flag and the id come first because GetRowCount, used by ShowRows and LayoutButtons, reads
  // both. m_nDecimals must be set before UpdateButtons formats the prices. On an inactive ladder
  // the refresh fails and the texts stay blank until SetActive.
  m_bHasProduct = TRUE;
  m_nProductId = productId;
  m_nDecimals = ChartQuotePort().GetSymbolDigits(productId);
  ShowRows();
  LayoutButtons();
  RefreshQuote(TRUE);
  UpdateButtons();
  Redraw();
}

void CPriceWnd::UpdateData(int id, BOOL newRequest) {
  if (!m_bHasProduct || (id != -1 && id != m_nProductId)) return;
  RefreshQuote(newRequest);
  UpdateButtons();
  Redraw();
}

void CPriceWnd::ShowRows() {
  if (!m_pScreen) return;
  const int n = GetRowCount();
  // Goes through all five levels, not just the used ones, so that a switch from a five-row product
  // to a one-row product hides levels 2 to 5.
  for (int i = 0; i < kLevels; ++i) {
    m_pScreen->ShowChild(&m_lower[i], i < n);
    m_pScreen->ShowChild(&m_upper[i], i < n);
  }
}

// Sell levels run downwards from n to 1 and buy levels go on from 1 to n, so the two level 1
// prices meet in the middle. With n = 5 the sell buttons start at y 40 to 120 and the buy buttons
// at 140 to 220; with n = 1 they stand at 40 and 60.
void CPriceWnd::LayoutButtons() {
  if (!m_pScreen) return;
  const int n = GetRowCount();
  const int x = m_nWidth / 2 - 60;
  int y = kTitleHeight;
  for (int level = n; level >= 1; --level, y += kRowHeight)
    m_pScreen->MoveChild(&m_upper[level - 1], RECT{x, y, x + kButtonWidth, y + kButtonHeight});
  for (int level = 1; level <= n; ++level, y += kRowHeight)
    m_pScreen->MoveChild(&m_lower[level - 1], RECT{x, y, x + kButtonWidth, y + kButtonHeight});
}

// On failure just the valid flag is cleared. The level prices keep their old numbers, which
// UpdateButtons does not show while valid is 0.
BOOL CPriceWnd::RefreshQuote(BOOL newRequest) {
  if (!m_bActive) {
    m_quote.valid = 0;
    return FALSE;
  }
  if (newRequest) m_nRequestId = ChartQuotePort().NextRequestId();
  // The ladder reads the stored quote; the panel beside it and the view keep it subscribed.
  RequestSlot slot;
  if (!ChartQuotePort().GetOneMarket(m_nProductId, &m_quote, &slot, false)) {
    m_quote.valid = 0;
    return FALSE;
  }
  m_buy[0].price = m_quote.buyPrice;
  m_sell[0].price = m_quote.sellPrice;
  return TRUE;
}

// The tolerance is a tenth of the product's last decimal, so float noise counts as level while a
// step of one last digit is seen. With 2 digits it is 0.001: 10.01 against 10.00 differs by about
// 0.01 and gives 35, while 10.0004 gives 36.
int CPriceWnd::GetChangeColorIndex(float price, float reference) const {
  const int d = DictionaryDigits(m_nProductId);
  const double tolerance = std::pow(10.0, -(d + 1));
  const double diff = double(price) - double(reference);
  if (diff > tolerance) return 35;
  if (diff < -tolerance) return 37;
  return kLevelColour;
}

void CPriceWnd::UpdateButtons() {
  const int n = GetRowCount();
  const int kind = m_bHasProduct ? PriceWndKindOf(m_nProductId) : -1;
  auto fill = [&](CPriceButton& button, float price, bool sell) {
    // Reset first, so a button does not keep its rise or fall colour when the quote turns invalid
    // or has no usable previous close.
    button.m_nColorIndex = kLevelColour;
    // A price of 1e9 is a marker shown as language text 6114: on both sides for kind 2, on the buy
    // side alone for kind 3. For other kinds it is formatted like any price. A float holds 1e9
    // exactly, so the small tolerance amounts to an equality test.
    if (!m_quote.valid) {
      button.m_strText.Empty();
    } else if (std::fabs(double(price) - 1e9) <= 1e-8 && (kind == 2 || (!sell && kind == 3))) {
      button.m_strText = LoadLangString(6114);
    } else {
      FormatFloatOrDash(button.m_strText, m_nDecimals, price, false);
      if (PriceWndIsReal(price) && PriceWndIsReal(m_quote.prevClose))
        button.m_nColorIndex = GetChangeColorIndex(price, m_quote.prevClose);
    }
    if (m_pScreen) m_pScreen->InvalidateChild(0, &button, nullptr);
  };
  for (int level = 1; level <= n; ++level) {
    fill(m_upper[level - 1], m_sell[level - 1].price, true);
    fill(m_lower[level - 1], m_buy[level - 1].price, false);
  }
}

void CPriceWnd::InvalidateAll() {
  if (!m_pScreen) return;
  for (int i = 0; i < kLevels; ++i) {
    m_pScreen->InvalidateChild(0, &m_lower[i], nullptr);
    m_pScreen->InvalidateChild(0, &m_upper[i], nullptr);
  }
  // Only while the ladder and every parent show.
  for (const VirtualWndNode* node = m_pScreen->FindNode(this); node; node = node->parent)
    if (!node->visible) return;
  RECT rc;
  m_pScreen->GetNodeRect(&rc, m_pScreen->FindNode(this));
  m_pScreen->InvalidateLayerRect(0, rc);
}

// Swaps the bitmaps without invalidating anything, so the new skin appears with the next repaint.
void CPriceWnd::ApplySkin() {
  const int id = CConfig::GetInstance()->IsWhiteStyle() ? kWhiteBitmap : kNormalBitmap;
  for (int i = 0; i < kLevels; ++i)
    for (CPriceButton* b : {&m_lower[i], &m_upper[i]}) {
      b->m_bitmap.DeleteObject();
      b->m_bitmap.LoadBitmap(UINT(id));
    }
}

void CPriceWnd::OnClick(int id) {
  if (id < 0 || id >= 2 * kLevels) return;
  CCurrentUser::GetInstance();
  // Just the side is derived from the id: 0 and 3 open the same entry, 7 the one of the other
  // side. The clicked level and its price are not passed on.
  ChartOrderOpener().OpenOrderDialog(m_nProductId, id < kLevels ? 0 : 1, 0);
}

void CPriceWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  IPalettePort& palette = PalettePort();
  const int w = m_nWidth;
  dc->FillSolidRect(0, 0, w, m_nHeight, palette.GetColor(kPriceWndBackgroundEntry));
  dc->FillSolidRect(0, 40, w, 1, kSeparator);
  // 140 is 40 + 5 * 20, the border between five sell rows and five buy rows.
  dc->FillSolidRect(0, 140, w, 1, kSeparator);
  if (!m_bHasProduct) return;
  dc->SetBkMode(TRANSPARENT);

  CodeDictItem entry;
  const bool known = ChartQuotePort().GetOneDict(m_nProductId, &entry);
  const CString title = known ? FormatString(u"%s", entry.strName.GetString()) : CString();
  {
    const LOGFONTW lf = CaptionStylePort().GetFont(4);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    UINT format = DT_SINGLELINE | DT_VCENTER;
    // Measured while the title font is selected. A name wider than the ladder stays left-aligned,
    // so its beginning shows and its end is cut.
    if (dc->GetTextExtent(title).cx <= w) format |= DT_CENTER;
    dc->SetTextColor(palette.GetColor(kTitleEntry));
    CRect rc(0, 0, w, kTitleHeight);
    dc->DrawText(title, &rc, format);
    dc->SelectObject(old);
  }

  const int n = GetRowCount();
  const int kind = known ? entry.byType[2] : -1;
  const bool volumes = m_quote.valid && kind != 4 && kind != 8;
  const COLORREF label = palette.GetColor(kPriceWndLabelEntry);
  int y = kTitleHeight;
  // Each call moves y on by one row, so the loops below must keep the order of LayoutButtons. At
  // width 200 the labels span x 6 to 94 and the volumes 106 to 194; the price buttons stand at 40
  // to 94.
  auto row = [&](const CString& text, float volume) {
    DrawWithFont(dc, 2, label, text, CRect(6, y, w / 2 - 6, y + kRowHeight), DT_SINGLELINE | DT_VCENTER);
    if (volumes) {
      CString v;
      FormatVolume(v, volume);
      DrawWithFont(dc, 3, label, v, CRect(w / 2 + 6, y, w - 6, y + kRowHeight),
                   DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOCLIP);
    }
    y += kRowHeight;
  };
  for (int level = n; level >= 1; --level) row(LoadLangString(6029), m_sell[level - 1].volume);
  for (int level = 1; level <= n; ++level) row(LoadLangString(6030), m_buy[level - 1].volume);
}
