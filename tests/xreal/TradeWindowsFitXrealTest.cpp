// Every item of the Trade menu on a small screen (1024 x 640) under a window manager, in simplified
// Chinese: each window it opens lies whole on the screen with the title bar the window manager
// puts above it, its close box included, and that close box closes it. The items that hand a page
// to the desktop's browser open no window of the program.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

// The pushed notice's pop-up (it stands at the bottom right of the screen by design).
bool FitIsNotice(const UiWindow& w) {
  return w.Visible() && !w.Child() && w.Rect().width() == 300 && w.Rect().height() == 165;
}

// The shown top-level windows of the program (each once, by its X window).
std::set<unsigned long> FitTopLevels(const UiLayout& l) {
  std::set<unsigned long> out;
  for (const UiWindow& w : l.windows)
    if (w.Visible() && !w.Child() && w.Xid() && !FitIsNotice(w)) out.insert(w.Xid());
  return out;
}

class TradeWindowsFitXreal : public XrealTest {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 640); }
};

TEST_F(TradeWindowsFitXreal, EveryWindowTheTradeMenuOpensFitsASmallScreen) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  Term().AddProgram("xdg-open");
  Term().SetStartLanguage(0);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const std::set<unsigned long> before = FitTopLevels(*l);
  const QRect screen(0, 0, X().Width(), X().Height());

  const char* items[] = {"新订单",   "账户信息", "存款",     "取款",     "客户中心", "报表",     "更改密码",
                         "更改个人资料", "合约细则", "交易记录", "交易公告", "财经视频", "直播间",   "交易设置"};
  int windows = 0;
  for (const char* item : items) {
    SCOPED_TRACE(item);
    const size_t opened = Term().ProgramCalls("xdg-open").size();
    ASSERT_TRUE(ChooseMenu({"交易"}, {{QString::fromUtf8(item)}})) << "no " << item << " in the Trade menu";
    // A window of its own once the window manager has placed it, or a page handed to the browser.
    unsigned long xid = 0;
    const auto came = [&](const UiLayout& now) {
      for (unsigned long top : FitTopLevels(now))
        if (!before.count(top) && OnScreen(top)) {
          xid = top;
          return true;
        }
      return Term().ProgramCalls("xdg-open").size() > opened;
    };
    ASSERT_TRUE(Term().WaitFor(came, 30s)) << item << " opened nothing";
    if (!xid) continue;  // the browser shows it
    ++windows;
    WaitManagerSettled();
    Term().Layout();
    Term().Shot(std::string("item-") + std::to_string(windows));
    const std::optional<QRect> place = X().Geometry(xid);
    ASSERT_TRUE(place);
    std::cout << item << ": " << place->x() << "," << place->y() << " " << place->width() << "x" << place->height()
              << "\n";
    EXPECT_TRUE(screen.contains(*place)) << item << " opens at " << place->x() << "," << place->y() << " "
                                         << place->width() << "x" << place->height() << " on a 1024x640 screen";
    // The user closes it with its close box, which lies on the screen.
    const std::optional<QPoint> close = X().CloseButton(xid);
    if (close) {
      EXPECT_TRUE(screen.contains(*close)) << item << ": the close box is off the screen at " << close->x() << ","
                                           << close->y();
      X().MoveTo(*close);
      Term().Layout();
      X().Click(*close);
    } else {
      X().Key("Escape");
    }
    if (!Term().WaitFor([&](const UiLayout& now) { return !FitTopLevels(now).count(xid); }, 15s)) {
      // Off the screen a close box takes no click: the window goes as a window manager closes it.
      ADD_FAILURE() << item << ": its close box did not close it";
      X().CloseWindow(xid);
      ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !FitTopLevels(now).count(xid); }, 15s))
          << item << " stays open";
    }
  }
  EXPECT_GE(windows, 5) << "the Trade menu opened fewer windows than the order, account, report, record and "
                           "settings windows";
}

}  // namespace
}  // namespace xreal
