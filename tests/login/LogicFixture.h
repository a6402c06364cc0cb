// LogicTest: the fixture of the account web-service client's tests: a fresh program folder with
// an empty client file, a log and the shipped Lexora texts (simplified Chinese), this thread as the
// UI thread, and the client's callbacks cleared before and after each test (the client is one
// object for the whole test program).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/MessageLoop.h"
#include "core/Log.h"
#include "login/websvc/Logic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinThread.h"
#include "support/TempHome.h"

class LogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    home.Write("config/zkclt.ini", "[PhoneAccount]\nEnvType=0\nCenterUrl=\nWebUrl=\nLoginName=\n");
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"websvc.txt"));
    g_nLogLevel = 4;
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(0);
    ClearCallbacks();
  }
  void TearDown() override {
    PumpUntil([] { return vthread::RunningWorkers() == 0; });  // serving what the workers send meanwhile
    ClearCallbacks();
    CMessageQueue::Instance().Shutdown();
    CTextRes::DestroyInstance();
    g_nLogLevel = 0;
  }
  static void ClearCallbacks() {
    Logic* logic = Logic::GetInstance();
    logic->SetPhoneLoginCallback(nullptr);
    logic->SetRealQueryCallback(nullptr);
    logic->SetDemoQueryCallback(nullptr);
    logic->SetNewDemoCallback(nullptr);
    logic->SetRealListCallback(nullptr);
  }
  std::string LogText() const { return home.Read("log/websvc.txt"); }
  bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }

  TempHome home;
};
