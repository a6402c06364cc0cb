// Formula exchange files in a temporary folder: the bytes the export writes, its naming, overwrite
// question and passwords; the import's messages, damaged files and name clashes; the clash dialog's
// line; the export dialog's tree, previews and OK.
#include <fstream>
#include <iterator>

#include "FormulaUiKit.h"
#include "core/LangPublic.h"
#include "controls/ShowMessageBox.h"
#include "formula/FormulaExchange.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "formula/dialogs/DlgFormularFugai.h"
#include "formula/dialogs/ExportFormular.h"
#include "formula/dialogs/KlineTreeCtl.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Archive.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CommonDialog.h"

namespace {

// Runs formula export and import against real files in a temporary folder and compares bytes,
// registry contents and message boxes with what is expected. Each test starts with AA, BB and CC
// in one registry, BB being locked so that export leaves it out. FileOf builds the expected or
// deliberately damaged bytes, ReadBack turns written bytes into records again, and hooks stand in
// for the user's answers to message boxes, file dialogs and modal dialogs. Those hooks, the layout
// flag and the group list are shared global state, so SetUp installs what the tests need and
// TearDown takes the hooks out again.
class FormulaExchangeTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    SetFormulaSetRegistry(&registry);
    SetFormulaTextLoader(&LoadTextRes);
    RegisterFormulaExchange();
    // Every message box lands here: its text is kept in order for comparison, and the current
    // value of answer is returned as the button pressed. The lambda holds this, so it must be
    // removed before the fixture goes.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return answer;
    });
    for (const char16_t* name : {u"AA", u"BB", u"CC"}) Make(name);
    // A non-empty lockedText is what makes BB unexportable in the tests below; AA and CC stay
    // exportable.
    registry.FindFormula(u"BB")->lockedText = u"locked";
  }
  // The hooks and the registry pointer refer to members of this fixture or to locals of a finished
  // test, so they are cleared here, before those members are destroyed. The group list is emptied
  // too, as it outlives the test.
  void TearDown() override {
    SetFileDialogService(nullptr);
    SetFormulaFileImporter(nullptr);
    SetFormulaFileExporter(nullptr);
    SetFormulaExportDialogOpener(nullptr);
    SetFormulaTextLoader(nullptr);
    SetMessageBoxHook(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    SetFormulaSetRegistry(nullptr);
    GetFormulaGroupList(0).clear();
    FormulaUiTest::TearDown();
  }
  // Builds a one-parameter formula whose texts derive from its name, so AA gets the body
  // X:MA(CLOSE,AA); and the description "AA d". The raw pointer goes to the given registry, or to
  // the fixture's when none is given, and the returned one is only for further changes.
  CFormularContent* Make(const char16_t* name, CFormulaRegistry* into = nullptr) {
    auto* f = new CFormularContent;
    f->name = name;
    f->body = CString(u"X:MA(CLOSE,") + name + u");";
    f->description = CString(name) + u" d";
    f->isSystem = 0;
    // Starts at 1 so that the import test can see it being reset to 0.
    f->isCommon = 1;
    f->paramCount = 1;
    f->paramName[0] = u"n";
    f->paramDefault[0] = 5;
    f->ResetPeriodParams();
    (into ? into : &registry)->AddFormula(f);
    return f;
  }
  std::string Path(const char* name) { return home.Path(name); }
  // Binary mode keeps line-end bytes as they are. A file that can't be opened gives an empty
  // string, not an error, so tests that need the file's presence check it separately.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Borrows pointers from the fixture's registry, in the order given. A name that isn't registered
  // puts a null in the list.
  std::vector<const CFormularContent*> Records(std::initializer_list<const char16_t*> names) {
    std::vector<const CFormularContent*> out;
    for (const char16_t* n : names) out.push_back(registry.FindFormula(n));
    return out;
  }
  // The records of an exchange file as a reader sees them.
  static std::vector<std::unique_ptr<CFormularContent>> ReadBack(const std::string& bytes) {
    std::vector<std::unique_ptr<CFormularContent>> out;
    CArchive ar(bytes.data(), bytes.size());
    std::int32_t count = 0, zero = 0;
    // The header is two 32-bit integers: the record count and a second one, written as zero.
    ar >> count >> zero;
    // The layout flag is global and is set before any record is read, so the result doesn't depend
    // on what an earlier call left behind.
    SetFormulaLayoutCurrent(true);
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<CObject> o = ar.ReadObject(&CFormularContent::classCFormularContent);
      out.emplace_back(static_cast<CFormularContent*>(o.release()));
    }
    return out;
  }
  // A file of the records made by `make`, written as the export writes them.
  static std::string FileOf(const std::vector<CFormularContent*>& records, std::int32_t count) {
    SetFormulaLayoutCurrent(true);
    CArchive ar;
    ar << count << std::int32_t(0);
    for (const CFormularContent* r : records) ar.WriteObject(r);
    return std::string(reinterpret_cast<const char*>(ar.Data().data()), ar.Data().size());
  }

  CFormulaRegistry registry;
  std::vector<CString> boxes;
  // 1 is IDOK and accepts a question; a test sets 2, IDCANCEL, to decline it.
  int answer = 1;
};

