// The screenshot: ".bmp" files at each display depth, byte for byte; the part of the screen
// copied; the main view's command naming the file by the UTC time, telling the user and opening
// the folder.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/DlgMessage.h"
#include "controls/ShowMessageBox.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/view/MainView.h"
#include "shell/view/ScreenCapture.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

// Puts four bytes together lowest first, the order BMP headers use, starting from the highest one:
// 28 00 00 00 (hex) gives 40. The cast to an unsigned byte keeps values of 0x80 and above from
// being sign-extended where char is signed. Nothing checks the range, so the test asserts the
// file's size before reading fields.
std::uint32_t ScreenCaptureU32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}
std::uint16_t ScreenCaptureU16(const std::string& b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so the caller's size or content check reports it.
std::string ScreenCaptureRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 5 x 3 picture: red top-left, blue bottom-left, white elsewhere but one black pixel.
QImage ScreenCapturePicture() {
  // A QImage made from a size starts with undefined pixels, so the fill has to come before the
  // three marked ones.
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(0, 2, qRgb(0, 0, 255));
  image.setPixel(4, 1, qRgb(0, 0, 0));
  return image;
}

// Moves the process to a zone eight hours ahead of UTC for one scope. POSIX counts the TZ offset
// westward, hence the minus sign in "UTC-8". The C library takes up a changed TZ through tzset, so
// both ends call it.
struct ScreenCaptureTz {
  ScreenCaptureTz() {
    // The value is copied because the pointer getenv returns may not survive the setenv below. The
    // flag tells an unset TZ from one set to an empty string.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", "UTC-8", 1);
    ::tzset();
  }
  ~ScreenCaptureTz() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::string old_;
  bool had_ = false;
};

class ScreenCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  // The hooks are process-wide and their lambdas hold references to a test's locals, so they must
  // go before another test runs. The fixture does this even when an ASSERT leaves the body early.
  void TearDown() override {
    SetDisplayDepthOverride(0);
    SetScreenGrabService(nullptr);
    SetMessageBoxHook(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    SetOpenService(nullptr);
    vclock::UseRealClock();
  }
  TempHome home;
};

TEST_F(ScreenCaptureTest, BitmapFilesFollowTheDisplaysDepthByteForByte) {
  // The table is four bytes for each palette colour: 256 give 1024, 16 give 64, 2 give 8. The
  // stride is the row rounded up to four bytes: five 24-bit pixels take 15 and become 16, five
  // 4-bit ones take 3 and become 4. A 16-bit display is saved as 24-bit.
  struct Case {
    int depth, bitCount;
    std::size_t table, stride;
  };
  const Case cases[] = {
      {32, 32, 0, 20}, {24, 24, 0, 16}, {16, 24, 0, 16}, {8, 8, 1024, 8}, {4, 4, 64, 4}, {1, 1, 8, 4},
  };
  const QImage picture = ScreenCapturePicture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    SetDisplayDepthOverride(c.depth);
    HBITMAP bitmap = vgdi::BitmapFromImage(picture);
    const std::string path = home.Path("shot-" + std::to_string(c.depth) + ".bmp");
    ASSERT_TRUE(SaveBitmapFile(bitmap, CString::FromUtf8(path)));
    ::DeleteObject(bitmap);
    const std::string b = ScreenCaptureRead(path);
    // 54 is the 14-byte file header plus the 40-byte info header. At depth 8 the pixels start at
    // 54 + 1024 = 1078 and the file ends at 1078 + 3 * 8 = 1102.
    const std::size_t offset = 54 + c.table, size = offset + c.stride * 3;
    ASSERT_EQ(b.size(), size);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(ScreenCaptureU32(b, 2), size);
    EXPECT_EQ(ScreenCaptureU32(b, 6), 0u) << "reserved words";
    EXPECT_EQ(ScreenCaptureU32(b, 10), offset);
    EXPECT_EQ(ScreenCaptureU32(b, 14), 40u);
    EXPECT_EQ(ScreenCaptureU32(b, 18), 5u);
    EXPECT_EQ(ScreenCaptureU32(b, 22), 3u);
    EXPECT_EQ(ScreenCaptureU16(b, 26), 1u);
    EXPECT_EQ(ScreenCaptureU16(b, 28), std::uint16_t(c.bitCount));
    // Six fields, from 30 to 50: compression, image size, the two resolutions and the two colour
    // counts. The format allows a zero image size for uncompressed pixels.
    for (std::size_t at = 30; at < 54; at += 4) EXPECT_EQ(ScreenCaptureU32(b, at), 0u) << "header field at " << at;
    if (c.bitCount >= 24) {
      const std::size_t px = std::size_t(c.bitCount / 8);
      // Rows bottom-up: the file's first row is the picture's last (blue at its left).
      EXPECT_EQ(std::uint8_t(b[offset]), 255u);
      EXPECT_EQ(std::uint8_t(b[offset + 2]), 0u);
      // The top row comes last, red at its left: blue, green, red in that order.
      const std::size_t top = offset + c.stride * 2;
      EXPECT_EQ(std::uint8_t(b[top]), 0u);
      EXPECT_EQ(std::uint8_t(b[top + 1]), 0u);
      EXPECT_EQ(std::uint8_t(b[top + 2]), 255u);
      // Row padding stays zero.
      for (std::size_t pad = 5 * px; pad < c.stride; ++pad) EXPECT_EQ(b[offset + pad], 0) << pad;
    }
    // Five pixels fill bits 7 to 3 of the byte: four white ones give 1111, the black one is bit 3,
    // and the three unused bits stay 0, which makes 0xF0. The middle row is one stride in,
    // whichever way the rows run.
    if (c.bitCount == 1) {
      // The black pixel (x 4 of the middle row) is the only cleared bit of its row.
      EXPECT_EQ(std::uint8_t(b[offset + c.stride]), 0xF0u);
    }
  }
}

