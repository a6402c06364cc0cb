#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

#include "FormulaTestSupport.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/DebugOutput.h"
#include "support/TempHome.h"

namespace {

const std::string kUserFile = "UserData/trader/formular.dat";
const std::string kDefaultFile = "DATA/Formular";

class FormulaSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestServices();
    registry_ = std::make_unique<CFormulaRegistry>();
    SetFormulaSetRegistry(registry_.get());
  }
  void TearDown() override {
    SetFormulaSetRegistry(nullptr);
    SetDebugOutputSink(nullptr);
  }
  void Load() { SerializeFormularSet(true); }
  void Save() { SerializeFormularSet(false); }
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < registry_->GetFormulaCount(); ++i) names.push_back(registry_->GetFormulaAt(i)->name);
    return names;
  }

  TempHome home_;
  std::unique_ptr<CFormulaRegistry> registry_;
};

TEST_F(FormulaSetTest, RecordsAreTaggedByClassThenByIndex) {
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  const Bytes file = SetFile({a.get(), b.get()});
  const Bytes head = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0xFF, 0xFF, 1, 0, 16, 0};
  ASSERT_GT(file.size(), head.size() + 16);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), head);
  EXPECT_EQ(std::string(file.begin() + 18, file.begin() + 34), "CFormularContent");
  // The second record follows the first one's bytes and is tagged 01 80.
  const std::size_t second = file.size() - (SetFile({b.get()}).size() - 34);
  EXPECT_EQ(file[second - 2], 0x01);
  EXPECT_EQ(file[second - 1], 0x80);
}

TEST_F(FormulaSetTest, LoadRegistersRecordsAndPristineCopiesAndSkipsNullTags) {
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  Bytes file = SetFile({a.get(), b.get()});
  // One more record in the count, a null tag in front of the second record.
  file[8] = 3;
  const std::size_t second = file.size() - (SetFile({b.get()}).size() - 34) - 2;
  file.insert(file.begin() + std::ptrdiff_t(second), {0x00, 0x00});
  home_.Write(kUserFile, AsString(file));
  Load();
  EXPECT_EQ(Names(), (std::vector<CString>{u"A", u"B"}));
  ASSERT_EQ(registry_->GetCopyCount(), 2);
  EXPECT_NE(registry_->GetCopyAt(0), registry_->GetFormulaAt(0));
  EXPECT_EQ(registry_->GetCopyAt(1)->name, CString(u"B"));
  EXPECT_EQ(registry_->GetFormulaAt(0)->description, CString(u"A desc 0"));
}

TEST_F(FormulaSetTest, LegacyFileReadsWithTheLegacyOrder) {
  auto a = MakeRecord(u"OLD", u"X:C;");
  a->paramCount = 1;
  a->paramName[0] = CString(u"n");  // (assigning the literal trips a false -Wrestrict in g++ 12)
  home_.Write(kUserFile, AsString(SetFile({a.get()}, /*marked=*/false, 7)));
  Load();
  CFormularContent* r = registry_->FindFormula(u"OLD");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->body, CString(u"X:C;"));
  EXPECT_EQ(r->paramName[0], CString(u"n"));
  // The legacy layout has no per-language texts: the rebuild leaves the current ones empty.
  EXPECT_TRUE(r->description.IsEmpty());
  EXPECT_FALSE(IsFormulaLayoutCurrent());
}

TEST_F(FormulaSetTest, SaveVersionFollowsWhereTheSetCameFrom) {
  auto a = MakeRecord(u"A");
  home_.Write(kDefaultFile, AsString(SetFile({a.get()})));
  Load();
  ASSERT_EQ(registry_->GetFormulaCount(), 1);
  Save();
  Bytes saved = AsBytes(home_.Read(kUserFile));
  ASSERT_GE(saved.size(), 4u);
  EXPECT_EQ(saved[0], 0);  // version 0: the set came from DATA/Formular

  registry_->RemoveAllFormulas();
  Load();  // now the user's file
  Save();
  saved = AsBytes(home_.Read(kUserFile));
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(GetFormulaSaveVersion(), 2);
}

