// A trader exchanges indicator formulas: in the formula manager (the main menu's command) Import
// reads a file holding two formulas of a colleague, Export writes both to a file of their own,
// they are deleted, and importing that file brings them back with their bodies and parameters.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "IndicatorE2eKit.h"
#include "controls/DlgMessage.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/ExportFormular.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/CommonDialog.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

// The committed hex fixture as a file in `folder`.
std::string ExchangeE2eFixture(const std::string& folder) {
  // Each whitespace-separated token is one byte in base 16, so "4a" becomes 74. A fixture that
  // can't be opened gives an empty file rather than an error here, and the test then fails at its
  // first import wait.
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/formula-exchange-two-user-formulas.hex");
  std::string bytes, hex;
  while (in >> hex) bytes.push_back(char(std::stoi(hex, nullptr, 16)));
  const std::string path = folder + "/colleague.xj";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the path is handed to an import.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A copy of the values the test compares, so that no pointer into the registry is used once its
// lock is released.
struct ExchangeE2eRecord {
  bool found = false;
  CString body, param;
  float def = 0;
};

// Takes the lock only for this one lookup. The waits below call it repeatedly, and between polls
// the program can take the lock to add or delete formulas. Only the first parameter slot is
// copied.
ExchangeE2eRecord ExchangeE2eLookUp(const CString& name) {
  ExchangeE2eRecord out;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return out;
  CScopedLock lock(registry->Lock());
  if (const CFormularContent* f = registry->FindFormula(name)) {
    out.found = true;
    out.body = f->body;
    out.param = f->paramName[0];
    out.def = f->paramDefault[0];
  }
  return out;
}

// Searches depth first, an item before its children and then its next sibling, and returns null
// when the name is absent. The lambda is held in a std::function because it calls itself.
HTREEITEM ExchangeE2eFind(CKlineTreeCtl& tree, const CString& name) {
  std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
    for (; item; item = tree.GetNextSiblingItem(item)) {
      if (tree.NameOf(item) == name) return item;
      if (HTREEITEM found = walk(tree.GetChildItem(item))) return found;
    }
    return nullptr;
  };
  return walk(tree.GetRootItem());
}

}  // namespace

class FormulaExchangeE2e : public E2eTest {};

