// CImageObj: state strips from a file and from a PNG resource, side by side and stacked, one
// state stretched into a rectangle with its alpha.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/panelix/ImageObj.h"
#include "support/Canvas.h"
#include "support/TempHome.h"

namespace {

// Each test loads a strip of equal tiles, draws one state onto a small canvas filled with the back
// colour, and reads pixels back to see what was painted and what was left alone. The strips come
// from a PNG written into a temporary folder or from a numbered resource. The canvas is black, so
// an untouched pixel and a half transparent one have known values. The GUI application is brought
// up before an image is loaded or drawn.
constexpr COLORREF kBack = RGB(0, 0, 0);
// Four flat state colours; state 3 is half transparent.
const QColor kStates[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(255, 255, 255, 128)};

// A 4-state strip of 10 x 6 tiles, side by side (direction 0) or stacked (1).
std::string WriteStrip(const TempHome& home, int direction) {
  // Four 10 x 6 tiles make a picture of 40 x 6 side by side and of 10 x 24 stacked, so both must
  // give back the same state size.
  QImage img(direction ? 10 : 40, direction ? 24 : 6, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  // Source mode stores each colour with its own alpha rather than blending it, so state 3 is in
  // the file at alpha 128.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (int k = 0; k < 4; ++k) p.fillRect(direction ? QRect(0, 6 * k, 10, 6) : QRect(10 * k, 0, 10, 6), kStates[k]);
  // The painter lets go of the picture before it is saved.
  p.end();
  std::string path = home.Path(direction ? "stacked.png" : "side.png");
  img.save(QString::fromStdString(path));
  return path;
}

TEST(ImageObj, DrawsEachStateOfAFileStripStretchedIntoTheRectangle) {
  TempHome home;
  EnsureGuiApp();
  for (int direction : {0, 1}) {
    std::string path = WriteStrip(home, direction);
    CImageObj image;
    ASSERT_TRUE(image.SetImage(CString::FromUtf8(path), 4, direction, u"png")) << direction;
    EXPECT_EQ(image.GetStateSize().cx, 10);
    EXPECT_EQ(image.GetStateSize().cy, 6);
    struct Row {
      int state;
      COLORREF expected;
    };
    // State 3 is white at alpha 128 over black: 255 * 128 / 255 gives 128 in each channel.
    for (Row r : {Row{0, RGB(200, 0, 0)}, Row{1, RGB(0, 200, 0)}, Row{2, RGB(0, 0, 200)}, Row{3, RGB(128, 128, 128)}}) {
      Canvas cv(60, 40, kBack);
      image.DrawPng(&cv.dc, CRect(5, 5, 45, 35), r.state);
      // The rectangle's right and bottom are exclusive: (6, 6) and (44, 34) lie inside, (45, 35)
      // is the first pixel past the corner.
      EXPECT_EQ(cv.At(6, 6), r.expected) << "direction " << direction << " state " << r.state;
      EXPECT_EQ(cv.At(44, 34), r.expected) << "stretched to the corner";
      EXPECT_EQ(cv.At(45, 35), kBack) << "nothing outside the rectangle";
      EXPECT_EQ(cv.At(4, 4), kBack);
    }
  }
}

TEST(ImageObj, StacksAStripFromAPngResource) {
  EnsureGuiApp();
  CImageObj image;
  ASSERT_TRUE(image.SetImage(640u, 3, CImageObj::kStacked, u"png"));
  EXPECT_EQ(image.GetStateSize().cx, 73);
  EXPECT_EQ(image.GetStateSize().cy, 22);
  const COLORREF states[3] = {RGB(0x2D, 0x8C, 0xF0), RGB(0x1C, 0x74, 0xD4), RGB(0x4A, 0xA0, 0xF6)};
  for (int k = 0; k < 3; ++k) {
    Canvas cv(80, 24, kBack);
    image.DrawPng(&cv.dc, CRect(0, 0, 80, 24), k);
    EXPECT_EQ(cv.At(40, 12), states[k]) << k;
  }
}

TEST(ImageObj, DrawsNothingOutsideTheStripOrWhenNotLoaded) {
  TempHome home;
  EnsureGuiApp();
  CImageObj image;
  ASSERT_TRUE(image.SetImage(CString::FromUtf8(WriteStrip(home, 0)), 4, 0, u"png"));
  struct Row {
    const char* what;
    int state;
    RECT rect;
  };
  // States run from 0 to 3, so -1 and 4 are the nearest misses; the last row has a valid state but
  // left and right are both 5, a width of zero.
  for (Row r : {Row{"state -1", -1, {0, 0, 20, 20}}, Row{"state 4", 4, {0, 0, 20, 20}},
                Row{"empty rectangle", 0, {5, 5, 5, 20}}}) {
    Canvas cv(20, 20, kBack);
    image.DrawPng(&cv.dc, r.rect, r.state);
    // The set holds every colour on the canvas, so a single stray pixel fails the row.
    EXPECT_EQ(cv.Colours(), std::set<COLORREF>{kBack}) << r.what;
  }

  CImageObj missing;
  EXPECT_FALSE(missing.SetImage(CString::FromUtf8(home.Path("nope.png")), 4, 0, u"png"));
  EXPECT_FALSE(missing.SetImage(999999u, 3, 1, u"png"));
  // A released image has to draw like one whose loads failed: nothing.
  image.Release();
  Canvas cv(20, 20, kBack);
  image.DrawPng(&cv.dc, CRect(0, 0, 20, 20), 0);
  missing.DrawPng(&cv.dc, CRect(0, 0, 20, 20), 0);
  EXPECT_EQ(cv.Colours(), std::set<COLORREF>{kBack});
}

}  // namespace
