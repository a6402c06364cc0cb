// The start-up's warm-up pump: a hidden message box and About dialog exist while it runs; it
// ends after five dispatched messages, at 500 ms of the layer clock, or on an empty queue.
#include <algorithm>

#include "AppTestKit.h"

namespace {

constexpr UINT kProbeMessage = WM_USER + 0x707;

// Records, per message it receives, whether both warm-up windows existed hidden at that moment;
// the first message may move the clock on.
class WarmUpProbe : public RecordingCWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == kProbeMessage) {
      CCorvaneApp* a = GetCorvaneApp();
      if (!a) return RecordingCWnd::OnWndMsg(msg, wParam, lParam, result);
      HWND box = a->GetWarmUpMessageBox(), about = a->GetWarmUpAboutDlg();
      seen.push_back(::IsWindow(box) && ::IsWindow(about) && !::IsWindowVisible(box) && !::IsWindowVisible(about));
      boxes.push_back(box);
      if (advanceMs && seen.size() == 1) vclock::Advance(advanceMs);
    }
    return RecordingCWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<bool> seen;
  std::vector<HWND> boxes;
  int advanceMs = 0;
};

}  // namespace

TEST_F(AppTest, WarmUpPumpsWhileHiddenBoxesExistAndStops) {
  struct Case {
    const char* name;
    int posted;
    int advanceMs;
    std::size_t dispatched;
    long logged;  // every dispatched message: the message box's own posted WM_SIZE comes last
    bool fiveLine;
  } cases[] = {
      {"five messages end it", 7, 0, 5, 5, true},
      {"the deadline ends it", 7, 600, 1, 1, false},
      {"an empty queue ends it under the test clock", 2, 0, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    PumpMessages();  // nothing left over from the last case
    WarmUpProbe probe;
    probe.advanceMs = c.advanceMs;
    TestApp& a = MakeApp();
    a.beforeWarmUp = [&] {
      for (int i = 0; i < c.posted; ++i) probe.PostMessage(kProbeMessage, i, 0);
    };
    ASSERT_TRUE(a.InitInstance());
    EXPECT_EQ(probe.seen.size(), c.dispatched);
    EXPECT_TRUE(std::all_of(probe.seen.begin(), probe.seen.end(), [](bool b) { return b; }));
    const auto texts = LogTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "initinstance 9 i=5..."), c.fiveLine ? 1 : 0);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.rfind("dealy dll:msg=0x", 0) == 0; }),
              c.logged);
    // Destroyed once the login window is shown.
    ASSERT_FALSE(probe.boxes.empty());
    EXPECT_FALSE(IsWindow(probe.boxes[0]));
    EXPECT_EQ(a.GetWarmUpMessageBox(), nullptr);
    EXPECT_EQ(a.GetWarmUpAboutDlg(), nullptr);
    Exit();
    if (a.m_pMainWnd && IsWindow(a.m_pMainWnd->m_hWnd)) a.m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    app.reset();
    vclock::SetTestClock(1709600822045LL);
    std::filesystem::remove_all(home.Path("log"));
    PumpMessages();
  }
}