TEST_F(FormulaExchangeTest, ExportWritesTheExportableRecordsByteForByte) {
  const std::string path = Path("set.xj");
  EXPECT_TRUE(ExportFormulaFile(Records({u"AA", u"BB", u"CC"}), {}, {}, CString::FromUtf8(path), false, u""));
  const std::string bytes = Bytes(path);
  // 4 bytes of count (2), 4 of zero, FF FF for a new class, 2 of schema (1), 2 of name length (16)
  // and the 16 letters make 30. The length is given because the zero bytes would otherwise end the
  // string, and the literal is split because the C of the name would be read as part of the \x00
  // escape.
  const std::string head("\x02\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\x01\x00\x10\x00" "CFormularContent", 30);
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // The second record refers to the class by its index.
  const std::size_t second = FileOf({registry.FindFormula(u"AA")}, 2).size();
  // Little-endian 0x8001: the high bit marks a reference to a known class and 1 is its index, so
  // the name isn't written again.
  EXPECT_EQ(bytes.substr(second, 2), std::string("\x01\x80", 2));
  // The header counts the records written, not those asked for: three were passed, BB was dropped,
  // and the count is 2.
  EXPECT_EQ(bytes, FileOf({registry.FindFormula(u"AA"), registry.FindFormula(u"CC")}, 2));
  EXPECT_EQ(boxes, (std::vector<CString>{CString(u"部分公式为外来公式或已加密，没有导出!"), CString(u"共导出2个公式。")}));
  EXPECT_TRUE(IsFormulaLayoutCurrent());

  boxes.clear();
  // An empty list fails before a file is created, whereas a list with nothing exportable still
  // leaves a file with just the 8-byte header. Both return false.
  EXPECT_FALSE(ExportFormulaFile({}, {}, {}, CString::FromUtf8(Path("none.xj")), false, u""));
  EXPECT_FALSE(std::filesystem::exists(Path("none.xj")));
  EXPECT_FALSE(ExportFormulaFile(Records({u"BB"}), {}, {}, CString::FromUtf8(Path("locked.xj")), false, u""));
  EXPECT_EQ(Bytes(Path("locked.xj")), std::string(8, '\0')) << "count 0";
  EXPECT_TRUE(boxes.size() == 2u);
}

TEST_F(FormulaExchangeTest, ExportNamesAndAsksBeforeReplacing) {
  // The writer adds ".fnc" to a name without a dot.
  EXPECT_TRUE(ExportFormulaFile(Records({u"AA"}), {}, {}, CString::FromUtf8(Path("abc")), false, u""));
  EXPECT_TRUE(std::filesystem::exists(Path("abc.fnc")));
  const std::string earlier = Bytes(Path("abc.fnc"));
  boxes.clear();
  answer = 2;
  // The question must come before the file is opened for writing, or declining would already have
  // emptied it. Two records are offered here so that a wrongly written file would differ from the
  // earlier one.
  EXPECT_FALSE(ExportFormulaFile(Records({u"AA", u"CC"}), {}, {}, CString::FromUtf8(Path("abc.fnc")), false, u""));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString::FromUtf8(Path("abc.fnc")) + CString(u" 已经存在，是否覆盖？"));
  EXPECT_EQ(Bytes(Path("abc.fnc")), earlier) << "declined: the file is kept";
  answer = 1;
  EXPECT_TRUE(ExportFormulaFile(Records({u"AA", u"CC"}), {}, {}, CString::FromUtf8(Path("abc.fnc")), false, u""));
  // Two records, not three: the accepted export replaces the old content instead of appending to
  // it.
  EXPECT_EQ(ReadBack(Bytes(Path("abc.fnc"))).size(), 2u);
  // A folder that does not exist: nothing written, false.
  EXPECT_FALSE(ExportFormulaFile(Records({u"AA"}), {}, {}, CString::FromUtf8(Path("no/such/set.xj")), false, u""));
}

