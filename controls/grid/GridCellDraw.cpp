// How a grid cell puts itself on a DC: drawing for the screen, the trend mark, the extent
// auto-sizing fits and printing.
#include <algorithm>
#include <memory>

#include "controls/StretchTransparentBlt.h"
#include "controls/TextContrast.h"
#include "controls/grid/GridCellBase.h"
#include "controls/grid/GridCtrl.h"
#include "controls/grid/GridDefaultCell.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

constexpr COLORREF kMagentaKey = RGB(255, 0, 255);
constexpr COLORREF kWhiteKey = RGB(255, 255, 255);
constexpr COLORREF kSortMarkerColour = RGB(213, 135, 19);
// Button strips and stretched pictures keep this many pixels of each edge unstretched.
constexpr int kStripEdge = 8;
// Gaps around an icon beside the text and before a toggle frame at the right edge.
constexpr int kIconInset = 3;
constexpr int kGridCellDrawIconGap = 6;
constexpr int kToggleInset = 10;
constexpr int kTrendMarkGap = 6;
constexpr int kCheckBoxGap = 2;

// A bitmap handle over one of the cell's pictures, for the blits; the pixels are shared.
class PictureBitmap : public CBitmap {
 public:
  explicit PictureBitmap(const QImage& image) {
    if (!image.isNull()) Attach(vgdi::BitmapFromImage(image));
  }
};

// A memory DC holding `bitmap`, the source of a blit.
class SourceDC : public CDC {
 public:
  SourceDC(CDC* target, CBitmap* bitmap) {
    CreateCompatibleDC(target);
    old_ = SelectObject(bitmap);
  }
  ~SourceDC() override { SelectObject(old_); }

 private:
  CBitmap* old_ = nullptr;
};

COLORREF Resolved(COLORREF own, COLORREF fallback) { return own == CLR_DEFAULT ? fallback : own; }

// FillRect leaves out the right and bottom edges: a fill of the inclusive rectangle grows by one.
void FillInclusive(CDC* dc, const CRect& rect, COLORREF colour) {
  CRect fill(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  dc->FillSolidRect(&fill, colour);
}

CSize BitmapSize(CBitmap* bitmap) {
  BITMAP bm{};
  if (!bitmap || !bitmap->m_hObject || !bitmap->GetBitmap(&bm)) return CSize(0, 0);
  return CSize(bm.bmWidth, bm.bmHeight);
}

// The size of image `index` of the grid's list; FALSE when the list does not describe it.
BOOL ImageSize(CGridCtrl* grid, int index, CSize& size) {
  CImageList* images = grid ? grid->GetImageList() : nullptr;
  IMAGEINFO info;
  if (!images || index < 0 || !images->GetImageInfo(index, &info)) return FALSE;
  size = CSize(info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top);
  return TRUE;
}

COLORREF TrendMarkColour(int mark) {
  switch (mark) {
    case 0: return RGB(0, 255, 0);
    case 1: return RGB(255, 0, 0);
    case 2: return RGB(255, 255, 0);
    default: return RGB(255, 255, 255);
  }
}

}  // namespace

GridCellLook CGridCellBase::Look() const {
  GridCellLook look;
  look.text = GetText();
  look.textColour = GetTextClr();
  look.backColour = GetBackClr();
  look.selBackColour = GetSelBackClr();
  look.state = GetState();
  look.format = GetFormat();
  look.image = GetImage();
  look.margin = GetMargin();
  if (const LOGFONTW* font = GetFont()) look.font = vgdi::FontKeyOf(*font);
  look.trendMark = m_nTrendMark;
  look.buttonPhase = m_nButtonPhase;
  look.bitmapBackground = HasBitmapBackground();
  look.flash = IsFlashing();
  look.showSelection = m_bShowSelection;
  look.checkBox = HasCheckBox();
  look.checkBoxDisabled = IsCheckBoxDisabled();
  look.pictureCentred = m_bPictureCentred;
  look.iconBeforeText = m_bIconBeforeText;
  look.buttonBitmapAlpha = m_bButtonBitmapAlpha;
  look.picture = m_picture.cacheKey();
  look.icon = m_icon.cacheKey();
  look.buttonBitmap = m_buttonBitmap.cacheKey();
  look.toggleIcon = m_toggleIcon.cacheKey();
  look.toggleFrames = m_nToggleFrames;
  look.toggleVertical = m_bToggleVertical;
  look.toggleState = m_bToggleState;
  look.splitText = m_bSplitText;
  look.splitSeparator = m_strSplitSeparator;
  look.split1 = m_crSplit1;
  look.split2 = m_crSplit2;
  look.splitFormat1 = m_nSplitFormat1;
  look.splitFormat2 = m_nSplitFormat2;
  return look;
}

