// Printing the main view: no default printer, pop-ups hidden for the snapshot and back after a
// cancelled dialog, the landscape set-up and the preview's paper, the grey colour mapping, a
// real page printed to a PDF printer (through the dialog and directly) and a preview drawn twice.
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/PrintLoop.h"
#include "platform/win/qt/WndHarness.h"
#include "support/PdfPageKit.h"

namespace {

// Every test here runs with hooks in place of the printer lookup, the dialogs and the message box,
// so nothing waits for a user. The hooks are global and must not outlast the test that set them.
class MainViewPrintTest : public MainViewTest {
 protected:
  // The hooks refer to local variables of the test body, which are gone by now, so they are
  // cleared before the window teardown could call one. The pop-up goes before the frame it was
  // shown over.
  void TearDown() override {
    SetDefaultPrinterHook(nullptr);
    SetPrintDialogHook(nullptr);
    SetDirectPrintHook(nullptr);
    SetPrintPreviewHook(nullptr);
    SetMessageBoxHook(nullptr);
    if (popup.m_hWnd) popup.DestroyWindow();
    MainViewTest::TearDown();
  }
  // A shown pop-up of the terminal over the frame.
  void ShowPopup() {
    // A failed ASSERT leaves only this helper and not the test that called it.
    ASSERT_TRUE(popup.CreatePopup({200, 200, 400, 300}));
    popup.ShowWindow(SW_SHOW);
  }
  RecordingWnd popup;
};

TEST_F(MainViewPrintTest, WithoutADefaultPrinterTheUserIsToldAndNothingIsHiddenOrPrinted) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ShowPopup();
  // FALSE stands for a system without a default printer.
  SetDefaultPrinterHook([](CString*) { return FALSE; });
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return 1;
  });
  // Counts print dialogs. It must stay at 0, since the missing printer has to be noticed before a
  // dialog opens.
  int dialogs = 0;
  SetPrintDialogHook([&](QPrinter&) {
    ++dialogs;
    return FALSE;
  });
  // The box says why in the interface language.
  const struct {
    int language;
    const char16_t* told;
  } cases[] = {
      {0, u"未找到默认打印机，请先添加打印机后再打印。"},
      {1, u"未找到預設印表機，請先新增印表機後再列印。"},
      {2, u"No default printer was found. Please add a printer before printing."},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    boxes.clear();
    // Each command counts as handled even though nothing is printed, and each shows its own box,
    // which makes three per language.
    for (UINT command : {CMainView::kPrintCommand, CMainView::kPrintDirectCommand, CMainView::kPrintPreviewCommand})
      EXPECT_TRUE(view->OnCmdMsg(command, 0, nullptr, nullptr));
    EXPECT_EQ(boxes, (std::vector<CString>{c.told, c.told, c.told})) << c.language;
  }
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_TRUE(view->m_hiddenWnds.empty());
  EXPECT_EQ(view->m_wndFloatingToolbar.m_nSlide, 0) << "the full-screen strip stays";
}

TEST_F(MainViewPrintTest, PopupsOverTheFrameAreHiddenForTheSnapshotAndComeBackWhenTheDialogIsCancelled) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ShowPopup();
  SetDefaultPrinterHook([](CString* name) {
    *name = u"pdf";
    return TRUE;
  });
  // Both states are taken inside the dialog hook, because after the cancelled dialog the pop-up is
  // visible again and the difference could no longer be seen.
  bool hiddenDuringDialog = false, viewShown = false;
  SetPrintDialogHook([&](QPrinter&) {
    hiddenDuringDialog = !popup.IsWindowVisible();
    viewShown = view->IsWindowVisible() != FALSE;
    return FALSE;
  });
  ASSERT_TRUE(view->m_wndFloatingToolbar.m_hWnd);
  // Set to 0, fully shown, so that a negative value afterwards can only come from this print
  // command.
  view->m_wndFloatingToolbar.m_nSlide = 0;
  view->OnCmdMsg(CMainView::kPrintCommand, 0, nullptr, nullptr);
  EXPECT_LT(view->m_wndFloatingToolbar.m_nSlide, 0) << "the full-screen strip slides up";
  EXPECT_TRUE(hiddenDuringDialog);
  EXPECT_TRUE(viewShown) << "the view itself is no pop-up";
  EXPECT_TRUE(popup.IsWindowVisible()) << "back after the cancelled dialog";
  // The list stays until the next snapshot; whatever it holds is shown again.
  EXPECT_NE(std::find(view->m_hiddenWnds.begin(), view->m_hiddenWnds.end(), popup.m_hWnd), view->m_hiddenWnds.end());
  for (HWND h : view->m_hiddenWnds) EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_FALSE(view->m_rcSnapshot.IsRectEmpty());
}