TEST_F(FormulaExchangeTest, APasswordGoesIntoTheWrittenCopiesOnly) {
  // CC has its own password beforehand and AA has none, so one export covers both the formula that
  // takes the given password and the one that keeps its own.
  registry.FindFormula(u"CC")->hasPassword = 1;
  registry.FindFormula(u"CC")->password = u"own";
  EXPECT_TRUE(ExportFormulaFile(Records({u"AA", u"CC"}), {}, {}, CString::FromUtf8(Path("pw.xj")), true, u"given"));
  const auto read = ReadBack(Bytes(Path("pw.xj")));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->hasPassword, 1);
  EXPECT_EQ(read[0]->password, CString(u"given"));
  EXPECT_EQ(read[1]->password, CString(u"own")) << "a formula with a password keeps it";
  EXPECT_EQ(registry.FindFormula(u"AA")->hasPassword, 0) << "the user's formula is unchanged";
  EXPECT_TRUE(registry.FindFormula(u"AA")->password.IsEmpty());
}

TEST_F(FormulaExchangeTest, ImportRegistersWhatItReadsAndSaysSo) {
  // The records belong to a separate registry, so the names I1 to I3 are unknown to the fixture's
  // registry until the import adds them.
  CFormulaRegistry other;
  std::vector<CFormularContent*> three = {Make(u"I1", &other), Make(u"I2", &other), Make(u"I3", &other)};
  const std::string good = FileOf(three, 3);
  Write(Path("good.xj"), good);
  const int copies = registry.GetCopyCount();
  // FileOf has just set the flag to true. Clearing it makes the check after the import prove that
  // the import itself sets it.
  SetFormulaLayoutCurrent(false);
  EXPECT_TRUE(ImportFormulaFile(CString::FromUtf8(Path("good.xj")), true));
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"共导入3个公式!")});
  for (const char16_t* n : {u"I1", u"I2", u"I3"}) {
    ASSERT_NE(registry.FindFormula(n), nullptr);
    EXPECT_EQ(registry.FindFormula(n)->isCommon, 0) << "imported formulas are never common";
    EXPECT_EQ(registry.FindFormula(n)->body, CString(u"X:MA(CLOSE,") + n + u");");
    EXPECT_TRUE(StoredAsRegistered(registry, n));
  }
  EXPECT_EQ(registry.GetCopyCount(), copies) << "no pristine copy";
  EXPECT_TRUE(IsFormulaLayoutCurrent());

  // Damaged files: what was read before the damage stays.
  CFormularContent nine;
  nine.name = u"NINE";
  nine.paramCount = 9;
  std::string schema = FileOf({three[0]}, 1);
  // Offset 10 follows the 8-byte header and the FF FF tag, so this changes the low byte of the
  // schema from 1 to 2.
  schema[10] = 2;  // the class's schema
  struct Case {
    const char* what;
    std::string bytes;
    bool interactive;
    std::vector<CString> boxes;
    // kept names the last record that survives the damage, or is null when none does; the import's
    // expected return value is derived from it. Cutting 7 bytes from the three-record file damages
    // only the third, so I1 and I2 stay and kept is I2.
    const char16_t* kept;
  } cases[] = {
      {"missing file", "", true, {CString::FromUtf8(Path("missing.xj")) + CString(u" 无法打开!")}, nullptr},
      {"count above the records", FileOf({three[0]}, 2), false,
       {CString(u"文件已损坏，导入中止!"), CString(u"共导入1个公式!")}, u"I1"},
      {"cut string", good.substr(0, good.size() - 7), false,
       {CString(u"文件已损坏，导入中止!"), CString(u"共导入2个公式!")}, u"I2"},
      {"wrong schema", schema, false, {CString(u"文件已损坏，导入中止!")}, nullptr},
      {"nine parameters", FileOf({&nine}, 1), false, {CString(u"文件已损坏，导入中止!")}, nullptr},
      {"empty file", std::string(), false, {}, nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for each case so that a formula found afterwards can only come from this case's
    // file.
    registry.RemoveAllFormulas();
    boxes.clear();
    const std::string path = Path(std::string(c.what) == "missing file" ? "missing.xj" : "case.xj");
    if (std::string(c.what) != "missing file") Write(path, c.bytes);
    EXPECT_EQ(ImportFormulaFile(CString::FromUtf8(path), c.interactive), c.kept != nullptr) << c.what;
    EXPECT_EQ(boxes, c.boxes) << c.what;
    if (c.kept) { EXPECT_NE(registry.FindFormula(c.kept), nullptr) << c.what; }
    EXPECT_EQ(registry.FindFormula(u"NINE"), nullptr) << c.what;
  }
}

