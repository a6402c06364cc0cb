// FormulaUiKit: what the tests of the formula editor's controls and dialogs share: a window test
// with a temporary program folder holding the built language tables (language chosen per test),
// pictures saved under the build's test-output folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaSet.h"
#include "formula/FormularContent.h"
#include "kline/FormulaDialogOpener.h"
#include "platform/win/qt/Dialog.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

// One parameter of a test formula.
struct FormulaParamSpec {
  const char16_t* name;
  float min, max, value;
};

// A formula with those parameters (defaults in every period row), for a test registry to own.
inline CFormularContent* NewParamFormula(const char16_t* name, const std::vector<FormulaParamSpec>& params) {
  auto* f = new CFormularContent;
  f->name = name;
  f->paramCount = BYTE(params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    f->paramName[i] = params[i].name;
    f->paramMin[i] = params[i].min;
    f->paramMax[i] = params[i].max;
    f->paramDefault[i] = params[i].value;
  }
  f->ResetPeriodParams();
  return f;
}

// What the formula dialog tests put back after each test: the charts' opener, the message box,
// real modal loops and no registry.
inline void ResetFormulaDialogHooks() {
  SetFormulaDialogOpener(nullptr);
  SetMessageBoxHook(nullptr);
  CDialog::SetModalAnswerer(nullptr);
  SetFormulaSetRegistry(nullptr);
}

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
