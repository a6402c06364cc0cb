// The notice of a damaged file at the login on a real X display, with and without a window manager,
// on a small screen in simplified Chinese, keys through the X server: the user's formula file cut
// short, the box that tells of it comes up over the main window as the window shows (the pushed
// notice pops up at about the same time) and holds the keyboard; one Return closes it and the main
// window has the keyboard again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

bool DamagedIsBox(const UiWindow& w) {
  if (!w.Visible() || w.Child() || w.Class() != "#32770") return false;
  const std::optional<QJsonObject> message = w.Spot("message");
  return message && (*message)["text"].toString().startsWith(QStringLiteral("指标公式文件已损坏"));
}

class DamagedNoticeXreal : public XrealBareOrOpenboxTest {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 640); }
  // The demo account's formula file: the program's own set cut in the middle.
  void DamageFormulaFile() {
    std::ifstream in(VRM2_BUILD_DIR "/bin/DATA/Formular", std::ios::binary);
    std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(set.size(), 1000u) << "no formula set in the build";
    std::filesystem::create_directories(Term().Home() + "/UserData/80001");
    std::ofstream(Term().Home() + "/UserData/80001/formular.dat", std::ios::binary) << set.substr(0, set.size() / 2);
  }
};

TEST_P(DamagedNoticeXreal, TheBoxHoldsTheKeyboardAndOneReturnClosesIt) {
  ASSERT_NO_FATAL_FAILURE(DamageFormulaFile());
  Term().SetStartLanguage(0);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // The box over the main window, the main window taking no input behind it.
  QString box;
  unsigned long boxXid = 0;
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.Find(DamagedIsBox);
    box = b ? b->Hwnd() : QString();
    boxXid = b ? b->Xid() : 0;
    return b && boxXid && OnScreen(boxXid);
  }, 60s);
  ASSERT_TRUE(l) << "no notice of the damaged formula file after the login";
  const UiWindow* frame = l->ByHwnd(frameHwnd_);
  ASSERT_NE(frame, nullptr);
  const unsigned long frameXid = frame->Xid();
  EXPECT_FALSE(frame->Enabled()) << "the main window takes input behind the box";
  EXPECT_EQ(X().TransientFor(boxXid), frameXid) << "the box does not belong to the main window";
  // Whatever opened beside it (the pushed notice), the box has the keyboard when the user reads it.
  const bool keys = WaitUntil([&] { return X().KeyboardFocusRelated(boxXid); }, 20s);
  Term().Shot("1-box");
  ASSERT_TRUE(keys) << "the box has not the keyboard (it is at " << X().KeyboardFocusWindow() << ")";

  X().Key("Return");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.ByHwnd(box);
    return !b || !b->Visible();
  }, 20s)) << "one Return did not close the box";
  EXPECT_TRUE(WaitUntil([&] { return X().KeyboardFocusRelated(frameXid); }, 20s))
      << "the main window did not get the keyboard back (it is at " << X().KeyboardFocusWindow() << ")";
  Term().Shot("2-closed");
}

INSTANTIATE_TEST_SUITE_P(, DamagedNoticeXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
