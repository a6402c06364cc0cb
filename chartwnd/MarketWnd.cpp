/*
 * Keeps one product's quote as ready-made rows of text and colour, and paints them. SetProduct,
 * SetActive and UpdateData go through RefreshQuote, which reads the quote into m_quote and renews
 * the subscription when asked; after a successful read BuildRows turns m_quote into m_rows by the
 * table of the product's kind. Draw reads no quote: it paints m_rows as they stand. Until
 * SetActive has run, RefreshQuote fails, so a product set earlier gets its rows only on
 * activation.
 */
#include "chartwnd/MarketWnd.h"

#include <cmath>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartQuotePort.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"

namespace {

constexpr int kMarketWndBackgroundEntry = 82, kLabelEntry = 84, kValueEntry = 104;

// How a row's value is written and coloured.
enum class Rule { kPrice, kClose, kChange, kRatio, kVolume, kVolumeOrDash, kFixed2, kFixed1, kPercent, kPercent100 };

struct RowSpec {
  int label;  // language string
  Rule rule;
  // kClose and kChange rows carry 0 here, because BuildRows takes their numbers from prevClose and
  // change of m_quote instead.
  int field;  // quote field, where the rule takes one
};

// Quote fields by index.
constexpr int kOpen = 1, kHigh = 2, kLow = 3, kLast = 4, kCurVolume = 5, kVolumeField = 6, kAmount = 7;

// The order of a table is the order on screen, left then right on each line. Field numbers above
// the common ones depend on the kind: 19 is a ratio for kinds 1 and 3 but a volume for kind 2, so
// a row cannot be copied between tables without checking its field.
const std::vector<RowSpec>& RowsOfKind(int kind) {
  static const std::vector<RowSpec> kind1 = {
      {6039, Rule::kPrice, kLast},     {6040, Rule::kPrice, 21},        {6041, Rule::kChange, 0},
      {6042, Rule::kClose, 0},         {6043, Rule::kRatio, 19},        {6044, Rule::kPrice, kOpen},
      {6045, Rule::kVolume, kVolumeField}, {6046, Rule::kPrice, kHigh}, {6047, Rule::kVolume, kCurVolume},
      {6048, Rule::kPrice, kLow},      {6049, Rule::kVolumeOrDash, kAmount}, {6050, Rule::kFixed2, 17},
      {6051, Rule::kFixed1, 28},       {6052, Rule::kPercent, 18},
  };
  static const std::vector<RowSpec> kind2 = {
      {6053, Rule::kPrice, kLast},  {6054, Rule::kVolume, kCurVolume}, {6055, Rule::kPrice, 23},
      {6056, Rule::kChange, 0},     {6057, Rule::kClose, 0},           {6058, Rule::kRatio, 21},
      {6059, Rule::kPrice, kOpen},  {6060, Rule::kPrice, kHigh},       {6061, Rule::kPrice, kLow},
      {6062, Rule::kVolume, kVolumeField}, {6063, Rule::kVolume, 18},  {6064, Rule::kVolume, 19},
  };
  static const std::vector<RowSpec> kind3 = {
      {6053, Rule::kPrice, kLast},  {6054, Rule::kVolume, kCurVolume}, {6055, Rule::kPrice, 21},
      {6056, Rule::kChange, 0},     {6057, Rule::kClose, 0},           {6058, Rule::kRatio, 19},
      {6059, Rule::kPrice, kOpen},  {6060, Rule::kPrice, kHigh},       {6061, Rule::kPrice, kLow},
      {6062, Rule::kVolume, kVolumeField}, {6063, Rule::kVolume, 18},
  };
  static const std::vector<RowSpec> kind4 = {
      {6031, Rule::kPrice, kLast}, {6032, Rule::kChange, 0},      {6033, Rule::kClose, 0},
      {6034, Rule::kRatio, 16},    {6035, Rule::kPercent100, 17}, {6036, Rule::kPrice, kOpen},
      {6037, Rule::kPrice, kHigh}, {6038, Rule::kPrice, kLow},
  };
  // A kind without a table gets an empty list, hence no rows and a height of 0.
  static const std::vector<RowSpec> none;
  switch (kind) {
    case 1: return kind1;
    case 2: return kind2;
    case 3: return kind3;
    case 4:
    case 8: return kind4;
    default: return none;
  }
}

// Not the no-value pattern and away from 0 once rounded to four decimals.
bool IsReal(float v) { return !IsNoValue(v) && std::fabs(RoundFloat(4, v)) > 1e-5; }

}  // namespace

