// CPngButton2: the part of the image file each state draws at its natural size, the file read
// at every paint, and the click protocol.
#include <QImage>
#include <QPainter>

#include "PngButtonKit.h"
#include "controls/PngButton2.h"

namespace {

constexpr UINT kNotify = 0x465;
constexpr UINT kId = 1201;

// Part k of a vertical image: its upper 15 rows `upper[k]`, its lower 15 rows `lower[k]`.
void WriteParts(const TempHome& home, const std::string& rel, const std::vector<COLORREF>& upper,
                const std::vector<COLORREF>& lower) {
  const int n = int(upper.size());
  QImage img(40, 30 * n, QImage::Format_ARGB32);
  QPainter p(&img);
  for (int k = 0; k < n; ++k) {
    p.fillRect(QRect(0, 30 * k, 40, 15), vgdi::QColorOf(upper[std::size_t(k)]));
    p.fillRect(QRect(0, 30 * k + 15, 40, 15), vgdi::QColorOf(lower[std::size_t(k)]));
  }
  p.end();
  home.MakeDir("img");
  img.save(QString::fromStdString(home.Path(rel)));
}

const std::vector<COLORREF> kUpper = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(200, 200, 0)};
const std::vector<COLORREF> kLower = {RGB(100, 0, 0), RGB(0, 100, 0), RGB(0, 0, 100), RGB(100, 100, 0)};

class PngButton2Test : public ControlWindowTest {
 protected:
  // A 60 x 40 button: larger than a part, so a stretched part would show.
  void Make(CPngButton2& button, int states) {
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 70, 50), &parent, kId));
    button.m_nNotifyMessage = kNotify;
    std::vector<COLORREF> upper(kUpper.begin(), kUpper.begin() + states);
    std::vector<COLORREF> lower(kLower.begin(), kLower.begin() + states);
    WriteParts(home, "img/login.png", upper, lower);
    button.SetImage(PngImageSpec{u"img\\login.png", states, TRUE});
  }
  // The part drawn: the upper colour at (5, 5), the lower at (5, 17): row 17 is in the lower half
  // only when the part is drawn unscaled (stretched to 40 rows it would show row 12).
  static int PartShown(CPngButton2& button, const std::string& name) {
    button.Invalidate();
    QImage shot = Snapshot(button.m_hWnd, name);
    for (int k = 0; k < 4; ++k)
      if (PixelOf(shot, 5, 5) == kUpper[std::size_t(k)] && PixelOf(shot, 5, 17) == kLower[std::size_t(k)]) return k;
    return -1;
  }
};

TEST_F(PngButton2Test, EachStateDrawsItsPartAtNaturalSize) {
  struct Row {
    const char* name;
    int states;
    bool enabled;
    UINT input;
    int part;
  };
  for (Row r : {Row{"pngbutton2-normal", 3, true, 0, 0}, Row{"pngbutton2-hover", 3, true, WM_MOUSEMOVE, 1},
                Row{"pngbutton2-pressed", 3, true, WM_LBUTTONDOWN, 2}, Row{"pngbutton2-disabled", 3, false, 0, 0},
                Row{"pngbutton2-disabled-4", 4, false, 0, 3}}) {
    CPngButton2 button;
    Make(button, r.states);
    EXPECT_EQ(button.m_nImageWidth, 40) << r.name;
    EXPECT_EQ(button.m_nImageHeight, 30 * r.states) << r.name;
    button.EnableWindow(r.enabled);
    if (r.input) button.SendMessage(r.input, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.CurrentPart(), r.part) << r.name;
    EXPECT_EQ(PartShown(button, r.name), r.part) << r.name;
    if (r.input == WM_LBUTTONDOWN) button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
  }
}

TEST_F(PngButton2Test, TheFileIsReadAtEveryPaint) {
  CPngButton2 button;
  Make(button, 3);
  EXPECT_EQ(PartShown(button, "pngbutton2-before"), 0);
  WriteParts(home, "img/login.png", {kUpper[3], kUpper[1], kUpper[2]}, {kLower[3], kLower[1], kLower[2]});
  EXPECT_EQ(PartShown(button, "pngbutton2-replaced"), 3) << "part 0 of the new file";
}

TEST_F(PngButton2Test, ReleaseInsidePostsTheNoticeAndALeaveClearsThePress) {
  CPngButton2 button;
  Make(button, 3);
  button.SetWindowText(u"登录");
  DrawTextLog texts;
  button.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(::GetCapture(), button.m_hWnd);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpMessages();
  auto notices = Notices(kNotify);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].wParam, WPARAM(kId));
  ASSERT_FALSE(texts.Of(u"登录").empty());
  EXPECT_EQ(texts.Of(u"登录").back().format, 0x8025u);
  EXPECT_EQ(CRect(texts.Of(u"登录").back().rect), CRect(0, 0, 60, 40));

  button.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  button.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(button.m_bPressed);
  EXPECT_FALSE(button.m_bHover);
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  PumpMessages();
  EXPECT_EQ(Notices(kNotify).size(), 1u) << "no press left to release";
  ::ReleaseCapture();
}

}  // namespace
