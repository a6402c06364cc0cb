// ConfigTest: a fresh program folder and fresh settings singletons for the tests of CConfig,
// the remembered accounts and the environment files; a fake login identity and a way to set
// the interface language.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LoginIdentity.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "support/TempHome.h"

// The login's account web-service client as CConfig sees it.
class FakeLoginIdentity : public ILoginIdentity {
 public:
  void GetUserName(CString& name) override { name = userName; }
  void GetPassword(CString& out) override { out = password; }
  CString userName;
  CString password;
};

class ConfigTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (languageSet_) {
      CLangPublic::GetInstance()->SetLanguage(0);
      CLangPublic::GetInstance()->Release();
    }
    // As the application's exit does.
    delete CConfig::GetInstance();
    delete CClientConfig::GetInstance();
    CTextRes::DestroyInstance();
    SetLoginIdentity(nullptr);
    SetAppLoggedIn(false);
    vclock::UseRealClock();
  }

  static CConfig* config() { return CConfig::GetInstance(); }
  CString Path(const std::string& rel) const { return CString::FromUtf8(home.Path(rel)); }

  // Makes `language` the interface language through CLangPublic, with minimal libraries.
  void SetLanguage(int language) {
    for (const char* lib : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lib + "/strings.txt", "1\tx\n");
      home.Write(std::string("lang/") + lib + "/lexora.txt", "1\tx\n");
    }
    if (!home.Exists("config/zkclt.ini")) home.Write("config/zkclt.ini", "");
    languageSet_ = true;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
    ASSERT_EQ(GetCurrentLanguage(), language);
  }

  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempHome home;

 private:
  bool languageSet_ = false;
};
