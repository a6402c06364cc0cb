/*
 * Keeps the horizontal price lines a chart shows for trades: positions, pending orders, their
 * stop-loss and take-profit prices, and average prices per side. Records are copied out of the
 * trade store into line items, either wholesale by Reload or one record at a time by
 * OnTradeChange, and painting turns each price into a y through the owning chart. DrawLines has to
 * store the plot rectangle before single lines are drawn, and drawing writes each line's position
 * and label box back into the item. Cursors, images and the drag-cancelling callback are shared by
 * all views.
 */
#include "kline/KLineOrderLines.h"

#include <map>

#include "chartbase/ChartDrawing.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "core/ScopedLock.h"
#include "core/UserUsageHabit.h"
#include "drawlines/XorText.h"
#include "kline/KLineWnd.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"
#include "trading/TradeData.h"

namespace {

constexpr COLORREF kWhiteSkinVolume = RGB(50, 50, 50);
constexpr COLORREF kBlackSkinVolume = RGB(205, 205, 205);
// A label box ends at the x where its line starts, so the leftmost anchor of 101 leaves one pixel
// between box and plot edge.
constexpr int kLabelWidth = 100;
constexpr int kLabelHalfHeight = 10;

// A stop-loss or take-profit within a thousandth of zero is not set.
bool KLineOrderLinesIsUnset(double v) { return v > -0.001 && v < 0.001; }

// Relies on the position kinds having the lowest values of the enumeration; a new kind inserted
// below them would count as a position.
bool IsPositionKind(WORD kind) { return kind <= kOrderLinePositionTakeProfit; }
bool IsOrderKind(WORD kind) { return kind >= kOrderLinePending && kind <= kOrderLinePendingTakeProfit; }

// Whether a line of `kind` belongs to the records that `selector` names.
bool KindOfRecord(WORD kind, WORD selector) {
  // An unknown selector matches nothing, so removing by it leaves the list as it is.
  return (selector == kOrderLinePositionRecord && IsPositionKind(kind)) ||
         (selector == kOrderLinePendingRecord && IsOrderKind(kind));
}

CTradeData& KLineOrderLinesStore() { return *CTradeData::GetInstance(); }

// The trading product of an order: its symbol in GBK, through the alias map, by display name.
const ProductEntry* ProductOfOrder(const VRM2_DATA_ORDER& order) {
  // The result may be null when the store knows no such product; ProductIsCode accepts that and
  // answers false.
  const std::string mapped = KLineOrderLinesStore().MapProductName(WideToGbk(order.symbol.Str()));
  return KLineOrderLinesStore().FindProductByCode(CString(GbkToWide(mapped)));
}

bool ProductIsCode(const ProductEntry* product, int code) {
  return product && PackCode3(product->source) == DWORD(code);
}

// The main line of a record and, when set, its stop-loss and take-profit lines.
void AppendRecordLines(OrderLineItem main, double stopLoss, double takeProfit, WORD stopKind, WORD profitKind,
                       std::list<std::unique_ptr<OrderLineItem>>& out) {
  // The extra lines are copies of the main one and keep its id, volume, direction and sort key.
  // That lets RemoveLines drop a whole record by id, and the sort in Reload keeps its lines
  // together. With stopLoss 0 and takeProfit 1.25, two lines come out: the main one and a
  // take-profit at 1.25.
  out.push_back(std::make_unique<OrderLineItem>(main));
  for (auto [kind, price] : {std::pair{stopKind, stopLoss}, std::pair{profitKind, takeProfit}}) {
    if (KLineOrderLinesIsUnset(price)) continue;
    auto line = std::make_unique<OrderLineItem>(main);
    line->kind = kind;
    line->price = price;
    // Puts the label at the middle anchor of the plot; see the anchors in DrawLine.
    line->labelPos = 1;
    out.push_back(std::move(line));
  }
}

bool IsWhiteSkin() { return CConfig::GetInstance()->IsWhiteStyle(); }

// A tag box's text, centred on one line.
void DrawCentred(CDC* dc, const CString& text, RECT r, COLORREF colour) {
  dc->SetTextColor(colour);
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// The side tag ("buy"/"sell", or the stop-loss/take-profit text) and the figure after it, from
// the set icon's right edge on; `fillTag` paints the side colour under the tag.
void DrawTagAndFigure(CDC* dc, const RECT& box, WORD direction, WORD kind, const CString& figure, bool fillTag,
                      COLORREF figureColour) {
  // Widths are measured with the font currently selected into dc, so the caller must select the
  // label font first. For a box starting at 100 and a tag 24 pixels wide, the tag spans 119 to 149
  // and the figure starts at 149.
  const CString tag = CKLineOrderLines::TagText(direction, kind);
  RECT tagRect{box.left + 19, box.top, box.left + 19 + dc->GetTextExtent(tag).cx + 6, box.bottom};
  if (fillTag)
    dc->FillSolidRect(&tagRect, direction == 1 ? CKLineOrderLines::kBuyTagColour : CKLineOrderLines::kSellTagColour);
  DrawCentred(dc, tag, tagRect, RGB(255, 255, 255));
  RECT figureRect{tagRect.right, box.top, tagRect.right + dc->GetTextExtent(figure).cx + 3, box.bottom};
  DrawCentred(dc, figure, figureRect, figureColour);
}

}  // namespace

// Stop-loss and take-profit kinds are tested first, so direction matters only for main lines.
// Average lines pass the plain position kind to get the side text.
CString CKLineOrderLines::TagText(WORD direction, WORD kind) {
  if (kind == kOrderLinePositionStopLoss || kind == kOrderLinePendingStopLoss) return LoadTextRes(30015);
  if (kind == kOrderLinePositionTakeProfit || kind == kOrderLinePendingTakeProfit) return LoadTextRes(30018);
  // The tag names the line's own side: a buy is "buy", whatever closing it would be.
  return LoadTextRes(direction == 1 ? 23410 : 23413);
}

// ---------------------------------------------------------------- shared state

OrderLineShared& CKLineOrderLines::Shared() {
  // Built on first use and then common to every view, so a change made through one view is seen by
  // the others.
  static OrderLineShared shared;
  return shared;
}

// The callback is cleared too; the next view constructed installs it again, and until then
// OnTradeChange skips the cancelling step.
void CKLineOrderLines::ResetShared() {
  FreeResources();
  OrderLineShared& s = Shared();
  s.armed = OrderLineItem();
  s.cancelDrag = nullptr;
  s.lastTip = CString();
}

// Must run before painting, which takes its frames and icons from here. The cursor handles are
// overwritten without being destroyed, so call FreeResources before loading again.
void CKLineOrderLines::LoadResources() {
  OrderLineShared& s = Shared();
  const CString cursors = GetAppDirectory() + u"cursor/DealLine/";
  s.hover = LoadCursorFromFileW(cursors + u"hover.cur");
  s.move = LoadCursorFromFileW(cursors + u"hmove.cur");
  s.select = LoadCursorFromFileW(cursors + u"hselect.cur");
  const CString white = GetImageFolder(1), black = GetImageFolder(2);
  // Index 0 is the white skin and 1 the black one, matching the skin index computed while drawing.
  // The set icon is shared by both skins and holds two stacked states, plain and hovered.
  s.frame[0].SetImage(FormatString(u"%sKLineOrderFrame.png", white), 1, CImageObj::kSideBySide, u"png");
  s.frame[1].SetImage(FormatString(u"%sKLineOrderFrame.png", black), 1, CImageObj::kSideBySide, u"png");
  s.setIcon.SetImage(FormatString(u"%sKLineOrderSet.png", GetImageFolder(0)), 2, CImageObj::kStacked, u"png");
  s.frameMove[0].SetImage(FormatString(u"%sKLineOrderFrameMove.png", white), 1, CImageObj::kSideBySide, u"png");
  s.frameMove[1].SetImage(FormatString(u"%sKLineOrderFrameMove.png", black), 1, CImageObj::kSideBySide, u"png");
}

void CKLineOrderLines::FreeResources() {
  OrderLineShared& s = Shared();
  // Handles are nulled after destruction, so a repeated call passes over them instead of
  // destroying them twice.
  for (HCURSOR* c : {&s.hover, &s.move, &s.select}) {
    if (*c) DestroyCursor(*c);
    *c = nullptr;
  }
  for (CImageObj* image : {&s.frame[0], &s.frame[1], &s.setIcon, &s.frameMove[0], &s.frameMove[1]}) image->Release();
}

// ---------------------------------------------------------------- switches

CKLineOrderLines::CKLineOrderLines() {
  // Only fills an empty slot, so a callback already installed is kept for all views.
  if (!Shared().cancelDrag) Shared().cancelDrag = [](CKLineOrderLines& lines) { lines.CancelCarry(false); };
  m_bShowDealLine = GetUserSettingInt(u"ChartParas", u"DealLine", 0) != 0;
  m_bShowAverageLine = GetUserSettingInt(u"ChartParas", u"DealAverageLine", 0) != 0;
  m_bShowConsignLine = GetUserSettingInt(u"ChartParas", u"ConsignLine", 0) != 0;
}

CKLineOrderLines::~CKLineOrderLines() = default;

// Changes only the switch; the lines in memory stay as they are until the next Reload.
void CKLineOrderLines::LoadDealLineSetting(int chartSlot) {
  m_nChartSlot = chartSlot;
  m_bShowDealLine = GetChartFlag(chartSlot, u"JYX", m_bShowDealLine != FALSE) ? TRUE : FALSE;
}

void CKLineOrderLines::SetShowDealLine(BOOL on) {
  m_bShowDealLine = on ? TRUE : FALSE;
  // Uses the owner's product when there is one, otherwise the code of the last Reload. The lines
  // are rebuilt here, but no repaint is requested.
  Reload(m_pOwner ? m_pOwner->m_nId : m_nProductId);
  // A slot of 0 or less means no chart slot is assigned, so the choice is not stored as a chart
  // flag.
  if (m_nChartSlot > 0) SetChartFlag(m_nChartSlot, u"JYX", on != FALSE);
}

// ---------------------------------------------------------------- lines from the store

void CKLineOrderLines::BuildPositionLines(const VRM2_CHICANG_INDENT& row, int code, LineList& out) const {
  if (!ProductIsCode(row.product, code)) return;
  OrderLineItem main;
  main.direction = row.direction;
  main.kind = kOrderLinePosition;
  // The key is the id as unsigned text: ids from 2^31 up must not wrap.
  main.id = DWORD(wcstoul(row.key, nullptr, 10));
  main.volume = row.volume;
  main.price = row.openPrice;
  // The opening time becomes the sort key, which puts older records first after a Reload.
  main.orderKey = std::uint64_t(row.openTime);
  AppendRecordLines(main, row.stopLoss, row.takeProfit, kOrderLinePositionStopLoss, kOrderLinePositionTakeProfit, out);
}

void CKLineOrderLines::BuildOrderLines(const VRM2_DATA_ORDER& order, int code, LineList& out) const {
  // The product is looked up through the symbol here, whereas a position row already carries its
  // product.
  if (!ProductIsCode(ProductOfOrder(order), code)) return;
  OrderLineItem main;
  main.direction = order.direction;
  main.kind = kOrderLinePending;
  main.id = order.id;
  main.volume = order.volume;
  main.price = order.price;
  main.orderKey = std::uint64_t(order.time);
  AppendRecordLines(main, order.stopLoss, order.takeProfit, kOrderLinePendingStopLoss, kOrderLinePendingTakeProfit,
                    out);
}

// Destroys every existing item, so pointers to lines must not be kept across this call. Label
// placement is lost as well, since the items are built afresh; OnTradeChange with change 2 is the
// path that preserves it.
void CKLineOrderLines::Reload(int code) {
  m_nProductId = code;
  ++m_nReloads;
  m_lines.clear();
  // Equal keys keep the order in which they were inserted (the store's order).
  std::multimap<std::uint64_t, std::unique_ptr<OrderLineItem>> sorted;
  auto collect = [&sorted](LineList& built) {
    for (auto& line : built) {
      const std::uint64_t key = line->orderKey;
      sorted.emplace(key, std::move(line));
    }
    // The moved-from entries are null pointers; they must go before the next record is built into
    // the same list.
    built.clear();
  };
  LineList built;
  if (m_bShowDealLine)
    for (const auto& [key, row] : KLineOrderLinesStore().CopyPositionEntries()) {
      BuildPositionLines(row, code, built);
      collect(built);
    }
  if (m_bShowConsignLine)
    for (const auto& [id, order] : KLineOrderLinesStore().CopyOrders()) {
      BuildOrderLines(order, code, built);
      collect(built);
    }
  // Positions and orders end up interleaved by time, and this list order is also the paint order,
  // so later records cover earlier ones.
  for (auto& [key, line] : sorted) m_lines.push_back(std::move(line));
  RecomputeAverages(code);
  const ProductEntry* product = KLineOrderLinesStore().FindProductByName(UnpackCode3(DWORD(code)));
  // When the product is not found, the digits of the previous one stay in use for the average
  // price text.
  if (product && product->symbol) m_nDigits = product->symbol->Digits;
}

// Appends the lines of one record to `out`; a record no longer in the store, or one of another
// product, adds nothing. The show switches are not consulted, so the caller checks them.
void CKLineOrderLines::AddLines(DWORD id, WORD selector, int code, LineList& out) const {
  if (selector == kOrderLinePositionRecord) {
    VRM2_CHICANG_INDENT row;
    {
      // The lookup returns a pointer into the store, so the row is copied while the lock is held
      // and the lines are then built from the copy.
      CScopedLock lock(KLineOrderLinesStore().GetModelLock());
      const VRM2_CHICANG_INDENT* found = KLineOrderLinesStore().FindPositionEntry(FormatString(u"%u", id));
      if (!found) return;
      row = *found;
    }
    BuildPositionLines(row, code, out);
  } else if (selector == kOrderLinePendingRecord) {
    VRM2_DATA_ORDER order;
    {
      CScopedLock lock(KLineOrderLinesStore().GetModelLock());
      const VRM2_DATA_ORDER* found = KLineOrderLinesStore().FindOrder(id);
      if (!found) return;
      order = *found;
    }
    BuildOrderLines(order, code, out);
  }
}

// Takes out the main line with its stop-loss and take-profit. Matching on the selector as well as
// the id keeps an order apart from a position with the same number. With `removed` given,
// ownership passes to that list; otherwise the items are destroyed.
void CKLineOrderLines::RemoveLines(DWORD id, WORD selector, LineList* removed) {
  for (auto it = m_lines.begin(); it != m_lines.end();) {
    if ((*it)->id != id || !KindOfRecord((*it)->kind, selector)) {
      ++it;
      continue;
    }
    if (removed) removed->push_back(std::move(*it));
    it = m_lines.erase(it);
  }
}

void CKLineOrderLines::ReloadAndRepaint(int code) {
  Reload(code);
  Invalidate(1);
  Invalidate(2);
}

// Applies one store change: 0 removes the record's lines, 1 adds them, 2 replaces them. Removal
// ignores the show switch, while adding and replacing need it on. Averages are recomputed in each
// case, since they come from the store's totals and not from the lines.
void CKLineOrderLines::OnTradeChange(DWORD id, WORD selector, WORD change, int code) {
  const BOOL switchOn = selector == kOrderLinePositionRecord ? m_bShowDealLine
                        : selector == kOrderLinePendingRecord ? m_bShowConsignLine
                                                              : FALSE;
  if (change == 0) {
    // This view's own copy: a hover in another view rewrites the shared armed line.
    if (m_bArmed && m_armedCopy.id == id && KindOfRecord(m_armedCopy.kind, selector) && Shared().cancelDrag)
      Shared().cancelDrag(*this);
    RemoveLines(id, selector);
  } else if (change == 1 && switchOn) {
    AddLines(id, selector, code, m_lines);
  } else if (change == 2 && switchOn) {
    LineList removed, rebuilt;
    RemoveLines(id, selector, &removed);
    AddLines(id, selector, code, rebuilt);
    // A label the user placed stays where it was.
    for (auto& line : rebuilt)
      for (const auto& old : removed)
        if (old->id == line->id && old->kind == line->kind) {
          line->labelPos = old->labelPos;
          line->labelRatio = old->labelRatio;
          line->custom = old->custom;
          break;
        }
    // Replaced lines go to the end, not back to their place by time, so they paint over the others
    // until the next Reload sorts again.
    m_lines.splice(m_lines.end(), rebuilt);
  }
  RecomputeAverages(code);
  Invalidate(1);
}

void CKLineOrderLines::RecomputeAverages(int code) {
  // Both sides are cleared first so that an early return cannot leave figures of the previous
  // product on show.
  m_buyAverage = OrderLineAverage();
  m_sellAverage = OrderLineAverage();
  const ProductEntry* product = KLineOrderLinesStore().FindProductByName(UnpackCode3(DWORD(code)));
  if (!product || product->positions.empty()) return;
  double buy[2], sell[2];
  {
    CScopedLock lock(KLineOrderLinesStore().GetModelLock());
    const ProductTotals* totals = KLineOrderLinesStore().FindProductInfo(product->name);
    if (!totals) return;
    // Index 0 holds the volume and index 1 the amount that is divided by it. The numbers are
    // copied under the lock, so the totals pointer is not used after it is released.
    buy[0] = totals->buy[0], buy[1] = totals->buy[1];
    sell[0] = totals->sell[0], sell[1] = totals->sell[1];
  }
  // Totals of 2 and 5000 give an average of 2500. A volume within a millionth of zero yields 0
  // rather than a division by almost nothing.
  auto average = [](const double* side) { return side[0] > -1e-6 && side[0] < 1e-6 ? 0.0 : side[1] / side[0]; };
  m_buyAverage.direction = 1;
  m_buyAverage.volume = buy[0];
  m_buyAverage.price = average(buy);
  m_sellAverage.direction = 2;
  m_sellAverage.volume = sell[0];
  m_sellAverage.price = average(sell);
}

// ---------------------------------------------------------------- painting

bool CKLineOrderLines::PriceToY(double price, int* y) const {
  return m_pOwner && m_pOwner->PriceY(float(price), -1, y);
}

void CKLineOrderLines::Invalidate(int layer) const {
  // The owner must still be a node of the screen; otherwise the request is dropped.
  if (m_pOwner && m_pOwner->m_pScreen && m_pOwner->m_pScreen->FindNode(m_pOwner))
    m_pOwner->m_pScreen->InvalidateChild(layer, m_pOwner, nullptr);
}

void CKLineOrderLines::DrawLines(CDC* dc) {
  if (!dc || !m_pOwner) return;
  // Stored in the member because DrawLine, DrawAverageLine and DrawXorText all read it; it has to
  // be fresh before any of them runs.
  m_plot = PlotFromGeometry();
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&m_plot);
  for (auto& line : m_lines) DrawLine(dc, line.get(), kLineColour, FALSE);
  if (m_bShowAverageLine) {
    // Side 1 is the sell average and 0 the buy average, so the buy line lies on top where the two
    // meet.
    DrawAverageLine(dc, 1);
    DrawAverageLine(dc, 0);
  }
  dc->RestoreDC(saved);
}