TEST_F(FormulaExchangeTest, NameClashesFollowTheChoices) {
  CFormulaRegistry other;
  std::vector<CFormularContent*> records;
  // New names are mixed in among the clashing ones to show how far an import got: NEW1 comes after
  // the first clash, and NEW2 after the last.
  for (const char16_t* n : {u"AA", u"NEW1", u"CC", u"BB", u"NEW2"}) {
    CFormularContent* r = Make(n, &other);
    // Marks the file's version. The registry's own formulas have descriptions like "AA d", so the
    // description tells whether a formula was replaced or kept.
    r->description = u"imported";
    records.push_back(r);
  }
  Write(Path("clash.xj"), FileOf(records, 5));
  struct Case {
    std::vector<UINT> clicks;  // the button pressed in each clash dialog (0: closed)
    std::vector<const char16_t*> replaced, kept;
    std::vector<const char16_t*> added, missing;
    // The number of questions expected. Overwrite, skip, overwrite answers AA, CC and BB, so 3.
    // Overwrite all on AA settles the rest, so 1. Skip on AA and stop on CC gives 2, with NEW1
    // already added and NEW2 never reached. Closing the first question stops the import before
    // NEW1.
    std::size_t asked;
  } cases[] = {
      {{CDlgFormularFugai::kOverwriteId, CDlgFormularFugai::kSkipId, CDlgFormularFugai::kOverwriteId},
       {u"AA", u"BB"}, {u"CC"}, {u"NEW1", u"NEW2"}, {}, 3},
      {{CDlgFormularFugai::kOverwriteAllId}, {u"AA", u"CC", u"BB"}, {}, {u"NEW1", u"NEW2"}, {}, 1},
      {{CDlgFormularFugai::kSkipId, CDlgFormularFugai::kStopId}, {}, {u"AA", u"CC", u"BB"}, {u"NEW1"}, {u"NEW2"}, 2},
      {{0}, {}, {u"AA", u"CC", u"BB"}, {}, {u"NEW1", u"NEW2"}, 1},
  };
  for (const Case& c : cases) {
    registry.RemoveAllFormulas();
    for (const char16_t* n : {u"AA", u"BB", u"CC"}) Make(n);
    std::vector<CString> asked;
    std::size_t next = 0;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto* clash = dynamic_cast<CDlgFormularFugai*>(&d);
      if (!clash) return IDCANCEL;
      asked.push_back(clash->m_strName);
      // When the listed clicks run out the dialog is closed, which stops the import, so an
      // unexpected extra question shows up in the asked count instead of repeating.
      const UINT click = next < c.clicks.size() ? c.clicks[next++] : 0;
      if (click) clash->SendMessage(WM_COMMAND, MAKEWPARAM(click, BN_CLICKED), 0);
      else clash->SendMessage(WM_CLOSE);
      return -7;
    });
    ImportFormulaFile(CString::FromUtf8(Path("clash.xj")), true);
    EXPECT_EQ(asked.size(), c.asked);
    for (const char16_t* n : c.replaced) EXPECT_EQ(registry.FindFormula(n)->description, CString(u"imported")) << CString(n).ToUtf8();
    for (const char16_t* n : c.kept) EXPECT_NE(registry.FindFormula(n)->description, CString(u"imported")) << CString(n).ToUtf8();
    for (const char16_t* n : c.added) EXPECT_NE(registry.FindFormula(n), nullptr) << CString(n).ToUtf8();
    for (const char16_t* n : c.missing) EXPECT_EQ(registry.FindFormula(n), nullptr) << CString(n).ToUtf8();
  }
  // The question's line stands above the overwrite-all button.
  CDlgFormularFugai clash(u"MACD", &parent);
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& c = static_cast<CDlgFormularFugai&>(d);
    EXPECT_EQ(c.QuestionText(), CString(u"公式 MACD 已经存在，是否覆盖？"));
    CRect all;
    c.GetDlgItem(int(CDlgFormularFugai::kOverwriteAllId))->GetWindowRect(&all);
    // GetWindowRect gives screen coordinates while the question's band is in client coordinates,
    // so the button is converted before the two are compared.
    c.ScreenToClient(&all);
    const CRect band = c.QuestionRect();
    // The band takes its place and height from the button. With a button at left 100, top 80 and
    // height 24, the band has left 85, bottom 60 and therefore top 36.
    EXPECT_EQ(band.left, all.left - 15);
    EXPECT_EQ(band.bottom, all.top - 20);
    EXPECT_EQ(band.Height(), all.Height());
    PumpMessages();
    Snapshot(c.m_hWnd, "exchange-clash");
    return IDCANCEL;
  });
  clash.DoModal();

  // The four buttons in each language (skip and stop had only their template's Chinese).
  const struct {
    int language;
    std::vector<const char16_t*> buttons;  // overwrite, overwrite all, skip, stop
  } languages[] = {{0, {u"覆盖", u"全部覆盖", u"取消", u"全部取消"}},
                   {1, {u"覆蓋", u"全部覆蓋", u"取消", u"全部取消"}},
                   {2, {u"Overwrite", u"Overwrite all", u"Skip", u"Cancel all"}}};
  for (const auto& l : languages) {
    // The language is set before the dialog is built and shown, so its buttons are filled in that
    // language.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(l.language));
    CDlgFormularFugai asked(u"MACD", &parent);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      const UINT ids[] = {CDlgFormularFugai::kOverwriteId, CDlgFormularFugai::kOverwriteAllId,
                          CDlgFormularFugai::kSkipId, CDlgFormularFugai::kStopId};
      for (std::size_t i = 0; i < 4; ++i) {
        CString text;
        d.GetDlgItemText(int(ids[i]), text);
        EXPECT_EQ(text, CString(l.buttons[i])) << l.language << " " << i;
      }
      return IDCANCEL;
    });
    asked.DoModal();
  }
  // The language belongs to a shared instance, so it is put back to 0 for the tests that follow.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(FormulaExchangeTest, TheExportDialogTicksPreviewsAndExports) {
  GetFormulaGroupList(0) = {u"甲", u"乙"};
  registry.FindFormula(u"AA")->category = u"甲";
  registry.FindFormula(u"BB")->category = u"乙";
  registry.FindFormula(u"CC")->category = u"乙";
  registry.FindFormula(u"CC")->hasPassword = 1;
  registry.FindFormula(u"CC")->explanation = u"why";
  CString chosen = CString::FromUtf8(Path("out"));
  // Stands in for the file dialog. It reads chosen by reference at each call, so the test can
  // change the path between runs, and an empty path acts as a cancel.
  SetFileDialogService([&](const FileDialogRequest&, CString* path) {
    if (chosen.IsEmpty()) return false;
    *path = chosen;
    return true;
  });
  // Searches two levels, folders by their shown text and formulas by NameOf, and returns null when
  // nothing matches.
  auto find = [](CKlineTreeCtl& tree, const CString& label) -> HTREEITEM {
    for (HTREEITEM r = tree.GetRootItem(); r; r = tree.GetNextSiblingItem(r)) {
      if (tree.GetItemText(r) == label) return r;
      for (HTREEITEM c = tree.GetChildItem(r); c; c = tree.GetNextSiblingItem(c))
        if (tree.NameOf(c) == label) return c;
    }
    return nullptr;
  };
  for (int theme : {0, 1}) {
    SetTheme(theme);
    // The path has no extension, yet the result is read from out.xj, so the dialog route adds .xj
    // before the writer could add its .fnc. In the second theme that file already exists, and
    // answer, still 1, accepts replacing it.
    chosen = CString::FromUtf8(Path("out"));
    boxes.clear();
    CExportFormular dialog(&parent);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      // Any other dialog opened on the way is cancelled, so the steps below run only for the
      // export dialog.
      if (&d != &dialog) return IDCANCEL;
      CExportFormular& e = dialog;
      PumpMessages();
      // Nothing ticked: said, still open.
      e.SendMessage(0x46F, IDOK, 0);
      EXPECT_EQ(boxes, std::vector<CString>{CString(u"请选择要导出的公式!")});
      EXPECT_TRUE(e.IsModalLoopRunning());
      // A folder's box ticks all below it.
      HTREEITEM folder = find(e.m_tree, u"乙");
      e.m_tree.SetCheck(folder, TRUE);
      // The box was ticked by code, so the click notification a mouse would cause is sent by hand;
      // the dialog gets its chance to pass the folder's tick on to BB and CC.
      NMHDR click{e.m_tree.m_hWnd, CExportFormular::kTreeId, NM_CLICK};
      e.SendMessage(WM_NOTIFY, CExportFormular::kTreeId, LPARAM(&click));
      EXPECT_TRUE(e.m_tree.GetCheck(find(e.m_tree, u"BB")));
      EXPECT_TRUE(e.m_tree.GetCheck(find(e.m_tree, u"CC")));
      EXPECT_FALSE(e.m_tree.GetCheck(find(e.m_tree, u"AA")));
      // Previews: a password formula's body is not shown; a folder clears the edits.
      e.m_tree.SelectItem(find(e.m_tree, u"CC"));
      PumpMessages();
      EXPECT_EQ(e.m_strExplanation, CString(u"why"));
      EXPECT_EQ(e.m_strBody, CString(u"该公式有密码保护"));
      e.m_tree.SelectItem(find(e.m_tree, u"AA"));
      PumpMessages();
      EXPECT_EQ(e.m_strBody, CString(u"X:MA(CLOSE,AA);"));
      EXPECT_EQ(e.m_strDescription, CString(u"AA d"));
      Snapshot(e.m_hWnd, "exchange-export-theme" + std::to_string(theme));
      // AA's texts are still in the edits at this point, so finding them empty shows that
      // selecting a folder really clears them.
      e.m_tree.SelectItem(folder);
      PumpMessages();
      EXPECT_TRUE(e.m_strBody.IsEmpty());
      EXPECT_TRUE(e.m_strDescription.IsEmpty());
      // OK exports the ticked formulas and closes.
      boxes.clear();
      e.SendMessage(0x46F, IDOK, 0);
      EXPECT_FALSE(e.IsModalLoopRunning());
      // DoModal is expected to return IDOK and not this value, because OK has already ended the
      // modal loop.
      return -7;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const auto read = ReadBack(Bytes(Path("out.xj")));
    // BB was ticked along with CC through their folder, but being locked it is left out of the
    // file, so CC is the single record.
    ASSERT_EQ(read.size(), 1u) << "BB is locked";
    EXPECT_EQ(read[0]->name, CString(u"CC"));
  }
  // A cancelled file dialog closes the dialog too.
  chosen.Empty();
  CExportFormular dialog(&parent);
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (&d != &dialog) return IDCANCEL;
    PumpMessages();
    // One formula is ticked so that OK gets past the "nothing ticked" message and reaches the file
    // dialog.
    dialog.m_tree.SetCheck(dialog.m_tree.GetChildItem(dialog.m_tree.GetRootItem()), TRUE);
    dialog.SendMessage(0x46F, IDOK, 0);
    return -7;
  });
  // The result is IDOK even though no file was chosen, so a caller can't take IDOK as proof that
  // something was exported.
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
