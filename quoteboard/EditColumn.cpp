/*
 * Edits, for each board tab, which columns are chosen and in what order. SetTabs fills two title
 * lists per tab, and OnInitDialog takes the chosen titles out of the available ones and shows the
 * current tab in two list controls. Every move changes the controls first and is then copied back
 * to the tab's arrays, which tab changes and SaveColumns read. Columns are held by title here, so
 * their ids are looked up again on saving. Nothing reaches the shared column sets before
 * SaveColumns is called.
 */
#include "quoteboard/EditColumn.h"

#include <algorithm>
#include <map>

#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StockPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"
#include "trading/TradeData.h"

namespace {

using EditColumnD = CEditColumn;

// The common column set is the one stored for this key (kind 8, not 0x80301/3/4).
constexpr int kCommonSetKey = 0x080302;
constexpr int kDefaultWidth = 80;
constexpr int kNameColumnWidth = 140;  // column 5 without a width of its own
constexpr int kNameColumnId = 5;
constexpr int kFixedRows = 3;  // the first three chosen columns stay in place
constexpr COLORREF kLabelBrush = 0xE5DFDC;
constexpr int kLabelBrushStyle = 4;

// The Chinese texts are defaults: OnInitDialog replaces the caption, the labels and the button
// texts with those of the current language.
DialogTemplate ColumnTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 337, 243};
  t.caption = u"栏目设置";
  t.fontPoints = 8;
  const DWORD list = WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
  t.Add(u"SysTabControl32", u"", EditColumnD::kTabId, 7, 7, 323, 211, WS_TABSTOP);
  t.Add(u"Static", u"栏目名称：", EditColumnD::kNameLabelId, 49, 25, 50, 8, SS_LEFT);
  t.Add(u"Edit", u"", EditColumnD::kNameEditId, 100, 23, 151, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Static", u"已选栏目：", EditColumnD::kChosenLabelId, 12, 41, 41, 8, SS_LEFT);
  t.Add(u"Static", u"可选栏目：", EditColumnD::kAvailableLabelId, 202, 41, 41, 8, SS_LEFT);
  t.Add(u"SysListView32", u"", EditColumnD::kChosenListId, 11, 52, 110, 151, list);
  t.Add(u"SysListView32", u"", EditColumnD::kAvailableListId, 201, 52, 118, 151, list);
  t.Add(u"Button", u"添加 <-", EditColumnD::kAddId, 142, 63, 50, 17, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"删除 ->", EditColumnD::kDeleteId, 142, 92, 50, 17, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"上移", EditColumnD::kUpId, 141, 149, 50, 17, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"下移", EditColumnD::kDownId, 141, 178, 50, 17, WS_TABSTOP | BS_PUSHBUTTON);
  t.Add(u"Button", u"确定", IDOK, 224, 222, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"取消", IDCANCEL, 280, 222, 50, 14, WS_TABSTOP | BS_PUSHBUTTON);
  return t;
}

CStockPublic* Columns() { return CStockPublic::GetInstance(); }

// The lists hold titles, not ids, so the column is recognised by looking its title up.
bool IsLots(const CString& name) { return Columns()->FindCodeByName(name) == EditColumnD::kLotsColumn; }

}  // namespace

// The template has to be registered before the dialog's window is created, hence here and not in
// OnInitDialog.
CEditColumn::CEditColumn(CWnd* parent, int currentTab) : CDialog(kTemplateId, parent), m_nCurTab(currentTab) {
  RegisterDialogTemplate(kTemplateId, ColumnTemplate);
  m_strSetName = LoadLangString(4001);
}

CEditColumn::~CEditColumn() = default;

// ---------------------------------------------------------------------------------------------
// Column lists

void CEditColumn::SetTabs(const std::map<int, PageInfo>& tabs) {
  m_bTabsGiven = true;
  m_tabs.clear();
  // Both lists start empty, because the two builders below append to them. A second call drops
  // whatever was edited before.
  for (const auto& [position, page] : tabs) m_tabs.push_back({page.name, page.id, {}, {}});
  BuildAllColumnLists();
  BuildChosenColumnLists();
}

// Takes each titled column of the tab's type, the chosen ones included; OnInitDialog removes those
// later through RemoveChosenFromAll.
void CEditColumn::BuildAllColumnLists() {
  for (Tab& tab : m_tabs)
    for (const auto& [column, title] : Columns()->GetTitleMap(tab.typeCode))
      if (!title.IsEmpty()) tab.available.push_back(title);
}

