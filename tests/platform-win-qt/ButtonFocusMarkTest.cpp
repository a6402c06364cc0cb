// A push button's keyboard mark: while the button holds the keys and its window shows the
// keyboard's cues, a dotted rectangle goes round its word and never through it, on the faces the
// program's dialogs give their buttons, in the three interface languages. The word is the pixels
// the label adds to a blank face; the mark is the pixels the keys add to the face with its label.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/Font.h"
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

}  // namespace