TEST_F(MainViewPrintTest, TheSetupIsLandscapeAndThePreviewsPaperIsAsLargeAsThePage) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // A fixed picture size makes the paper size predictable: at 96 dpi, 1920 pixels are 1920 x 254 /
  // 96 = 5080 tenths of a millimetre, and 1000 pixels are 2645.8, cut to 2645.
  view->m_rcSnapshot = CRect(0, 0, 1920, 1000);
  CPrintInfo print;
  view->OnBeginPrinting(nullptr, &print);
  // The expected paper sizes hold only for 96 dpi, so the test stops here on any other value.
  ASSERT_EQ(view->m_nScreenDpiX, 96);
  ASSERT_EQ(view->m_nScreenDpiY, 96);
  // The four lowest bits are orientation, paper size, paper length and paper width.
  EXPECT_EQ(print.m_devMode.dmFields, 0xFu);
  EXPECT_EQ(print.m_devMode.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_NE(print.m_devMode.dmPaperSize, DMPAPER_USER);
  CPrintInfo preview;
  preview.m_bPreview = TRUE;
  view->OnBeginPrinting(nullptr, &preview);
  EXPECT_EQ(preview.m_devMode.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(preview.m_devMode.dmPaperSize, DMPAPER_USER);
  // In landscape the length of the paper takes the width of the picture.
  EXPECT_EQ(preview.m_devMode.dmPaperLength, 5080);
  EXPECT_EQ(preview.m_devMode.dmPaperWidth, 2645);
  EXPECT_EQ(preview.GetMaxPage(), 1u);
  EXPECT_EQ(preview.m_nNumPreviewPages, 1u);
}

TEST(MainViewPrintColours, BackgroundsPrintWhiteLightAndLineColoursBlackTheRestGrey) {
  COLORREF scheme[60] = {};
  // Fills the scheme with dark greys so that only the entries set below match a case by colour.
  for (int i = 0; i < 60; ++i) scheme[i] = COLORREF(0x010101 * (i + 1));
  scheme[0] = 0xF0F0F0;   // a light background: white, not black
  scheme[24] = 0x102030;  // the chart background, also a line colour: white wins
  scheme[7] = 0x102030;
  scheme[6] = 0x405060;
  // Scheme colours are stored with blue in the high byte and QRgb with red there, so the scheme
  // value 0x102030 is the pixel qRgb(0x30, 0x20, 0x10).
  struct Case {
    const char* name;
    QRgb pixel;
    int grey;
  };
  // The rules apply in order: a background turns white even if it is light or also a line colour,
  // then line colours and pixels with all channels above 127 turn black, and the rest become the
  // mean of the channels. (10, 20, 33) gives 63 / 3 = 21, and one channel of 127 is enough to give
  // 212 instead of black.
  const Case cases[] = {
      {"scheme entry 24", qRgb(0x30, 0x20, 0x10), 255},
      {"scheme entry 0, light", qRgb(0xF0, 0xF0, 0xF0), 255},
      {"all channels above 127", qRgb(128, 200, 255), 0},
      {"scheme entry 6", qRgb(0x60, 0x50, 0x40), 0},
      {"pure red", qRgb(255, 0, 0), 85},
      {"any other colour", qRgb(10, 20, 33), 21},
      {"127 in one channel", qRgb(127, 255, 255), (127 + 255 + 255) / 3},
  };
  // One pixel for each case, so the x position is the index of the case.
  QImage snapshot(int(std::size(cases)), 1, QImage::Format_RGB32);
  for (int i = 0; i < int(std::size(cases)); ++i) snapshot.setPixel(i, 0, cases[i].pixel);
  const QImage printed = CMainView::PrintColours(snapshot, scheme, 60);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(printed.pixel(i, 0) & 0xFFFFFF, QRgb(cases[i].grey * 0x010101));
  }
}

