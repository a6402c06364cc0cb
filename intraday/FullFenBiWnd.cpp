/*
 * Shows one product's ticks in side-by-side blocks of time, price and, for some product types,
 * volume, and pages through them under an optional volume filter. Create places the pane's
 * controls on the screen, SetProduct binds the product, and SetActive(TRUE) opens the way for
 * reads: LoadTicks refuses while the pane is inactive. User actions and data notices change the
 * paging state or the filter bounds, then go through LoadTicks, which fills the shared buffer that
 * Draw walks. An anchor key of -1 means the page follows the newest tick; another value pins the
 * page to that tick. A buffer count of -1 means there are no rows to draw.
 */
#include "intraday/FullFenBiWnd.h"

#include <climits>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/ChartQuotePort.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "intraday/TickListCommon.h"
#include "intraday/TickRows.h"
#include "marketdata/Data.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/view/BusinessWnd.h"

namespace {

constexpr int kFullFenBiWndBackgroundEntry = 82;
constexpr COLORREF kGridColour = 0x474747;
// Captions of buttons 0 and 1; button 2 carries a picture instead.
constexpr UINT kButtonTexts[2] = {6081, 6082};
constexpr const char16_t* kApplyImage = u"img/fenbi-apply.png";

// The controls' places before the caption shift.
constexpr RECT kButtonRects[3] = {{240, 0, 270, 40}, {272, 0, 302, 40}, {560, 0, 590, 40}};
constexpr RECT kCheckRect{340, 10, 355, 26};
constexpr RECT kLowerRect{390, 10, 450, 31};
constexpr RECT kUpperRect{470, 10, 530, 31};

// Only the left and right edges move, so a control keeps its size and height on the bar.
RECT Shifted(const RECT& r, int dx) { return RECT{r.left + dx, r.top, r.right + dx, r.bottom}; }

}  // namespace

// Splits the width into as many blocks of minimum width as fit, then shares the leftover pixels
// among the columns in proportion to their widths. A width too small for one block still gets one,
// at the minimum column widths.
FullTickLayout LayoutTickColumns(int width, int height, int productType) {
  FullTickLayout l;
  int t = 71, p = 71, v = HasTickVolumeColumn(productType) ? 100 : 0;
  l.timeX = 6, l.priceX = 77, l.volumeX = 148;
  l.blockWidth = v + 148;
  const int step = l.blockWidth + CFullFenBiWnd::kBlockGap;
  if (width >= step) {
    const int n = width / step;
    // Spare pixels per block. Each share divides by a sum that already holds the columns widened
    // before it, so the shares never add up to more than e and the block count stays n. With a
    // volume column and e = 50, time grows by 3550 / 242 = 14 to 85, price by 3550 / 256 = 13 to
    // 84, volume by 5000 / 269 = 18 to 118: 45 of the 50 pixels.
    const int e = width % step / n;
    t = t + t * e / (v + p + t);
    p = p + p * e / (v + t + p);
    v = v + v * e / (p + v + t);
    l.timeX = 6;
    l.priceX = 6 + t;
    l.volumeX = l.priceX + p;
    l.blockWidth = l.volumeX + v;
  }
  l.timeWidth = t, l.priceWidth = p, l.volumeWidth = v;
  const int blockStep = l.blockWidth + CFullFenBiWnd::kBlockGap;
  l.blocks = width < blockStep ? 1 : width / blockStep;
  // Draw divides by this number, so a low window gets 1 and not zero or a negative count.
  l.rowsPerBlock = height >= 80 ? (height - CFullFenBiWnd::kHeaderBottom) / CFullFenBiWnd::kRowHeight : 1;
  return l;
}

