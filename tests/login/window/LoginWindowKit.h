// LoginWindowKit: a fresh program folder with the shipped settings and texts, a fixture User.ini
// per test, and a login window whose login progress, message boxes, opened links and speed-test
// object are recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/DesCipher.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "login/websvc/Logic.h"
#include "login/window/DlgLogin.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/lexora/TextRes.h"
#include "fakes/NullPingbench.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/app/CorvaneApp.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

class RecordingPingbench : public NullPingbench {
 public:
  int Init() override { return 1; }
  void Uninit() override {}
  void SetNotifyWindow(HWND, UINT) override {}
  void SetDemo(BOOL demo) override { demos.push_back(demo); }
  std::vector<BOOL> demos;
};

// The login window with its login progress recorded.
class TestLoginDlg : public CDlgLogin {
 public:
  void OnTypeStates(int code, int extra) override { typeStates.push_back(code); }
  std::vector<int> typeStates;
};

class LoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    for (const char* dir : {"config", "lang"})
      std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/" + dir, home.Path(dir),
                            std::filesystem::copy_options::recursive);
    // The built pictures of the program folder.
    std::filesystem::create_directory_symlink(std::string(VRM2_PROGRAM_DIR) + "/img", home.Path("img"));
    for (const char* gif : {"linking.gif", "linking2.gif"})
      std::filesystem::copy_file(std::string(VRM2_PROGRAM_DIR) + "/" + gif, home.Path(gif));
    home.MakeDir("log");
    SetLogFileName(u"login.txt");
    // The login click takes the log level of the environment's market-data settings.
    for (const char* env : {"demo", "real"})
      WritePrivateProfileStringW(u"log", u"client_loglevel", u"4",
                                 CString::FromUtf8(home.Path(std::string("config/") + env + "/candlefetch.ini")));
    g_nLogLevel = 4;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return boxAnswer;
    });
    SetOpenService([this](const CString& target) {
      opened.push_back(target);
      return true;
    });
    SetAppPingbench(&bench);
  }

  void TearDown() override {
    // The workers the test started (the login window's start-up report and version query among
    // them) end first: one still inside libcurl when the test program exits dies in the crypto
    // library's exit handlers, and one reading the stores would race their deletion below.
    EXPECT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; })) << "a worker is still running";
    dlg.reset();
    PumpMessages();
    SetMessageBoxHook(nullptr);
    SetOpenService(nullptr);
    SetAppPingbench(nullptr);
    SetGuestMode(0);
    Logic::GetInstance()->SetPhoneLoginCallback(nullptr);
    CStorvik::ReleaseInstance();
    CState::DeleteInstance();
    CData::DeleteInstance();
    CLangPublic::GetInstance()->Release();
    CConfig::DeleteInstance();
    CClientConfig::DeleteInstance();
    CTextRes::DestroyInstance();
    g_nLogLevel = 0;
  }

  // One remembered account of UserData/User.ini.
  struct Remembered {
    const char* name;
    int check;
    const char* password;  // "" for none
    long long lastTime;
    int lang = 0;
  };
  void WriteAccounts(const std::vector<Remembered>& accounts) {
    std::string ini = "[account]\ncount=" + std::to_string(accounts.size()) + "\n";
    int n = 1;
    for (const Remembered& a : accounts) {
      CString cipher;
      if (*a.password) DesEncryptString(CString::FromUtf8(a.password), cipher);
      const std::string i = std::to_string(n++);
      ini += "name" + i + "=" + a.name + "\ncheck" + i + "=" + std::to_string(a.check) + "\nlang" + i + "=" +
             std::to_string(a.lang) + "\nstyle" + i + "=0\nlasttime" + i + "=" + std::to_string(a.lastTime) +
             "\nencrypt" + i + "=" + cipher.ToUtf8() + "\n";
    }
    home.Write("UserData/User.ini", ini);
  }

  TestLoginDlg& Open() {
    dlg = std::make_unique<TestLoginDlg>();
    EXPECT_TRUE(dlg->Create(CDlgLogin::kTemplateId, nullptr));
    return *dlg;
  }

  // The texts of the box's items, in order.
  static std::vector<CString> Items(CComboBox& box) {
    std::vector<CString> out;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString t;
      box.GetLBText(i, t);
      out.push_back(t);
    }
    return out;
  }

  // Types into the account box and the password box.
  void Fill(const CString& account, const CString& password) {
    dlg->m_comboAccount.SetWindowText(account);
    dlg->m_editPassword.SetWindowText(password);
  }

  void SetClientIni(const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value, CString::FromUtf8(home.Path("config/zkclt.ini")));
  }

  std::string LogText() const { return home.Read("log/login.txt"); }

  TempHome home;
  RecordingPingbench bench;
  std::unique_ptr<TestLoginDlg> dlg;
  std::vector<CString> boxes;
  std::vector<CString> opened;
  int boxAnswer = 1;
};
