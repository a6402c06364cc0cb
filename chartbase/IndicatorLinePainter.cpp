/*
 * Turns one indicator output line into GDI calls or direct pixel writes. PaintIndicatorLine cuts
 * the line down to the bars being painted, then chooses by kind when the style is 0 and by style
 * otherwise. Positions come from the context's barLeft and valueY callbacks, and a point for which
 * valueY answers false is left out. The plain, two-point and polyline branches draw with the pen
 * the caller has left selected in the DC, such as one built by MakeIndicatorPen. The two layer
 * helpers find the window's origin on the virtual screen, so pixel access can use window
 * coordinates.
 */
#include "chartbase/IndicatorLinePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chartbase/TGraphics.h"
#include "core/Config.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Pen.h"

namespace {

// Guards reads of ctx.bars: the painted range is limited by valueCount when that is positive, and
// a line may hold more values than the array holds bars.
bool InBars(const IndicatorPaintContext& ctx, int index) { return index >= 0 && index < ctx.barCount; }

// Whether the line's pen is one pixel wide (MakeIndicatorPen: widths up to 1, and dotted lines).
bool IsThinLine(const IndicatorLine& line) { return line.width <= 1 || line.width > 100; }

// RECT bottoms are exclusive, so the extra row makes the lower y part of the stick and keeps equal
// ends visible: y1 = y2 = 40 gives top 40, bottom 41, one row. Left and right are put in order but
// not widened.
RECT Normalised(int left, int y1, int right, int y2) {
  return RECT{std::min(left, right), std::min(y1, y2), std::max(left, right), std::max(y1, y2) + 1};
}

}  // namespace

void DrawIndicatorStick(CDC* dc, const RECT& r, bool hollow, CBrush& fill) {
  if (!hollow) {
    dc->FillRect(&r, &fill);
  } else if (r.right - r.left == 1) {
    // LineTo leaves out its end pixel, so aiming at the exclusive bottom covers exactly the
    // rectangle: top 10, bottom 15 paints rows 10 to 14. The hollow forms use the DC's current
    // pen; `fill` plays no part in them.
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.left, r.bottom);
  } else if (r.bottom - r.top == 1) {
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
  } else {
    // The null brush keeps Rectangle from painting the inside; the former brush goes back so the
    // caller's DC is unchanged.
    CGdiObject* old = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&r);
    dc->SelectObject(old);
  }
}

bool GetWindowLayerBits(CVirtualScreen* screen, CVirtualWnd* wnd, LayerBits* out) {
  const VirtualWndNode* node = screen ? screen->FindNode(wnd) : nullptr;
  if (!node) return false;
  screen->GetLayerBits(0, out);
  POINT origin{};
  screen->GetNodeOrigin(&origin, node);
  out->originX = origin.x;
  out->originY = origin.y;
  // A window that is on the screen still gives false when layer 0 has no pixels. `out` has been
  // written by then, so go by the return value and not by its contents.
  return out->bits != nullptr;
}

void DrawRowOverBackground(CVirtualScreen* screen, CVirtualWnd* wnd, int layer, int x1, int x2, int y, COLORREF colour,
                           bool dashed, const RECT* within) {
  const VirtualWndNode* node = screen ? screen->FindNode(wnd) : nullptr;
  if (!node) return;
  // The dash pattern stays counted from x1 however much of the row is left out.
  int from = x1, to = x2;
  // The right and bottom edges are exclusive, as in the row itself: y equal to within->bottom
  // draws nothing.
  if (within) {
    if (y < within->top || y >= within->bottom) return;
    from = std::max(from, int(within->left));
    to = std::min(to, int(within->right));
  }
  LayerBits bits;
  screen->GetLayerBits(layer, &bits);
  if (!bits.bits) return;
  POINT origin{};
  screen->GetNodeOrigin(&origin, node);
  // GDI may hold back drawing calls in a batch. They must reach the layer before its pixels are
  // compared, or the row would be matched against an outdated picture and drawn over later.
  GdiFlush();
  const int row = origin.y + y;
  if (row < 0 || row >= bits.height) return;
  // The layer keeps 0xFF in the top byte: compare blue-green-red only.
  const COLORREF back = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
  // COLORREF keeps red in the lowest byte while the layer keeps blue there, so the bytes are put
  // in the other order: RGB(1, 2, 3) becomes 0x010203.
  const DWORD backPixel = (DWORD(GetRValue(back)) << 16) | (DWORD(GetGValue(back)) << 8) | GetBValue(back);
  const DWORD pixel = 0xFF000000u | (DWORD(GetRValue(colour)) << 16) | (DWORD(GetGValue(colour)) << 8) | GetBValue(colour);
  DWORD* line = bits.bits + std::size_t(row) * std::size_t(bits.width);
  for (int x = from; x < to; ++x) {
    // With x1 = 10, columns 10 to 12 are painted, 13 to 15 left out, and 16 starts the next dash.
    if (dashed && (x - x1) % 6 >= 3) continue;
    const int col = origin.x + x;
    if (col < 0 || col >= bits.width) continue;
    if ((line[col] & 0xFFFFFFu) == backPixel) line[col] = pixel;
  }
}

