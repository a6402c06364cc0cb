/*
 * Keeps the newest ticks of one product in m_buffer and paints them as rows under a header.
 * LoadTicks fills the buffer and Draw only reads it, so a new product, activation, data update or
 * timer tick loads first and then invalidates. A count of -1 marks a buffer with nothing to show,
 * and loading works only while the window is active.
 */
#include "intraday/FenBiWnd.h"
#include "controls/TextContrast.h"

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartQuotePort.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "intraday/TickListCommon.h"
#include "intraday/TickRows.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/TimeHelpers.h"

namespace {

constexpr int kFenBiWndBackgroundEntry = 82;
constexpr int kHeaderEntry = 86;
constexpr int kOddRowEntry = 157;   // the first, third, ... record drawn
constexpr int kEvenRowEntry = 97;

}  // namespace

CFenBiWnd::CFenBiWnd() {
  m_buffer.ticks.assign(2048, TickRecord{});
  m_buffer.capacity = 2048;
  m_buffer.count = -1;
}

CFenBiWnd::~CFenBiWnd() {
  CDataInterface* di = CDataInterface::GetInstance();
  di->RemoveWatchCode(m_nId, false);
  di->SubscribeMarket(true);
  if (m_bData) CancelTickRequest();
}

// Leaves m_nId as it is, so a later SetProduct still knows which product's watch to replace.
void CFenBiWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = FALSE;
  m_bData = FALSE;
  m_nRequestId = 0;
  // The reload timer runs only while a reload waits; a window made again starts with none.
  m_bPendingReload = FALSE;
  if (screen) screen->KillChildTimer(this, kReloadTimer);
}

void CFenBiWnd::SetSize(int width, int height) {
  const bool heightChanged = height != m_nHeight;
  m_nWidth = width;
  m_nHeight = height;
  // Further height changes while a reload waits do not restart the timer. LoadTicks reads the
  // height when the timer fires, so dragging a border costs one reload per period. A new width
  // alone does not change the row count.
  if (m_bData && heightChanged && !m_bPendingReload) {
    m_bPendingReload = TRUE;
    if (m_pScreen) m_pScreen->SetChildTimer(this, kReloadTimer, kReloadPeriodMs);
  }
}

void CFenBiWnd::OnTimer(UINT) {
  if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
  if (!m_bPendingReload) return;
  m_bPendingReload = FALSE;
  LoadTicks(TRUE);
  Invalidate();
}

void CFenBiWnd::SetActive(BOOL active) {
  // Must be set before LoadTicks, which empties the buffer of an inactive window.
  m_bActive = active;
  if (!m_bData) return;
  if (active) {
    LoadTicks(TRUE);
    Invalidate();
  } else {
    CancelTickRequest();
  }
}

void CFenBiWnd::SetProduct(int productId) {
  // Compares with the old m_nId, so it must run before the assignment below. Choosing the same
  // product again keeps the watch and only reloads.
  if (productId != m_nId) CDataInterface::GetInstance()->ReplaceWatchCode(m_nId, productId, false);
  m_bData = TRUE;
  m_nId = productId;
  m_nDecimals = ChartQuotePort().GetSymbolDigits(productId);
  LoadTicks(TRUE);
  Invalidate();
}

void CFenBiWnd::UpdateData(int nID, BOOL bActive) {
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  LoadTicks(bActive);
  // Redraws after a failed load too, because the buffer is then empty and the old rows must go.
  if (m_pScreen && m_pScreen->m_hWnd) Invalidate();
}

int CFenBiWnd::GetRowCount() const {
  // A height of 265 gives (265 - 25) / 24 = 10 rows. Heights below the header can give a negative
  // quotient and those just above it give 0; both end as 1 row.
  const int rows = (m_nHeight - kHeaderHeight) / kRowHeight;
  return m_nHeight > kRowHeight && rows != 0 ? rows : 1;
}

BOOL CFenBiWnd::LoadTicks(BOOL newRequest) {
  if (!m_bActive) {
    m_buffer.count = -1;
    return FALSE;
  }
  IChartQuotePort& port = ChartQuotePort();
  RequestSlot slot;
  if (newRequest) {
    CodeDictItem entry;
    // The slot carries the previous request's id beside the new one, so m_nRequestId must be read
    // before it is overwritten. Without newRequest the id is kept.
    slot.activeId = m_nRequestId;
    slot.cancelWord = port.GetOneDict(m_nId, &entry) ? ProductTypeWord(entry) : 0;
    slot.nextId = port.NextRequestId();
    m_nRequestId = slot.nextId;
  }
  const int n = GetRowCount();
  if (!CData::GetInstance()->GetDetailData()->GetOneDetail(m_nId, -1, -(n + 1), &m_buffer, &slot, newRequest != FALSE)) {
    m_buffer.count = -1;
    return FALSE;
  }
  MarketItem quote;
  RequestSlot none;
  if (!port.GetOneMarket(m_nId, &quote, &none, false)) {
    m_buffer.count = -1;
    return FALSE;
  }
  // For 10 rows, 11 ticks are asked for. If all come, the oldest leaves the window but stays at
  // windowStart - 1, where Draw compares the first row with it. With fewer ticks, all are shown
  // and the first has nothing to compare with.
  if (m_buffer.count == n + 1) {
    ++m_buffer.windowStart;
    m_buffer.count = n;
    m_bHasEarlier = TRUE;
  } else {
    m_bHasEarlier = FALSE;
  }
  m_fReference = quote.prevClose;
  return TRUE;
}