// Each tab starts from the same common set; the type code affects the titles, not which columns
// are chosen.
void CEditColumn::BuildChosenColumnLists() {
  ColumnSet common;
  Columns()->GetColumnSet(kCommonSetKey, common);
  for (Tab& tab : m_tabs)
    for (const ColumnEntry& entry : common) tab.chosen.push_back(Columns()->GetColumnTitle(entry.nColumnId, tab.typeCode));
}

// Compares titles, so a column leaves the available list only if both lists spell it alike.
void CEditColumn::RemoveChosenFromAll(Tab& tab) {
  std::erase_if(tab.available, [&](const CString& name) {
    return std::find(tab.chosen.begin(), tab.chosen.end(), name) != tab.chosen.end();
  });
}

void CEditColumn::SaveColumns() {
  for (const Tab& tab : m_tabs) {
    // The common set of this moment: a tab saved before may have replaced it.
    ColumnSet common;
    Columns()->GetColumnSet(kCommonSetKey, common);
    // The widths by column id. If an id occurs twice, emplace keeps the first width.
    std::map<int, int> widths;
    for (const ColumnEntry& entry : common) widths.emplace(entry.nColumnId, entry.nWidth);
    ColumnSet columns;
    for (const CString& name : tab.chosen) {
      const int id = Columns()->FindCodeByName(name);
      if (id == -1) {
        // An unknown column would end the board's column rebuild there; it is left out.
        WriteLog(2, u"column editor: no column is named \"%s\"; left out of tab %s", name, tab.name);
        continue;
      }
      auto it = widths.find(id);
      // A width in the common set wins. Without one, column 5 gets 140 and another column 80.
      columns.push_back({id, it != widths.end() ? it->second : id == kNameColumnId ? kNameColumnWidth : kDefaultWidth});
    }
    Columns()->SetColumnSet(tab.typeCode, columns);
  }
}

// ---------------------------------------------------------------------------------------------
// Set-up

BOOL CEditColumn::OnInitDialog() {
  CDialog::OnInitDialog();
  // Without a SetTabs call the tabs are built now, before the controls below are filled from
  // m_tabs.
  if (!m_bTabsGiven) {
    // The tabs in the order the board showed them, each block key its type code.
    CTradeData* store = CTradeData::GetInstance();
    const BlockMap names = store->GetBlockMap();
    std::map<int, PageInfo> tabs;
    for (DWORD key : store->GetBlockOrder()) {
      auto it = names.find(key);
      // The size before the insertion is the next position, so the keys run 0, 1, 2 in the store's
      // order. A block without a name still gets a tab, with an empty title.
      tabs.emplace(int(tabs.size()), PageInfo{it != names.end() ? it->second : CString(), int(key)});
    }
    SetTabs(tabs);
  }
  m_tabCtrl.SubclassDlgItem(kTabId, this);
  m_listChosen.SubclassDlgItem(kChosenListId, this);
  m_listAvailable.SubclassDlgItem(kAvailableListId, this);
  for (std::size_t i = 0; i < m_tabs.size(); ++i) m_tabCtrl.InsertItem(int(i), m_tabs[i].name);
  // The lists lie over the tab control's page (they stay the dialog's children so that their
  // notices reach it).
  for (CListCtrl* list : {&m_listChosen, &m_listAvailable}) {
    // A list in report view shows its items in columns, so it needs this one even though the
    // header is hidden.
    list->InsertColumn(0, u"", LVCFMT_LEFT, 100);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  // Has to come before the lists are filled, or a chosen column would be offered a second time.
  for (Tab& tab : m_tabs) RemoveChosenFromAll(tab);

  m_tabCtrl.SetCurSel(m_nCurTab);
  // For a tab index out of range the name falls back to the first tab; the lists are filled for a
  // valid index only.
  const int shown = m_nCurTab >= 0 && m_nCurTab < int(m_tabs.size()) ? m_nCurTab : 0;
  if (!m_tabs.empty()) m_strSetName = m_tabs[std::size_t(shown)].name;
  SetDlgItemText(kNameEditId, m_strSetName);
  if (m_nCurTab >= 0 && m_nCurTab < int(m_tabs.size())) {
    FillList(m_listAvailable, m_tabs[std::size_t(m_nCurTab)].available);
    FillList(m_listChosen, m_tabs[std::size_t(m_nCurTab)].chosen);
  }

  for (UINT id : {kNameLabelId, kChosenLabelId, kAvailableLabelId, kAddId, kDeleteId, kUpId, kDownId, UINT(IDOK),
                  UINT(IDCANCEL)})
    if (CWnd* control = GetDlgItem(int(id))) control->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // English labels end in an ASCII colon, the Chinese ones in the full-width one.
  const CString colon = GetCurrentLanguage() == 2 ? u":" : u"：";
  SetDlgItemText(kNameLabelId, LoadLangString(4005) + colon);
  SetDlgItemText(kChosenLabelId, LoadLangString(4006) + colon);
  SetDlgItemText(kAvailableLabelId, LoadLangString(4007) + colon);
  SetDlgItemText(kAddId, LoadLangString(4035) + u" <-");
  SetDlgItemText(kDeleteId, LoadLangString(4036) + u" ->");
  SetDlgItemText(kUpId, LoadLangString(4037));
  SetDlgItemText(kDownId, LoadLangString(4038));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  SetWindowText(LoadLangString(4000));
  return TRUE;
}

void CEditColumn::FillList(CListCtrl& list, const std::vector<CString>& names) {
  list.DeleteAllItems();
  // Inserting at the current count appends, so the rows keep the order of the names.
  for (const CString& name : names) list.InsertItem(list.GetItemCount(), name);
}

// Needed after every change to the controls: ShowTab refills them from the arrays and SaveColumns
// reads the arrays, so a change not copied here would be lost.
void CEditColumn::CopyListsToArrays() {
  if (m_nCurTab < 0 || m_nCurTab >= int(m_tabs.size())) return;
  Tab& tab = m_tabs[std::size_t(m_nCurTab)];
  auto copy = [](const CListCtrl& list, std::vector<CString>& out) {
    out.clear();
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0));
  };
  copy(m_listChosen, tab.chosen);
  copy(m_listAvailable, tab.available);
}

