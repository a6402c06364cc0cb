// The account pages on a desktop without a browser, on a real X display under a window manager:
// the tool bar's deposit and the Trade menu's withdrawal, password and personal-details items
// each show the message box, whole on the screen (its title bar too) with no line cut by its
// sides; neither the terminal's output nor its log holds the sign-on address in full (the ticket
// follows its "?").
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "XrealKit.h"
#include "platform/win/DesktopPrograms.h"

namespace xreal {
namespace {

constexpr int kBoxFirstButtonId = 1;      // the message box's first button
constexpr int kBoxSecondButtonId = 2011;  // and its second

class NoBrowserXreal : public XrealTest {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 768); }
  // The shown message box: a top-level window holding both of the box's buttons.
  static const UiWindow* MessageBox(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Xid() && l.Control(w.Hwnd(), kBoxFirstButtonId) &&
             l.Find([&](const UiWindow& b) { return b.Parent() == w.Hwnd() && b.Id() == kBoxSecondButtonId; });
    });
  }
  // Waits for the box, checks it lies whole on the screen with its title bar, saves its picture
  // and closes it with Enter.
  void ExpectWholeBox(const std::string& step) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* box = MessageBox(now);
      return box && OnScreen(box->Xid());
    }, 20s);
    ASSERT_TRUE(l) << step << ": no message box";
    const UiWindow* box = MessageBox(*l);
    // The box may still be growing to its text or painting over a menu that just closed: judge
    // the picture once two captures in a row agree (a cut line stays cut, so this hides nothing).
    std::optional<QRect> g;
    QImage shot;
    const auto settleBy = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const std::optional<QRect> now = X().Geometry(box->Xid());
      ASSERT_TRUE(now) << step << ": the box has no geometry";
      const QImage picture = X().Screen().copy(*now);
      if (g && *g == *now && picture == shot) break;
      g = now;
      shot = picture;
      if (std::chrono::steady_clock::now() > settleBy) break;
      std::this_thread::sleep_for(150ms);  // polling the picture, not waiting blind
    }
    const QRect screen(0, 0, X().Width(), X().Height());
    EXPECT_TRUE(screen.contains(*g)) << step << ": the box leaves the screen";
    if (const std::optional<QPoint> close = X().CloseButton(box->Xid())) {
      EXPECT_TRUE(screen.contains(*close)) << step << ": the box's title bar leaves the screen";
    }
    // No line runs into the box's sides: beside the text the box shows its background only (a
    // line cut by the box's edge leaves its letters there).
    const QRgb background = shot.pixel(2, 2);
    int marked = 0;
    for (int y = 30; y < shot.height() - 40; ++y)
      for (int x : {1, 4, 7, shot.width() - 8, shot.width() - 5, shot.width() - 2})
        if (shot.pixel(x, y) != background) ++marked;
    EXPECT_EQ(marked, 0) << step << ": text reaches the box's sides";
    Term().Shot(step);
    X().Key("Return");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return MessageBox(now) == nullptr; }, 10s))
        << step << ": Enter left the box open";
  }
};

TEST_F(NoBrowserXreal, TheAccountPagesSayWhyAndKeepTheTicketOutOfTheOutputAndTheLog) {
  // A desktop without an opener or a browser, whatever this machine has.
  Term().RemoveProgram(kDesktopOpener);
  for (const char* browser : kDesktopBrowsers) Term().RemoveProgram(browser);
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* bar = l->Find([](const UiWindow& w) { return w.Visible() && w.Spot("toolbar:51056"); });
  ASSERT_NE(bar, nullptr) << "no deposit button on the tool bar";
  std::optional<QPoint> at = Term().SpotCentre(*bar, "toolbar:51056");
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(ExpectWholeBox("1-deposit"));
  const char* items[] = {"取款", "更改密碼", "更改個人資料"};
  int step = 2;
  for (const char* item : items) {
    ASSERT_TRUE(ChooseMenu({QString::fromUtf8("交易")}, {{QString::fromUtf8(item)}})) << "no " << item;
    ASSERT_NO_FATAL_FAILURE(ExpectWholeBox(std::to_string(step++) + "-" + item));
  }

  // The log names the page and says why, four times; no line carries the address past its "?"
  // (the sign-on ticket follows it).
  const std::string signOn = "rgsLogin.rgs?lang";
  int told = 0;
  for (const std::string& line : Term().LogLines()) {
    EXPECT_EQ(line.find(signOn), std::string::npos) << line;
    if (line.find("Account page not opened: the desktop has no browser that took it") != std::string::npos) ++told;
  }
  EXPECT_EQ(told, 4);
  std::ifstream in(Term().Home() + "/terminal.out");
  const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(output.find(signOn), std::string::npos) << output;
  EXPECT_EQ(output.find("Unable to detect a web browser"), std::string::npos) << output;
}

}  // namespace
}  // namespace xreal
