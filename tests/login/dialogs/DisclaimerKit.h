// DisclaimerKit: a program folder with the shipped settings, texts, built pictures and pages, the
// fake web view, the user 80001 and an application whose main window is a plain popup, for the
// statement, short-disclaimer and network-tip tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeWebView.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"
#include "web/ZKHtmlView.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/State.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

// Gives each test its own temporary program folder and puts the process-wide state back
// afterwards. SetUp fills the folder first, then loads the language and the account from it, and
// installs the web view maker, the call trace and a fixed clock. A test that needs a main window
// calls StartApp itself, because SetUp makes neither the application nor the window. TearDown
// removes hooks and windows before it deletes the singletons, so the next test reads its settings
// from its own folder.
class DisclaimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    // These two folders are copied because tests edit files in them, such as config/zkclt.ini.
    for (const char* dir : {"config", "lang"})
      std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/" + dir, home.Path(dir),
                            std::filesystem::copy_options::recursive);
    // These are links, so a write through them would change the built program folder itself.
    for (const char* dir : {"img", "htmlpage"})
      std::filesystem::create_directory_symlink(std::string(VRM2_PROGRAM_DIR) + "/" + dir, home.Path(dir));
    home.MakeDir("UserData/80001");
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
    // The hook captures this fixture, so TearDown must clear it before the fixture goes.
    SetAppTrace([this](const std::string& call) { trace.push_back(call); });
    // Milliseconds: the statement test finds this moment in setting.ini divided by 1000, as
    // 1765620000.
    vclock::SetTestClock(1765620000000LL);
    LoginWindowHolder::ReviveForTests();
  }
  void TearDown() override {
    LoginWindowHolder::ReviveForTests();
    CDialog::SetModalAnswerer(nullptr);
    SetWebViewMaker(nullptr);
    SetAppTrace(nullptr);
    SetTheme(0);
    CLangPublic::GetInstance()->SetLanguage(0);
    // Without StartApp there is no window to destroy.
    if (main.m_hWnd) main.DestroyWindow();
    // The main window is a member of the fixture, not owned by the application, so the pointer is
    // cleared before the application is destroyed.
    if (app) app->m_pMainWnd = nullptr;
    app.reset();
    // Messages still queued are handled here, while the singletons they may use still exist.
    PumpMessages();
    vclock::UseRealClock();
    CState::DeleteInstance();
    CLangPublic::GetInstance()->Release();
    CConfig::DeleteInstance();
    CClientConfig::DeleteInstance();
    CTextRes::DestroyInstance();
  }

  static void SetTheme(int light) { CColorManager::GetInstance()->m_nSkin = light; }
  static COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
  // The application with a visible popup as its main window.
  void StartApp() {
    app = std::make_unique<CCorvaneApp>();
    main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0);
    app->m_pMainWnd = &main;
  }
  std::string UserSetting() const { return home.Read("UserData/80001/setting.ini"); }
  // Gives null when the view holds no FakeWebView, so callers assert on it before using the
  // result.
  static FakeWebView* ViewOf(CZKHtmlView& view) { return dynamic_cast<FakeWebView*>(view.GetWebView()); }
  // GetWindowRect answers in screen coordinates; the conversion makes the result independent of
  // where the parent stands.
  static CRect ChildRect(CWnd& parent, HWND child) {
    CRect rc;
    ::GetWindowRect(child, &rc);
    parent.ScreenToClient(&rc);
    return rc;
  }

  TempHome home;
  std::unique_ptr<CCorvaneApp> app;
  CWnd main;
  std::vector<std::string> trace;
};
