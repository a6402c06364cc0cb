// CGridCtrl printing: the grid laid out on pages with a header, column and row headings repeated
// on every page, the cells printed by themselves, and a footer.
#include <clocale>
#include <ctime>
#include <locale.h>
#include <vector>

#include "controls/grid/GridCtrl.h"
#include "core/ProgramStrings.h"
#include "platform/win/Clock.h"

namespace {

// Measured for the printer font's character width; only the first 52 characters count.
constexpr const char16_t kWidthSample[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kWidthSampleCount = 52;
constexpr UINT kApplicationTitleId = 0xE000;
constexpr UINT kBandText = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The first item of each page when items [from, to) of the sizes `sizeOf` gives fill pages of
// `limit`: the item that does not fit starts the next page. A limit of 0 or less gives each item
// a page of its own after an empty first one; nothing is divided by it.
template <class SizeOf>
std::vector<int> PageStarts(int from, int to, int limit, SizeOf sizeOf) {
  std::vector<int> starts{from};
  int used = 0;
  for (int i = from; i < to; ++i) {
    const int size = sizeOf(i);
    used += size;
    if (used > limit) {
      starts.push_back(i);
      used = size;
    }
  }
  return starts;
}

// The date and time as the C library's "%c" gives it in the "C" locale, from the program's clock:
// the same text whatever locale the process runs in.
CString PrintDateText() {
  const __time64_t now = _time64(nullptr);
  std::tm local{};
  _localtime64_s(&local, &now);
  char text[256] = {};
  if (locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0))) {
    strftime_l(text, sizeof text, "%c", &local, c);
    freelocale(c);
  }
  return CString::FromUtf8(text);
}

void DrawLine(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// `bold`: `font` with a bold weight, for the header and footer bands.
void MakeBoldFont(const CFont& font, CFont& bold) {
  LOGFONTW lf{};
  font.GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  bold.CreateFontIndirect(&lf);
}

// One printed cell with the grid lines `lines` asks for: always its bottom and right edges, its
// top edge when it opens the band and its left edge in the first column.
void PrintCellWithLines(CDC* dc, CGridCellBase* cell, int row, int col, const CRect& rect, int lines, bool topLine,
                        bool leftLine) {
  if (cell) cell->PrintCell(dc, row, col, rect);
  if (lines & (GRID_LINES_FIXED_HORZ | GRID_LINES_HORZ)) {
    DrawLine(dc, rect.left, rect.bottom, rect.right + 1, rect.bottom);
    if (topLine) DrawLine(dc, rect.left, rect.top, rect.right + 1, rect.top);
  }
  if (lines & (GRID_LINES_FIXED_VERT | GRID_LINES_VERT)) {
    DrawLine(dc, rect.right, rect.top, rect.right, rect.bottom + 1);
    if (leftLine) DrawLine(dc, rect.left, rect.top, rect.left, rect.bottom + 1);
  }
}

}  // namespace

void CGridCtrl::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  PrintState& s = printState;
  printerFont.DeleteObject();
  printerFont.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Arial");
  CFont* oldFont = dc->SelectObject(&printerFont);
  const CSize sample = dc->GetTextExtent(kWidthSample, kWidthSampleCount);
  dc->SelectObject(oldFont);
  s.charWidth = sample.cx / kWidthSampleCount;
  s.lineHeight = sample.cy;
  s.paper = CSize(dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
  const int margins = (printLeftMargin + printRightMargin) * s.charWidth;
  if (wysiwygPrinting) {
    CDC screen;
    screen.Attach(GetScreenDC());
    const int printerX = dc->GetDeviceCaps(LOGPIXELSX), printerY = dc->GetDeviceCaps(LOGPIXELSY);
    s.page.cx = printerX > 0 ? s.paper.cx * screen.GetDeviceCaps(LOGPIXELSX) / printerX * 3 / 4 : 0;
    s.page.cy = printerY > 0 ? s.paper.cy * screen.GetDeviceCaps(LOGPIXELSY) / printerY * 3 / 4 : 0;
  } else {
    s.page.cx = GetVirtualWidth() + margins;
    s.page.cy = MulDiv(s.page.cx, s.paper.cy, s.paper.cx);
  }
  s.bodyHeight =
      s.page.cy - (printHeaderLines + 2 * printGap + printFooterLines) * s.lineHeight - GetFixedRowHeight();
  s.bodyWidth = s.page.cx - GetFixedColumnWidth() - margins;
  s.pagesDown = int(PageStarts(GetFixedRowCount(), GetRowCount(), s.bodyHeight, [this](int r) {
                      return GetRowHeight(r);
                    }).size());
  s.pagesAcross = 1;
  if (wysiwygPrinting) {
    s.pagesAcross = int(PageStarts(GetFixedColumnCount(), GetColumnCount(), s.bodyWidth, [this](int c) {
                          return GetColumnWidth(c);
                        }).size());
  }
  info->SetMaxPage(UINT(s.pagesDown * s.pagesAcross));
  info->m_nCurPage = 1;
}

