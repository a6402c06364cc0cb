// The quote board's column editor end to end: after a login with the demo broker, the board's
// command opens the editor over the board's tabs, a column added on the current tab shows on the
// board after OK, and the stored sets bring it back when the settings are saved and read again
// as the program's exit and next login do.
#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "core/Config.h"
#include "core/StockPublic.h"
#include "platform/win/qt/ListCtrl.h"
#include "quoteboard/EditColumn.h"
#include "quoteboard/ReportView.h"

namespace e2e {
namespace {

class ColumnsE2e : public BoardE2eTest {};

bool GridShowsColumn(CReportView* board, int column) {
  CGridCtrl* grid = board->m_gridManager.m_pGrid;
  if (!grid) return false;
  for (int c = 0; c < grid->GetColumnCount(); ++c)
    if (CGridCellBase* cell = grid->GetCell(0, c); cell && int(cell->GetData()) == column) return true;
  return false;
}

TEST_F(ColumnsE2e, AColumnAddedInTheEditorShowsOnTheBoardAndIsStored) {
  CReportView* board = LogInToBoard();
  ASSERT_NE(board, nullptr);
  TerminalRun& t = Terminal();
  ASSERT_TRUE(board->m_pTabBar);
  CStockPublic* columns = CStockPublic::GetInstance();

  // The editor shows the board's tabs. The board is built from the common set, which the last
  // tab of its type writes: there a column is added (the first one available).
  int typeCode = 0, added = -1;
  CString addedName, tabs;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* editor = dynamic_cast<CEditColumn*>(&d);
    if (!editor) return IDCANCEL;
    EXPECT_EQ(editor->m_tabCtrl.GetItemCount(), board->m_pTabBar->m_nPageCount);
    EXPECT_EQ(editor->m_tabCtrl.GetCurSel(), board->m_pTabBar->m_nCurPage);
    int common = -1;
    for (std::size_t i = 0; i < editor->m_tabs.size(); ++i) {
      const int type = editor->m_tabs[i].typeCode;
      tabs += FormatString(u"%s=%06X ", editor->m_tabs[i].name, type);
      if (type >> 16 == 8 && type != 0x080301 && type != 0x080303 && type != 0x080304) common = int(i);
    }
    if (common < 0) return IDCANCEL;
    editor->m_tabCtrl.SetCurSel(common);
    NMHDR hdr{editor->m_tabCtrl.m_hWnd, CEditColumn::kTabId, TCN_SELCHANGE};
    editor->SendMessage(WM_NOTIFY, CEditColumn::kTabId, LPARAM(&hdr));
    typeCode = editor->m_tabs[std::size_t(common)].typeCode;
    for (int i = 0; i < editor->m_listAvailable.GetItemCount() && added < 0; ++i) {
      const CString name = editor->m_listAvailable.GetItemText(i, 0);
      const int id = columns->FindCodeByName(name);
      if (id < 0 || id == CEditColumn::kLotsColumn) continue;
      editor->m_listAvailable.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
      added = id, addedName = name;
    }
    editor->OnAdd();
    return IDOK;
  });
  board->SendMessage(WM_COMMAND, 50009, 0);
  CDialog::SetModalAnswerer(nullptr);
  SCOPED_TRACE("tabs " + tabs.ToUtf8());
  ASSERT_GE(added, 0) << "no column could be added";
  SCOPED_TRACE(addedName.ToUtf8() + " on type " + std::to_string(typeCode));

  auto inSet = [&] {
    ColumnSet set;
    columns->GetColumnSet(typeCode, set);
    for (const ColumnEntry& e : set)
      if (e.nColumnId == added) return true;
    return false;
  };
  EXPECT_TRUE(inSet()) << "the current tab's set lacks the column";
  EXPECT_TRUE(t.RunUntil([&] { return GridShowsColumn(board, added); }, 10s)) << "the board did not rebuild";

  // Saved as at exit, the sets forgotten, then read again as at the next login.
  CConfig::GetInstance()->Save();
  columns->SetColumnSet(typeCode, ColumnSet{{5, 140}});
  ASSERT_FALSE(inSet());
  CConfig::GetInstance()->ReloadAll();
  EXPECT_TRUE(inSet()) << "the stored set did not bring the column back";
}

}  // namespace
}  // namespace e2e
