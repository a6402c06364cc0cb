// A push button's keyboard mark: while the button holds the keys and its window shows the
// keyboard's cues, a dotted rectangle goes round its word and never through it, on the faces the
// program's dialogs give their buttons, in the three interface languages. The word is the pixels
// the label adds to a blank face; the mark is the pixels the keys add to the face with its label.
// That mark, on the buttons, checks, radios and tab strips, is the desktop's: a dotted rectangle in
// the text's colour, not whatever frame the style draws round a control with the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/TabCtrl.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MessageLoop.h"
#include "support/WndTestKit.h"

namespace {

// The pixels where two pictures of the same window differ.
std::vector<QPoint> Differing(const QImage& a, const QImage& b) {
  std::vector<QPoint> out;
  if (a.size() != b.size()) return out;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) out.push_back(QPoint(x, y));
  return out;
}

QRect Bounds(const std::vector<QPoint>& points) {
  QRect r;
  for (const QPoint& p : points) r |= QRect(p, QSize(1, 1));
  return r;
}

// Where the pixels the keys added in `colour` form a dotted rectangle: every one of them lies on
// the outline of their bounds, and along each side they come as dots (no run of more than two) one
// after the other (no gap of more than three). An empty string when they do, else what is wrong.
std::string DottedRectangle(const QImage& plain, const QImage& marked, QRgb colour, QRect* found) {
  std::vector<QPoint> dots;
  for (const QPoint& p : Differing(plain, marked))
    if ((marked.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF)) dots.push_back(p);
  if (dots.empty()) return "the keys added no pixel in the text's colour";
  const QRect r = Bounds(dots);
  *found = r;
  if (r.width() < 4 || r.height() < 4) return "the mark is no rectangle";
  QImage on(marked.size(), QImage::Format_Mono);
  on.fill(0);
  for (const QPoint& p : dots) {
    if (p.x() != r.left() && p.x() != r.right() && p.y() != r.top() && p.y() != r.bottom())
      return "a pixel of the mark lies inside it, not on its outline";
    on.setPixel(p, 1);
  }
  const auto side = [&](QPoint from, QPoint step, int length) -> std::string {
    int run = 0, gap = 0, longestRun = 0, longestGap = 0, count = 0;
    for (int i = 0; i < length; ++i) {
      const QPoint p = from + step * i;
      if (on.pixelIndex(p)) ++run, ++count, gap = 0;
      else ++gap, run = 0;
      longestRun = std::max(longestRun, run);
      if (i > 0 && i < length - 1) longestGap = std::max(longestGap, gap);
    }
    if (longestRun > 2) return "a side is drawn solid, not dotted";
    if (longestGap > 3 || count < length / 4) return "a side's dots break off";
    return "";
  };
  for (const std::string& wrong :
       {side(r.topLeft(), {1, 0}, r.width()), side(r.bottomLeft(), {1, 0}, r.width()),
        side(r.topLeft(), {0, 1}, r.height()), side(r.topRight(), {0, 1}, r.height())})
    if (!wrong.empty()) return wrong;
  return "";
}

class ButtonFocusMarkTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(owner.CreatePopup({40, 40, 400, 200}));
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(other.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 300, 150, 60, 24, owner.m_hWnd, 9));
    // The program's dialogs draw their words in a 12-pixel face.
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 1, 0, 0, 0, 0, u"Microsoft YaHei");
  }
  void TearDown() override {
    if (owner.m_hWnd) owner.DestroyWindow();
    WndTest::TearDown();
  }
  QImage Picture(CWnd& button, bool keys) {
    if (keys) {
      owner.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      button.SetFocus();
    } else {
      other.SetFocus();
    }
    button.Invalidate(FALSE);
    PumpMessages();
    return RenderWindow(button.m_hWnd);
  }
  RecordingWnd owner;
  CWnd other;
  CFont font;
};

TEST_F(ButtonFocusMarkTest, TheMarkGoesRoundTheWordNotThroughIt) {
  const struct Case {
    const char16_t* text;
    int width, height;
  } cases[] = {
      {u"确定", 75, 23},   {u"確定", 75, 23},  {u"OK", 75, 23},     {u"取消", 60, 20},
      {u"Cancel", 60, 20}, {u"Help", 50, 18},  {u"恢复默认设置", 110, 28}, {u"Restore Defaults", 120, 28},
  };
  UINT id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8() + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    CWnd button;
    ASSERT_TRUE(button.CreateEx(0, u"Button", c.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10,
                                c.width, c.height, owner.m_hWnd, ++id));
    button.SetFont(&font);
    const QImage plain = Picture(button, false);
    const QImage marked = Picture(button, true);
    button.SetWindowText(u"");
    const QImage blank = Picture(button, false);
    const QRect word = Bounds(Differing(blank, plain));
    ASSERT_FALSE(word.isEmpty()) << "the label drew nothing";
    const std::vector<QPoint> mark = Differing(plain, marked);
    ASSERT_FALSE(mark.empty()) << "no mark with the keys";
    int through = 0;
    for (const QPoint& p : mark) through += word.contains(p) ? 1 : 0;
    EXPECT_EQ(through, 0) << "the mark crosses the word's box " << word.x() << "," << word.y() << " " << word.width()
                          << "x" << word.height();
    button.DestroyWindow();
  }
}

// The mark itself on each kind of control that draws it: a push button, a check box and a radio
// in the colour of their words, and a tab strip's current tab.
TEST_F(ButtonFocusMarkTest, TheMarkIsADottedRectangleInTheTextsColour) {
  const QPalette palette = QApplication::palette();
  const struct Case {
    const char* what;
    DWORD style;
    int width, height;
    QRgb colour;
  } cases[] = {
      {"push button", BS_PUSHBUTTON, 75, 23, palette.color(QPalette::ButtonText).rgb()},
      {"check box", BS_AUTOCHECKBOX, 120, 20, palette.color(QPalette::WindowText).rgb()},
      {"radio", BS_AUTORADIOBUTTON, 120, 20, palette.color(QPalette::WindowText).rgb()},
      {"tab strip", 0, 220, 26, palette.color(QPalette::WindowText).rgb()},
  };
  UINT id = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTabCtrl tabs;
    CWnd button;
    CWnd* control = &button;
    if (std::string(c.what) == "tab strip") {
      ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 10 + c.width, 10 + c.height), &owner, ++id));
      tabs.SetFont(&font);
      for (const char16_t* tab : {u"持倉", u"掛單", u"Orders"}) tabs.InsertItem(tabs.GetItemCount(), tab);
      tabs.SetCurSel(1);
      control = &tabs;
    } else {
      ASSERT_TRUE(button.CreateEx(0, u"Button", u"確定 OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, c.width,
                                  c.height, owner.m_hWnd, ++id));
      button.SetFont(&font);
    }
    const QImage plain = Picture(*control, false);
    const QImage marked = Picture(*control, true);
    QRect mark;
    const std::string wrong = DottedRectangle(plain, marked, c.colour, &mark);
    EXPECT_EQ(wrong, "") << "mark at " << mark.x() << "," << mark.y() << " " << mark.width() << "x" << mark.height();
    if (std::string(c.what) == "tab strip") {
      CRect tab;
      tabs.GetItemRect(1, &tab);
      EXPECT_TRUE(QRect(tab.left, tab.top, tab.Width(), tab.Height()).contains(mark)) << "the mark is not on the current tab";
    }
    control->DestroyWindow();
  }
}

}  // namespace