// Paints one line and records its ends and label box in the item. A normal line takes its y from
// the price; a preview is placed at the y1 already in the item, with the price only deciding
// whether it is drawn at all.
void CKLineOrderLines::DrawLine(CDC* dc, OrderLineItem* line, COLORREF colour, BOOL preview) {
  int y = 0;
  if (!PriceToY(line->price, &y)) return;
  // Lines exactly on the plot's edge are left out too. Both early returns come before anything is
  // selected into dc, so there is nothing to restore.
  if (y <= m_pOwner->GetPlotTop(0) || y >= m_pOwner->GetPlotBottom(0)) return;
  CFont* oldFont = dc->SelectObject(CPublicDraw::GetInstance()->GetFont(17));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen pen;
  // Only a position's main line is solid; pending orders and every stop-loss or take-profit are
  // dashed, 7 units drawn and 4 left open. Flat end caps keep the dashes from growing into the
  // gaps.
  if (line->kind == kOrderLinePosition) {
    pen.CreatePen(PS_SOLID, 1, colour);
  } else {
    LOGBRUSH brush;
    brush.lbColor = colour;
    const DWORD dash[] = {7, 4};
    pen.CreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &brush, 2, dash);
  }
  CPen* oldPen = dc->SelectObject(&pen);

  // For a plot from 0 to 800 the anchors are 101, 400 and 690. Any other labelPos falls back to
  // the first one, and a custom ratio below replaces the anchor altogether.
  const int anchors[3] = {m_plot.left + 101, m_plot.left + (m_plot.right - m_plot.left) / 2, m_plot.right - 110};
  line->x1 = line->labelPos >= 0 && line->labelPos <= 2 ? anchors[line->labelPos] : anchors[0];
  if (!preview) line->y1 = line->y2 = y;
  else y = line->y1;
  line->x2 = m_plot.right;
  if (line->custom) line->x1 = int(float(m_plot.right - m_plot.left) * line->labelRatio);
  // The raster mode of dc is not set here, so the line itself follows whatever mode the caller has
  // chosen.
  dc->MoveTo(line->x1, line->y1);
  dc->LineTo(line->x2, line->y2);

  const CString idText = FormatString(u"#%u", line->id);
  const CSize idSize = dc->GetTextExtent(idText);
  if (preview) {
    DrawXorText(dc, idText, line->x1, y - idSize.cy, RGB(255, 0, 0));
  } else {
    RECT idRect{line->x1, y - idSize.cy, line->x1 + idSize.cx, y};
    DrawCentred(dc, idText, idRect, colour);
  }

  line->label = RECT{line->x1 - kLabelWidth, y - kLabelHalfHeight, line->x1, y + kLabelHalfHeight};
  const int skin = IsWhiteSkin() ? 0 : 1;
  CString volume;
  FormatPriceOrDash(false, volume, 2, line->volume);
  if (!preview) {
    Shared().frame[skin].DrawPng(dc, line->label, 0);
    // Kind 0 with id 0 together stand for no hover. Either one being nonzero is enough to test
    // further, so a hovered line of kind 0 with id 7 still lights up.
    const bool hovered = (m_nHoverKind != 0 || m_nHoverId != 0) && m_nHoverKind == line->kind && m_nHoverId == line->id;
    const RECT& b = line->label;
    Shared().setIcon.DrawPng(dc, RECT{b.left + 1, b.top + 1, b.left + 19, b.bottom - 1}, hovered ? 1 : 0);
    DrawTagAndFigure(dc, b, line->direction, line->kind, volume, true, skin == 0 ? kWhiteSkinVolume : kBlackSkinVolume);
  } else {
    // The carried label is drawn by XOR so that the next move can take it off again.
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, kLabelWidth, 2 * kLabelHalfHeight);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    CFont* memFont = mem.SelectObject(CPublicDraw::GetInstance()->GetFont(17));
    // Black is zero under XOR, so the untouched parts of the bitmap leave the chart unchanged when
    // it is blitted.
    mem.FillSolidRect(0, 0, kLabelWidth, 2 * kLabelHalfHeight, RGB(0, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    mem.SetROP2(R2_NOTXORPEN);
    const RECT local{0, 0, kLabelWidth, 2 * kLabelHalfHeight};
    Shared().frameMove[skin].DrawPng(&mem, local, 0);
    DrawTagAndFigure(&mem, local, line->direction, line->kind, volume, false, kBlackSkinVolume);
    // SRCINVERT applied twice with the same picture at the same place restores the pixels beneath.
    // Erasing therefore needs identical text, skin and position.
    dc->BitBlt(line->label.left, line->label.top, kLabelWidth, 2 * kLabelHalfHeight, &mem, 0, 0, SRCINVERT);
    // The old font and bitmap go back first, because a GDI bitmap should not be destroyed while
    // still selected into a device context.
    mem.SelectObject(memFont);
    mem.SelectObject(oldBitmap);
  }
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

void CKLineOrderLines::DrawXorText(CDC* dc, const CString& text, int x, int y, COLORREF colour) {
  XorTextBlit(dc, x, y, text, CPublicDraw::GetInstance()->GetFont(17), colour, m_plot);
}

void CKLineOrderLines::DrawAverageLine(CDC* dc, int side) {
  OrderLineAverage& a = side == 1 ? m_sellAverage : m_buyAverage;
  // A side with practically no volume has no average to show; an out-of-range labelPos hides the
  // line instead of falling back to an anchor as DrawLine does.
  if (a.volume < 0.001 || a.labelPos < 0 || a.labelPos > 2) return;
  int y = 0;
  if (!PriceToY(a.price, &y)) return;
  if (y <= m_pOwner->GetPlotTop(0) || y >= m_pOwner->GetPlotBottom(0)) return;
  CFont* oldFont = dc->SelectObject(CPublicDraw::GetInstance()->GetFont(17));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, kAverageColour);
  CPen* oldPen = dc->SelectObject(&pen);
  const int anchors[3] = {m_plot.left + 101, m_plot.left + (m_plot.right - m_plot.left) / 2, m_plot.right - 110};
  a.x1 = anchors[a.labelPos];
  a.y1 = a.y2 = y;
  a.x2 = m_plot.right;
  dc->MoveTo(a.x1, a.y1);
  dc->LineTo(a.x2, a.y2);
  // Ten pixels wider than an order label, reaching past the line's start: with x1 at 101 the box
  // runs from 1 to 111. The room serves a price, which can be longer than a volume.
  a.label = RECT{a.x1 - kLabelWidth, y - kLabelHalfHeight, a.x1 + 10, y + kLabelHalfHeight};
  const int skin = IsWhiteSkin() ? 0 : 1;
  Shared().frame[skin].DrawPng(dc, a.label, 0);
  Shared().setIcon.DrawPng(dc, RECT{a.label.left + 1, a.label.top + 1, a.label.left + 19, a.label.bottom - 1}, 0);
  CString price;
  FormatPriceOrDash(false, price, m_nDigits, a.price);
  // The plain position kind makes TagText choose by direction, giving the buy or sell text.
  DrawTagAndFigure(dc, a.label, a.direction, kOrderLinePosition, price, true,
                   skin == 0 ? kWhiteSkinVolume : kBlackSkinVolume);
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}