TEST_F(FormulaExchangeE2e, TwoFormulasImportedExportedDeletedAndImportedAgain) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([&] { return GetFormulaSetRegistry() && GetFormulaSetRegistry()->GetFormulaCount() > 0; }));
  const std::string folder = t.Home() + "/exchange-test";
  std::filesystem::create_directories(folder);
  const std::string colleague = ExchangeE2eFixture(folder);
  const std::string mine = folder + "/mine";
  std::vector<std::string> fileDialogs;
  // Stands in for the file dialogs and picks the path by call order. The kind is recorded first,
  // so call 1 (open, size 1) gets the colleague's file, call 2 (save) gets "mine", and call 3
  // (open, size 3) gets "mine.xj". The save path has no extension, so the later check for
  // "mine.xj" also covers the program adding it.
  SetFileDialogService([&](const FileDialogRequest& r, CString* path) {
    fileDialogs.push_back(r.open ? "open" : "save");
    *path = CString::FromUtf8(r.open ? (fileDialogs.size() == 1 ? colleague : mine + ".xj") : mine);
    return true;
  });
  const CString names[2] = {u"XJMA", u"XJDIF"};
  bool exported = false;
  std::vector<CString> messages;
  // Runs for every modal dialog and is re-entered: the manager branch clicks Export, which opens
  // the export dialog and brings control back here while the manager is still open. Checks inside
  // are EXPECT, since ASSERT needs a function returning void.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* box = dynamic_cast<CDlgMessage*>(&d)) {
      messages.push_back(box->m_strMessage);
      return 1;
    }
    if (auto* exportDialog = dynamic_cast<CExportFormular*>(&d)) {
      t.RunFor(100ms);
      for (const CString& n : names) {
        HTREEITEM item = ExchangeE2eFind(exportDialog->m_tree, n);
        EXPECT_NE(item, nullptr) << n.ToUtf8();
        if (item) exportDialog->m_tree.SetCheck(item, TRUE);
      }
      // The preview is checked against the selected item, not the ticked ones, so the first
      // formula is selected explicitly.
      exportDialog->m_tree.SelectItem(ExchangeE2eFind(exportDialog->m_tree, names[0]));
      t.RunFor(50ms);
      EXPECT_EQ(exportDialog->m_strBody, CString(u"M1:MA(CLOSE,N);")) << "the preview";
      EXPECT_FALSE(t.RenderPng(exportDialog, "e2e-exchange-export.png").empty());
      ClickMiddle(exportDialog->m_btnExport);
      EXPECT_TRUE(t.RunUntil([&] { return !exportDialog->IsModalLoopRunning(); }, 10s)) << "the export dialog stayed";
      // Set only after the export dialog has ended its loop; the manager branch waits for it
      // before looking for the file.
      exported = true;
      return IDCANCEL;
    }
    auto* manager = dynamic_cast<CKlineIndicatorsManage*>(&d);
    if (!manager) return IDCANCEL;
    t.RunFor(100ms);
    // Import the colleague's file: both registered and in the tree.
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kImportButton]);
    EXPECT_TRUE(t.RunUntil([&] { return ExchangeE2eLookUp(names[0]).found && ExchangeE2eLookUp(names[1]).found; }, 10s));
    for (const CString& n : names) EXPECT_NE(ExchangeE2eFind(manager->m_tree, n), nullptr) << n.ToUtf8();
    // Export both.
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kExportButton]);
    EXPECT_TRUE(t.RunUntil([&] { return exported; }, 10s));
    EXPECT_TRUE(std::filesystem::exists(mine + ".xj")) << "the export wrote no file";
    // Delete both.
    for (const CString& n : names) {
      // The item is looked up anew for each name, as the tree changes with every deletion.
      manager->m_tree.SelectItem(ExchangeE2eFind(manager->m_tree, n));
      t.RunFor(50ms);
      ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kDeleteButton]);
      // With both names gone from the registry, finding them after the next import shows that they
      // came from the exported file.
      EXPECT_TRUE(t.RunUntil([&] { return !ExchangeE2eLookUp(n).found; }, 10s)) << n.ToUtf8() << " not deleted";
    }
    // Import the exported file: both are back.
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kImportButton]);
    EXPECT_TRUE(t.RunUntil([&] { return ExchangeE2eLookUp(names[0]).found && ExchangeE2eLookUp(names[1]).found; }, 10s));
    for (const CString& n : names) EXPECT_NE(ExchangeE2eFind(manager->m_tree, n), nullptr) << n.ToUtf8();
    EXPECT_FALSE(t.RenderPng(manager, "e2e-exchange-manager.png").empty());
    ClickMiddle(manager->m_buttons[CKlineIndicatorsManage::kOkButton]);
    EXPECT_TRUE(t.RunUntil([&] { return !manager->IsModalLoopRunning(); }, 10s));
    return IDCANCEL;
  });
  // SendMessage returns only when the command has been handled, so the whole manager session above
  // runs inside this call.
  t.Frame()->SendMessage(WM_COMMAND, 33333, 0);
  // Both callbacks capture locals of this test by reference, so they are removed before those go
  // out of scope.
  CDialog::SetModalAnswerer(nullptr);
  SetFileDialogService(nullptr);
  // Exactly three file dialogs in this order; an extra one would also have shifted the paths
  // handed out above.
  EXPECT_EQ(fileDialogs, (std::vector<std::string>{"open", "save", "open"}));
  const ExchangeE2eRecord ma = ExchangeE2eLookUp(u"XJMA"), dif = ExchangeE2eLookUp(u"XJDIF");
  ASSERT_TRUE(ma.found && dif.found);
  EXPECT_EQ(ma.body, CString(u"M1:MA(CLOSE,N);"));
  // The parameter name is expected in lower case although the body refers to it as N.
  EXPECT_EQ(ma.param, CString(u"n"));
  EXPECT_EQ(ma.def, 7.f);
  EXPECT_EQ(dif.body, CString(u"D:CLOSE-REF(CLOSE,M);"));
  EXPECT_EQ(dif.def, 3.f);
  EXPECT_FALSE(messages.empty());
}

}  // namespace e2e