TEST_F(MainViewPrintTest, ThePrintedPictureIsTheGreySnapshotStretchedByTheScalesAndFreedAtTheEnd) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ShowPopup();
  // Run for its effect on the pop-ups and the snapshot state; the picture it took is replaced
  // below by one with known pixels.
  view->CaptureViewForPrint();
  EXPECT_FALSE(popup.IsWindowVisible());
  // A known 4 x 2 snapshot: dark brown (no colour of the scheme) on the left, light grey on the right.
  QImage snapshot(4, 2, QImage::Format_RGB32);
  snapshot.fill(qRgb(200, 200, 200));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) snapshot.setPixel(x, y, qRgb(91, 31, 2));
  // The captured bitmap is freed before the new one is attached, or its handle would be lost.
  view->m_printSnapshot.DeleteObject();
  view->m_printSnapshot.Attach(vgdi::BitmapFromImage(snapshot));
  // The picture becomes 4 x 2.5 = 10 pixels wide and 2 x 2 = 4 high, with the dark half ending at
  // x = 5.
  view->m_fPrintScaleX = 2.5f;
  view->m_fPrintScaleY = 2.0f;
  CDC page;
  page.CreateCompatibleDC(nullptr);
  CBitmap sheet;
  sheet.CreateBitmap(20, 10, 1, 32, nullptr);
  CBitmap* old = page.SelectObject(&sheet);
  // The sheet is larger than the picture and green, so any pixel the print did not cover can be
  // told apart.
  page.FillSolidRect(0, 0, 20, 10, 0x00FF00);
  CPrintInfo info;
  view->OnPrint(&page, &info);
  // The bitmap is taken out of the DC before its pixels are read.
  page.SelectObject(old);
  const QImage* printed = vgdi::ImageOf(HBITMAP(sheet.GetSafeHandle()));
  ASSERT_NE(printed, nullptr);
  EXPECT_EQ(printed->pixel(0, 0) & 0xFFFFFF, 0x292929u) << "(91 + 31 + 2) / 3";
  EXPECT_EQ(printed->pixel(4, 3) & 0xFFFFFF, 0x292929u);
  EXPECT_EQ(printed->pixel(9, 3) & 0xFFFFFF, 0x000000u) << "light grey prints black";
  EXPECT_EQ(printed->pixel(10, 4) & 0xFFFFFF, 0x00FF00u) << "the picture ends at trunc(4 x 2.5) by trunc(2 x 2)";
  view->OnEndPrinting(&page, &info);
  EXPECT_EQ(view->m_printSnapshot.GetSafeHandle(), nullptr) << "the snapshot is freed";
  EXPECT_TRUE(popup.IsWindowVisible());
}

// A window of the page in a strong colour.
class MainViewPrintColouredWnd : public CWnd {
 public:
  // Only painting is handled here. The CPaintDC also validates the window, without which WM_PAINT
  // would keep coming.
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    if (msg == WM_PAINT) {
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      dc.FillSolidRect(&rc, RGB(20, 160, 60));
      *r = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, w, l, r);
  }
};

