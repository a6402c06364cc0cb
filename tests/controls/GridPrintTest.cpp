// Grid printing: the page layout (printer font measured through the metrics provider, page and
// body sizes, pages down and across), a printed page on an image-backed printer (mapping, header,
// headings, cells edge to edge, lines, footer) checked on recorded calls and pixel probes, the
// edge cases (a page past the last row, no DC, tall fixed rows), the two-colour printer, and a
// whole document through the print loop into a PDF.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/PrintLoop.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

struct Printed {
  int row, col;
  CRect device;  // the cell's rectangle as the printer's pixels (right and bottom inclusive)
};

// A cell that records where it was asked to print itself.
class GridPrintRecordingCell : public CGridCell {
 public:
  explicit GridPrintRecordingCell(std::vector<Printed>* log) : log_(log) {}
  BOOL PrintCell(CDC* dc, int row, int col, CRect rect) override {
    CRect device = rect;
    dc->LPtoDP(&device);
    log_->push_back({row, col, device});
    return CGridCell::PrintCell(dc, row, col, rect);
  }

 private:
  std::vector<Printed>* log_;
};

class PrintGrid : public CGridCtrl {
 public:
  struct Run {
    int from, to, row;
    bool operator==(const Run&) const = default;
  };
  void PrintFixedRowRange(int from, int to, int row, CRect& band, CDC* dc, BOOL firstLine) override {
    runs.push_back({from, to, row});
    CGridCtrl::PrintFixedRowRange(from, to, row, band, dc, firstLine);
  }
  // The mapping as the header sees it: mode, window origin, and where two logical points land.
  void PrintHeader(CDC* dc, CPrintInfo* info) override {
    mapMode = dc->GetMapMode();
    windowOrigin = dc->GetWindowOrg();
    POINT corners[2] = {{-32, 0}, {printState.page.cx - 32, printState.page.cy}};
    dc->LPtoDP(corners, 2);
    pageCorner = corners[1];
    marginCorner = corners[0];
    CGridCtrl::PrintHeader(dc, info);
  }
  std::vector<Run> runs;
  int mapMode = 0;
  CPoint windowOrigin;
  CPoint marginCorner, pageCorner;
};

QImage Paper(int width, int height, int dpi = 96) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  const int dpm = int(dpi / 0.0254 + 0.5);
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  return image;
}

COLORREF Pixel(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

class GridPrintTest : public ::testing::Test {
 protected:
  GridPrintTest() { EnsureGuiApp(); }

  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz = tz, hadTz = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    vclock::SetTestClock(1718186400000LL);  // Wed 2024-06-12 10:00:00 UTC
    home.MakeDir("lang");
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang/program", home.Path("lang/program"),
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Quotes", WS_POPUP, 0, 0, 600, 400, nullptr, 0));
    ASSERT_TRUE(panel.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame.m_hWnd, 0));
  }
  void TearDown() override {
    SetDrawTextHook(nullptr);
    grid.DestroyWindow();
    panel.DestroyWindow();
    frame.DestroyWindow();
    vclock::UseRealClock();
    if (hadTz) ::setenv("TZ", oldTz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // `fixedCols` fixed columns of 40 and `cols` columns of 60; one fixed row and `rows` rows of
  // `rowHeight`, every cell's text "r<row>c<col>".
  void Build(int fixedCols, int cols, int rows, int rowHeight = 20, int fixedRowHeight = 20) {
    grid.cellClass = [this] { return static_cast<CGridCellBase*>(new GridPrintRecordingCell(&printed)); };
    grid.SetColumnCount(fixedCols + cols);
    grid.SetRowCount(1 + rows);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(fixedCols);
    ASSERT_TRUE(grid.Create(CRect(0, 0, 500, 300), &panel, 9));
    for (int c = 0; c < fixedCols + cols; ++c) grid.SetColumnWidth(c, c < fixedCols ? 40 : 60);
    for (int r = 0; r <= rows; ++r) grid.SetRowHeight(r, r == 0 ? fixedRowHeight : rowHeight);
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c < fixedCols + cols; ++c) grid.SetItemText(r, c, FormatString(u"r%dc%d", r, c));
  }
  // OnBeginPrinting then OnPrint of `page` on a printer DC over `paper`; the DrawText calls.
  std::vector<DrawTextCall> PrintPage(QImage& paper, int page, bool monochrome = false) {
    CDC dc;
    EXPECT_TRUE(dc.CreatePrinterDC(&paper, monochrome));
    grid.OnBeginPrinting(&dc, &info);
    info.m_nCurPage = UINT(page);
    printed.clear();
    grid.runs.clear();
    std::vector<DrawTextCall> calls;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { calls.push_back(c); });
    grid.OnPrint(&dc, &info);
    SetDrawTextHook(nullptr);
    dc.EndDoc();
    return calls;
  }
  static const DrawTextCall* Find(const std::vector<DrawTextCall>& calls, const std::string& text) {
    for (const DrawTextCall& c : calls)
      if (CString(c.text.c_str()).ToUtf8() == text) return &c;
    return nullptr;
  }

  FixedTextMetrics metrics{8, 16};  // character width 8, line height 16
  ScopedTextMetrics scoped{&metrics};
  TempHome home;
  std::string oldTz;
  bool hadTz = false;
  CWnd frame, panel;
  std::vector<Printed> printed;
  PrintGrid grid;
  CPrintInfo info;
};