// Widths outside the range are pulled in: 0 gives a one-pixel pen and 9 a seven-pixel one. Any
// width above 100 gives the same dotted pen, so 102 is no thicker than 101; GDI pens made by
// CreatePen show dots at width 1 alone.
void MakeIndicatorPen(CPen& pen, const IndicatorLine& line) {
  const COLORREF colour = COLORREF(line.colour);
  if (line.width > 100) pen.CreatePen(PS_DOT, 1, colour);  // linedot: a dotted one-pixel pen
  else pen.CreatePen(PS_SOLID, std::clamp(line.width, 1, 7), colour);
}

void PaintIndicatorLine(CDC* dc, const IndicatorLine& line, const IndicatorPaintContext& ctx) {
  // The range is half open. With firstDrawn 50, begin 60, lastVisible 99, end 200 and 80 values it
  // becomes [60, 80). A line without values is bounded by barCount instead. The 0 keeps later
  // array indexes from going negative.
  const int from = std::max({ctx.firstDrawn, line.begin, 0});
  const int to = std::min({ctx.lastVisible + 1, line.end, line.valueCount > 0 ? line.valueCount : ctx.barCount});
  // Kinds that carry their own points go on even with an empty range; inRange then turns their
  // points away one by one.
  const bool needsValues = line.style != 0 || line.kind == kSeriesPlain || line.kind == kSeriesStickLine;
  if (from >= to && (needsValues || line.kind == kSeriesPlain)) return;
  auto inRange = [&](int i) { return i >= from && i < to; };
  auto centre = [&](int i) { return ctx.barLeft(i) + ctx.barWidth / 2; };
  // A missing value becomes NAN and goes through valueY like any other, so the callback has to
  // answer false for it. The index needs no lower check because the callers stay inside [from,
  // to).
  auto value = [&](int i) -> double { return line.values && i < line.valueCount ? line.values[i] : NAN; };
  const COLORREF colour = COLORREF(line.colour);

  // Each case of the kind switch returns, so the style switch further down is reached with a
  // non-zero style only.
  if (line.style == 0) {
    switch (line.kind) {
      case kSeriesPlain: {
        // This path writes layer pixels itself, hence the flush first, and takes its colour from
        // the line and not from the selected pen. A segment needs both its ends, so one undrawable
        // value removes the segments on both sides of it. Dotted lines and other widths fall
        // through to GDI.
        if (ctx.smooth && ctx.layer && ctx.layer->bits && line.width == 1) {
          GdiFlush();
          for (int i = from; i + 1 < to; ++i) {
            int y1, y2;
            if (!ctx.valueY(value(i), &y1) || !ctx.valueY(value(i + 1), &y2)) continue;
            CTGraphics::DrawSmoothLine(ctx.layer, centre(i), y1, centre(i + 1), y2, colour);
          }
          return;
        }
        if (IsThinLine(line) && !dc->IsPrinting()) {
          // A thin line steps the same pixels segment by segment or as one polyline: one call
          // for each unbroken run of points instead of one for each bar.
          std::vector<POINT> run;
          run.reserve(std::size_t(to - from));
          auto flush = [&] {
            if (run.size() >= 2) dc->Polyline(run.data(), int(run.size()));
            // Polyline neither uses nor moves the DC's current position. Setting it to the last
            // point leaves the DC as a chain of LineTo calls would, also for a run of one point,
            // which draws nothing.
            if (!run.empty()) dc->MoveTo(run.back());
            run.clear();
          };
          for (int i = from; i < to; ++i) {
            int y;
            // An undrawable value closes the run, so the line shows a gap there instead of a
            // bridge.
            if (!ctx.valueY(value(i), &y)) flush();
            else run.push_back(POINT{centre(i), y});
          }
          flush();
          return;
        }
        // Thick pens and printing come here. After a gap the next good point is a MoveTo again,
        // which keeps the gap open.
        bool started = false;
        for (int i = from; i < to; ++i) {
          int y;
          if (!ctx.valueY(value(i), &y)) {
            started = false;
            continue;
          }
          if (started) dc->LineTo(centre(i), y);
          else dc->MoveTo(centre(i), y);
          started = true;
        }
        return;
      }
      case kSeriesDrawLine: {
        const CString& code = line.name;
        // The line's name holds the extension code: "10" extends past the first point to the first
        // visible bar, "1" past the second to the last visible bar, "11" both ways; other text
        // leaves the segment as it is.
        const bool extendStart = code == CString(u"10") || code == CString(u"11");
        const bool extendEnd = code == CString(u"1") || code == CString(u"11");
        // Points are taken in pairs, and an odd one at the end is ignored.
        for (std::size_t k = 0; k + 1 < line.points.size(); k += 2) {
          const LooseValue& p1 = line.points[k];
          const LooseValue& p2 = line.points[k + 1];
          if (!inRange(p1.index) || !inRange(p2.index)) continue;
          int x1 = centre(p1.index), x2 = centre(p2.index), y1, y2;
          if (!ctx.valueY(p1.value, &y1) || !ctx.valueY(p2.value, &y2)) continue;
          int x0 = x1, y0 = y1, xe = x2, ye = y2;
          // Both points on one bar give no slope: such a pair is drawn as it stands.
          if (x1 != x2) {
            if (extendStart) {
              x0 = centre(ctx.firstVisible);
              // Multiplying before dividing keeps the whole-number division from flattening the
              // slope. For (100, 50)-(200, 30) extended to x = 0: 50 + 20 * (-100) / (-100) = 70.
              y0 = y1 + (y1 - y2) * (x0 - x1) / (x1 - x2);
            }
            if (extendEnd) {
              xe = centre(ctx.lastVisible);
              ye = (y1 - y2) * (xe - x1) / (x1 - x2) + y1;
            }
          }
          dc->MoveTo(x0, y0);
          dc->LineTo(xe, ye);
        }
        return;
      }
      case kSeriesPolyLine: {
        bool started = false;
        for (const LooseValue& p : line.points) {
          int y;
          // Unlike a plain series, a point that cannot be drawn is passed over without a break:
          // its neighbours are joined directly.
          if (!inRange(p.index) || !ctx.valueY(p.value, &y)) continue;
          if (started) dc->LineTo(centre(p.index), y);
          else dc->MoveTo(centre(p.index), y);
          started = true;
        }
        return;
      }
      case kSeriesStickLine: {
        CBrush fill(colour);
        for (const LooseValue& p : line.points) {
          const int i = p.index;
          int top, bottomY;
          // The stick runs from the line's value at that bar to the point's own value, so both
          // must be drawable.
          if (!inRange(i) || !ctx.valueY(value(i), &top) || !ctx.valueY(p.value, &bottomY)) continue;
          // Widths are stored by bar index, not by position in `points`; bars beyond the list get
          // one pixel.
          const int width = std::size_t(i) < line.stickWidths.size() ? int(line.stickWidths[std::size_t(i)]) : 1;
          RECT r = Normalised(ctx.barLeft(i), top, ctx.barLeft(i) + std::max(width, 1), bottomY);
          // Centres the stick in its bar slot: bar width 8 and stick width 3 give a shift of 2. A
          // stick wider than the bar gets a negative shift and sticks out on both sides.
          const int shift = (ctx.barWidth + r.left - r.right) / 2;
          r.left += shift;
          r.right += shift;
          DrawIndicatorStick(dc, r, line.hollow != 0, fill);
        }
        return;
      }
      case kSeriesDrawIcon: {
        // The icon number is the line's text read as an integer.
        int number = 0;
        // Reading ends at the first character that is not a digit, so "12a" is 12 and text without
        // a leading digit is 0. Stopping above 1000 keeps a long number from overflowing.
        for (int c = 0; c < line.name.GetLength(); ++c) {
          const char16_t ch = line.name.GetString()[c];
          if (ch < u'0' || ch > u'9') break;
          number = number * 10 + (ch - u'0');
          if (number > 1000) break;
        }
        // Icon 3 loads bitmap 470. Numbers below 1 use the first icon, 468, and numbers above 14
        // the last, 481.
        const UINT id = number < 1 ? 468 : (number > 14 ? 481 : UINT(467 + number));
        CBitmap icon;
        if (!icon.LoadBitmap(id)) return;
        CDC mem;
        mem.CreateCompatibleDC(dc);
        CBitmap* old = mem.SelectObject(&icon);
        for (const LooseValue& p : line.points) {
          int y;
          if (!inRange(p.index) || !ctx.valueY(p.value, &y)) continue;
          // The icon's top left corner, not its middle, sits at the bar's centre and the value's
          // height. Magenta pixels are left transparent.
          dc->TransparentBlt(centre(p.index), y, 15, 15, &mem, 0, 0, 15, 15, RGB(255, 0, 255));
        }
        mem.SelectObject(old);
        return;
      }
      case kSeriesText: {
        CFont font;
        if (ctx.textFont) font.CreateFontIndirect(ctx.textFont);
        CFont* oldFont = ctx.textFont ? dc->SelectObject(&font) : nullptr;
        dc->SetTextColor(colour);
        dc->SetBkMode(TRANSPARENT);
        const CSize size = dc->GetTextExtent(line.name);
        for (const LooseValue& p : line.points) {
          int y;
          if (!inRange(p.index) || !ctx.valueY(p.value, &y)) continue;
          RECT r{centre(p.index), y, centre(p.index) + size.cx, y + size.cy};
          dc->DrawText(line.name, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        }
        // The former font goes back before `font` leaves scope, so the DC does not keep a font
        // that is gone.
        if (oldFont) dc->SelectObject(oldFont);
        return;
      }
      case kSeriesPartLine: {
        for (std::size_t k = 0; k + 1 < line.points.size(); k += 2) {
          const LooseValue& p1 = line.points[k];
          const LooseValue& p2 = line.points[k + 1];
          int y1, y2;
          if (!inRange(p1.index) || !inRange(p2.index) || !ctx.valueY(p1.value, &y1) || !ctx.valueY(p2.value, &y2))
            continue;
          // The colour belongs to the bar of the segment's second point; a bar beyond the list
          // takes the line's own colour.
          const std::size_t at = std::size_t(p2.index);
          const COLORREF segment = at < line.partColours.size() ? COLORREF(line.partColours[at]) : colour;
          CPen pen(PS_SOLID, 1, segment);
          CPen* old = dc->SelectObject(&pen);
          dc->MoveTo(centre(p1.index), y1);
          dc->LineTo(centre(p2.index), y2);
          dc->SelectObject(old);
        }
        return;
      }
      default: return;
    }
  }

  int zeroY = 0;
  // The line-stick and colour-stick styles stand on the zero line, so they draw nothing when zero
  // itself cannot be placed.
  const bool hasZero = ctx.valueY(0, &zeroY);
  switch (line.style) {
    case 1: {  // volume stick
      if (ctx.volumeSet) return;
      CPen risePen(PS_SOLID, 1, ctx.rise), flatPen(PS_SOLID, 1, ctx.flat);
      for (int i = from; i < to; ++i) {
        int y;
        if (!InBars(ctx, i) || !ctx.valueY(value(i), &y)) continue;
        const RECT r = Normalised(ctx.barLeft(i), y, ctx.barLeft(i) + ctx.barWidth, ctx.plotBottom);
        const KLineBar& b = ctx.bars[i];
        // A falling bar is a filled block. Rising and unchanged bars are outlines, told apart by
        // pen colour.
        if (b.close < b.open) {
          dc->FillSolidRect(&r, ctx.fallingVolumeStick);
          continue;
        }
        CPen* old = dc->SelectObject(b.close > b.open ? &risePen : &flatPen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&r);
        dc->SelectObject(oldBrush);
        dc->SelectObject(old);
      }
      return;
    }
    case 3: {  // dots
      for (int i = from; i < to; ++i) {
        int y;
        if (!ctx.valueY(value(i), &y)) continue;
        const int x = centre(i);
        // Equal start and end points make Arc draw the whole ellipse, here a small ring around the
        // value.
        dc->Arc(x - 2, y - 2, x + 2, y + 2, x + 2, y, x + 2, y);
      }
      return;
    }
    case 4: {  // line stick
      if (!hasZero) return;
      for (int i = from; i < to; ++i) {
        int y;
        if (!ctx.valueY(value(i), &y)) continue;
        dc->MoveTo(centre(i), y);
        dc->LineTo(centre(i), zeroY);
      }
      return;
    }
    case 6: {  // colour stick
      if (!hasZero) return;
      for (int i = from; i < to; ++i) {
        int y;
        if (!ctx.valueY(value(i), &y)) continue;
        const RECT r = Normalised(ctx.barLeft(i), y, ctx.barLeft(i) + ctx.barWidth, zeroY);
        // Zero counts as falling. Its stick is still one row high, because Normalised adds a row
        // when both ends meet.
        dc->FillSolidRect(&r, value(i) > 0 ? ctx.rise : ctx.fall);
      }
      return;
    }
    default: return;
  }
}