// Printed through the dialog, and directly on the default printer (57608, no dialog).
TEST_F(MainViewPrintTest, ThePageIsPrintedInGreyOnOneLandscapePdfPage) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  MainViewPrintColouredWnd green;
  // The window covers x 40 to 400 and y 40 to 300, so the point (200, 150) sampled in the printed
  // picture lies well inside it.
  ASSERT_TRUE(green.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(40, 40, 400, 300), view, 0));
  view->UpdateWindow();
  SetDefaultPrinterHook([](CString* name) {
    *name = u"pdf";
    return TRUE;
  });
  for (const UINT command : {CMainView::kPrintCommand, CMainView::kPrintDirectCommand}) {
    SCOPED_TRACE(command);
    // A file for each command, so the second pass cannot read the page left by the first.
    const std::string file = home.Path("page-" + std::to_string(command) + ".pdf");
    int dialogs = 0;
    const auto toPdf = [&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(file));
      return TRUE;
    };
    // Only the dialog route counts. The direct command goes through the other hook, so its pass
    // must leave the count at 0.
    SetPrintDialogHook([&](QPrinter& printer) {
      ++dialogs;
      return toPdf(printer);
    });
    SetDirectPrintHook(toPdf);
    // Without colour on the screen the later check for a grey picture would pass for nothing.
    ASSERT_GT(ColouredPixels(RenderWindow(view->m_hWnd), 12), 0) << "the page shows colours";
    EXPECT_TRUE(view->OnCmdMsg(command, 0, nullptr, nullptr));
    EXPECT_EQ(dialogs, command == CMainView::kPrintCommand ? 1 : 0);
    const PdfPageFacts pdf = ReadPdfPageFacts(file);
    EXPECT_EQ(pdf.pages, 1) << "the view says its length: one page";
    EXPECT_GT(pdf.width, pdf.height) << "landscape";
    ASSERT_FALSE(pdf.picture.isNull());
    CRect client;
    view->GetClientRect(&client);
    // The picture in the PDF keeps the pixel size of the client area; the scaling to the paper is
    // left to the page.
    EXPECT_EQ(pdf.picture.size(), QSize(client.Width(), client.Height()));
    // JPEG blurs a little; a colour left in the picture differs by far more.
    EXPECT_EQ(ColouredPixels(pdf.picture, 12), 0) << "the picture is grey";
    EXPECT_NEAR(qGray(pdf.picture.pixel(200, 150)), (20 + 160 + 60) / 3, 6) << "the green window's grey";
  }
  // The hook refers to the file name of a loop pass that has ended, so it is removed at once.
  SetDirectPrintHook(nullptr);
}

TEST_F(MainViewPrintTest, ThePreviewDrawnAgainStillHasThePictureWhichIsFreedWhenItCloses) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  SetDefaultPrinterHook([](CString* name) {
    *name = u"pdf";
    return TRUE;
  });
  std::vector<PdfPageFacts> drawn;
  bool heldWhileOpen = false;
  // Stands in for the open preview and asks for the page twice, as a preview does when it has to
  // redraw. The second drawing fails if the first one frees the snapshot.
  SetPrintPreviewHook([&](QPrintPreviewDialog& dialog) {
    for (const char* name : {"first.pdf", "again.pdf"}) {
      dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
      dialog.printer()->setOutputFileName(QString::fromStdString(home.Path(name)));
      Q_EMIT dialog.paintRequested(dialog.printer());
      drawn.push_back(ReadPdfPageFacts(home.Path(name)));
    }
    // Read after both drawings but before the hook returns, while the preview still counts as
    // open.
    heldWhileOpen = view->m_printSnapshot.GetSafeHandle() != nullptr;
  });
  view->OnCmdMsg(CMainView::kPrintPreviewCommand, 0, nullptr, nullptr);
  // Also fails if the preview hook was never called, in which case the loop below would check
  // nothing.
  ASSERT_EQ(drawn.size(), 2u);
  for (const PdfPageFacts& pdf : drawn) {
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_GT(pdf.width, pdf.height) << "landscape";
    EXPECT_FALSE(pdf.picture.isNull()) << "the page has the view's picture";
  }
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_EQ(view->m_printSnapshot.GetSafeHandle(), nullptr) << "freed once the preview closed";
}

}  // namespace