// Reads a bound such as "5K" (5000) or "2M" (2000000) from left to right; a letter may stand
// anywhere, so "1K5" gives 10005. Empty text succeeds with 0. Lower-case letters, signs and spaces
// are refused, and on failure *value is left untouched.
bool ParseVolumeBound(const CString& text, int* value) {
  long long v = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    int zeros = 0, digit = 0;
    if (ch >= u'0' && ch <= u'9') digit = ch - u'0', zeros = 0;
    else if (ch == u'K') zeros = 3;
    else if (ch == u'M') zeros = 6;
    else return false;
    // "K" and "M" stand for their zeros, as typed digits would.
    const int steps = zeros ? zeros : 1;
    for (int k = 0; k < steps; ++k) {
      v = v * 10 + (zeros ? 0 : digit);
      // Tested after every single digit or zero, so v cannot outgrow long long however long the
      // text is; "3000M" is refused here.
      if (v > INT_MAX) return false;
    }
  }
  *value = int(v);
  return true;
}

CFullFenBiWnd::CFullFenBiWnd() {
  m_buffer.ticks.assign(2048, TickRecord{});
  m_buffer.capacity = 2048;
  // -1 marks the buffer as unread, so Draw shows no rows and the paging methods return at once.
  m_buffer.count = -1;
  Gdiplus::Image* image = nullptr;
  LoadImageFromFile(ResolvePathW(CString(kApplyImage)).GetString(), &image);
  // The pane owns the picture; button 2 only gets the raw pointer in Create.
  m_applyImage.reset(image);
}

// The pending request is cancelled by product id, which is meaningful only once SetProduct has
// run. The controls are windows of their own and are destroyed here, while their member objects
// still exist.
CFullFenBiWnd::~CFullFenBiWnd() {
  if (m_bData) CancelTickRequest();
  for (CWnd* control : {static_cast<CWnd*>(&m_filterCheck), static_cast<CWnd*>(&m_lowerEdit),
                        static_cast<CWnd*>(&m_upperEdit)})
    if (control->m_hWnd) control->DestroyWindow();
}

// Leaves the pane inactive and without a product, so nothing loads until SetProduct and SetActive
// have both run. A null screen is accepted: the buttons get their fields, but no child is added
// and no control window is made.
void CFullFenBiWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bActive = FALSE;
  m_bData = FALSE;
  m_nRequestId = 0;
  m_nCaptionWidth = kMinCaptionWidth;
  m_nCaptionShift = 0;
  for (int id = 0; id < 3; ++id) {
    CVirtualButton& b = m_buttons[id];
    // The id is the index into the rectangle table and also the value OnClick switches on, so the
    // three must stay in step.
    b.m_nId = id;
    b.m_strCaption = id < 2 ? LoadLangString(kButtonTexts[id]) : CString();
    b.m_nFrameCount = 2;
    b.m_pHandler = this;
    b.m_nFontIndex = 5;
    b.m_nColorIndex = 23;
    if (id == 2) b.m_pImage = m_applyImage.get();
    if (screen) screen->AddChild(&b, this, TRUE, kButtonRects[id]);
  }
  if (screen) {
    m_filterCheck.Create(u"", WS_CHILD | BS_AUTOCHECKBOX, kCheckRect, screen, kFilterCheckId);
    // Both boxes start disabled to match the unticked check box; OnFilterCheck enables them.
    m_lowerEdit.Create(WS_CHILD | WS_DISABLED | ES_AUTOHSCROLL, kLowerRect, screen, kLowerEditId);
    m_upperEdit.Create(WS_CHILD | WS_DISABLED | ES_AUTOHSCROLL, kUpperRect, screen, kUpperEditId);
    screen->AddChildControl(this, &m_filterCheck, kFilterCheckId, TRUE, kCheckRect);
    screen->AddChildControl(this, &m_lowerEdit, kLowerEditId, TRUE, kLowerRect);
    screen->AddChildControl(this, &m_upperEdit, kUpperEditId, TRUE, kUpperRect);
  }
  // The reload timer runs only while a reload waits; a window made again starts with none.
  m_bPendingReload = FALSE;
  if (screen) screen->KillChildTimer(this, kReloadTimer);
}