TEST_F(GridPrintTest, PagesAreLaidOutFromThePrinterFontAndTheGrid) {
  struct Case {
    const char* name;
    bool wysiwyg;
    int fixedCols, cols, rows;
    int paperW, paperH, dpi;
    CSize page;
    int bodyHeight, bodyWidth, down, across;
    std::vector<int> firstRows;     // of pages 1, 1 + across, ...
    std::vector<int> firstColumns;  // of pages 1 .. across
  } cases[] = {
      // 100 rows of 20 on a body of 450: 22, 22, 22, 22 and 12 rows; one page across.
      {"columns plus margins", false, 1, 4, 100, 344, 566, 96, {344, 566}, 450, 240, 5, 1, {1, 23, 45, 67, 89}, {1}},
      {"the same on paper twice as fine", false, 1, 4, 100, 688, 1132, 96, {344, 566}, 450, 240, 5, 1,
       {1, 23, 45, 67, 89}, {1}},
      // Screen 96 dpi, printer 600 dpi: 1000 × 96 / 600 × 3 / 4 = 120, 800 → 96.
      {"WYSIWYG at 600 dpi", true, 0, 2, 3, 1000, 800, 600, {120, 96}, 96 - 96 - 20, 120 - 64, 4, 3, {1, 1, 2, 3},
       {0, 0, 1}},
      // Columns that need two body widths: 2 pages across, 10 in all.
      {"WYSIWYG, two pages across", true, 0, 10, 100, 768, 755, 96, {576, 566}, 450, 512, 5, 2, {1, 23, 45, 67, 89},
       {0, 8}},
  };
  for (const Case& c : cases) {
    grid.DestroyWindow();
    grid.DeleteAllItems();
    grid.wysiwygPrinting = c.wysiwyg;
    Build(c.fixedCols, c.cols, c.rows);
    QImage paper = Paper(c.paperW, c.paperH, c.dpi);
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(&paper));
    grid.OnBeginPrinting(&dc, &info);
    const CGridCtrl::PrintState& s = grid.printState;
    EXPECT_EQ(s.charWidth, 8) << c.name;  // 52 characters measured, / 52
    EXPECT_EQ(s.lineHeight, 16) << c.name;
    EXPECT_EQ(s.paper, CSize(c.paperW, c.paperH)) << c.name;
    EXPECT_EQ(s.page, c.page) << c.name;
    EXPECT_EQ(s.bodyHeight, c.bodyHeight) << c.name;
    EXPECT_EQ(s.bodyWidth, c.bodyWidth) << c.name;
    EXPECT_EQ(s.pagesDown, c.down) << c.name;
    EXPECT_EQ(s.pagesAcross, c.across) << c.name;
    EXPECT_EQ(info.GetMaxPage(), UINT(c.down * c.across)) << c.name;
    EXPECT_EQ(info.m_nCurPage, 1u) << c.name;
    LOGFONTW lf{};
    grid.printerFont.GetLogFont(&lf);
    EXPECT_EQ(CString(lf.lfFaceName), CString(u"Arial")) << c.name;
    EXPECT_EQ(lf.lfHeight, -10) << c.name;
    EXPECT_EQ(lf.lfWeight, FW_NORMAL) << c.name;
    // Page p: down index ceil(p / across), across index (p mod across, or across) - 1.
    for (int p = 1; p <= c.down * c.across; ++p) {
      info.m_nCurPage = UINT(p);
      grid.OnPrint(&dc, &info);
      const int down = (p + c.across - 1) / c.across, across = (p % c.across ? p % c.across : c.across) - 1;
      if (down <= int(c.firstRows.size())) {
        EXPECT_EQ(grid.printState.firstRow, c.firstRows[down - 1]) << c.name << " " << p;
      }
      EXPECT_EQ(grid.printState.firstColumn, c.firstColumns[across]) << c.name << " " << p;
    }
    dc.EndDoc();
  }
}

