/*
 * Gives each chart test a fresh program home, a fixed clock and a chart screen inside a plain
 * parent window. SetUp fills the home before the language and the windows that depend on it are
 * created; TearDown destroys the windows first, then the singletons, and only then the home.
 */
#include "ChartTestKit.h"

#include <filesystem>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

ChartScreenTest::ChartScreenTest() = default;
ChartScreenTest::~ChartScreenTest() = default;

void ChartScreenTest::SetUp() {
  EnsureTestApp();
  vclock::SetTestClock(1709600822045LL, 100000);
  CCursorService::Instance().Reset();
  home = std::make_unique<TempHome>();
  namespace fs = std::filesystem;
  fs::copy(VRM2_SOURCE_DIR "/resources/lang", home->Path("lang"), fs::copy_options::recursive);
  if (WithPictures()) fs::copy(VRM2_PROGRAM_DIR "/img", home->Path("img"), fs::copy_options::recursive);
  home->Write("config/zkclt.ini", ClientIni());
  home->MakeDir("log");
  // Drops any text instance left from before, so that SetLanguage starts without it.
  CTextRes::DestroyInstance();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  ASSERT_TRUE(view.CreateEx(0, nullptr, u"view", WS_POPUP | WS_VISIBLE, 100, 100, kViewWidth, kViewHeight, nullptr, 0));
  ASSERT_TRUE(screen.CreateScreen(&view, RECT{0, 0, kViewWidth, kViewHeight}, 1));
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
}

// The handle test lets a test destroy the screen itself and TearDown call this again.
void ChartScreenTest::DestroyScreen() {
  if (screen.m_hWnd) screen.DestroyWindow();
  PumpMessages();
}

void ChartScreenTest::TearDown() {
  DestroyScreen();
  if (view.m_hWnd) view.DestroyWindow();
  PumpMessages();
  CLangPublic::GetInstance()->Release();
  CTextRes::DestroyInstance();
  // Deleted so that no configuration loaded from this home carries over into the next test.
  delete CConfig::GetInstance();
  delete CClientConfig::GetInstance();
  home.reset();
  vclock::UseRealClock();
}

// The file must be written before the reload that reads it.
void ChartScreenTest::UseStyle(int style) {
  home->Write("UserData/User.ini", "[INFO]\nnStyle=" + std::to_string(style) + "\n");
  CConfig::GetInstance()->LoadUserIniInfo();
}

std::string ChartScreenTest::OutputPath(const std::string& name) const {
  std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/chartwnd");
  return std::string(VRM2_TEST_OUTPUT_DIR "/chartwnd/") + name;
}