void CGridCtrl::OnPrint(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  PrintState& s = printState;
  CFont* oldFont = dc->SelectObject(&printerFont);
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(s.page);
  dc->SetViewportExt(s.paper);
  dc->SetWindowOrg(-printLeftMargin * s.charWidth, 0);
  PrintHeader(dc, info);
  dc->OffsetWindowOrg(0, -(printHeaderLines + printGap) * s.lineHeight - GetFixedRowHeight());

  // The page's first row and column: the row (column) that caused the page's break.
  const int across = s.pagesAcross > 0 ? s.pagesAcross : 1;
  const int page = int(info->m_nCurPage);
  const int downIndex = (page + across - 1) / across;
  const int acrossIndex = (page % across ? page % across : across) - 1;
  const std::vector<int> rowStarts =
      PageStarts(GetFixedRowCount(), GetRowCount(), s.bodyHeight, [this](int r) { return GetRowHeight(r); });
  s.firstRow = downIndex >= 1 && downIndex <= int(rowStarts.size()) ? rowStarts[std::size_t(downIndex - 1)]
                                                                     : GetRowCount();
  s.firstColumn = GetFixedColumnCount();
  if (wysiwygPrinting) {
    const std::vector<int> columnStarts = PageStarts(GetFixedColumnCount(), GetColumnCount(), s.bodyWidth,
                                                     [this](int c) { return GetColumnWidth(c); });
    s.firstColumn = acrossIndex < int(columnStarts.size()) ? columnStarts[std::size_t(acrossIndex)] : GetColumnCount();
  }

  PrintRowHeadings(dc, info);
  dc->OffsetWindowOrg(0, GetFixedRowHeight());
  PrintColumnHeadings(dc, info);
  dc->OffsetWindowOrg(0, -GetFixedRowHeight());

  if (s.firstRow < GetRowCount()) {
    // The body: cells edge to edge from -1, right of the row headings.
    const int fixedWidth = GetFixedColumnWidth();
    dc->OffsetWindowOrg(-fixedWidth, 0);
    CRect rect(0, 0, 0, -1);
    for (int row = s.firstRow; row < GetRowCount(); ++row) {
      rect.top = rect.bottom + 1;
      rect.bottom = rect.top + GetRowHeight(row) - 1;
      if (rect.bottom >= s.bodyHeight) break;
      rect.right = -1;
      for (int col = s.firstColumn; col < GetColumnCount(); ++col) {
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        if (rect.right >= s.bodyWidth) break;
        PrintCellWithLines(dc, GetCell(row, col), row, col, rect, gridLines, row == 0, col == 0);
      }
    }
    dc->OffsetWindowOrg(fixedWidth, 0);
    dc->OffsetWindowOrg(0, -(s.bodyHeight + printGap * s.lineHeight));
    PrintFooter(dc, info);
  }
  dc->SetWindowOrg(0, 0);
  dc->SelectObject(oldFont);
}

void CGridCtrl::OnEndPrinting(CDC*, CPrintInfo*) { printerFont.DeleteObject(); }

