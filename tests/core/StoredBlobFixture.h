// StoredBlobTest: CConfig with a real client store in a fresh program folder (user database
// "tester" open), hand-built blob bytes, a default database made from text sources, and the
// fixture or shipped texts of the hot keys and periods.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "core/StoredBlobs.h"
#include "platform/storvik/DefaultDbBuilder.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/CodePage.h"

// Little-endian bytes written one field at a time, as a test spells out a stored layout.
struct Bytes {
  BlobBytes b;
  Bytes& u8(std::uint8_t v) { return b.push_back(v), *this; }
  Bytes& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
  Bytes& i32(std::int32_t v) { return u16(std::uint16_t(std::uint32_t(v))).u16(std::uint16_t(std::uint32_t(v) >> 16)); }
  // A UTF-16LE field of `units`, zero-padded.
  Bytes& wide(const std::u16string& text, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) u16(i < text.size() ? text[i] : 0);
    return *this;
  }
  Bytes& raw(const std::string& s) { return b.insert(b.end(), s.begin(), s.end()), *this; }
  Bytes& zero(std::size_t n) { return b.insert(b.end(), n, 0), *this; }
  Bytes& repeat(const Bytes& part, int times) {
    for (int i = 0; i < times; ++i) b.insert(b.end(), part.b.begin(), part.b.end());
    return *this;
  }
};

class StoredBlobTest : public ConfigTest {
 protected:
  void SetUp() override {
    CStorvik::ReleaseInstance();
    ASSERT_TRUE(Store()->OpenDb(u"tester"));
  }
  void TearDown() override {
    CStorvik::ReleaseInstance();
    if (textsSet_) {
      CLangPublic::GetInstance()->Release();
      textsSet_ = false;
    }
    ConfigTest::TearDown();
  }

  static CStorvik* Store() { return CStorvik::GetInstance(); }

  void Put(int type, const BlobBytes& bytes) {
    ASSERT_TRUE(Store()->SavUserConfigParamBlobInfo(type, bytes.data(), int(bytes.size())));
  }
  // The stored bytes; nothing when missing.
  static std::optional<BlobBytes> Get(int type) { return LoadUserConfigBlob(type); }
  static std::optional<BlobBytes> GetLayout(int type, const CString& name) {
    return LoadStoredBlob(
        [&](void* buf, int& size) { return Store()->LoadUserLayoutBlobInfo(type, name, buf, size); });
  }
  void PutScheme(const CString& name, int style, int extra, const BlobBytes& colours) {
    ASSERT_TRUE(Store()->SavUserLayoutBlobInfo(2, name, style, extra, colours.data(), int(colours.size())));
  }

  // Builds DATA/storvik-default.db from a manifest and its data files, all given as text.
  void BuildDefault(const std::string& manifest, const std::map<std::string, std::string>& files) {
    home.Write("defaultsrc/manifest.txt", manifest);
    for (const auto& [name, text] : files) home.Write("defaultsrc/" + name, text);
    home.MakeDir("DATA");
    std::string error;
    ASSERT_TRUE(DefaultDbBuilder::Build(home.Path("defaultsrc/manifest.txt"), home.Path("DATA/storvik-default.db"),
                                        error))
        << error;
  }

  // Runs one SQL statement on the open user database from a second connection.
  void Sql(const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(home.Path("UserData/tester/storvik.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  // The language tables the hot keys and periods are named from: every text is "T<id>",
  // except those a case needs to spell out.
  void UseFixtureTexts(int language = 0) {
    std::string strings, lexora = "1\tx\n7166\t放大\n7168\t号窗口\n61070\t快速下单\n";
    for (UINT id : {2020, 2021, 2073, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2034,
                    2041, 2042, 2072, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052, 2053, 341, 2056,
                    342, 2058, 2059, 2060, 2067, 340, 2069, 2070, 2071, 4159, 50101, 50103, 50102, 50119, 50255,
                    50257, 50258, 50266, 60045, 6119, 50264, 50263, 50265, 4662, 4663, 4664, 4665})
      strings += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
    // 26 characters: a hot-key name keeps 19.
    strings += "2040\tABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
    for (const char* lib : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lib + "/strings.txt", strings);
      home.Write(std::string("lang/") + lib + "/lexora.txt", lexora);
    }
    if (!home.Exists("config/zkclt.ini")) home.Write("config/zkclt.ini", "");
    CTextRes::DestroyInstance();
    textsSet_ = true;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
  }

  // The language tables that ship with the program (resources/lang), in `language`.
  void UseShippedTexts(int language) {
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    if (!home.Exists("config/zkclt.ini")) home.Write("config/zkclt.ini", "");
    CTextRes::DestroyInstance();
    textsSet_ = true;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
  }

  static std::string Gbk(const std::u16string& text) { return WideToGbk(text); }

 private:
  bool textsSet_ = false;
};