// The rows come out in ascending order, which the callers rely on: front() is the topmost one, and
// MoveSelection reverses the list to delete from the bottom.
std::vector<int> CEditColumn::Selected(const CListCtrl& list) const {
  std::vector<int> rows;
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
  return rows;
}

// ---------------------------------------------------------------------------------------------
// Moving columns

bool CEditColumn::MoveSelection(bool fromAvailable, bool check, std::vector<CString>* moved) {
  CListCtrl& source = fromAvailable ? m_listAvailable : m_listChosen;
  std::vector<int> rows = Selected(source);
  // The check runs over the whole selection before the first deletion, so a refusal leaves both
  // lists as they were.
  if (check)
    for (int row : rows)
      if (IsLots(source.GetItemText(row, 0))) return false;
  // The chosen list keeps its first row when every row is selected.
  if (!fromAvailable && !rows.empty() && int(rows.size()) == source.GetItemCount()) rows.erase(rows.begin());
  // From the bottom up, so that a deletion does not shift the rows still to come: with 2 and 5
  // selected, 5 goes first and 2 is still row 2.
  std::reverse(rows.begin(), rows.end());
  std::vector<CString> names;
  for (int row : rows) {
    if (!fromAvailable && source.GetItemCount() <= 1) break;
    names.push_back(source.GetItemText(row, 0));
    source.DeleteItem(row);
  }
  // The names were gathered from the bottom up; reversing them restores the order they had in the
  // list.
  moved->assign(names.rbegin(), names.rend());
  return true;
}

void CEditColumn::MoveToOtherList(bool fromAvailable) {
  std::vector<CString> moved;
  if (!MoveSelection(fromAvailable, true, &moved)) {
    ShowMessageBox(LanguageText(u"手数不允许编辑", u"手數不允許編輯", u"The lots column cannot be edited"), 0, m_hWnd);
    return;
  }
  CListCtrl& target = fromAvailable ? m_listChosen : m_listAvailable;
  for (const CString& name : moved) target.InsertItem(target.GetItemCount(), name);
  // After a refusal this is not reached, as the lists have not changed then.
  CopyListsToArrays();
}

void CEditColumn::OnAdd() { MoveToOtherList(true); }

void CEditColumn::OnDelete() { MoveToOtherList(false); }