void CFullFenBiWnd::PlaceControls() {
  if (!m_pScreen) return;
  for (int id = 0; id < 3; ++id) m_pScreen->MoveChild(&m_buttons[id], Shifted(kButtonRects[id], m_nCaptionShift));
  m_pScreen->MoveChildControl(this, &m_filterCheck, Shifted(kCheckRect, m_nCaptionShift));
  m_pScreen->MoveChildControl(this, &m_lowerEdit, Shifted(kLowerRect, m_nCaptionShift));
  m_pScreen->MoveChildControl(this, &m_upperEdit, Shifted(kUpperRect, m_nCaptionShift));
}

// Rebinds the pane from scratch: unfiltered and on the newest page. The product type has to be
// known before LayoutColumns, since it decides whether there is a volume column, and the layout
// before LoadTicks, since it sets how many ticks fill a page.
void CFullFenBiWnd::SetProduct(int productId) {
  m_bData = TRUE;
  m_nId = productId;
  IChartQuotePort& port = ChartQuotePort();
  m_nDecimals = port.GetSymbolDigits(productId);

  CodeDictItem entry;
  const bool listed = port.GetOneDict(productId, &entry);
  const CString name = listed ? entry.strName : CString();
  // A product the dictionary doesn't list gets an empty name and type 0.
  m_nProductType = listed ? entry.byType[2] : 0;
  m_strCaption.Format(u"%s %s", name, LoadLangString(6080));
  const LOGFONTW lf = CaptionStylePort().GetFont(5);
  CFont font;
  font.CreateFontIndirect(&lf);
  CClientDC dc(m_pScreen);
  CFont* old = dc.SelectObject(&font);
  // The caption is measured in the font it is drawn with. Width beyond the minimum pushes the
  // controls right: 40 extra pixels move the check box from 340 to 380.
  m_nCaptionWidth = std::max(kMinCaptionWidth, int(dc.GetTextExtent(m_strCaption).cx));
  dc.SelectObject(old);
  m_nCaptionShift = m_nCaptionWidth - kMinCaptionWidth;
  PlaceControls();

  LayoutColumns();
  m_fLowerVolume = m_fUpperVolume = 0;
  ClearPaging();
  LoadTicks(0, TRUE);
  Invalidate();
}

// The paging state survives deactivation, so a pinned page comes back at the same place, read
// afresh. Without a product only the flag is stored.
void CFullFenBiWnd::SetActive(BOOL active) {
  m_bActive = active;
  if (!m_bData) return;
  if (active) {
    LoadTicks(0, TRUE);
    Invalidate();
  } else {
    CancelTickRequest();
  }
}

void CFullFenBiWnd::UpdateData(int nID, BOOL bActive) {
  // An id of -1 addresses whatever product is shown; a notice for another product is ignored.
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  LoadTicks(0, bActive);
  Invalidate();
}

void CFullFenBiWnd::SetSize(int width, int height) {
  const bool heightChanged = height != m_nHeight;
  m_nWidth = width;
  m_nHeight = height;
  if (m_bData) {
    // A height change alters the rows per block, so the page needs another read. It waits for the
    // timer, and further changes while one is pending don't start it again, so a drag of the
    // border costs one read per period instead of one per step.
    if (heightChanged && !m_bPendingReload) {
      m_bPendingReload = TRUE;
      if (m_pScreen) m_pScreen->SetChildTimer(this, kReloadTimer, kReloadPeriodMs);
    }
    LayoutColumns();
  }
  for (CWnd* control : {static_cast<CWnd*>(&m_filterCheck), static_cast<CWnd*>(&m_lowerEdit),
                        static_cast<CWnd*>(&m_upperEdit)})
    if (control->m_hWnd) control->Invalidate();
}