void CGridCtrl::PrintFixedRowRange(int fromCol, int toCol, int row, CRect& band, CDC* dc, BOOL firstLine) {
  if (!dc) return;
  CRect rect(band.left, band.top, band.left, band.bottom);
  for (int col = fromCol; col <= toCol && col < GetColumnCount(); ++col) {
    rect.left = rect.right + 1;
    rect.right = rect.left + GetColumnWidth(col) - 1;
    if (rect.right >= band.right) break;
    PrintCellWithLines(dc, GetCell(row, col), row, col, rect, gridLines, firstLine, col == 0);
    band.left = rect.right;
  }
}

void CGridCtrl::PrintColumnHeadings(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const PrintState& s = printState;
  // The fixed columns and the page's columns fit the body widened by the fixed columns.
  const int limit = s.bodyWidth + GetFixedColumnWidth();
  int bottom = -1;
  for (int row = 0; row < GetFixedRowCount(); ++row) {
    CRect band(-1, bottom + 1, limit, bottom + GetRowHeight(row));
    bottom = band.bottom;
    if (s.firstColumn == GetFixedColumnCount()) {
      // The first page across: one run.
      PrintFixedRowRange(0, GetColumnCount() - 1, row, band, dc, row == 0);
    } else {
      PrintFixedRowRange(0, GetFixedColumnCount() - 1, row, band, dc, row == 0);
      PrintFixedRowRange(s.firstColumn, GetColumnCount() - 1, row, band, dc, row == 0);
    }
  }
}

void CGridCtrl::PrintRowHeadings(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const PrintState& s = printState;
  CRect rect(0, 0, -1, 0);
  for (int col = 0; col < GetFixedColumnCount(); ++col) {
    rect.left = rect.right + 1;
    rect.right = rect.left + GetColumnWidth(col) - 1;
    rect.bottom = -1;
    for (int row = s.firstRow; row < GetRowCount(); ++row) {
      rect.top = rect.bottom + 1;
      rect.bottom = rect.top + GetRowHeight(row) - 1;
      if (rect.bottom >= s.bodyHeight) break;
      PrintCellWithLines(dc, GetCell(row, col), row, col, rect, gridLines, false, col == 0);
    }
  }
}

void CGridCtrl::PrintHeader(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const PrintState& s = printState;
  CRect band(0, 0, s.page.cx - (printLeftMargin + printRightMargin) * s.charWidth, printHeaderLines * s.lineHeight);
  CFont bold;
  MakeBoldFont(printerFont, bold);
  CFont* oldFont = dc->SelectObject(&bold);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0x000000);
  // The nearest ancestor with a title names the page.
  CString title;
  for (CWnd* w = m_hWnd ? GetParent() : nullptr; w && title.IsEmpty(); w = w->GetParent()) w->GetWindowText(title);
  CRect rc = band;
  dc->DrawText(title, &rc, DT_CENTER | kBandText);
  rc = band;
  dc->DrawText(LoadProgramString(kApplicationTitleId), &rc, DT_RIGHT | kBandText);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  DrawLine(dc, band.left, band.bottom, band.right, band.bottom);
  dc->SelectObject(oldPen);
}

void CGridCtrl::PrintFooter(CDC* dc, CPrintInfo* info) {
  if (!dc || !info) return;
  const PrintState& s = printState;
  CRect band(0, 0, s.page.cx - (printLeftMargin + printRightMargin) * s.charWidth, printFooterLines * s.lineHeight);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  DrawLine(dc, band.left, band.top, band.right, band.top);
  dc->SelectObject(oldPen);
  CFont bold;
  MakeBoldFont(printerFont, bold);
  CFont* oldFont = dc->SelectObject(&bold);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0x000000);
  CString page;
  page.Format(u"Page %d of %d", int(info->m_nCurPage), int(info->GetMaxPage()));
  CRect rc = band;
  dc->DrawText(page, &rc, DT_LEFT | kBandText);
  rc = band;
  dc->DrawText(PrintDateText(), &rc, DT_RIGHT | kBandText);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
}
