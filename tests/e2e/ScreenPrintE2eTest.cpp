// A trader saves a picture of the screen from the menu's command and previews the page for
// printing: the picture lands in the program's "screen" folder named by the UTC time, the user is
// told where and the folder is opened; the preview runs once and the terminal's pop-ups are back.
#include <QImage>
#include <QPrintPreviewDialog>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "platform/win/qt/PrintLoop.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/view/MainView.h"
#include "shell/view/ScreenCapture.h"

namespace e2e {
namespace {

struct ScreenPrintHooksReset {
  ~ScreenPrintHooksReset() {
    SetScreenGrabService(nullptr);
    SetMessageBoxHook(nullptr);
    SetOpenService(nullptr);
    SetDefaultPrinterHook(nullptr);
    SetPrintPreviewHook(nullptr);
  }
};

}  // namespace

class ScreenPrintE2e : public E2eTest {};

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
  t.Frame()->PostMessage(WM_COMMAND, CMainView::kSaveScreenCommand, 0);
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
  EXPECT_EQ(boxes[0].ToUtf8(), "保存文件成功! [" + (GetAppDirectory() + u"screen/").ToUtf8() + name + "]");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0].ToUtf8()), std::filesystem::path(folder));

  // The print preview of the page.
  SetDefaultPrinterHook([](CString* printer) {
    *printer = u"pdf";
    return TRUE;
  });
  int previews = 0;
  SetPrintPreviewHook([&](QPrintPreviewDialog&) { ++previews; });
  t.Frame()->PostMessage(WM_COMMAND, CMainView::kPrintPreviewCommand, 0);
  ASSERT_TRUE(t.RunUntil([&] { return previews == 1; }, 10s)) << "the preview did not open";
  CMainView* view = t.Frame()->GetMainView();
  EXPECT_FALSE(view->m_rcSnapshot.IsRectEmpty());
  for (HWND h : view->m_hiddenWnds) EXPECT_TRUE(::IsWindowVisible(h)) << "a hidden pop-up is back";
}

}  // namespace e2e
