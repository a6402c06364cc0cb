// FormulaUiKit: what the tests of the formula editor's controls and dialogs share: a window test
// with a temporary program folder holding the built language tables (language chosen per test),
// pictures saved under the build's test-output folder.
#pragma once

#include <filesystem>
#include <string>

#include <QImage>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

inline COLORREF PixelOf(const QImage& image, int x, int y) { return vgdi::ColorOf(image.pixel(x, y)); }

inline QImage Snapshot(HWND h, const std::string& name) {
  RenderWindowToPng(h, std::string(VRM2_TEST_OUTPUT_DIR) + "/formula/" + name + ".png");
  return RenderWindow(h);
}

class FormulaUiTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    std::filesystem::copy(VRM2_PROGRAM_DIR "/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    home.Write("config/zkclt.ini", "");
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    ASSERT_TRUE(parent.CreatePopup({100, 100, 600, 500}));
  }
  void TearDown() override {
    if (parent.m_hWnd) parent.DestroyWindow();
    SetTheme(0);
    CLangPublic::GetInstance()->Release();
    delete CClientConfig::GetInstance();
    CTextRes::DestroyInstance();
    WndTest::TearDown();
  }
  static void SetTheme(int theme) {
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CColorManager::GetInstance()->m_nSkin = theme;
  }

  TempHome home;
  RecordingWnd parent;
};