void CFullFenBiWnd::OnTimer(UINT) {
  // Killed first, which makes the timer fire once for each pending reload.
  if (m_pScreen) m_pScreen->KillChildTimer(this, kReloadTimer);
  if (!m_bPendingReload) return;
  m_bPendingReload = FALSE;
  LoadTicks(0, TRUE);
  Invalidate();
}

void CFullFenBiWnd::LayoutColumns() { m_layout = LayoutTickColumns(m_nWidth, m_nHeight, m_nProductType); }

// Returns to the state in which the page ends at the newest tick and moves along with new ones.
void CFullFenBiWnd::ClearPaging() {
  m_nPrevPageKey = -1;
  m_nAnchorKey = -1;
  m_bExtraTick = FALSE;
  m_bForward = FALSE;
}

// Mode 0 is a normal load and may refill a short page by calling itself with mode 1, which never
// refills again. On failure the count is -1 and the result FALSE.
BOOL CFullFenBiWnd::LoadTicks(int mode, BOOL newRequest) {
  if (!m_bActive) {
    m_buffer.count = -1;
    return FALSE;
  }
  IChartQuotePort& port = ChartQuotePort();
  // A page turned from its neighbour is read from the neighbour's edge tick, which is already on
  // view; the extra one makes up for dropping it below. With 20 rows, PageOlder reads 22 ticks:
  // the anchor, 20 to show and one to compare with.
  const int c = GetCapacity() + (m_bExtraTick ? 1 : 0);
  RequestSlot slot;
  if (newRequest) {
    CodeDictItem entry;
    slot.activeId = m_nRequestId;
    slot.cancelWord = port.GetOneDict(m_nId, &entry) ? ProductTypeWord(entry) : 0;
    slot.nextId = port.NextRequestId();
    // Kept so that CancelTickRequest can name the latest request.
    m_nRequestId = slot.nextId;
  }

  // Backward pages end at the anchor with one tick more to compare with; forward pages start at
  // the anchor, or one tick before the page (the comparison tick) when the page before is known.
  int key = m_nAnchorKey, num = -(c + 1);
  if (m_bForward) {
    if (m_bExtraTick || m_nPrevPageKey == -1) num = c;
    else key = m_nPrevPageKey, num = c + 1;
  }
  MarketItem quote;
  RequestSlot none;
  if (!CData::GetInstance()->GetDetailData()->GetOneDetail(m_nId, key, num, &m_buffer, &slot, newRequest != FALSE,
                                                          0, m_fLowerVolume, m_fUpperVolume) ||
      m_buffer.count <= 0 || !port.GetOneMarket(m_nId, &quote, &none, false)) {
    m_buffer.count = -1;
    return FALSE;
  }

  // A forward read that came back short found every later tick the filter keeps: the page ends at
  // the newest one, even when the store's own newest tick is filtered out.
  const bool readToTheEnd = num > 0 && m_buffer.count < num;
  m_bReachedNewest = FALSE;

  if (m_bForward && m_bExtraTick) {
    // The first tick read is the anchor, the last one of the page before, so it serves as the
    // comparison tick. It leaves the window further down, where the extra tick is dropped.
    m_nPrevPageKey = Tick(m_buffer.windowStart).index;
    m_bHasEarlier = TRUE;
  } else if (m_bForward && m_nPrevPageKey == -1) {
    m_bHasEarlier = FALSE;
  } else if (m_bForward || m_buffer.count == c + 1) {
    m_nPrevPageKey = Tick(m_buffer.windowStart).index;
    // The oldest tick is taken out of the window but stays in the buffer just before it, where
    // Draw reads it as Tick(i - 1).
    ++m_buffer.windowStart;
    --m_buffer.count;
    m_bHasEarlier = TRUE;
  } else {
    m_nPrevPageKey = -1;
    m_bHasEarlier = FALSE;
  }
  if (m_buffer.count <= 0) {
    m_buffer.count = -1;
    return FALSE;
  }

  // An unanchored page that is short already holds all there is, so only anchored pages are
  // refilled.
  if (mode == 0 && m_buffer.count < c && m_nAnchorKey != -1) {
    // A short page is filled from its other end: anchored on its last tick going back, or on its
    // first tick going forward, for one load; the paging state stays the one the user chose.
    m_nSavedAnchorKey = m_nAnchorKey;
    m_bSavedExtraTick = m_bExtraTick;
    const BOOL forward = m_bForward;
    if (forward) {
      m_nAnchorKey = Tick(m_buffer.windowStart + m_buffer.count - 1).index;
      m_nPrevPageKey = -1;
    } else {
      m_nAnchorKey = Tick(m_buffer.windowStart).index;
    }
    m_bExtraTick = FALSE;
    m_bForward = !forward;
    const BOOL loaded = LoadTicks(1, FALSE);
    // The inner load may have reset these itself on reaching the newest tick; m_bReachedNewest is
    // what carries that news past the restore.
    m_nAnchorKey = m_nSavedAnchorKey;
    m_bExtraTick = m_bSavedExtraTick;
    m_bForward = forward;
    // A page that ends at the newest tick follows it again, refilled or not.
    if (loaded && (readToTheEnd || m_bReachedNewest)) {
      ClearPaging();
      m_bReachedNewest = TRUE;
    }
    return loaded;
  }
  if (m_bExtraTick) {
    // The anchor tick is the first of a forward read and the last of a backward one, so only the
    // forward case moves the window start.
    if (m_bForward) ++m_buffer.windowStart;
    --m_buffer.count;
    if (m_buffer.count <= 0) {
      m_buffer.count = -1;
      return FALSE;
    }
  }
  if (readToTheEnd || Tick(m_buffer.windowStart + m_buffer.count - 1).index == m_buffer.lastIndex) {
    m_nAnchorKey = -1;
    m_bExtraTick = FALSE;
    m_bForward = FALSE;
    m_bReachedNewest = TRUE;
  }
  m_fReference = quote.prevClose;
  return TRUE;
}