TEST_F(ScreenCaptureTest, AnExistingFileIsReplacedAndAPathThatCannotBeCreatedWritesNothing) {
  SetDisplayDepthOverride(32);
  HBITMAP bitmap = vgdi::BitmapFromImage(ScreenCapturePicture());
  const std::string path = home.Path("old.bmp");
  // Longer than the new file's 54 + 60 = 114 bytes, so an old tail left behind would fail the
  // comparison.
  home.Write("old.bmp", std::string(1000, 'x'));
  ASSERT_TRUE(SaveBitmapFile(bitmap, CString::FromUtf8(path)));
  EXPECT_EQ(ScreenCaptureRead(path), MakeBitmapFileBytes(ScreenCapturePicture(), 32));
  const std::string missing = home.Path("no/such/folder/shot.bmp");
  EXPECT_FALSE(SaveBitmapFile(bitmap, CString::FromUtf8(missing)));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(SaveBitmapFile(nullptr, CString::FromUtf8(home.Path("null.bmp"))));
  EXPECT_FALSE(std::filesystem::exists(home.Path("null.bmp")));
  ::DeleteObject(bitmap);
}

TEST_F(ScreenCaptureTest, TheScreenRectangleIsClampedAndAnEmptyOneGivesNothing) {
  std::vector<QRect> asked;
  SetScreenGrabService([&](const QRect& r) {
    asked.push_back(r);
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    return image;
  });
  // Left equals right, so the width is zero; the grab service must not even be asked.
  const RECT empty{10, 10, 10, 50};
  EXPECT_EQ(CaptureScreenRect(&empty), nullptr);
  EXPECT_TRUE(asked.empty());
  // Only the negative corner moves to 0; right and bottom stay, so the size is 40 x 30 and not 45
  // x 37.
  const RECT negative{-5, -7, 40, 30};
  HBITMAP bitmap = CaptureScreenRect(&negative);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], QRect(0, 0, 40, 30));
  const QImage* image = vgdi::ImageOf(bitmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(40, 30));
  // The mask drops the alpha byte; 10, 20, 30 is 0A 14 1E in hex.
  EXPECT_EQ(image->pixel(5, 5) & 0xFFFFFF, 0x0A141Eu);
  ::DeleteObject(bitmap);
  // A refused grab (a Wayland session) gives nothing.
  SetScreenGrabService([](const QRect&) { return QImage(); });
  EXPECT_EQ(CaptureScreenRect(&negative), nullptr);
}

TEST_F(ScreenCaptureTest, TheScreenshotIsNamedByTheUtcTimeToldAndItsFolderOpened) {
  ScreenCaptureTz tz;
  // 23:59:59 on 4 March 2026 at UTC+8 is 15:59:59 UTC of the same date.
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026.
  local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 4, local.tm_hour = 23, local.tm_min = 59, local.tm_sec = 59;
  local.tm_isdst = -1;
  vclock::SetTestClock(std::int64_t(_mktime64(&local)) * 1000, 1000);
  SetDisplayDepthOverride(32);
  SetScreenGrabService([](const QRect& r) {
    QImage image(r.size(), QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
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
  CMainView view;
  const SIZE screen = ScreenSize();
  ASSERT_GT(screen.cx, 0);
  EXPECT_TRUE(view.OnCmdMsg(CMainView::kScreenCaptureCommand, 0, nullptr, nullptr));
  const std::string path = home.Path("screen/20260304155959.bmp");
  ASSERT_TRUE(std::filesystem::exists(path)) << "named by the UTC time";
  // Four bytes a pixel need no row padding; the 64-bit factors keep the product from overflowing.
  EXPECT_EQ(std::filesystem::file_size(path), 54u + 4u * std::uint64_t(screen.cx) * std::uint64_t(screen.cy));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].ToUtf8(), "保存文件成功! [" + home.Path("screen/20260304155959.bmp").substr(0) + "]");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(std::filesystem::path(opened[0].ToUtf8()), std::filesystem::path(home.Path("screen")));

  // The folder exists now: the next one goes beside it. The real box shows it, captioned.
  SetMessageBoxHook(nullptr);
  // With the hook gone the message goes through CDlgMessage, and the answerer returns IDOK in
  // place of a user. It adds to the same list, so the count goes on from one to two.
  CString caption;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* box = dynamic_cast<CDlgMessage*>(&d)) {
      caption = box->m_strCaption;
      boxes.push_back(box->m_strMessage);
    }
    return IDOK;
  });
  // One second later, so the name differs from the first file's and rolls over to 16:00:00.
  vclock::SetTestClock((std::int64_t(_mktime64(&local)) + 1) * 1000, 2000);
  view.OnScreenCapture();
  EXPECT_TRUE(std::filesystem::exists(home.Path("screen/20260304160000.bmp")));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].ToUtf8(), "保存文件成功! [" + home.Path("screen/20260304160000.bmp") + "]");
  EXPECT_EQ(caption, CString(u"截屏"));

  // A screen that cannot be read: nothing saved, nothing said, nothing opened.
  SetScreenGrabService([](const QRect&) { return QImage(); });
  vclock::SetTestClock((std::int64_t(_mktime64(&local)) + 2) * 1000, 3000);
  view.OnScreenCapture();
  EXPECT_FALSE(std::filesystem::exists(home.Path("screen/20260304160001.bmp")));
  // Both counts still stand at two, one from each of the successful shots.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