// Writes each line's price in a filled box on the value axis. Average lines get none, and an empty
// line list ends the call even when averages are shown.
void CKLineOrderLines::DrawAxisTags(CDC* dc) {
  if (!dc || !m_pOwner || m_lines.empty()) return;
  const int top = m_pOwner->GetPlotTop(0), bottom = m_pOwner->GetPlotBottom(0);
  CPen pen(PS_SOLID, 1, kLineColour);
  CBrush brush(kLineColour);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  ChartFont font(dc, 1);
  const COLORREF textColour = CColorManager::GetInstance()->GetColor(52);
  for (const auto& line : m_lines) {
    int y = 0;
    // Unlike DrawLine, a price exactly on the bottom edge is accepted here, so it gets a tag
    // without a line.
    if (!PriceToY(line->price, &y) || y <= top || y > bottom) continue;
    CString text;
    FormatFloatOrDash(text, m_pOwner->m_nDigits, float(line->price), false);
    const CSize size = dc->GetTextExtent(text);
    const int h = size.cy + 3;
    RECT tag{m_pOwner->GetKLineValueAxisLeft() + 7, y - h / 2, 0, 0};
    tag.right = tag.left + size.cx;
    tag.bottom = tag.top + h;
    // The box is moved, not cut, to stay inside the plot. With a height of 16 and y 3 pixels below
    // the top, it would start 5 pixels above the plot, so it is set to run from top to top + 16.
    if (tag.top < top) {
      tag.top = top;
      tag.bottom = top + h;
    } else if (tag.bottom > bottom) {
      tag.bottom = bottom;
      tag.top = bottom - h;
    }
    tag.right += 5;
    dc->RoundRect(tag.left, tag.top, tag.right, tag.bottom, 2, 2);
    DrawCentred(dc, text, tag, textColour);
  }
  // The old brush and pen must be back in dc before the local ones are destroyed at the end of the
  // function.
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}