// Does nothing on a page that already follows the newest tick. Otherwise the last tick on view
// becomes the anchor of a forward read.
void CFullFenBiWnd::PageNewer() {
  if (!m_bData || m_buffer.count <= 0 || m_nAnchorKey == -1) return;
  const int last = Tick(m_buffer.windowStart + m_buffer.count - 1).index;
  m_nPrevPageKey = last;
  if (!(m_nAnchorKey == last && m_bExtraTick && m_bForward)) {
    m_nAnchorKey = last;
    m_bExtraTick = TRUE;
    m_bForward = TRUE;
    LoadTicks(0, TRUE);
  }
  Invalidate();
}

// The first tick on view becomes the anchor of a backward read. On the oldest page that read finds
// only the anchor, and the refill in LoadTicks goes forward from it, so the same page shows again.
void CFullFenBiWnd::PageOlder() {
  if (!m_bData || m_buffer.count <= 0) return;
  m_nPrevPageKey = -1;
  const int first = Tick(m_buffer.windowStart).index;
  if (!(m_nAnchorKey == first && m_bExtraTick && !m_bForward)) {
    m_nAnchorKey = first;
    m_bExtraTick = TRUE;
    m_bForward = FALSE;
    LoadTicks(0, TRUE);
  }
  Invalidate();
}

