// A trader saves a picture of the screen from the menu bar's chart popup and previews the page
// for printing: the picture lands in the program's "screen" folder named by the UTC time, the user
// is told where and the folder is opened; the preview shows one landscape page, printed from it
// to a PDF printer the page is the grey picture of the view, and afterwards the terminal's pop-ups
// and the drawing palette are as they were.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/PrintLoop.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/frame/MenuBar.h"
#include "shell/view/MainView.h"
#include "shell/view/ScreenCapture.h"
#include "support/PdfPageKit.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

struct ScreenPrintHooksReset {
  ~ScreenPrintHooksReset() {
    SetScreenGrabService(nullptr);
    SetMessageBoxHook(nullptr);
    SetOpenService(nullptr);
    SetDefaultPrinterHook(nullptr);
    SetPrintPreviewHook(nullptr);
    SetMenuChooser(nullptr);
  }
};

}  // namespace

class ScreenPrintE2e : public E2eTest {
 protected:
  // Clicks the menu bar's chart entry and picks `command` in its popup; false when the popup did
  // not open or has no such item.
  bool PickChartMenuItem(UINT command) {
    CMenuBar* bar = Terminal().Frame()->GetMenuBar();
    if (!bar) return false;
    bool found = false, asked = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      asked = true;
      QAction* action = FindMenuAction(menu, command);
      found = action != nullptr;
      return action;
    });
    const CRect rc = bar->GetControlRect(1);
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    Terminal().RunUntil([&] { return asked; }, 10s);
    SetMenuChooser(nullptr);
    return found;
  }
};

TEST_F(ScreenPrintE2e, TheScreenIsSavedToTheScreenFolderAndThePagePreviewed) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  ScreenPrintHooksReset reset;
  // The offscreen display has no picture of its own: a synthetic one stands in.
  SetScreenGrabService([](const QRect& r) {
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
  });
  std::vector<CString> boxes, opened;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return 1;
  });
  SetOpenService([&](const CString& target) {
    opened.push_back(target);
    return true;
  });
  ASSERT_TRUE(PickChartMenuItem(CMainView::kSaveScreenCommand)) << "no save-picture item in the chart popup";
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 10s)) << "nothing was said";
  const std::string folder = (GetAppDirectory() + u"screen").ToUtf8();
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_EQ(name.size(), 18u) << name;  // yyyymmddhhmmss.bmp
  EXPECT_EQ(name.substr(14), ".bmp");
  std::ifstream in(files[0], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  const SIZE screen = ScreenSize();
  const int bits = BitmapFileBitCount(DisplayDepth());
  const std::size_t table = bits <= 8 ? (std::size_t(1) << bits) * 4 : 0;
  EXPECT_EQ(bytes.size(), 54 + table + std::size_t((bits * screen.cx + 31) / 32) * 4 * std::size_t(screen.cy));
  // The terminal runs in traditional Chinese: the box says so in its words.
  EXPECT_EQ(boxes[0].ToUtf8(), "保存檔案成功! [" + (GetAppDirectory() + u"screen/").ToUtf8() + name + "]");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0].ToUtf8()), std::filesystem::path(folder));

  // The print preview of the page, printed from the preview to a PDF printer.
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_GT(ColouredPixels(RenderWindow(view->m_hWnd), 12), 0) << "the page shows colours";
  CToolBar* palette = t.Frame()->GetDrawToolBar();
  const bool paletteShown = palette->m_hWnd && palette->IsWindowVisible();
  SetDefaultPrinterHook([](CString* printer) {
    *printer = u"pdf";
    return TRUE;
  });
  int previews = 0, pages = -1;
  bool landscape = false;
  std::string previewPng;
  const std::string pdfFile = t.Home() + "/page.pdf";
  SetPrintPreviewHook([&](QPrintPreviewDialog& dialog) {
    ++previews;
    dialog.resize(900, 640);
    dialog.show();
    auto* pageView = dialog.findChild<QPrintPreviewWidget*>();
    t.RunUntil([&] { return pageView && pageView->pageCount() > 0; }, 10s);
    pages = pageView ? pageView->pageCount() : -1;
    landscape = dialog.printer()->pageLayout().orientation() == QPageLayout::Landscape;
    previewPng = TestOutputFolder() + "/e2e-print-preview.png";
    if (!dialog.grab().save(QString::fromStdString(previewPng))) previewPng.clear();
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(QString::fromStdString(pdfFile));
    Q_EMIT dialog.paintRequested(dialog.printer());
    dialog.close();
  });
  ASSERT_TRUE(PickChartMenuItem(CMainView::kPrintPreviewCommand)) << "no print preview item in the chart popup";
  ASSERT_TRUE(t.RunUntil([&] { return previews == 1; }, 10s)) << "the preview did not open";
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(landscape);
  EXPECT_FALSE(previewPng.empty());
  const PdfPageFacts pdf = ReadPdfPageFacts(pdfFile);
  EXPECT_EQ(pdf.pages, 1);
  EXPECT_GT(pdf.width, pdf.height) << "landscape";
  ASSERT_FALSE(pdf.picture.isNull()) << "the printed page has no picture";
  EXPECT_EQ(pdf.picture.width(), view->m_rcSnapshot.Width());
  EXPECT_EQ(ColouredPixels(pdf.picture, 12), 0) << "the printed picture is grey";
  EXPECT_FALSE(view->m_rcSnapshot.IsRectEmpty());
  EXPECT_EQ(view->m_printSnapshot.GetSafeHandle(), nullptr) << "the snapshot is freed after the preview";
  for (HWND h : view->m_hiddenWnds) EXPECT_TRUE(::IsWindowVisible(h)) << "a hidden pop-up is back";
  EXPECT_EQ(palette->m_hWnd && palette->IsWindowVisible(), paletteShown);
}

}  // namespace e2e