BOOL CGridCellBase::Draw(CDC* dc, int row, int col, CRect rect, BOOL erase) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !dc || rect.Width() <= 0 || rect.Height() <= 0) return FALSE;
  CGridDefaultCell* def = GetDefaultCell();
  if (!def) return FALSE;
  const CRect given = rect;
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);

  // Colours: an own background forces erasing and brings its own selection colour.
  const COLORREF textColour = Resolved(GetTextClr(), def->GetTextClr());
  COLORREF back = def->GetBackClr();
  COLORREF selected = def->GetDefaultSelBackClr();
  if (GetBackClr() != CLR_DEFAULT) {
    back = GetBackClr();
    selected = GetSelBackClr();
    erase = TRUE;
  }

  // Background.
  PictureBitmap ownStrip(HasBitmapBackground() ? m_buttonBitmap : QImage());
  CBitmap* strip = ownStrip.m_hObject ? &ownStrip : grid->cellBkBitmap;
  const CSize stripSize = BitmapSize(strip);
  if (HasBitmapBackground() && stripSize.cx > 0 && stripSize.cy > 0) {
    const BOOL alpha = ownStrip.m_hObject ? BOOL(m_bButtonBitmapAlpha) : BOOL(grid->cellBkBitmapFlag);
    if (erase) dc->FillSolidRect(&rect, back);
    // One band of the strip: three states by button phase, or four with the fourth forced.
    const int bands = IsFourStateBitmap() ? 4 : 3;
    const int band = IsFourStateBitmap() && IsFourthState() ? 3 : std::clamp(m_nButtonPhase, 0, bands - 1);
    const CRect source(0, band * stripSize.cy / bands, stripSize.cx, (band + 1) * stripSize.cy / bands);
    StretchTransparentBlt(dc, strip, rect, source, alpha, kStripEdge, kStripEdge, !alpha, kMagentaKey);
    dc->SetTextColor(textColour);
  } else if (!m_picture.isNull()) {
    if (erase) FillInclusive(dc, rect, back);
    PictureBitmap picture(m_picture);
    const int w = m_picture.width(), h = m_picture.height();
    if (m_bPictureCentred) {
      SourceDC source(dc, &picture);
      dc->TransparentBlt(rect.left + (rect.Width() - w) / 2, rect.top + (rect.Height() - h) / 2, w, h, &source, 0, 0, w,
                         h, kMagentaKey);
    } else {
      StretchTransparentBlt(dc, &picture, rect, CRect(0, 0, w, h), FALSE, kStripEdge, kStripEdge, TRUE, kMagentaKey);
    }
    dc->SetTextColor(textColour);
  } else {
    if (IsFocused()) {
      if (IsSelected()) {
        back = selected;
        erase = TRUE;
      }
      if (erase) FillInclusive(dc, rect, back);
    } else if (IsSelected()) {
      FillInclusive(dc, rect, selected);
    } else if (erase) {
      FillInclusive(dc, rect, back);
    }
    // A selected cell keeps its own text colour; one left unset takes the default cell's like
    // every other cell, never the unset marker itself. The colour stays readable on the fill
    // under it (a selection's light fill takes the dark theme's white text darker).
    COLORREF fill = IsSelected() ? selected : back;
    if (!m_bShowSelection && erase) {
      fill = Resolved(GetBackClr(), def->GetBackClr());
      FillInclusive(dc, rect, fill);
    }
    if (IsFlashing() && erase) {
      fill = grid->flashColour;
      dc->FillSolidRect(&rect, fill);
    }
    dc->SetTextColor(fill == CLR_DEFAULT ? textColour : ReadableTextColour(textColour, fill));
  }

  // Fixed cells draw their own lines.
  const int lines = grid->gridLines;
  if (IsFixed() && lines != 0) {
    CPen pen(PS_SOLID, 1, row < grid->GetFixedRowCount() ? grid->fixedLineColour : grid->gridLineColour);
    CPen* oldPen = dc->SelectObject(&pen);
    const BOOL fixedRow = IsFixedRow();
    if ((fixedRow && (lines & GRID_LINES_FIXED_VERT)) || (!fixedRow && (lines & GRID_LINES_VERT))) {
      if (col == 0) {
        dc->MoveTo(rect.left, rect.top);
        dc->LineTo(rect.left, rect.bottom);
      }
      dc->MoveTo(rect.right, rect.top);
      dc->LineTo(rect.right, rect.bottom);
    }
    if ((fixedRow && (lines & GRID_LINES_FIXED_HORZ)) || (!fixedRow && (lines & GRID_LINES_HORZ))) {
      if (row == 0) {
        dc->MoveTo(rect.left - 1, rect.top);
        dc->LineTo(rect.right + 1, rect.top);
      }
      dc->MoveTo(rect.left - 1, rect.bottom);
      dc->LineTo(rect.right + 1, rect.bottom);
    }
    dc->SelectObject(oldPen);
  }

  std::shared_ptr<CFont> font;
  if (!dc->IsPrinting()) {
    font = GetFontObject();
    if (font) dc->SelectObject(font.get());
  }

  CSize image;
  if (ImageSize(grid, GetImage(), image)) {
    POINT at{image.cx < rect.Width() ? rect.left + (rect.Width() - image.cx) / 2 : rect.left,
             image.cy < rect.Height() ? rect.top + (rect.Height() - image.cy) / 2 : rect.top};
    grid->GetImageList()->Draw(dc, GetImage(), at, ILD_NORMAL);
  }

  const int margin = GetMargin();
  rect.left += margin;
  rect.right -= margin;
  if (row < grid->GetFixedRowCount() && grid->fixedRowRightReserve > 0 && !dc->IsPrinting()) {
    CRect client;
    grid->GetClientRect(&client);
    // The two steps below widen the rectangle by a pixel each.
    rect.right = std::min<LONG>(rect.right, client.right - grid->fixedRowRightReserve - 2);
  }
  ++rect.right;
  ++rect.bottom;

  const CString text(GetText());
  const DWORD format = GetFormat();
  // The sort marker's colour stays set: the header text that follows is drawn in it too.
  if (grid->sortOnClick && col == grid->sortColumn && row == grid->headerRow) {
    CRect marker(rect.left + dc->GetTextExtent(text).cx + 1, rect.top + 1, rect.right, rect.bottom);
    // Orange on the dark header; darker where a light header would fade it.
    dc->SetTextColor(ReadableTextColourAt(dc, kSortMarkerColour, POINT{marker.left + 2, marker.CenterPoint().y}));
    dc->DrawText(grid->sortAscending ? u"↑" : u"↓", 1, &marker, UINT(format));
  }

  const CSize boxes = BitmapSize(grid->checkBoxBitmap);
  if (HasCheckBox() && boxes.cx > 0 && boxes.cy > 0) {
    if (text.IsEmpty() && (format & DT_CENTER)) rect.left += (rect.Width() - boxes.cx) / 2 + kCheckBoxGap;
    // Three images side by side: checked, unchecked, disabled.
    const int which = IsCheckBoxDisabled() ? 2 : (GetState() & GVIS_CHECKED) ? 0 : 1;
    const int w = boxes.cx / 3;
    SourceDC source(dc, grid->checkBoxBitmap);
    dc->BitBlt(rect.left, rect.bottom - boxes.cy, w, boxes.cy, &source, which * w, 0, SRCCOPY);
    rect.left += w + kCheckBoxGap;
  }

  AdjustRectForImage(rect);
  ++rect.right;
  ++rect.bottom;

  const UINT textFormat = UINT(format) | DT_NOPREFIX;
  if (!m_icon.isNull()) {
    const int w = m_icon.width(), h = m_icon.height();
    const int top = rect.top + rect.Height() / 2 - h / 2;
    const int t = dc->GetTextExtent(text).cx;
    const bool tooWide = t + kGridCellDrawIconGap + w > rect.Width();
    int left;
    CRect textRect = rect;
    if (m_bIconBeforeText) {
      if (textFormat & DT_CENTER)
        left = tooWide ? rect.left + kIconInset : rect.left + rect.Width() / 2 - (t + kGridCellDrawIconGap + w) / 2;
      else if (textFormat & DT_RIGHT)
        left = tooWide ? rect.left + kIconInset : rect.right - (t + kGridCellDrawIconGap + w);
      else
        left = rect.left + kIconInset;
      textRect.left = left + w + kGridCellDrawIconGap;
    } else {
      const int afterText = rect.left + kIconInset + kGridCellDrawIconGap + t;
      if (textFormat & DT_CENTER)
        left = tooWide ? afterText : afterText + rect.Width() / 2 - (w + kGridCellDrawIconGap + t) / 2;
      else if ((textFormat & DT_RIGHT) && !tooWide)
        left = rect.right - (w + kGridCellDrawIconGap + t);
      else
        left = afterText;
      textRect.left = left - t - kGridCellDrawIconGap;
    }
    PictureBitmap icon(m_icon);
    SourceDC source(dc, &icon);
    dc->TransparentBlt(left, top, w, h, &source, 0, 0, w, h, kMagentaKey);
    // The placement above already aligned icon and text as one group: the text starts at its
    // rectangle's left, six pixels from the icon, whatever the cell's alignment.
    dc->DrawText(text, &textRect, textFormat & ~UINT(DT_CENTER | DT_RIGHT));
  } else if (HasToggleFrames() && !m_toggleIcon.isNull()) {
    const int frames = m_nToggleFrames;
    const int w = m_bToggleVertical ? m_toggleIcon.width() : m_toggleIcon.width() / frames;
    const int h = m_bToggleVertical ? m_toggleIcon.height() / frames : m_toggleIcon.height();
    const int frame = m_bToggleState ? 1 : 0;
    PictureBitmap strip(m_toggleIcon);
    SourceDC source(dc, &strip);
    dc->TransparentBlt(given.right - w - kToggleInset, rect.top + (rect.Height() - h) / 2, w, h, &source,
                       m_bToggleVertical ? 0 : frame * w, m_bToggleVertical ? frame * h : 0, w, h, kWhiteKey);
    dc->DrawText(text, &rect, textFormat);
  } else if (m_bSplitText) {
    const int at = m_strSplitSeparator.IsEmpty() ? -1 : text.Find(m_strSplitSeparator);
    const CString first = at < 0 ? text : text.Left(at);
    const CString second = at < 0 ? CString() : text.Mid(at + m_strSplitSeparator.GetLength());
    const int half = (given.Width() - margin) / 2;
    CRect part1(given.left + margin, given.top, given.left + margin + half, given.bottom);
    CRect part2(part1.right + margin, given.top, part1.right + margin + half, given.bottom);
    dc->SetTextColor(m_crSplit1);
    DrawTextFigureWhole(dc, first, part1, m_nSplitFormat1);
    dc->SetTextColor(m_crSplit2);
    DrawTextFigureWhole(dc, second, part2, m_nSplitFormat2);
  } else {
    // A price, a change or a profit is never elided: a cut figure reads as another figure.
    DrawTextFigureWhole(dc, text, rect, textFormat);
  }

  DrawTrendMark(dc, rect);
  dc->RestoreDC(saved);
  return TRUE;
}

