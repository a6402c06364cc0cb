// StorvikFixture: a fresh program folder and a fresh store for each test, the store's
// log lines collected, and the small default database built from tests/fixtures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/storvik/DefaultDbBuilder.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/LogSink.h"
#include "support/TempHome.h"

// The ten bytes of tests/fixtures/storvik-default/blob.txt.
inline const std::vector<std::uint8_t> kFixtureBlob = {0x00, 0x01, 0xFE, 0xFF, 0x7F, 0x80, 0x6C, 0x51, 0xF8, 0x53};

class LogCapture {
 public:
  static std::vector<std::pair<int, std::string>>& Lines() {
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
  }
  static void Start() {
    Lines().clear();
    vlog::SetSink({[](int) { return true; }, [](int level, const CString& text) {
                     Lines().push_back({level, text.ToUtf8()});
                   }});
  }
  static void Stop() { vlog::SetSink({}); }
  // A line of exactly this level that contains `part`.
  static bool Has(int level, const std::string& part) {
    for (const auto& [l, text] : Lines())
      if (l == level && text.find(part) != std::string::npos) return true;
    return false;
  }
};

class StorvikFixture : public ::testing::Test {
 public:
  void SetUp() override {
    CStorvik::ReleaseInstance();
    LogCapture::Start();
  }
  void TearDown() override {
    CStorvik::ReleaseInstance();
    LogCapture::Stop();
  }

  CStorvik& Store() { return *CStorvik::GetInstance(); }

  void BuildDefault() {
    home.MakeDir("DATA");
    std::string error;
    ASSERT_TRUE(DefaultDbBuilder::Build(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/storvik-default/manifest.txt",
                                        home.Path("DATA/storvik-default.db"), error))
        << error;
  }

  std::string UserDbPath(const std::string& account) { return home.Path("UserData/" + account + "/storvik.db"); }

  TempHome home;
};
