// Image lists, GDI+ images and lines, resources by id, printing and window DCs.
#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <filesystem>

#include "platform/win/LogSink.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/WindowDC.h"
#include "support/Canvas.h"
#include "support/GifBytes.h"
#include "support/TempHome.h"

namespace {

// Magenta serves as the mask colour and green as the background drawn upon, so a masked pixel that
// leaked through would show.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

TEST(ImageList, StripCutIntoImagesWithTheMaskColourLeftOut) {
  Canvas strip(48, 16, kMagenta);
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
  // Each 8 x 8 square is centred in its 16-pixel cell; for i = 1 it covers columns 20 to 27 of the
  // strip.
  for (int i = 0; i < 3; ++i) strip.dc.FillSolidRect(i * 16 + 4, 4, 8, 8, colours[i]);
  strip.dc.SelectObject(strip.old);  // an image list takes a bitmap no DC holds

  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1));
  // Add returns the index of the first new image; the 48-pixel strip is cut into 48 / 16 = 3 of
  // them.
  EXPECT_EQ(list.Add(&strip.bmp, kMagenta), 0);
  EXPECT_EQ(list.GetImageCount(), 3);
  IMAGEINFO info;
  ASSERT_TRUE(list.GetImageInfo(1, &info));
  EXPECT_EQ(CRect(info.rcImage), CRect(16, 0, 32, 16));

  Canvas target(16, 16, kGreen);
  ASSERT_TRUE(list.Draw(&target.dc, 1, CPoint(0, 0), ILD_NORMAL));
  // Comparing the whole set of positions catches a shifted square as well as a missing or stray
  // pixel.
  PixelSet square;
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) square.insert({x, y});
  EXPECT_EQ(target.Where(colours[1]), square);
  // Of 256 pixels the square takes 64; the other 192 must keep the background, since the magenta
  // around the square is masked out.
  EXPECT_EQ(target.Where(kGreen).size(), 16u * 16u - 64u);
}