CMarketWnd::~CMarketWnd() {
  CodeDictItem entry;
  // The cancel needs the product's type word, which comes from the dictionary entry.
  if (m_bHasProduct && ChartQuotePort().GetOneDict(m_nProductId, &entry))
    ChartQuotePort().CancelMarketRequest(m_nRequestId, ProductTypeWord(entry), m_nProductId);
}

// Belongs before SetProduct: it forgets the product and the request id without sending a cancel,
// and leaves m_bActive and m_rows as they are.
void CMarketWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bHasProduct = FALSE;
  m_nRequestId = 0;
}

void CMarketWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CMarketWnd::Redraw() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CMarketWnd::SetActive(BOOL) {
  // Set before the refresh, since RefreshQuote refuses to read while the panel is inactive.
  m_bActive = TRUE;
  if (m_bHasProduct && RefreshQuote(TRUE)) BuildRows();
  Redraw();
}

void CMarketWnd::SetProduct(int productId) {
  m_bHasProduct = TRUE;
  m_nProductId = productId;
  m_nDecimals = ChartQuotePort().GetSymbolDigits(productId);
  // Cleared before the read, so that a failed one leaves the panel empty instead of showing the
  // former product's figures under the new product.
  m_rows.clear();
  if (RefreshQuote(TRUE)) BuildRows();
}

void CMarketWnd::UpdateData(int id, BOOL newRequest) {
  if (!m_bHasProduct || (id != -1 && id != m_nProductId)) return;
  // The subscription is renewed on every whole hour of the quote's time, and at time 0.
  const BOOL subscribe = newRequest || m_quote.time % 3600 == 0;
  // The time tested above is the one from the previous read, as m_quote changes only here: with
  // 36000 held this call renews the subscription, with 36001 it does not.
  if (RefreshQuote(subscribe)) BuildRows();
  Redraw();
}

// Returns TRUE only when m_quote holds a fresh read. A failure marks the quote invalid but does
// not touch m_rows; callers build rows only on TRUE.
BOOL CMarketWnd::RefreshQuote(BOOL subscribe) {
  if (!m_bActive) {
    m_quote.valid = 0;
    return FALSE;
  }
  IChartQuotePort& port = ChartQuotePort();
  RequestSlot slot;
  if (subscribe) {
    CodeDictItem entry;
    // The id in use is copied before m_nRequestId is replaced: with 7 held and 8 handed out, the
    // slot carries 7 as activeId and 8 as nextId, and the panel keeps 8 even if the read below
    // fails.
    slot.activeId = m_nRequestId;
    slot.cancelWord = port.GetOneDict(m_nProductId, &entry) ? ProductTypeWord(entry) : 0;
    slot.nextId = port.NextRequestId();
    m_nRequestId = slot.nextId;
  }
  if (!port.GetOneMarket(m_nProductId, &m_quote, &slot, subscribe != FALSE)) {
    m_quote.valid = 0;
    return FALSE;
  }
  return TRUE;
}

COLORREF CMarketWnd::GetChangeColor(float value, float reference) const {
  const int d = DictionaryDigits(m_nProductId);
  // A tenth of the last decimal, so float noise does not count as a move: with 2 digits the
  // tolerance is 0.001, and 1.24 against 1.23 is a rise while a difference of 0.0002 is level.
  const double tolerance = std::pow(10.0, -(d + 1));
  const double diff = double(value) - double(reference);
  return CaptionStylePort().GetColour(diff > tolerance ? 35 : diff < -tolerance ? 37 : 36);
}

int CMarketWnd::GetHeight() const {
  CodeDictItem entry;
  if (!m_bHasProduct || !ChartQuotePort().GetOneDict(m_nProductId, &entry)) return 0;
  // Needs only the dictionary, not a quote, so the height is known before any data arrives. An odd
  // row takes a line of its own: 11 rows give 20 x 6 = 120, 14 rows give 140.
  const int n = int(RowsOfKind(entry.byType[2]).size());
  return kLineHeight * ((n + 1) / 2);
}

