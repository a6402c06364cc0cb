#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(FormulaSetTest, MissingFilesLeaveTheRegistryAlone) {
  registry_->AddFormula(MakeRecord(u"KEPT").release());
  Load();
  EXPECT_EQ(Names(), std::vector<CString>{u"KEPT"});
  registry_->RemoveAllFormulas();
  Save();  // nothing to save: no file
  EXPECT_FALSE(home_.Exists(kUserFile));
}

}  // namespace