TEST(GdiPlus, PngResourceWithAlphaAtNaturalSizeAndOneFrameOfAStrip) {
  EnsureGuiApp();
  std::string_view png = FindPngResource(640);
  ASSERT_FALSE(png.empty());
  std::unique_ptr<Gdiplus::Image> img(Gdiplus::Image::FromBytes(png.data(), png.size()));
  ASSERT_EQ(img->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(img->GetWidth(), 73u);
  EXPECT_EQ(img->GetHeight(), 66u);

  const COLORREF red = RGB(255, 0, 0);
  // A red background makes transparent pixels recognisable, as they leave it unchanged.
  Canvas whole(73, 66, red);
  Gdiplus::Graphics g(whole.dc.m_hDC);
  ASSERT_EQ(g.DrawImage(img.get(), 0, 0), Gdiplus::Ok);
  EXPECT_EQ(whole.At(0, 0), red);                   // the transparent ring shows the background
  EXPECT_EQ(whole.At(32, 12), RGB(0x2D, 0x8C, 0xF0));  // state 0

  // The second state of the vertical strip through a source rectangle.
  Canvas frame(73, 22, red);
  Gdiplus::Graphics g2(frame.dc.m_hDC);
  // The arguments are the target point (0, 0), then the source x, y, width and height. Source rows
  // 22 to 43 land on rows 0 to 21, so row 11 of the canvas shows row 33 of the picture.
  ASSERT_EQ(g2.DrawImage(img.get(), 0, 0, 0, 22, 73, 22, Gdiplus::UnitPixel), Gdiplus::Ok);
  EXPECT_EQ(frame.At(32, 11), RGB(0x1C, 0x74, 0xD4));
  EXPECT_EQ(frame.At(0, 0), red);
}

TEST(GdiPlus, AnimatedGifFramesAndDelays) {
  EnsureGuiApp();
  // Two 2x2 frames, red then blue, with delays 10 and 20 hundredths.
  std::string gif = GifBytes(2, 2, {RGB(255, 0, 0), RGB(0, 0, 255)}, {{0, 10}, {1, 20}});
  std::unique_ptr<Gdiplus::Image> img(Gdiplus::Image::FromBytes(gif.data(), gif.size()));
  ASSERT_EQ(img->GetLastStatus(), Gdiplus::Ok);
  ASSERT_EQ(img->GetFrameDimensionsCount(), 1u);
  GUID dim;
  // The dimension id fetched here is the key for counting and selecting frames below.
  ASSERT_EQ(img->GetFrameDimensionsList(&dim, 1), Gdiplus::Ok);
  EXPECT_TRUE(dim == FrameDimensionTime);
  EXPECT_EQ(img->GetFrameCount(&dim), 2u);

  // The size is asked for first because the item and its values share one buffer; the value
  // pointer leads into that buffer, which must outlive its use.
  UINT size = img->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
  ASSERT_GT(size, 0u);
  std::vector<char> buffer(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
  ASSERT_EQ(img->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item), Gdiplus::Ok);
  ASSERT_EQ(item->length, 2 * sizeof(LONG));
  EXPECT_EQ(static_cast<LONG*>(item->value)[0], 10);
  EXPECT_EQ(static_cast<LONG*>(item->value)[1], 20);

  Canvas cv(2, 2, 0);
  Gdiplus::Graphics g(cv.dc.m_hDC);
  // Drawing an image uses its active frame, so the second frame has to be selected before
  // DrawImage.
  ASSERT_EQ(img->SelectActiveFrame(&dim, 1), Gdiplus::Ok);
  g.DrawImage(img.get(), 0, 0);
  EXPECT_EQ(cv.At(1, 1), RGB(0, 0, 255));
  // With two frames the valid indices are 0 and 1; index 2 is refused.
  EXPECT_EQ(img->SelectActiveFrame(&dim, 2), Gdiplus::InvalidParameter);
}

TEST(GdiPlus, SmoothedLinesHaveBlendedPixelsDcLinesNever) {
  const COLORREF white = RGB(255, 255, 255);
  Canvas smooth(24, 12, white);
  Gdiplus::Graphics g(smooth.dc.m_hDC);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
  ASSERT_EQ(g.DrawLine(&pen, 1, 1, 22, 9), Gdiplus::Ok);
  // Black on white alone gives two colours, so a third one can only come from blending at the
  // line's edges.
  EXPECT_GT(smooth.Colours().size(), 2u);

  Canvas plain(24, 12, white);
  plain.dc.MoveTo(1, 1);
  plain.dc.LineTo(22, 9);
  EXPECT_EQ(plain.Colours().size(), 2u);
}

TEST(GdiPlus, MissingFileReportsAndDrawsNothing) {
  EnsureGuiApp();
  Gdiplus::Image img(u"/nonexistent/picture.png");
  // A constructor cannot return a status, so the failure is kept in the image and asked for
  // afterwards; drawing such an image fails too.
  EXPECT_NE(img.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(img.GetWidth(), 0u);
  Canvas cv(4, 4, kGreen);
  Gdiplus::Graphics g(cv.dc.m_hDC);
  EXPECT_NE(g.DrawImage(&img, 0, 0), Gdiplus::Ok);
  EXPECT_EQ(cv.Where(kGreen).size(), 16u);
}

// ------------------------------------------------------------------ resources

TEST(Resources, BitmapByIdHasTheDeclaredSizeAndStates) {
  TempHome home;  // lookups by id do not depend on the program folder
  EnsureGuiApp();
  ArtInfo info;
  ASSERT_TRUE(GetArtInfo(33522, &info));
  EXPECT_EQ(info.states, 3);
  EXPECT_FALSE(info.vertical);
  CBitmap bmp;
  ASSERT_TRUE(bmp.LoadBitmap(33522));
  BITMAP bm;
  bmp.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 48);
  EXPECT_EQ(bm.bmHeight, 14);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* old = dc.SelectObject(&bmp);
  // Three tiles of 16 x 14 on the white mask colour.
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
  // The probes hit the tile centres: x = 16 * i + 8 gives 8, 24 and 40, and y = 14 / 2 = 7.
  EXPECT_EQ(dc.GetPixel(8, 7), RGB(0x6E, 0x6E, 0x6E));
  EXPECT_EQ(dc.GetPixel(24, 7), RGB(0xC8, 0x3C, 0x3C));
  EXPECT_EQ(dc.GetPixel(40, 7), RGB(0x8C, 0x28, 0x28));
  dc.SelectObject(old);

  CImageList list;
  // The same strip loaded straight by id: cells 16 wide, room to grow by 3, white as the mask. 48
  // / 16 gives the three images.
  ASSERT_TRUE(list.Create(33522, 16, 3, RGB(255, 255, 255)));
  EXPECT_EQ(list.GetImageCount(), 3);
}

TEST(Resources, GeneratedFilesLieBelowTheBuildsProgramFolder) {
  // Test programs live in <build>/tests/<folder>/; the program folder is <build>/bin.
  auto build = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
  auto file = build / "bin" / "img" / "white" / "kline-btn-list.png";
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  EnsureGuiApp();
  QImage img(QString::fromStdString(file.string()));
  EXPECT_EQ(img.size(), QSize(32, 16));
  EXPECT_TRUE(img.hasAlphaChannel());
}

TEST(Resources, LoadImageFromAFileBelowTheProgramFolder) {
  TempHome home;
  EnsureGuiApp();
  QImage img(5, 3, QImage::Format_ARGB32);
  img.fill(QColor(10, 20, 30));
  home.MakeDir("img/white");
  ASSERT_TRUE(img.save(QString::fromStdString(home.Path("img/white/pic.png"))));
  // The path is relative and uses backslashes, so the loader has to turn the separators round and
  // resolve it against the folder the file was saved in. Zero for width and height keeps the
  // picture's own 5 x 3.
  HGDIOBJ h = LoadImageW(nullptr, u"img\\white\\pic.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_NE(h, nullptr);
  BITMAP bm;
  GetObject(h, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  DeleteObject(h);
  EXPECT_EQ(LoadImageW(nullptr, u"img\\white\\missing.png", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

// At namespace scope, so that the sink's lambda can reach it without a capture.
std::vector<CString> g_lines;
TEST(Resources, UnknownIdGivesNullOneLogLineAndDrawsNothing) {
  EnsureGuiApp();
  g_lines.clear();
  vlog::SetSink({[](int) { return true; }, [](int, const CString& s) { g_lines.push_back(s); }});
  CBitmap bmp;
  EXPECT_FALSE(bmp.LoadBitmap(59999));
  EXPECT_EQ(bmp.m_hObject, nullptr);
  EXPECT_EQ(g_lines.size(), 1u);
  // The collecting sink is replaced before the drawing part, so lines logged from here on no
  // longer reach g_lines.
  vlog::SetSink({});

  Canvas cv(4, 4, kGreen);
  CDC mem;
  mem.CreateCompatibleDC(&cv.dc);
  // Nothing was loaded, so there is nothing to select, and the copy from this DC must leave all 16
  // green pixels alone.
  EXPECT_EQ(mem.SelectObject(&bmp), nullptr);
  cv.dc.BitBlt(0, 0, 4, 4, &mem, 0, 0, SRCCOPY);
  EXPECT_EQ(cv.Where(kGreen).size(), 16u);
  EXPECT_TRUE(FindPngResource(59999).empty());
}

// ------------------------------------------------------------------ printing

TEST(PrinterDC, AnswersDeviceCapsAndMapsAnisotropically) {
  EnsureGuiApp();
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath("out.pdf"));
  writer.setResolution(300);
  CDC dc;
  ASSERT_TRUE(dc.CreatePrinterDC(&writer));
  EXPECT_TRUE(dc.IsPrinting());
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), writer.width());
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), writer.height());
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
  // A colour device has no countable set of colours and answers -1; the monochrome printer DC
  // further down answers 2.
  EXPECT_EQ(dc.GetDeviceCaps(NUMCOLORS), -1);

  // The mode is set first because the extents only take effect in a scalable mapping mode.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1000, 1000);
  dc.SetViewportExt(500, 250);
  dc.SetViewportOrg(10, 20);
  CRect rc(100, 100, 300, 300);
  dc.LPtoDP(&rc);
  // Device = logical * viewport extent / window extent + origin. For x, 100 * 500 / 1000 + 10 = 60
  // and 300 becomes 160; for y, 100 * 250 / 1000 + 20 = 45 and 300 becomes 95.
  EXPECT_EQ(rc, CRect(60, 45, 160, 95));

  DOCINFOW doc;
  EXPECT_GT(dc.StartDoc(&doc), 0);
  dc.StartPage();
  dc.Rectangle(100, 100, 300, 300);
  dc.EndPage();
  // Ending the document completes the PDF, so the file size is checked only after this.
  dc.EndDoc();
  EXPECT_GT(QFileInfo(dir.filePath("out.pdf")).size(), 0);

  CDC mono;
  QPdfWriter writer2(dir.filePath("mono.pdf"));
  ASSERT_TRUE(mono.CreatePrinterDC(&writer2, true));
  EXPECT_EQ(mono.GetDeviceCaps(NUMCOLORS), 2);
  Canvas memory(3, 3, 0);
  EXPECT_FALSE(memory.dc.IsPrinting());
}

// ------------------------------------------------------------------ window DCs

class FakeSurface : public IWindowSurface {
 public:
  // White to begin with, so any pixel of another colour was drawn by the DC under test.
  FakeSurface() : buffer(20, 10, QImage::Format_RGB32) { buffer.fill(0xFFFFFFFFu); }
  QImage* BackBuffer() override { return &buffer; }
  void RequestUpdate(const RECT&) override { ++updates; }
  // The paint area is the left half of the 20 x 10 buffer, which lets a test tell clipped drawing
  // from unclipped.
  RECT BeginPaint() override {
    ++begins;
    return RECT{0, 0, 10, 10};
  }
  void EndPaint() override { ++ends; }
  QImage buffer;
  int updates = 0, begins = 0, ends = 0;
};

TEST(WindowDC, DrawsIntoTheBackBufferAndRequestsOneUpdate) {
  EnsureGuiApp();
  FakeSurface wnd;
  {
    CClientDC dc(&wnd);
    // This mode stores NOT (pen XOR target). A black pen on white gives black, and a second pass
    // restores white, so the crossing at (3, 5) turns white again and the probe at (7, 5) stays
    // clear of it.
    dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(0, 5);
    dc.LineTo(20, 5);
    dc.MoveTo(3, 0);
    dc.LineTo(3, 10);
  }
  // Two lines still make one update, counted once the DC has gone out of scope.
  EXPECT_EQ(wnd.updates, 1);
  EXPECT_EQ(vgdi::ColorOf(wnd.buffer.pixel(7, 5)), 0u);
  {
    CClientDC dc(&wnd);  // nothing drawn: no update
  }
  EXPECT_EQ(wnd.updates, 1);

  {
    CPaintDC dc(&wnd);
    dc.FillSolidRect(0, 0, 20, 10, RGB(0, 0, 255));
  }
  EXPECT_EQ(wnd.begins, 1);
  EXPECT_EQ(wnd.ends, 1);
  // The count is unchanged: drawing done in answer to a paint must not ask for another paint, or
  // the window would never stop repainting.
  EXPECT_EQ(wnd.updates, 1);
  // Pixel (9, 9) is the last one inside the 10 x 10 paint area, though the fill asked for the full
  // 20 x 10.
  EXPECT_EQ(vgdi::ColorOf(wnd.buffer.pixel(9, 9)), RGB(0, 0, 255));
  EXPECT_EQ(vgdi::ColorOf(wnd.buffer.pixel(15, 2)), RGB(255, 255, 255));  // outside the paint area
}

}  // namespace
