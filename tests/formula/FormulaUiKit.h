// FormulaUiKit: what the tests of the formula editor's controls and dialogs share: a window test
// with a temporary program folder holding the built language tables (language chosen per test),
// pictures saved under the build's test-output folder.
#pragma once

#include <filesystem>
#include <memory>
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
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Archive.h"
#include "platform/win/Files.h"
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

// The record `name` as the user's formula file holds it on disk now, read here record by record;
// null when the file or the record is missing. A change a dialog makes is there at once, not only
// after the program's end.
inline std::unique_ptr<CFormularContent> StoredFormula(const CString& name) {
  std::string bytes;
  if (!ReadWholeFile(GetUserFormulaSetPath(), bytes)) return nullptr;
  const bool layout = IsFormulaLayoutCurrent();
  std::unique_ptr<CFormularContent> found;
  CArchive ar(bytes.data(), bytes.size());
  try {
    std::int32_t version = 0, marker = 0, count = 0;
    ar >> version >> marker >> count;
    SetFormulaLayoutCurrent(marker == -1);
    for (std::int32_t i = 0; i < count && marker == -1; ++i) {
      std::unique_ptr<CObject> object = ar.ReadObject(&CFormularContent::classCFormularContent);
      auto* record = dynamic_cast<CFormularContent*>(object.get());
      if (record && record->name == name) found.reset(static_cast<CFormularContent*>(object.release()));
    }
  } catch (const CArchiveException&) {
    found.reset();
  }
  SetFormulaLayoutCurrent(layout);
  return found;
}

// Whether the user's file on disk holds the registered record `name` as the registry holds it.
inline ::testing::AssertionResult StoredAsRegistered(CFormulaRegistry& registry, const CString& name) {
  const CFormularContent* registered = registry.FindFormula(name);
  const std::unique_ptr<CFormularContent> stored = StoredFormula(name);
  if (!registered) return ::testing::AssertionFailure() << name.ToUtf8() << " is not registered";
  if (!stored) return ::testing::AssertionFailure() << name.ToUtf8() << " is not in the user's file";
  if (!(*stored == *registered)) return ::testing::AssertionFailure() << name.ToUtf8() << " is stored otherwise";
  return ::testing::AssertionSuccess();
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