void CFenBiWnd::OnLButtonDblClk(int, int) { ToggleTickDetailState(m_pScreen); }

void CFenBiWnd::Invalidate() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFenBiWnd::CancelTickRequest() { CancelProductTickRequest(m_nId, m_nRequestId); }

void CFenBiWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  IPalettePort& palette = PalettePort();
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, palette.GetColor(kFenBiWndBackgroundEntry));
  if (!m_bData) return;

  ICaptionStylePort& style = CaptionStylePort();
  const int type = m_buffer.typeKey[2];
  const bool volume = HasTickVolumeColumn(type);
  dc->SetBkMode(TRANSPARENT);

  // Header.
  dc->FillSolidRect(0, 0, m_nWidth, kHeaderHeight, palette.GetColor(kHeaderEntry));
  TickListFonts fonts(style);
  CFont* old = dc->SelectObject(&fonts.header);
  dc->SetTextColor(ReadableTextColour(style.GetColour(23), palette.GetColor(kHeaderEntry)));
  // Right edge of the first column. At a width of 312 with volume it is 106, and the cells run 6
  // to 106, 106 to 206 and 206 to 306.
  const int h = volume ? (m_nWidth - 12) / 3 + 6 : (m_nWidth - 12) / 2 + 6;
  CRect cell(6, 0, h, kHeaderHeight);
  dc->DrawText(FormatTickListTitle(CClientConfig::GetInstance()->GetText(10), GetTimeZoneHours()), &cell,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  cell = CRect(h, 0, 2 * h - 6, kHeaderHeight);
  dc->DrawText(LoadLangString(6066), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (volume) {
    cell = CRect(2 * h - 6, 0, 3 * h - 12, kHeaderHeight);
    dc->DrawText(LoadLangString(6067), &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  // Rows.
  if (m_buffer.count != -1) {
    const bool oldestFirst = CConfig::GetInstance()->IsTickListOldestFirst();
    const bool redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
    const int dictDecimals = DictionaryDigits(m_nId);
    // Row columns are narrower than the header's: at a width of 312 with volume c is 96, the price
    // ends at 171, the arrow is placed at 181 and the volume cell starts at 186.
    const int c = volume ? (m_nWidth - 40) / 3 + 6 : (m_nWidth - 40) / 2 + 6;
    const int first = m_buffer.windowStart, count = m_buffer.count;
    for (int i = first; i < first + count; ++i) {
      const TickRecord& tick = m_buffer.ticks[std::size_t(i)];
      const TickRecord* earlier = i > first || m_bHasEarlier ? &m_buffer.ticks[std::size_t(i - 1)] : nullptr;
      const TickRowView row = MakeTickRow(tick, earlier, m_nDecimals, dictDecimals, redUp, type);
      const int top = kHeaderHeight + kRowHeight * TickRowSlot(i, first, count, oldestFirst);
      // The style's colours are the dark theme's: each text keeps readable on the row's fill.
      const COLORREF fill = palette.GetColor((i - first) % 2 == 0 ? kOddRowEntry : kEvenRowEntry);
      dc->FillSolidRect(CRect(1, top, m_nWidth - 1, top + kRowHeight), fill);
      dc->SelectObject(&fonts.time);
      dc->SetTextColor(ReadableTextColour(style.GetColour(5), fill));
      cell = CRect(6, top, c, top + kRowHeight);
      dc->DrawText(row.time, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      dc->SelectObject(&fonts.value);
      dc->SetTextColor(ReadableTextColour(palette.GetColor(row.priceEntry), fill));
      cell = CRect(c, top, 2 * c - 21, top + kRowHeight);
      dc->DrawText(row.price, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      m_arrows.Draw(dc, row.arrow, 2 * c - 11, top + 5);
      if (volume) {
        dc->SetTextColor(ReadableTextColour(style.GetColour(6), fill));
        cell = CRect(2 * c - 6, top, 3 * c - 12, top + kRowHeight);
        dc->DrawText(row.volume, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
      }
    }
  }
  // Restores the earlier font before the local fonts go out of scope, as GDI does not allow
  // deleting a font that is still selected.
  dc->SelectObject(old);
}