// Runs from button 2 only; ticking the box or typing changes nothing until then. An unticked box
// clears both bounds. Text that doesn't parse leaves the present filter and page as they are.
void CFullFenBiWnd::ApplyFilter() {
  int lower = 0, upper = 0;
  const BOOL ticked = m_filterCheck.m_hWnd && m_filterCheck.GetCheck() == BST_CHECKED;
  if (ticked) {
    CString lowerText, upperText;
    m_lowerEdit.GetWindowText(lowerText);
    m_upperEdit.GetWindowText(upperText);
    if (!ParseVolumeBound(lowerText, &lower) || !ParseVolumeBound(upperText, &upper)) return;
    // Zero means no bound, so 0 to 5000 is accepted and 6000 to 5000 refused. An upper box may be
    // left empty, but a typed upper bound of 0 is refused.
    if ((lower != 0 && upper != 0 && lower > upper) || (!upperText.IsEmpty() && upper == 0)) return;
  }
  m_fLowerVolume = float(lower);
  m_fUpperVolume = float(upper);
  ClearPaging();
  LoadTicks(0, TRUE);
  Invalidate();
}

void CFullFenBiWnd::OnFilterCheck() {
  const BOOL ticked = m_filterCheck.GetCheck() == BST_CHECKED;
  m_lowerEdit.EnableWindow(ticked);
  m_upperEdit.EnableWindow(ticked);
}

// Neither reads nor repaints, so the rows on view stay until the next load; the texts in the two
// boxes are kept.
void CFullFenBiWnd::ResetFilter() {
  ClearPaging();
  if (m_filterCheck.m_hWnd) m_filterCheck.SetCheck(BST_UNCHECKED);
  if (m_lowerEdit.m_hWnd) m_lowerEdit.EnableWindow(FALSE);
  if (m_upperEdit.m_hWnd) m_upperEdit.EnableWindow(FALSE);
  m_fLowerVolume = m_fUpperVolume = 0;
}

void CFullFenBiWnd::OnLanguageChanged() {
  for (int id = 0; id < 3; ++id) {
    m_buttons[id].m_strCaption = id < 2 ? LoadLangString(kButtonTexts[id]) : CString();
    m_buttons[id].m_nFrameCount = 2;
  }
  Invalidate();
}

BOOL CFullFenBiWnd::OnCmdMsg(UINT id, int code, void*, void*) {
  if (id != kFilterCheckId || code != BN_CLICKED) return FALSE;
  OnFilterCheck();
  return TRUE;
}

void CFullFenBiWnd::OnClick(int id) {
  switch (id) {
    case 0: PageNewer(); break;
    case 1: PageOlder(); break;
    case 2: ApplyFilter(); break;
    default: break;
  }
}

void CFullFenBiWnd::OnKeyDown(UINT key) {
  switch (key) {
    case VK_ESCAPE: {
      // Only a K-line view has display modes to return to; in the tick-detail view Escape does nothing.
      CWnd* host = FindChartViewWnd(m_pScreen);
      auto* page = dynamic_cast<IBusinessWnd*>(host);
      IChartView* view = FindChartView(m_pScreen);
      if (!page || !view || page->GetKind() != kBusinessKindKLine) return;
      const int previous = view->GetPreviousDisplayMode();
      // -1 stands for no previous mode, and mode 0 is taken instead.
      view->SwitchChartMode(previous == -1 ? 0 : previous);
      break;
    }
    case VK_PRIOR: PageNewer(); break;
    case VK_NEXT: PageOlder(); break;
    default: break;
  }
}

void CFullFenBiWnd::OnLButtonDblClk(int, int) { ToggleTickDetailState(m_pScreen); }

void CFullFenBiWnd::Invalidate() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFullFenBiWnd::CancelTickRequest() { CancelProductTickRequest(m_nId, m_nRequestId); }

