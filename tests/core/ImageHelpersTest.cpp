// Pictures through GDI+: loading from files and PNG resources, drawing at natural size and
// stretched, with alpha; missing files, non-images and unknown ids.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "core/ImageHelpers.h"
#include "support/Canvas.h"
#include "support/TempHome.h"

namespace {

// Black, so that alpha is easy to work out: white at alpha 128 over it gives 128 in each channel.
constexpr COLORREF kBack = RGB(0, 0, 0);

// A 4 x 2 picture: the left half opaque red, the right half half-transparent white.
void WritePicture(const TempHome& home, const std::string& rel) {
  QImage img(4, 2, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) img.setPixelColor(x, y, x < 2 ? QColor(255, 0, 0) : QColor(255, 255, 255, 128));
  home.MakeDir("img");
  img.save(QString::fromStdString(home.Path(rel)));
}

TEST(ImageHelpers, LoadsFromFilesAndResources) {
  EnsureGuiApp();
  TempHome home;
  WritePicture(home, "img/pic.png");
  home.Write("img/notes.txt", "not a picture");
  struct Row {
    const char16_t* path;
    bool result;
    bool image;
    bool ok;
  };
  // The result tells whether the file was there, not whether it is a picture: the text file gives
  // true and an image object whose status is not Ok.
  for (Row r : {Row{u"img\\pic.png", true, true, true}, Row{u"img\\notes.txt", true, true, false},
                Row{u"img\\missing.png", false, false, false}}) {
    // A non-null dummy, so a failed load must write null itself. If it did not, the unique_ptr
    // below would try to delete address 1.
    Gdiplus::Image* raw = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_EQ(LoadImageFromFile(r.path, &raw), r.result) << CString(r.path);
    std::unique_ptr<Gdiplus::Image> image(raw);
    ASSERT_EQ(image != nullptr, r.image) << CString(r.path);
    if (image) { EXPECT_EQ(image->GetLastStatus() == Gdiplus::Ok, r.ok) << CString(r.path); }
    if (image && !r.ok) {
      Canvas cv(8, 8, kBack);
      DrawImage(&cv.dc, image.get(), 0, 0);
      DrawImageStretched(&cv.dc, image.get(), 0, 0, 8, 8);
      EXPECT_EQ(cv.Colours(), std::set<COLORREF>{kBack}) << "a non-image draws nothing";
    }
  }

  Gdiplus::Image* raw = reinterpret_cast<Gdiplus::Image*>(1);
  EXPECT_TRUE(LoadPngResource(502, &raw));
  std::unique_ptr<Gdiplus::Image> icon(raw);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 32u);
  raw = reinterpret_cast<Gdiplus::Image*>(1);
  EXPECT_FALSE(LoadPngResource(999999, &raw));
  EXPECT_EQ(raw, nullptr);
}

TEST(ImageHelpers, DrawsAtNaturalSizeOrStretchedWithAlpha) {
  EnsureGuiApp();
  TempHome home;
  WritePicture(home, "img/pic.png");
  Gdiplus::Image* raw = nullptr;
  ASSERT_TRUE(LoadImageFromFile(u"img\\pic.png", &raw));
  std::unique_ptr<Gdiplus::Image> image(raw);

  Canvas natural(10, 10, kBack);
  DrawImage(&natural.dc, image.get(), 3, 4);
  // The 4 x 2 picture lands on x 3 to 6 and y 4 to 5. Its red half covers x 3 and 4, the grey half
  // x 5 and 6, and x 7 is background again.
  EXPECT_EQ(natural.Where(RGB(255, 0, 0)), (PixelSet{{3, 4}, {4, 4}, {3, 5}, {4, 5}}));
  EXPECT_EQ(natural.At(5, 4), RGB(128, 128, 128));
  EXPECT_EQ(natural.At(7, 4), kBack);

  Canvas stretched(10, 10, kBack);
  // The last two numbers are the right and bottom edges, not a width and height: x 1 to 8 and y 1
  // to 4 are painted, twice the natural size. With a width of 9, the pixel at x 9 would be covered
  // too.
  DrawImageStretched(&stretched.dc, image.get(), 1, 1, 9, 5);
  EXPECT_EQ(stretched.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(stretched.At(7, 3), RGB(128, 128, 128));
  EXPECT_EQ(stretched.At(9, 3), kBack);
  EXPECT_EQ(stretched.At(5, 6), kBack);

  // A null image or a null device context is accepted and draws nothing.
  Canvas none(10, 10, kBack);
  DrawImage(&none.dc, nullptr, 0, 0);
  DrawImageStretched(&none.dc, nullptr, 0, 0, 10, 10);
  DrawImage(nullptr, image.get(), 0, 0);
  EXPECT_EQ(none.Colours(), std::set<COLORREF>{kBack});
}

}  // namespace
