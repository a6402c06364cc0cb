// The print loop: begin once, one call per page of the range the begin set, end; nothing on a DC
// that does not print; a page handler may stop it. The print dialog (answered by a hook) and the
// preview run the same loop, the preview with its flag set.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <regex>
#include <string>
#include <vector>

#include "platform/win/qt/PrintLoop.h"
#include "support/GuiApp.h"

namespace {

// Records the calls that a print run makes on a document and checks their order and number.
// RecordingPrintable logs each callback as text, and the tests pass it to PrintDocument,
// PrintWithDialog or PreviewDocument and compare the log with the expected one. Hooks stand in for
// the user in the dialogs and send the output to PDF files, whose pages PdfPages counts. The hooks
// stay set between calls, so the fixture removes them after each test.
class RecordingPrintable : public IPrintable {
 public:
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
    calls.push_back("begin " + std::to_string(info->m_rectDraw.Width()) + "x" + std::to_string(info->m_rectDraw.Height()));
    info->SetMaxPage(pages);
    preview = info->m_bPreview;
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    calls.push_back("page " + std::to_string(info->m_nCurPage));
    dc->Rectangle(10, 10, 50, 50);
    // Page numbers start at 1, so a stopAfter of 0 never matches and the run is not stopped.
    if (int(info->m_nCurPage) == stopAfter) info->m_bContinuePrinting = FALSE;
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { calls.push_back("end"); }

  UINT pages = 3;
  int stopAfter = 0;
  BOOL preview = FALSE;
  std::vector<std::string> calls;
};

// Counts page objects in the raw bytes, or returns -1 if the file cannot be opened, which no
// expected count equals. The [^s] keeps out the page tree: "/Type /Page" followed by a line break
// counts, "/Type /Pages" does not.
int PdfPages(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return -1;
  const std::string bytes = in.readAll().toStdString();
  const std::regex page("/Type\\s*/Page[^s]");
  return int(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

class PrintLoopTest : public ::testing::Test {
 protected:
  // Qt needs its application object before a printer or dialog is created.
  PrintLoopTest() { EnsureGuiApp(); }
  void TearDown() override {
    // The hooks capture locals of the test by reference, so they must not remain set once it has
    // ended.
    SetPrintDialogHook(nullptr);
    SetPrintPreviewHook(nullptr);
  }
  QTemporaryDir dir;
  RecordingPrintable printable;
};

TEST_F(PrintLoopTest, BeginsPrintsEachPageOfTheRangeAndEnds) {
  struct Case {
    const char* name;
    bool printer;
    UINT pages;
    int stopAfter;
    int printed;
    std::vector<std::string> calls;
  } cases[] = {
      {"three pages", true, 3, 0, 3, {"begin 300x200", "page 1", "page 2", "page 3", "end"}},
      {"stopped after page 2", true, 5, 2, 2, {"begin 300x200", "page 1", "page 2", "end"}},
      {"no pages", true, 0, 0, 0, {"begin 300x200", "end"}},
      {"a length left unknown", true, kPrintLengthUnknown, 0, 1, {"begin 300x200", "page 1", "end"}},
      {"a DC that does not print", false, 3, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The size of this image is what the "begin 300x200" entries expect as the drawing area.
    QImage paper(300, 200, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(c.printer ? dc.CreatePrinterDC(&paper) : dc.CreateCompatibleDC(nullptr)) << c.name;
    printable.calls.clear();
    printable.pages = c.pages;
    printable.stopAfter = c.stopAfter;
    // A new info for each case, so a run stopped by its handler does not leave m_bContinuePrinting
    // false for the next.
    CPrintInfo info;
    EXPECT_EQ(PrintDocument(&dc, &info, printable, u"doc"), c.printed) << c.name;
    // For the DC that does not print the log must be empty: not even begin or end is called.
    EXPECT_EQ(printable.calls, c.calls) << c.name;
  }
  CPrintInfo info;
  EXPECT_EQ(PrintDocument(nullptr, &info, printable, u"doc"), 0);
}

TEST_F(PrintLoopTest, ThePrintDialogDecidesWhetherAndWhereToPrint) {
  const QString file = dir.filePath("dialog.pdf");
  // FALSE is the answer of a cancelled dialog: no page is printed and the document is never
  // called.
  SetPrintDialogHook([](QPrinter&) { return FALSE; });
  EXPECT_EQ(PrintWithDialog(printable, nullptr, u"doc"), 0);
  EXPECT_TRUE(printable.calls.empty());

  SetPrintDialogHook([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return TRUE;
  });
  EXPECT_EQ(PrintWithDialog(printable, nullptr, u"doc"), 3);
  EXPECT_EQ(PdfPages(file), 3);
  EXPECT_FALSE(printable.preview);
}

TEST_F(PrintLoopTest, ThePreviewDrawsWithItsFlagAsOftenAsAskedAndEndsOnceWhenItCloses) {
  const QString file = dir.filePath("preview.pdf");
  std::vector<std::string> seenInPreview;
  SetPrintPreviewHook([&](QPrintPreviewDialog& dialog) {
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(file);
    // Emitting the signal takes the place of the dialog asking for a drawing, and each one runs
    // begin and all the pages again.
    Q_EMIT dialog.paintRequested(dialog.printer());
    // The user turns the page: the dialog draws again.
    dialog.printer()->setOutputFileName(dir.filePath("again.pdf"));
    Q_EMIT dialog.paintRequested(dialog.printer());
    // Taken while the preview is still open, so this copy must not contain "end" yet.
    seenInPreview = printable.calls;
  });
  PreviewDocument(printable, nullptr, u"doc");
  EXPECT_TRUE(printable.preview);
  ASSERT_FALSE(seenInPreview.empty());
  // The drawing area depends on the printer, so only the start of the entry is fixed, and its
  // recorded text is reused in the expected list.
  ASSERT_EQ(seenInPreview[0].rfind("begin ", 0), 0u);
  const std::vector<std::string> drawing = {seenInPreview[0], "page 1", "page 2", "page 3"};
  std::vector<std::string> twice = drawing;
  twice.insert(twice.end(), drawing.begin(), drawing.end());
  EXPECT_EQ(seenInPreview, twice);
  twice.push_back("end");
  EXPECT_EQ(printable.calls, twice);
  EXPECT_EQ(PdfPages(file), 3);
  EXPECT_EQ(PdfPages(dir.filePath("again.pdf")), 3);

  // Closed before it drew anything: the document never began and does not end.
  printable.calls.clear();
  SetPrintPreviewHook([](QPrintPreviewDialog&) {});
  PreviewDocument(printable, nullptr, u"doc");
  EXPECT_TRUE(printable.calls.empty());
}

TEST_F(PrintLoopTest, TheDefaultPrinterQueryMayAnswerNone) {
  CString name(u"x");
  const BOOL found = GetDefaultPrinterName(&name);
  // Either answer is accepted, but the name must agree with it: if no printer is found, the
  // initial "x" has to be cleared.
  EXPECT_EQ(found, !name.IsEmpty());
}

}  // namespace