void CGridCellBase::DrawTrendMark(CDC* dc, CRect rect) const {
  if (!dc || m_nTrendMark < 0) return;
  rect.left += dc->GetTextExtent(CString(GetText())).cx + kTrendMarkGap;
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const COLORREF old = dc->SetTextColor(TrendMarkColour(m_nTrendMark));
  dc->DrawText(u"#", 1, &rect, DT_VCENTER);
  dc->SetTextColor(old);
}

CSize CGridCellBase::GetCellExtent(CDC* dc) const {
  CSize size = GetTextExtent(GetText(), dc);
  const int margin = GetMargin();
  int extraWidth = 0, extraHeight = 0;
  CSize image;
  if (ImageSize(GetGrid(), GetImage(), image)) {
    extraWidth = image.cx + (size.cx > 2 * margin ? margin : 0);
    extraHeight = image.cy + 2 * margin;
  }
  size.cx += extraWidth + 1;
  size.cy = std::max<int>(size.cy, extraHeight) + 1;
  if (IsFixed()) {
    ++size.cx;
    ++size.cy;
  }
  return size;
}

BOOL CGridCellBase::PrintCell(CDC* dc, int, int, CRect rect) {
  CGridCtrl* grid = GetGrid();
  if (!grid || !dc || rect.IsRectEmpty()) return FALSE;
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);

  CGridDefaultCell* def = GetDefaultCell();
  const COLORREF defaultBack = def ? def->GetBackClr() : CLR_DEFAULT;
  COLORREF text = Resolved(GetTextClr(), def ? def->GetTextClr() : CLR_DEFAULT);
  if (grid->printColour) {
    // Only a background that differs from the default is worth ink, except on fixed cells.
    COLORREF paint = CLR_DEFAULT;
    if (IsFixed())
      paint = Resolved(GetBackClr(), defaultBack);
    else if (GetBackClr() != CLR_DEFAULT && GetBackClr() != defaultBack)
      paint = GetBackClr();
    if (paint != CLR_DEFAULT) {
      FillInclusive(dc, rect, paint);
    } else if (dc->GetDeviceCaps(NUMCOLORS) == 2) {
      // Two-colour printers: each channel darkened by its luminance weight.
      text = RGB(int(GetRValue(text) * 0.3), int(GetGValue(text) * 0.59), int(GetBValue(text) * 0.11));
    }
  } else {
    text = RGB(0, 0, 0);
  }
  dc->SetTextColor(text);
  std::shared_ptr<CFont> font = GetFontObject();
  if (font) dc->SelectObject(font.get());

  if (IsFixed() && grid->gridLines != 0) {
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT));
    CPen dark(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    CPen* oldPen = dc->SelectObject(&light);
    dc->MoveTo(rect.right, rect.top);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom);
    dc->SelectObject(&dark);
    dc->MoveTo(rect.right, rect.top);
    dc->LineTo(rect.right, rect.bottom);
    dc->LineTo(rect.left, rect.bottom);
    dc->SelectObject(oldPen);
    rect.DeflateRect(1, 1);
  }

  const int margin = GetMargin();
  rect.left += margin;
  rect.right -= margin;
  CSize image;
  if (ImageSize(grid, GetImage(), image)) {
    grid->GetImageList()->Draw(dc, GetImage(), rect.TopLeft(), ILD_NORMAL);
    rect.left += image.cx + margin;
  }
  dc->DrawText(CString(GetText()), &rect, UINT(GetFormat()) | DT_NOPREFIX);
  dc->RestoreDC(saved);
  return TRUE;
}