void CMarketWnd::BuildRows() {
  m_rows.clear();
  CodeDictItem entry;
  if (!ChartQuotePort().GetOneDict(m_nProductId, &entry)) return;
  const COLORREF normal = PalettePort().GetColor(kValueEntry);
  const COLORREF figure = CaptionStylePort().GetColour(6);
  const float prevClose = m_quote.prevClose, last = m_quote.last;
  for (const RowSpec& spec : RowsOfKind(entry.byType[2])) {
    MarketRow row{LoadLangString(UINT(spec.label)), CString(), normal};
    // An invalid quote still yields every label with an empty value, so the rows keep their
    // places.
    if (!m_quote.valid) {
      m_rows.push_back(row);
      continue;
    }
    const float v = QuoteField(m_quote, spec.field);
    switch (spec.rule) {
      case Rule::kPrice:
        FormatFloatOrDash(row.value, m_nDecimals, v, false);
        // Without a real previous close there is nothing to compare with; a close of 0 would
        // colour any positive price as a rise.
        if (IsReal(v) && IsReal(prevClose)) row.colour = GetChangeColor(v, prevClose);
        break;
      case Rule::kClose:
        FormatFloatOrDash(row.value, m_nDecimals, prevClose, false);
        break;
      case Rule::kChange:
        // The change counts only beside a real last price. A change of 0 is still written, in the
        // level colour.
        if (IsReal(last) && !IsNoValue(m_quote.change)) {
          FormatFloatOrDash(row.value, m_nDecimals, m_quote.change, true);
          row.colour = GetChangeColor(m_quote.change, 0);
        } else {
          row.value = u"---";
        }
        break;
      case Rule::kRatio:
        if (IsReal(last) && !IsNoValue(v)) {
          // The field is a fraction: 0.0123 is written "1.23%". The sign alone picks the colour,
          // with no tolerance, and exactly 0 keeps the normal colour.
          row.value = FormatString(u"%0.2f%%", double(v) * 100);
          if (v > 0) row.colour = CaptionStylePort().GetColour(35);
          else if (v < 0) row.colour = CaptionStylePort().GetColour(37);
        } else {
          row.value = u"---";
        }
        break;
      case Rule::kVolume:
        FormatVolume(row.value, v);
        row.colour = figure;
        break;
      case Rule::kVolumeOrDash:
        FormatVolumeOrDash(row.value, v);
        row.colour = figure;
        break;
      case Rule::kFixed2:
        // Only the no-value pattern gives dashes here, so 0 is written "0.00"; kFixed1 below turns
        // 0 into dashes as well.
        row.value = IsNoValue(v) ? CString(u"---") : FormatString(u"%0.2f", double(v));
        row.colour = figure;
        break;
      case Rule::kFixed1:
        // Adding 0.05 and cutting after one decimal rounds a positive value half up: 12.34 gives
        // 12.3 and 12.36 gives 12.4.
        row.value = IsReal(v) ? FormatString(u"%0.1f", std::trunc((double(v) + 0.05) * 10) / 10) : CString(u"---");
        row.colour = figure;
        break;
      case Rule::kPercent:
        // This field already is a percentage, 1.5 giving "1.50%"; kPercent100 below takes a
        // fraction, 0.015 giving the same text.
        row.value = IsNoValue(v) ? CString(u"---") : FormatString(u"%0.2f%%", double(v));
        row.colour = figure;
        break;
      case Rule::kPercent100:
        row.value = IsNoValue(v) ? CString(u"---") : FormatString(u"%0.2f%%", double(v) * 100);
        row.colour = figure;
        break;
    }
    m_rows.push_back(row);
  }
}

void CMarketWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, PalettePort().GetColor(kMarketWndBackgroundEntry));
  if (!m_bHasProduct) return;
  ICaptionStylePort& style = CaptionStylePort();
  const LOGFONTW labelLf = style.GetFont(2), valueLf = style.GetFont(3);
  CFont labelFont, valueFont;
  labelFont.CreateFontIndirect(&labelLf);
  valueFont.CreateFontIndirect(&valueLf);
  dc->SetBkMode(TRANSPARENT);
  const COLORREF labelColour = PalettePort().GetColor(kLabelEntry);
  const int c = m_nWidth / 2;
  CFont* old = dc->SelectObject(&labelFont);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const int column = int(i % 2), line = int(i / 2);
    CRect rc(c * column + 6, kLineHeight * line, c * (column + 1) - 6, kLineHeight * line + kLineHeight);
    dc->SelectObject(&labelFont);
    dc->SetTextColor(labelColour);
    CRect lr = rc;
    dc->DrawText(m_rows[i].label, &lr, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(&valueFont);
    dc->SetTextColor(m_rows[i].colour);
    // Whole within its half: a smaller font where a price of many decimals needs it.
    DrawTextFitted(dc, m_rows[i].value, rc, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
  // Both fonts are locals, so they must be out of the DC before they are destroyed.
  dc->SelectObject(old);
}