// Puts scattered rows back as one block: moving rows 5 and 8 up asks for row 4 and leaves them at
// 4 and 5. If every row is selected, MoveSelection keeps the first one, and moving down puts the
// others back at 1, where they were.
void CEditColumn::ReinsertChosenSelection(int at) {
  std::vector<CString> moved;
  MoveSelection(false, false, &moved);
  // The position was worked out before the rows were taken out and can lie past the end now: with
  // 6 rows and 3 to 5 selected, moving down asks for 4, but 3 rows are left, so the block goes in
  // at 3.
  at = std::min(at, m_listChosen.GetItemCount());
  for (const CString& name : moved) {
    const int row = m_listChosen.InsertItem(at++, name);
    // Selected again, so that repeated clicks on a button keep moving the same columns.
    m_listChosen.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  CopyListsToArrays();
}

void CEditColumn::OnMoveUp() {
  const std::vector<int> rows = Selected(m_listChosen);
  if (rows.empty() || rows.front() < kFixedRows) return;
  ReinsertChosenSelection(rows.front() - 1);
}

void CEditColumn::OnMoveDown() {
  const std::vector<int> rows = Selected(m_listChosen);
  // The topmost selected row is the last one only when it is selected alone, and then it has
  // nowhere to go.
  if (rows.empty() || rows.front() == m_listChosen.GetItemCount() - 1) return;
  ReinsertChosenSelection(rows.front() + 1);
}

// ---------------------------------------------------------------------------------------------
// Tabs, clicks, keys, colours

void CEditColumn::ShowTab(int tab) {
  m_listChosen.DeleteAllItems();
  m_nCurTab = tab;
  if (tab < 0 || tab >= int(m_tabs.size())) return;
  // The tab being left needs no saving here, since each move has already copied the lists into its
  // arrays.
  FillList(m_listAvailable, m_tabs[std::size_t(tab)].available);
  FillList(m_listChosen, m_tabs[std::size_t(tab)].chosen);
  m_strSetName = m_tabs[std::size_t(tab)].name;
  SetDlgItemText(kNameEditId, m_strSetName);
}

void CEditColumn::OnTabChange() { ShowTab(m_tabCtrl.GetCurSel()); }

void CEditColumn::EnableMoveButtons(BOOL enable) {
  for (UINT id : {kAddId, kDeleteId, kUpId, kDownId})
    if (CWnd* button = GetDlgItem(int(id))) button->EnableWindow(enable);
}

bool CEditColumn::ChosenSelectionHasLots() const {
  for (int row : Selected(m_listChosen))
    if (IsLots(m_listChosen.GetItemText(row, 0))) return true;
  return false;
}

void CEditColumn::OnChosenClick() {
  // These rows are recognised by their text, so the lock works as long as both strings match the
  // column titles in the list.
  const CString code = LoadLangString(300), name = LoadLangString(308);
  bool locked = ChosenSelectionHasLots();
  for (int row : Selected(m_listChosen)) {
    const CString text = m_listChosen.GetItemText(row, 0);
    locked = locked || text == code || text == name;
  }
  // One locked row in the selection disables all four buttons, whatever else is selected with it.
  EnableMoveButtons(!locked);
}

void CEditColumn::OnAvailableClick() { EnableMoveButtons(!ChosenSelectionHasLots()); }

BOOL CEditColumn::PreTranslateMessage(MSG* msg) {
  // Enter never closes the editor.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CEditColumn::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kAddId: OnAdd(); return TRUE;
    case kDeleteId: OnDelete(); return TRUE;
    case kUpId: OnMoveUp(); return TRUE;
    case kDownId: OnMoveDown(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CEditColumn::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTabId && hdr->code == TCN_SELCHANGE) {
    OnTabChange();
  } else if (hdr && hdr->code == UINT(NM_CLICK) && hdr->idFrom == kChosenListId) {
    OnChosenClick();
  } else if (hdr && hdr->code == UINT(NM_CLICK) && hdr->idFrom == kAvailableListId) {
    OnAvailableClick();
  } else {
    // Other notices go to the base class, which then sets the result itself.
    return CDialog::OnNotify(wParam, lParam, result);
  }
  *result = 0;
  return TRUE;
}

HBRUSH CEditColumn::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  const int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (ctlColor != CTLCOLOR_STATIC || (id != int(kNameLabelId) && id != int(kChosenLabelId) && id != int(kAvailableLabelId)))
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
  if (dc) dc->SetBkMode(TRANSPARENT);
  // Built anew on each call, so a change of style shows at the next painting. It is a member
  // because the caller uses the returned handle after this function ends.
  m_labelBrush.DeleteObject();
  m_labelBrush.CreateSolidBrush(CConfig::GetInstance()->GetStyle() == kLabelBrushStyle ? kLabelBrush : RGB(255, 255, 255));
  return m_labelBrush;
}