TEST_F(FormulaSetTest, RecordsMarkedNeverSavedAreNotWrittenOrCounted) {
  auto keep = MakeRecord(u"KEEP"), skip = MakeRecord(u"SKIP");
  skip->saveMarker = CFormularContent::kNeverSaved;
  registry_->AddFormula(skip.release());
  registry_->AddFormula(keep.release());
  Save();
  const Bytes saved = AsBytes(home_.Read(kUserFile));
  ASSERT_GE(saved.size(), 12u);
  EXPECT_EQ(saved[8], 1);
  registry_->RemoveAllFormulas();
  Load();
  EXPECT_EQ(Names(), std::vector<CString>{u"KEEP"});

  // Only never-saved records: a count of 0.
  auto alone = MakeRecord(u"SKIP");
  alone->saveMarker = CFormularContent::kNeverSaved;
  registry_->RemoveAllFormulas();
  registry_->AddFormula(alone.release());
  Save();
  EXPECT_EQ(AsBytes(home_.Read(kUserFile)), (Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(FormulaSetTest, SaveGoesThroughTheBackupAndKeepsTheUserFileWhenItCannotBeMade) {
  registry_->AddFormula(MakeRecord(u"A").release());
  Save();
  EXPECT_TRUE(home_.Exists(kUserFile));
  EXPECT_FALSE(home_.Exists(kUserFile + "备份"));

  static std::vector<CString> lines;
  lines.clear();
  SetDebugOutputSink([](const CString& text) { lines.push_back(text); });
  const std::string before = home_.Read(kUserFile);
  home_.MakeDir(kUserFile + "备份");  // the backup cannot be created
  registry_->AddFormula(MakeRecord(u"B").release());
  Save();
  EXPECT_EQ(home_.Read(kUserFile), before);
  EXPECT_EQ(lines, std::vector<CString>{u"FormularContent: open backfile fail.\n"});
}

TEST_F(FormulaSetTest, SaveAfterADamagedLoadKeepsTheOriginal) {
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  Bytes file = SetFile({a.get(), b.get()});
  file.resize(file.size() - 3);  // the second record is cut short
  home_.Write(kUserFile, AsString(file));
  Load();
  EXPECT_EQ(Names(), std::vector<CString>{u"A"});
  Save();
  EXPECT_EQ(AsBytes(home_.Read(kUserFile + ".damaged")), file);
  registry_->RemoveAllFormulas();
  Load();
  EXPECT_EQ(Names(), std::vector<CString>{u"A"});
}

// The English texts of the program's language table (the user's notice is read in them).
CString EnglishText(UINT id) {
  static const std::map<UINT, CString> table = [] {
    std::map<UINT, CString> texts;
    std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/resources/lang/langEn/lexora.txt");
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      texts[UINT(std::stoul(line.substr(0, tab)))] = CString::FromUtf8(line.substr(tab + 1));
    }
    return texts;
  }();
  const auto it = table.find(id);
  return it == table.end() ? CString() : it->second;
}

// The user's file cut in its third record: the two records before the cut are read, the shipped
// set's formulas missing from it (SYS2, SYS3) come from the shipped set, the one of the user's own
// after the cut is lost and counted; the damaged file is kept aside at once, the set is written
// whole again, and the user is told once, in words.
TEST_F(FormulaSetTest, ADamagedUserFileTakesTheMissingBuiltinsFromTheShippedSetAndTellsTheUserOnce) {
  SetFormulaTextLoader(&EnglishText);
  auto sys1 = MakeRecord(u"SYS1"), sys2 = MakeRecord(u"SYS2"), sys3 = MakeRecord(u"SYS3");
  auto mine = MakeRecord(u"MINE"), mine2 = MakeRecord(u"MINE2");
  mine->isSystem = mine2->isSystem = 0;
  home_.Write(kDefaultFile, AsString(SetFile({sys1.get(), sys2.get(), sys3.get()})));
  Bytes file = SetFile({sys1.get(), mine.get(), sys2.get(), sys3.get(), mine2.get()}, true, 2);
  file.resize(SetFile({sys1.get(), mine.get()}).size() + 40);
  home_.Write(kUserFile, AsString(file));
  Load();
  EXPECT_EQ(Names(), (std::vector<CString>{u"SYS1", u"MINE", u"SYS2", u"SYS3"}));
  EXPECT_EQ(registry_->GetCopyCount(), 4);
  EXPECT_EQ(AsBytes(home_.Read(kUserFile + ".damaged")), file);

  const std::string kept = home_.Path(kUserFile + ".damaged");
  EXPECT_EQ(TakeFormulaSetNotice().ToUtf8(),
            "The formula file was damaged: 2 formulas could be read from it. The damaged file is kept as " + kept +
                ".\n2 built-in indicators missing from it were taken from the program's own set.\n"
                "1 of your own formulas could not be read; the damaged file may still hold them.");
  EXPECT_TRUE(TakeFormulaSetNotice().IsEmpty());

  // Written whole at once: the next login reads all four and says nothing.
  CFormulaRegistry next;
  SerializeFormularSet(true, next, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  EXPECT_EQ(next.GetFormulaCount(), 4);
  EXPECT_TRUE(TakeFormulaSetNotice().IsEmpty());
  EXPECT_EQ(AsBytes(home_.Read(kUserFile + ".damaged")), file);
}

TEST_F(FormulaSetTest, CategoryListInsertsBeforeTheFirstGreaterEntry) {
  std::vector<CString>& list = GetFormulaGroupList(0);
  list = {u"text 4660"};
  for (const char16_t* name : {u"x", u"B", u"", u"x", u"b"}) AddFormulaGroupName(name, 0);
  EXPECT_EQ(list, (std::vector<CString>{u"B", u"b", u"text 4660", u"x"}));
  RemoveFormulaGroupName(u"b", 0);
  RemoveFormulaGroupName(u"", 0);
  EXPECT_EQ(list, (std::vector<CString>{u"B", u"text 4660", u"x"}));
}

TEST_F(FormulaSetTest, RebuildTakesTheTextsOfTheCurrentLanguage) {
  auto a = MakeRecord(u"A"), b = MakeRecord(u"B");
  b->categoryByLang = {u"zzz", u"aaa", u"mmm"};
  home_.Write(kUserFile, AsString(SetFile({a.get(), b.get()})));
  Load();
  EXPECT_EQ(GetFormulaGroupList(0), (std::vector<CString>{u"cat 0", u"text 4660", u"zzz"}));

  g_testLanguage = 1;
  RebuildFormulaGroups();
  EXPECT_EQ(registry_->FindFormula(u"A")->description, CString(u"A desc 1"));
  EXPECT_EQ(registry_->FindFormula(u"B")->category, CString(u"aaa"));
  EXPECT_EQ(GetFormulaGroupList(0), (std::vector<CString>{u"aaa", u"cat 1", u"text 4660"}));
}

// A category picked for a formula (the names as the interface language shows them) is kept in
// every language, so a language switch or the next start shows the same group: a shipped
// category takes its names in each language, the default category none, a name of the user's
// own the same name in each. A set written while a category was kept for one language only reads
// it in every language.
TEST_F(FormulaSetTest, AFormulasCategoryIsTheSameGroupInEveryLanguage) {
  auto trend = MakeRecord(u"TREND");
  trend->categoryByLang = {u"趋势", u"趨勢", u"Trend"};
  auto mine = MakeRecord(u"MINE");
  auto old = MakeRecord(u"OLD");
  old->categoryByLang = {u"", u"", u"Own"};  // picked in English, kept for English only
  home_.Write(kUserFile, AsString(SetFile({trend.get(), mine.get(), old.get()})));
  g_testLanguage = 2;
  Load();
  CFormularContent& f = *registry_->FindFormula(u"MINE");
  struct Case {
    int language;
    const char16_t* picked;
    std::array<CString, 3> kept;
  } cases[] = {
      {2, u"Trend", {u"趋势", u"趨勢", u"Trend"}},
      {0, u"趋势", {u"趋势", u"趨勢", u"Trend"}},
      {1, u"Mine", {u"Mine", u"Mine", u"Mine"}},
      {2, u"text 4660", {u"", u"", u""}},
      {0, u"cat 0", {u"cat 0", u"cat 1", u"cat 2"}},  // the record's own category, unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.picked).ToUtf8());
    g_testLanguage = c.language;
    if (c.picked == std::u16string_view(u"cat 0")) f.categoryByLang = {u"cat 0", u"cat 1", u"cat 2"};
    SetFormulaCategory(*registry_, f, c.picked);
    EXPECT_EQ(f.category, CString(c.picked));
    EXPECT_EQ(f.categoryByLang, c.kept);
    // Another language, and the next start in it, show the same group.
    g_testLanguage = (c.language + 1) % 3;
    RebuildFormulaGroups();
    EXPECT_EQ(f.category, c.kept[std::size_t(g_testLanguage)]);
  }

  EXPECT_EQ(registry_->FindFormula(u"OLD")->categoryByLang, (std::array<CString, 3>{u"Own", u"Own", u"Own"}));
  Save();
  registry_->RemoveAllFormulas();
  g_testLanguage = 0;
  Load();
  EXPECT_EQ(registry_->FindFormula(u"OLD")->category, CString(u"Own"));
  EXPECT_EQ(registry_->FindFormula(u"TREND")->category, CString(u"趋势"));
}

TEST_F(FormulaSetTest, MissingFilesLeaveTheRegistryAlone) {
  registry_->AddFormula(MakeRecord(u"KEPT").release());
  Load();
  EXPECT_EQ(Names(), std::vector<CString>{u"KEPT"});
  registry_->RemoveAllFormulas();
  Save();  // nothing to save: no file
  EXPECT_FALSE(home_.Exists(kUserFile));
}

// The shipped set as the user's own file, its header damaged: a zeroed version and count, a count
// of 0 or 1 before intact records, 64 KiB of random bytes whose count reads -1,269,844,884. Each is
// a damaged file like one cut short: the original is kept aside byte for byte, every indicator is
// there (read from the file where its records are intact, else taken from the shipped set), the
// user is told once, and a save writes the whole set over it, never an empty one.
TEST_F(FormulaSetTest, AUserFileWhoseHeaderIsDamagedIsRepairedKeptAndToldLikeOneCutShort) {
  SetFormulaTextLoader(&EnglishText);
  std::ifstream in(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular", std::ios::binary);
  const Bytes shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(shipped.size(), 1000u) << "the build generates DATA/Formular";
  home_.Write(kDefaultFile, AsString(shipped));
  CFormulaRegistry whole;
  SerializeFormularSet(true, whole, u"", GetDefaultFormulaSetPath());
  const int shippedCount = whole.GetFormulaCount();
  ASSERT_GT(shippedCount, 50);
  ASSERT_TRUE(TakeFormulaSetNotice().IsEmpty());

  auto withInt = [&](std::size_t at, std::int32_t v) {
    Bytes b = shipped;
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
    return b;
  };
  Bytes zeroed = shipped;
  std::fill(zeroed.begin(), zeroed.begin() + 8, 0);
  Bytes zeroed12 = shipped;
  std::fill(zeroed12.begin(), zeroed12.begin() + 12, 0);
  Bytes random(65536);
  std::uint32_t x = 2463534242u;  // xorshift: the same bytes on every machine
  for (auto& b : random) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = std::uint8_t(x);
  for (int i = 0; i < 4; ++i) random[4 + std::size_t(i)] = std::uint8_t(std::uint32_t(-1269844884) >> (8 * i));

  struct Case {
    const char* what;
    Bytes file;
    bool recordsRead;  // the file's records come through (only its count was wrong)
  };
  const Case cases[] = {
      {"version and count zeroed", zeroed, false},
      // The count's two zero words read as null tags, then the first record in the old layout.
      {"version, layout marker and count zeroed", zeroed12, false},
      {"count 0 before intact records", withInt(8, 0), true},
      {"count -5 before intact records", withInt(8, -5), true},
      {"count 1 before intact records", withInt(8, 1), true},
      {"64 KiB of random bytes", random, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home_.Path("UserData"));
    registry_->RemoveAllFormulas();
    home_.Write(kUserFile, AsString(c.file));
    Load();
    EXPECT_EQ(registry_->GetFormulaCount(), shippedCount);
    EXPECT_NE(registry_->FindFormula(u"MACD"), nullptr);
    EXPECT_EQ(AsBytes(home_.Read(kUserFile + ".damaged")), c.file);
    const std::string notice = TakeFormulaSetNotice().ToUtf8();
    const std::string read = c.recordsRead ? std::to_string(shippedCount) : "0";
    EXPECT_EQ(notice.rfind("The formula file was damaged: " + read + " formulas could be read from it. The damaged file is kept as " +
                               home_.Path(kUserFile + ".damaged") + ".",
                           0),
              0u)
        << notice;
    if (!c.recordsRead) {
      EXPECT_NE(notice.find(std::to_string(shippedCount) + " built-in indicators missing from it were taken"), std::string::npos)
          << notice;
      EXPECT_NE(notice.find("Some of your own formulas may not have been read"), std::string::npos) << notice;
    }
    EXPECT_TRUE(TakeFormulaSetNotice().IsEmpty());
    // The file was written whole at once: the next start reads every formula and says nothing.
    CFormulaRegistry next;
    SerializeFormularSet(true, next, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
    EXPECT_EQ(next.GetFormulaCount(), shippedCount);
    EXPECT_TRUE(TakeFormulaSetNotice().IsEmpty());
  }
}

}  // namespace