TEST_F(GridPrintTest, TheSecondPageWithItsHeaderHeadingsCellsLinesAndFooter) {
  Build(1, 4, 100);
  grid.SetItemBkColour(24, 2, 0x0000FF);
  QImage paper = Paper(688, 1132);  // two pixels per logical unit
  const std::vector<DrawTextCall> calls = PrintPage(paper, 2);
  ASSERT_EQ(info.GetMaxPage(), 5u);

  // The mapping: page onto paper, the left margin of 4 characters outside the page's origin.
  EXPECT_EQ(grid.mapMode, MM_ANISOTROPIC);
  EXPECT_EQ(grid.windowOrigin, CPoint(-32, 0));
  EXPECT_EQ(grid.marginCorner, CPoint(0, 0));
  EXPECT_EQ(grid.pageCorner, CPoint(688, 1132));

  // Header and footer texts in the bold printer font, in their bands.
  const UINT band = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  struct Text {
    const char* text;
    UINT format;
  } texts[] = {{"Quotes", DT_CENTER | band}, {"VRM2", DT_RIGHT | band}, {"Page 2 of 5", DT_LEFT | band},
               {"Wed Jun 12 10:00:00 2024", DT_RIGHT | band}};
  for (const Text& t : texts) {
    const DrawTextCall* call = Find(calls, t.text);
    ASSERT_TRUE(call) << t.text;
    EXPECT_EQ(call->format, t.format) << t.text;
    EXPECT_EQ(CRect(call->rect), CRect(0, 0, 280, 32)) << t.text;
    EXPECT_EQ(call->font.lfWeight, FW_BOLD) << t.text;
    EXPECT_EQ(call->font.lfHeight, -10) << t.text;
    EXPECT_EQ(call->textColor, 0x000000u) << t.text;
    EXPECT_EQ(call->bkMode, TRANSPARENT) << t.text;
  }

  // The heading row again, then rows 23-44 (22 rows), all five columns, edge to edge. In page
  // units from the paper's corner: the headings at 48-67 (header 32 + gap 16), the body from 68.
  std::set<std::pair<int, int>> cells;
  for (const Printed& p : printed) cells.insert({p.row, p.col});
  std::set<std::pair<int, int>> expected;
  for (int c = 0; c < 5; ++c) {
    expected.insert({0, c});
    for (int r = 23; r <= 44; ++r) expected.insert({r, c});
  }
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(printed.size(), expected.size());
  const auto device = [](int l, int t, int r, int b) { return CRect(2 * l, 2 * t, 2 * r, 2 * b); };
  const int left[] = {32, 72, 132, 192, 252};
  for (const Printed& p : printed) {
    const int top = p.row == 0 ? 48 : 68 + 20 * (p.row - 23);
    const int width = p.col == 0 ? 40 : 60;
    EXPECT_EQ(p.device, device(left[p.col], top, left[p.col] + width - 1, top + 19)) << p.row << "," << p.col;
  }

  // Pixel probes (device = 2 × page units): the header line, the coloured cell, a grid line, the
  // footer line, and the empty gap under the header.
  EXPECT_EQ(Pixel(paper, 2 * 100, 2 * 32), 0x000000u);   // header band's bottom line
  EXPECT_EQ(Pixel(paper, 2 * 185, 2 * 90), 0x0000FFu);   // cell (24, 2) filled red, right of its text
  EXPECT_EQ(Pixel(paper, 2 * 131, 2 * 75), 0x000000u);   // right edge of column 1, row 23
  EXPECT_EQ(Pixel(paper, 2 * 100, 2 * 534), 0x000000u);  // footer band's top line (68 + 450 + 16)
  EXPECT_EQ(Pixel(paper, 2 * 100, 2 * 40), 0xFFFFFFu);   // the gap
  EXPECT_EQ(Pixel(paper, 2 * 20, 2 * 300), 0xFFFFFFu);   // the left margin
}

