// FrameLookTestKit: the shown frame and view on a temporary folder with the user 80001's store
// open, a recording trading side that records the re-skin of its dialogs, and the full-screen
// hint answered by the test. The frame's look and full-screen tests build on it.
#pragma once

#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/ColorManager.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/frame/FullScreenFlag.h"

namespace framelook {

// A window of the configuration's list: the 0x401 kinds it got.
class ConfigListener : public CWnd {
 public:
  ConfigListener() {
    CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    CConfig::GetInstance()->AddWnd(m_hWnd);
  }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_USER + 1) kinds.push_back(int(wParam));
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> kinds;
};

inline ColourScheme FrameLookScheme(int style, COLORREF fill) {
  ColourScheme s;
  s.style = style;
  s.colours.fill(fill);
  return s;
}

inline bool Checked(HMENU menu, UINT item, UINT by) { return (GetMenuState(menu, item, by) & MF_CHECKED) != 0; }
inline bool Grayed(HMENU menu, UINT item) { return (GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED) != 0; }

}  // namespace framelook

using namespace framelook;

class FrameLookTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    ReviveDrawToolBarForTests();
    view = ShownView();
    ASSERT_NE(view, nullptr);
    frame = dynamic_cast<TestFrame*>(GetMainFrame());
    ASSERT_NE(frame, nullptr);
    home.MakeDir("UserData/80001");
    ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"80001"));
    AppTradeSide side = RecordingTradeSide();
    side.applyDialogSkins = [this] { rec.trace.push_back("trade: ApplyTradeDialogSkins"); };
    SetAppTradeSide(side);
    SetFullScreenHintRunner([this](CWnd*) {
      ++hints;
      return hintAnswer;
    });
  }
  void TearDown() override {
    SetFullScreenHintRunner(nullptr);
    if (frame && frame->m_bFullScreen) frame->LeaveFullScreen();
    CColorManager::GetInstance()->m_nSkin = 0;
    CConfig::GetInstance()->GetUserColourSchemes().clear();
    CStorvik::GetInstance()->CloseDb();
    MainViewTest::TearDown();
  }
  std::vector<std::string> TakeLook() {
    std::vector<std::string> out;
    for (const std::string& line : rec.trace)
      if (line.rfind("look: ", 0) == 0 || line.rfind("trade: ", 0) == 0) out.push_back(line);
    rec.trace.clear();
    return out;
  }
  HMENU System() const { return GetSubMenu(view->GetMainMenu(), 0); }
  void Command(UINT id) {
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpMessages();
  }
  bool Shown(CWnd& wnd) const { return (wnd.GetStyle() & WS_VISIBLE) != 0; }

  TestView* view = nullptr;
  TestFrame* frame = nullptr;
  int hints = 0;
  int hintAnswer = IDOK;
};