// Runs entirely from the layout and the buffer, without loading. Without a product only the
// background is painted.
void CFullFenBiWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  IPalettePort& palette = PalettePort();
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, palette.GetColor(kFullFenBiWndBackgroundEntry));
  if (!m_bData) return;

  const FullTickLayout& l = m_layout;
  const int step = l.blockWidth + kBlockGap;
  const int right = l.blocks * step;
  CPen grid(PS_SOLID, 1, kGridColour);
  CPen* oldPen = dc->SelectObject(&grid);
  for (int x : {0, right}) {
    dc->MoveTo(x, kToolBarHeight);
    dc->LineTo(x, m_nHeight);
  }
  for (int y : {kToolBarHeight, kHeaderBottom}) {
    dc->MoveTo(0, y);
    dc->LineTo(right, y);
  }
  for (int j = 1; j < l.blocks; ++j) {
    dc->MoveTo(j * step, kToolBarHeight);
    dc->LineTo(j * step, m_nHeight);
  }
  // The pen must leave the device context before it is destroyed at the end of the method.
  dc->SelectObject(oldPen);

  ICaptionStylePort& style = CaptionStylePort();
  const int type = m_nProductType;
  const bool volume = HasTickVolumeColumn(type);
  TickListFonts fonts(style);
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&fonts.header);
  dc->SetTextColor(style.GetColour(23));
  CRect cell(0, 0, m_nCaptionWidth, kToolBarHeight);
  dc->DrawText(m_strCaption, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  const CString title = FormatTickListTitle(CClientConfig::GetInstance()->GetText(10), GetTimeZoneHours());
  const CString priceTitle = LoadLangString(6066), volumeTitle = LoadLangString(6067);
  for (int j = 0; j < l.blocks; ++j) {
    const int x = j * step;
    cell = CRect(x + l.timeX, kToolBarHeight, x + l.timeX + l.timeWidth, kHeaderBottom);
    dc->DrawText(title, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    cell = CRect(x + l.priceX, kToolBarHeight, x + l.priceX + l.priceWidth, kHeaderBottom);
    dc->DrawText(priceTitle, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (volume) {
      cell = CRect(x + l.volumeX, kToolBarHeight, x + l.volumeX + l.volumeWidth, kHeaderBottom);
      dc->DrawText(volumeTitle, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }

  if (m_buffer.count > 0) {
    const bool oldestFirst = CConfig::GetInstance()->IsTickListOldestFirst();
    const bool redUp = CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0;
    const int dictDecimals = DictionaryDigits(m_nId);
    const int first = m_buffer.windowStart, count = m_buffer.count;
    for (int i = first; i < first + count; ++i) {
      // The first row has a predecessor in the buffer only when LoadTicks set m_bHasEarlier;
      // otherwise the row is made without a comparison.
      const TickRecord* earlier = i > first || m_bHasEarlier ? &Tick(i - 1) : nullptr;
      const TickRowView row = MakeTickRow(Tick(i), earlier, m_nDecimals, dictDecimals, redUp, type);
      const int k = TickRowSlot(i, first, count, oldestFirst);
      // Slots run down a block and then on to the next: with 20 rows per block, slot 45 is row 5
      // of the third block.
      const int x = k / l.rowsPerBlock * step;
      const int y = k % l.rowsPerBlock * kRowHeight + kHeaderBottom;
      dc->SelectObject(&fonts.time);
      dc->SetTextColor(style.GetColour(5));
      cell = CRect(x + l.timeX, y, x + l.timeX + l.timeWidth, y + kRowHeight);
      dc->DrawText(row.time, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      dc->SelectObject(&fonts.value);
      dc->SetTextColor(palette.GetColor(row.priceEntry));
      // The 15 pixels held back on the right are where the arrow goes, 2 pixels past the price.
      cell = CRect(x + l.priceX, y, x + l.priceX + l.priceWidth - 15, y + kRowHeight);
      dc->DrawText(row.price, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      m_arrows.Draw(dc, row.arrow, cell.right + 2, y + 3);
      if (volume) {
        dc->SetTextColor(style.GetColour(6));
        cell = CRect(x + l.volumeX, y, x + l.volumeX + l.volumeWidth, y + kRowHeight);
        dc->DrawText(row.volume, &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
    }
  }
  // Puts the old font back before the list's fonts are destroyed.
  dc->SelectObject(oldFont);
}