TEST_F(GridPrintTest, HeadingsPrintInOneRunOnTheFirstPageAcrossAndInTwoAfter) {
  grid.wysiwygPrinting = TRUE;
  Build(1, 10, 30);
  QImage paper = Paper(768, 755);  // page 576 × 566: body 472 wide, columns 1-7 then 8-10
  PrintPage(paper, 1);
  EXPECT_EQ(info.GetMaxPage(), 4u);
  EXPECT_EQ(grid.runs, (std::vector<PrintGrid::Run>{{0, 10, 0}}));
  // Only what fits the widened band: the fixed column and columns 1-7.
  std::vector<int> headings;
  for (const Printed& p : printed)
    if (p.row == 0) headings.push_back(p.col);
  EXPECT_EQ(headings, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  PrintPage(paper, 2);
  EXPECT_EQ(grid.runs, (std::vector<PrintGrid::Run>{{0, 0, 0}, {8, 10, 0}}));
  std::vector<Printed> heading;
  for (const Printed& p : printed)
    if (p.row == 0) heading.push_back(p);
  ASSERT_EQ(heading.size(), 4u);
  EXPECT_EQ(heading[1].col, 8);
  EXPECT_EQ(heading[1].device.left, heading[0].device.right + 1);  // column 8 right after the fixed one
  EXPECT_EQ(heading[3].col, 10);
}

TEST_F(GridPrintTest, APagePastTheLastRowPrintsOnlyHeaderAndHeadings) {
  Build(1, 4, 100);
  QImage paper = Paper(344, 566);
  const std::vector<DrawTextCall> calls = PrintPage(paper, 6);
  ASSERT_EQ(info.GetMaxPage(), 5u);
  EXPECT_TRUE(Find(calls, "Quotes"));
  for (const Printed& p : printed) EXPECT_EQ(p.row, 0) << p.col;
  EXPECT_EQ(printed.size(), 5u);
  for (const DrawTextCall& c : calls) EXPECT_NE(CString(c.text.c_str()).Find(u"Page"), 0);
}

TEST_F(GridPrintTest, WithoutADcOrPrintInformationNothingIsPrinted) {
  Build(1, 4, 10);
  QImage paper = Paper(344, 566);
  CDC dc;
  ASSERT_TRUE(dc.CreatePrinterDC(&paper));
  grid.OnBeginPrinting(nullptr, &info);
  grid.OnBeginPrinting(&dc, nullptr);
  EXPECT_EQ(grid.printState.pagesDown, 0);
  EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);
  grid.OnBeginPrinting(&dc, &info);
  std::vector<DrawTextCall> calls;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { calls.push_back(c); });
  grid.OnPrint(nullptr, &info);
  grid.OnPrint(&dc, nullptr);
  SetDrawTextHook(nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(printed.empty());

  EXPECT_TRUE(grid.printerFont.m_hObject);
  grid.OnEndPrinting(&dc, &info);
  EXPECT_FALSE(grid.printerFont.m_hObject);  // the font goes with the document
  dc.EndDoc();
}

TEST_F(GridPrintTest, ATwoColourPrinterDarkensColouredTextAColourPrinterKeepsIt) {
  Build(1, 4, 5);
  grid.SetItemFgColour(1, 2, 0x0000FF);  // red text on the default background
  struct Case {
    bool monochrome;
    COLORREF text;
  } cases[] = {{true, RGB(76, 0, 0)}, {false, RGB(255, 0, 0)}};
  for (const Case& c : cases) {
    QImage paper = Paper(344, 566);
    const DrawTextCall* call = nullptr;
    const std::vector<DrawTextCall> calls = PrintPage(paper, 1, c.monochrome);
    call = Find(calls, "r1c2");
    ASSERT_TRUE(call) << c.monochrome;
    EXPECT_EQ(call->textColor, c.text) << c.monochrome;
  }
}

TEST_F(GridPrintTest, FixedRowsTallerThanThePageGiveEmptyBodiesAndTheDocumentEnds) {
  Build(1, 4, 3, 20, 1000);
  QTemporaryDir dir;
  QPdfWriter pdf(dir.filePath("tall.pdf"));
  CDC dc;
  ASSERT_TRUE(dc.CreatePrinterDC(&pdf));
  EXPECT_EQ(PrintDocument(&dc, &info, grid, u"tall"), 4);  // an empty first page, then one per row
  EXPECT_LT(grid.printState.bodyHeight, 0);
  for (const Printed& p : printed) EXPECT_EQ(p.row, 0) << "no body cell";
}

TEST_F(GridPrintTest, ThePrintLoopWritesAThreePagePdf) {
  Build(1, 4, 50);  // 22 + 22 + 6 rows
  QTemporaryDir dir;
  const QString file = dir.filePath("grid.pdf");
  {
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(&pdf));
    EXPECT_EQ(PrintDocument(&dc, &info, grid, u"grid"), 3);
  }
  EXPECT_EQ(info.GetMaxPage(), 3u);
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const std::string bytes = in.readAll().toStdString();
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 3);
  EXPECT_FALSE(grid.printerFont.m_hObject);
  // A look at the first sheet as printed, measured with the installed fonts.
  SetTextMetrics(nullptr);
  QImage sheet = Paper(688, 1132);
  info = CPrintInfo();
  PrintPage(sheet, 1);
  std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/controls");
  EXPECT_TRUE(sheet.save(VRM2_TEST_OUTPUT_DIR "/controls/grid-print-page1.png"));
  // And the whole document as a printer gets it.
  {
    QPdfWriter pdf(VRM2_TEST_OUTPUT_DIR "/controls/grid-print.pdf");
    pdf.setResolution(300);
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(&pdf));
    info = CPrintInfo();
    const int pages = PrintDocument(&dc, &info, grid, u"grid");
    EXPECT_EQ(pages, int(info.GetMaxPage()));
  }
  SetTextMetrics(&metrics);
}

}  // namespace
