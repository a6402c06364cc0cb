/*
 * Edits watch-list blocks on in-memory copies, one per block name, and writes the copies to the
 * store in a single pass at commit. Set-up copies the blocks, fills combos and lists, and then
 * registers the window with the store. Adding, removing and moving change the current block's copy
 * first, and the list is rebuilt from it, so a list row and its copy index stay equal. Creating,
 * deleting and renaming go straight to the store, whose change notice arrives in OnWndMsg and
 * rebuilds the block rows. The current block is found by its combo position, so the combo must
 * keep the store's name order.
 */
#include "marketdata/dialogs/EditBlockStock.h"

#include <algorithm>
#include <array>
#include <optional>

#include "controls/ShowMessageBox.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

// Ids for LoadLangString; the texts are read when needed, so they follow the interface language.
constexpr UINT kEditBlockTextCaption = 50115;
constexpr UINT kEditBlockTextBlockName = 124;
constexpr UINT kEditBlockTextCustom = 50028;
constexpr UINT kEditBlockTextHeld = 50027;
constexpr UINT kEditBlockTextCodeColumn = 50106;
constexpr UINT kEditBlockTextNameColumn = 50107;
// The text under this id is itself a format string and takes kMaxProducts as its argument.
constexpr UINT kEditBlockTextFull = 50204;
// The two halves of one message: AddRows sets the first before the limit and the second after it.
constexpr UINT kEditBlockTextBecameFull = 33640;
constexpr UINT kEditBlockTextBecameFullTail = 33641;
constexpr UINT kEditBlockTextSixBlocks = 50031;
constexpr UINT kEditBlockTextDeleteQuestion = 50036;
constexpr UINT kEditBlockTextDeleteCaption = 50037;
// 0x401 is WM_USER + 1. The kind of change travels in wParam, and OnWndMsg acts on just one kind.
constexpr UINT kEditBlockStoreNotice = 0x401;
constexpr int kEditBlockQuestionStyle = 1;
// OnDeleteBlock goes on with this answer alone; any other return value leaves the block as it is.
constexpr int kEditBlockYes = 1;

using EditBlockD = CEditBlockStock;

// Builds the layout in dialog units. The Chinese captions are start values: OnInitDialog puts the
// language texts over them, so a new control with a caption needs a line there too.
DialogTemplate EditBlockTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 397, 272};
  t.caption = u"自选股设置";
  t.fontPoints = 9;
  // LVS_SHOWSELALWAYS keeps the selected rows marked after the focus moves to a button such as Add
  // or Up; without it the user could not see what the button will act on.
  const DWORD list = WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
  // Plain push buttons throughout, so the template names no default button for Enter.
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  t.Add(u"Static", u"自选名称：", EditBlockD::kBlockComboLabelId, 7, 9, 50, 8, SS_LEFT);
  t.Add(u"ComboBox", u"", EditBlockD::kBlockComboId, 58, 7, 92, 120, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
  t.Add(u"Button", u"新增", EditBlockD::kNewBlockId, 156, 6, 36, 14, button);
  t.Add(u"Button", u"删除", EditBlockD::kDeleteBlockId, 196, 6, 36, 14, button);
  t.Add(u"Button", u"重命名", EditBlockD::kRenameBlockId, 236, 6, 40, 14, button);
  t.Add(u"Static", u"板块名称：", EditBlockD::kBlockNameLabelId, 7, 28, 50, 8, SS_LEFT);
  // Read-only and without a tab stop: it shows m_strBlockName and takes no typing.
  t.Add(u"Edit", u"", EditBlockD::kBlockNameEditId, 58, 26, 92, 13, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY);
  t.Add(u"Static", u"可选板块：", EditBlockD::kCategoryLabelId, 226, 28, 46, 8, SS_LEFT);
  t.Add(u"ComboBox", u"", EditBlockD::kCategoryComboId, 274, 26, 116, 150, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
  t.Add(u"Static", u"代码查找：", EditBlockD::kSearchLabelId, 226, 46, 46, 8, SS_LEFT);
  t.Add(u"Edit", u"", EditBlockD::kSearchEditId, 274, 44, 116, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Static", u"已选品种(最大50只)", EditBlockD::kBlockListLabelId, 7, 63, 150, 8, SS_LEFT);
  t.Add(u"Static", u"可选品种", EditBlockD::kAvailableLabelId, 226, 63, 150, 8, SS_LEFT);
  t.Add(u"SysListView32", u"", EditBlockD::kBlockListId, 7, 74, 150, 150, list);
  t.Add(u"SysListView32", u"", EditBlockD::kAvailableListId, 226, 74, 164, 150, list);
  t.Add(u"Button", u"添加 <-", EditBlockD::kAddId, 162, 80, 58, 14, button);
  t.Add(u"Button", u"全选 <-", EditBlockD::kAddAllId, 162, 99, 58, 14, button);
  t.Add(u"Button", u"删除 ->", EditBlockD::kRemoveId, 162, 118, 58, 14, button);
  t.Add(u"Button", u"全删 ->", EditBlockD::kRemoveAllId, 162, 137, 58, 14, button);
  t.Add(u"Button", u"上移", EditBlockD::kUpId, 162, 162, 58, 14, button);
  t.Add(u"Button", u"下移", EditBlockD::kDownId, 162, 179, 58, 14, button);
  t.Add(u"Button", u"移至顶", EditBlockD::kTopId, 162, 196, 58, 14, button);
  t.Add(u"Button", u"移至尾", EditBlockD::kEndId, 162, 213, 58, 14, button);
  t.Add(u"Button", u"上一页", EditBlockD::kPrevPageId, 226, 228, 40, 14, button);
  t.Add(u"Button", u"下一页", EditBlockD::kNextPageId, 270, 228, 40, 14, button);
  t.Add(u"Static", u"提示：按住Shift的同时可连续多选品种；按住Ctrl的同时可不连续多选品种。", EditBlockD::kHintId, 7,
        230, 210, 18, SS_LEFT);
  t.Add(u"Button", u"确定", EditBlockD::kCommitId, 290, 252, 46, 14, button);
  t.Add(u"Button", u"取消", EditBlockD::kCancelId, 344, 252, 46, 14, button);
  return t;
}

// May be null, like the dictionary below; each user tests the pointer before using it.
CZiXuan* EditBlockStore() { return CData::GetInstance()->GetZiXuan(); }
CDict* EditBlockDict() { return CData::GetInstance()->GetDict(); }

// Reads the names afresh on each call, so a change in the store shows at once. Without a store the
// list is empty. The order is the one the block combo's rows stand for.
std::vector<CString> EditBlockNames() {
  std::vector<CString> names;
  if (CZiXuan* store = EditBlockStore()) store->GetBlockNames(&names);
  return names;
}

// Each category row's codes, fetched the first time the row is shown.
std::array<std::optional<std::vector<int>>, CEditBlockStock::kCategoryRows>& EditBlockCategoryCache() {
  // An empty optional means not fetched yet; a present but empty vector means fetched without
  // codes, and is not fetched again. The static outlives the dialog, so a second opening reuses
  // the lists.
  static std::array<std::optional<std::vector<int>>, CEditBlockStock::kCategoryRows> cache;
  return cache;
}

// Compares the code ids only; the code text and name of an entry play no part.
bool EditBlockHolds(const std::vector<CodeDictItem>& copy, int code) {
  return std::any_of(copy.begin(), copy.end(), [code](const CodeDictItem& e) { return e.nCodeId == code; });
}

}  // namespace

// The row order is shared three ways: combo row, index into this table and index into the category
// cache. Row 2, for example, shows text 33981 and asks for key 0x10309. A new row needs
// kCategoryRows raised, which sizes the cache as well.
const CEditBlockStock::CategoryRow CEditBlockStock::kCategories[kCategoryRows] = {
    {33979, 0x10301}, {33980, 0x10302}, {33981, 0x10309}, {33982, 0x10307}, {33983, 0x10308}, {33984, 0x10305},
    {33985, 0x10306}, {33986, 0x10303}, {33987, 0x10304}, {33988, 0x20302}, {33989, 0x20301}, {33990, 0x30301}};

// Sets each row back to not fetched rather than to an empty list, so the next ShowCategory asks
// for the codes again.
void CEditBlockStock::ForgetCategoryCache() {
  for (auto& row : EditBlockCategoryCache()) row.reset();
}

// The template must be registered under its id before DoModal creates the window from it.
CEditBlockStock::CEditBlockStock(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, EditBlockTemplate);
}

// The working copies live in this local editor, so they are gone when it returns. The result is
// IDOK after OnCommit and IDCANCEL after the cancel button.
INT_PTR RunWatchBlockEditor(CWnd* owner) {
  CEditBlockStock editor(owner);
  return editor.DoModal();
}

// ---------------------------------------------------------------- set-up

BOOL CEditBlockStock::OnInitDialog() {
  CDialog::OnInitDialog();
  // The members are bound to their controls first: the columns and rows below go through them, and
  // CurrentBlock answers empty while the block combo has no window.
  m_comboBlock.SubclassDlgItem(kBlockComboId, this);
  m_comboCategory.SubclassDlgItem(kCategoryComboId, this);
  m_listAvailable.SubclassDlgItem(kAvailableListId, this);
  m_listBlock.SubclassDlgItem(kBlockListId, this);
  for (CListCtrl* list : {&m_listAvailable, &m_listBlock}) {
    list->InsertColumn(0, LoadLangString(kEditBlockTextCodeColumn), LVCFMT_LEFT, 80);
    list->InsertColumn(1, LoadLangString(kEditBlockTextNameColumn), LVCFMT_LEFT, 120);
    // Adds to the present extended style instead of replacing it, so bits already set survive.
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  }

  FillBlockCombo(true);
  // A copy is made for each block up front, not only for the one shown, so switching blocks keeps
  // the edits made in each.
  for (const CString& name : EditBlockNames()) {
    std::vector<CodeDictItem>& copy = m_workingCopies[name];
    copy.clear();
    GetBlockProducts(name, &copy);
  }
  m_comboBlock.SetCurSel(0);

  EnableControl(kPrevPageId, false);
  m_strBlockName = LoadLangString(kEditBlockTextBlockName);
  SetDlgItemText(int(kBlockNameEditId), m_strBlockName);

  m_comboCategory.ResetContent();
  for (const CategoryRow& row : kCategories) m_comboCategory.AddString(LoadLangString(row.textId));
  m_comboCategory.SetCurSel(0);
  m_nCategory = 0;

  // Setting a combo row from code sends no CBN_SELCHANGE, so the first button states and lists are
  // made by direct calls. The copies and both combo rows must be in place by now.
  OnBlockChanged();
  ShowBlockProducts();
  ShowCategory();

  // The arrows are added here because the language texts hold the words alone.
  SetDlgItemText(int(kUpId), LoadLangString(4037));
  SetDlgItemText(int(kDownId), LoadLangString(4038));
  SetDlgItemText(int(kAddId), LoadLangString(4035) + u"<-");
  SetDlgItemText(int(kRemoveId), LoadLangString(4036) + u"->");
  SetDlgItemText(int(kAddAllId), LoadLangString(4995) + u"<-");
  SetDlgItemText(int(kRemoveAllId), LoadLangString(4996) + u"->");
  SetDlgItemText(int(kBlockNameLabelId), LoadLangString(4997));
  SetDlgItemText(int(kSearchLabelId), LoadLangString(4998));
  SetDlgItemText(int(kPrevPageId), LoadLangString(33547));
  SetDlgItemText(int(kNextPageId), LoadLangString(33548));
  SetDlgItemText(int(kTopId), LoadLangString(50108));
  SetDlgItemText(int(kEndId), LoadLangString(50109));
  SetDlgItemText(int(kBlockComboLabelId), LoadLangString(50110));
  SetDlgItemText(int(kCategoryLabelId), LoadLangString(50111));
  SetDlgItemText(int(kBlockListLabelId), LoadLangString(50112));
  SetDlgItemText(int(kAvailableLabelId), LoadLangString(50113));
  SetDlgItemText(int(kHintId), LoadLangString(50114));
  SetWindowText(LoadLangString(kEditBlockTextCaption));
  // The block buttons and the dialog's own buttons in the interface language too.
  SetDlgItemText(int(kNewBlockId), LanguageText(u"新增", u"新增", u"New"));
  SetDlgItemText(int(kDeleteBlockId), LoadLangString(50104));
  SetDlgItemText(int(kRenameBlockId), LanguageText(u"重命名", u"重新命名", u"Rename"));
  SetDlgItemText(int(kCommitId), LoadLangString(4649));
  SetDlgItemText(int(kCancelId), LoadLangString(50118));

  // Registered last: a notice leads to OnBlocksChanged, which needs the combo bound and the copies
  // made.
  if (CZiXuan* store = EditBlockStore()) store->AddWnd(m_hWnd);
  return TRUE;
}

// Adds one row per store name, in store order. A built-in block may show a translated text that
// differs from its store name, which is why lookups go by row and never by text. The reset drops
// the selection, so the caller has to set a row afterwards.
void CEditBlockStock::FillBlockCombo(bool builtInTexts) {
  m_comboBlock.ResetContent();
  for (const CString& name : EditBlockNames()) {
    CString text = name;
    if (builtInTexts && name == kCustomBlockName) text = LoadLangString(kEditBlockTextCustom);
    if (builtInTexts && name == kHeldBlockName) text = LoadLangString(kEditBlockTextHeld);
    // The combo has no CBS_SORT style; sorting would break the match between row and store
    // position.
    m_comboBlock.AddString(text);
  }
}

void CEditBlockStock::MakeMissingCopies() {
  // Looks the name up before the map's operator[] can create it, so a copy that holds unsaved
  // edits is never loaded over.
  for (const CString& name : EditBlockNames())
    if (m_workingCopies.find(name) == m_workingCopies.end()) GetBlockProducts(name, &m_workingCopies[name]);
}

// An id without a control is passed over.
void CEditBlockStock::EnableControl(UINT id, bool enable) {
  if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(enable);
}

// ---------------------------------------------------------------- lists

CString CEditBlockStock::CurrentBlock() const {
  const int row = m_comboBlock.m_hWnd ? m_comboBlock.GetCurSel() : -1;
  const std::vector<CString> names = EditBlockNames();
  // The row is checked against the names as they are now, since the store may have changed after
  // the combo was filled; a row past the end gives an empty name.
  return row >= 0 && row < int(names.size()) ? names[std::size_t(row)] : CString();
}

// Null when no block is selected or it has no copy. The pointer leads into a std::map, so it stays
// good while other blocks are added, but not once this block's entry is erased.
std::vector<CodeDictItem>* CEditBlockStock::CurrentCopy() {
  const CString block = CurrentBlock();
  if (block.IsEmpty()) return nullptr;
  auto it = m_workingCopies.find(block);
  return it == m_workingCopies.end() ? nullptr : &it->second;
}

void CEditBlockStock::AddListRow(CListCtrl& list, const CodeDictItem& item) {
  const int row = list.InsertItem(list.GetItemCount(), item.strCode);
  list.SetItemText(row, 1, item.strName);
  // Going through uint32 keeps a negative id from being widened to 64 bits. An id of -1 is stored
  // as 0xFFFFFFFF, and the readers' int(uint32) cast gives -1 again.
  list.SetItemData(row, DWORD_PTR(std::uint32_t(item.nCodeId)));
}

// Rows come in ascending order, because the search starts before row 0 and moves on from each hit;
// front() is therefore the topmost selected row.
std::vector<int> CEditBlockStock::SelectedRows(const CListCtrl& list) const {
  std::vector<int> rows;
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
  return rows;
}

// Rebuilds the whole list from the copy, which drops the selection; the move commands select their
// row again afterwards.
void CEditBlockStock::ShowBlockProducts() {
  m_listBlock.DeleteAllItems();
  if (const std::vector<CodeDictItem>* copy = CurrentCopy())
    for (const CodeDictItem& item : *copy) AddListRow(m_listBlock, item);
}

void CEditBlockStock::ShowCategory() {
  m_listAvailable.DeleteAllItems();
  // GetCurSel gives -1 when no row is selected; that leaves the list empty.
  if (m_nCategory < 0 || m_nCategory >= kCategoryRows) return;
  // A reference into the cache, so filling it below keeps the codes for later openings.
  std::optional<std::vector<int>>& codes = EditBlockCategoryCache()[std::size_t(m_nCategory)];
  if (!codes) {
    // Made present before the fetch, which marks the row as fetched even if the category has no
    // codes.
    codes.emplace();
    if (CFenLei* categories = CData::GetInstance()->GetFenLei())
      categories->GetCodes(kCategories[m_nCategory].key, &*codes);
  }
  CDict* dict = EditBlockDict();
  if (!dict) return;
  for (int code : *codes) {
    CodeDictItem item;
    // A code the dictionary does not know gets no row, so the list can be shorter than the
    // category.
    if (dict->GetOneDict(code, &item)) AddListRow(m_listAvailable, item);
  }
}

void CEditBlockStock::OnCategoryChanged() {
  // Stored before the search box is cleared: clearing an edit raises EN_CHANGE, and
  // OnSearchChanged may then show the category held in m_nCategory. The call below covers the case
  // where the box was already empty.
  m_nCategory = m_comboCategory.GetCurSel();
  SetDlgItemText(int(kSearchEditId), u"");
  ShowCategory();
}

void CEditBlockStock::OnSearchChanged() {
  CString text;
  GetDlgItemText(int(kSearchEditId), text);
  if (text.IsEmpty()) {
    // Empty after empty: the category is already on show, and rebuilding it would lose the
    // selected rows.
    if (text == m_strLastSearch) return;
    m_strLastSearch = text;
    ShowCategory();
    return;
  }
  m_strLastSearch = text;
  m_listAvailable.DeleteAllItems();
  // The search is not limited to the chosen category. The map gives one row per key, in key order.
  std::map<CString, CodeDictItem> found;
  if (CDict* dict = EditBlockDict()) dict->CollectItems(text, &found);
  for (const auto& [key, item] : found) AddListRow(m_listAvailable, item);
  // The first match is selected so that Enter in the search box adds it at once, through
  // PreTranslateMessage and OnAddSelected.
  if (m_listAvailable.GetItemCount() > 0) m_listAvailable.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EnableControl(kNextPageId, false);
  EnableControl(kPrevPageId, false);
}

void CEditBlockStock::OnBlockChanged() {
  const CString block = CurrentBlock();
  // CurrentBlock gives the store's name rather than the combo text, so these comparisons hold in
  // every interface language.
  const bool held = block == kHeldBlockName;
  for (UINT id : {kDeleteBlockId, kRenameBlockId, kRemoveId, kRemoveAllId, kAddId}) EnableControl(id, !held);
  // The custom block can be edited but neither deleted nor renamed.
  if (block == kCustomBlockName) {
    EnableControl(kDeleteBlockId, false);
    EnableControl(kRenameBlockId, false);
  }
  ShowBlockProducts();
}

// ---------------------------------------------------------------- editing the block's copy

bool CEditBlockStock::AddRows(const std::vector<int>& rows, bool* added) {
  // Without a current copy or a dictionary nothing is added, and the answer is false, as if no
  // limit had been met.
  std::vector<CodeDictItem>* copy = CurrentCopy();
  CDict* dict = EditBlockDict();
  if (!copy || !dict) return false;
  for (int row : rows) {
    const int code = int(std::uint32_t(m_listAvailable.GetItemData(row)));
    CodeDictItem item;
    // Unknown codes and products already held are skipped before the limit is tested, so they
    // never raise the message. With 49 products and selected rows A (held), B and C, A is skipped,
    // B becomes the 50th and C brings up the message.
    if (!dict->GetOneDict(code, &item) || EditBlockHolds(*copy, code)) continue;
    if (int(copy->size()) >= kMaxProducts) {
      ShowMessageBox(FormatString(u"%s%d,%s", LoadLangString(kEditBlockTextBecameFull), kMaxProducts,
                                  LoadLangString(kEditBlockTextBecameFullTail)),
                     0, m_hWnd);
      // Stops at the first product over the limit; those added before it stay, and *added tells
      // the caller to redraw.
      return true;
    }
    copy->push_back(item);
    *added = true;
  }
  return false;
}

void CEditBlockStock::OnAddSelected() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  if (!copy) return;
  // A block full from the start gets its own message here, before the selection is looked at.
  if (int(copy->size()) >= kMaxProducts) {
    ShowMessageBox(FormatString(LoadLangString(kEditBlockTextFull), kMaxProducts), 0, m_hWnd);
    return;
  }
  bool added = false;
  AddRows(SelectedRows(m_listAvailable), &added);
  // Without a change the block list is left alone, so its selection stays.
  if (added) ShowBlockProducts();
}

void CEditBlockStock::OnAddAll() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  if (!copy) return;
  if (int(copy->size()) >= kMaxProducts) {
    ShowMessageBox(FormatString(LoadLangString(kEditBlockTextFull), kMaxProducts), 0, m_hWnd);
    return;
  }
  // Takes the rows now in the available list: the category, or the matches while a search is
  // shown.
  std::vector<int> rows(std::size_t(m_listAvailable.GetItemCount()));
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = int(i);
  bool added = false;
  AddRows(rows, &added);
  ShowBlockProducts();
}

void CEditBlockStock::OnRemoveSelected() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  if (!copy) return;
  bool removed = false;
  // Codes are read from the list while only the copy shrinks, so the row numbers collected
  // beforehand stay right through the loop.
  for (int row : SelectedRows(m_listBlock)) {
    const int code = int(std::uint32_t(m_listBlock.GetItemData(row)));
    // The erase stands left of the ||: with removed on the left, a first success would
    // short-circuit and the later rows would not be erased.
    removed = std::erase_if(*copy, [code](const CodeDictItem& e) { return e.nCodeId == code; }) > 0 || removed;
  }
  if (removed) ShowBlockProducts();
}

void CEditBlockStock::OnRemoveAll() {
  m_listBlock.DeleteAllItems();
  // Empties the copy only; the store loses the products at commit.
  if (std::vector<CodeDictItem>* copy = CurrentCopy()) copy->clear();
  ShowBlockProducts();
}

// Sets focus along with selection, so the keyboard goes on from the moved row. Scrolling is asked
// for by the jumps to top and end, whose target may be out of view.
void CEditBlockStock::SelectBlockRow(int row, bool scroll) {
  m_listBlock.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (scroll) m_listBlock.EnsureVisible(row, FALSE);
}

// Of several selected rows, only the topmost moves; the other three move commands work the same
// way. Row 0 has nowhere to go and returns early.
void CEditBlockStock::OnMoveUp() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  const std::vector<int> rows = SelectedRows(m_listBlock);
  if (!copy || rows.empty() || rows.front() <= 0 || rows.front() >= int(copy->size())) return;
  const int r = rows.front();
  std::swap((*copy)[std::size_t(r)], (*copy)[std::size_t(r - 1)]);
  ShowBlockProducts();
  SelectBlockRow(r - 1, false);
}

void CEditBlockStock::OnMoveDown() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  const std::vector<int> rows = SelectedRows(m_listBlock);
  // With 5 products row 4 is the last: 4 + 1 >= 5 ends here, so r + 1 below is always a valid
  // index.
  if (!copy || rows.empty() || rows.front() + 1 >= int(copy->size())) return;
  const int r = rows.front();
  std::swap((*copy)[std::size_t(r)], (*copy)[std::size_t(r + 1)]);
  ShowBlockProducts();
  SelectBlockRow(r + 1, false);
}

void CEditBlockStock::OnMoveTop() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  const std::vector<int> rows = SelectedRows(m_listBlock);
  if (!copy || rows.empty() || rows.front() <= 0 || rows.front() >= int(copy->size())) return;
  const auto at = copy->begin() + rows.front();
  // The rotation lifts one entry to the front and keeps the order of those it passes: A B C D with
  // row 2 selected becomes C A B D.
  std::rotate(copy->begin(), at, at + 1);
  ShowBlockProducts();
  SelectBlockRow(0, true);
}

void CEditBlockStock::OnMoveEnd() {
  std::vector<CodeDictItem>* copy = CurrentCopy();
  const std::vector<int> rows = SelectedRows(m_listBlock);
  if (!copy || rows.empty() || rows.front() + 1 >= int(copy->size())) return;
  const auto at = copy->begin() + rows.front();
  // The mirror case: A B C D with row 1 selected becomes A C D B.
  std::rotate(at, at + 1, copy->end());
  ShowBlockProducts();
  SelectBlockRow(int(copy->size()) - 1, true);
}

// ---------------------------------------------------------------- blocks

void CEditBlockStock::OnNewBlock() {
  CZiXuan* store = EditBlockStore();
  if (!store) return;
  // The limit counts every name the store gives, built-in blocks included.
  if (EditBlockNames().size() >= std::size_t(CZiXuan::kMaxBlocks)) {
    ShowMessageBox(LoadLangString(kEditBlockTextSixBlocks), 0, m_hWnd);
    return;
  }
  CDlgEditBlockName dialog(this);
  dialog.m_nMode = CDlgEditBlockName::kModeNew;
  if (dialog.DoModal() != IDOK || dialog.GetName().IsEmpty()) return;
  // Set before the store call, because the store's notice may come in during it and
  // OnBlocksChanged reads this row. The selection stays on the block chosen before, not on the new
  // one.
  m_nRememberedRow = m_comboBlock.GetCurSel();
  store->AddBlock(dialog.GetName());
}

void CEditBlockStock::OnDeleteBlock() {
  CZiXuan* store = EditBlockStore();
  const CString block = CurrentBlock();
  if (!store || block.IsEmpty()) return;
  if (ShowMessageBoxEx(FormatString(LoadLangString(kEditBlockTextDeleteQuestion), block),
                       LoadLangString(kEditBlockTextDeleteCaption), kEditBlockQuestionStyle) != kEditBlockYes)
    return;
  // Picks the row above the deleted one: deleting row 3 selects row 2. Deleting row 0 gives -1,
  // which OnBlocksChanged turns into row 0.
  m_nRememberedRow = m_comboBlock.GetCurSel() - 1;
  store->DeleteBlock(block);
}

void CEditBlockStock::OnRenameBlock() {
  CZiXuan* store = EditBlockStore();
  const CString block = CurrentBlock();
  if (!store || block.IsEmpty()) return;
  CDlgEditBlockName dialog(this);
  dialog.m_nMode = CDlgEditBlockName::kModeRename;
  dialog.m_strOldName = block;
  if (dialog.DoModal() != IDOK) return;
  const CString name = dialog.GetName();
  // An unchanged name ends here without a store call, and the store is asked once more whether the
  // name is taken.
  if (name.IsEmpty() || name == block || store->HasBlock(name)) return;
  m_nRememberedRow = m_comboBlock.GetCurSel();
  // On failure the edits stay under the old name, where the block still is.
  if (store->RenameBlock(block, name) != kWatchDone) return;
  // The block's unsaved edits go with it to its new name.
  auto it = m_workingCopies.find(block);
  if (it != m_workingCopies.end()) {
    // Assigning replaces a copy that MakeMissingCopies may already have made for the new name.
    // Inserting into a std::map leaves the iterator to the old entry valid.
    m_workingCopies[name] = std::move(it->second);
    m_workingCopies.erase(block);
  }
}

void CEditBlockStock::OnBlocksChanged() {
  FillBlockCombo(false);
  // A new block needs its copy before it can be shown; copies already there keep their edits.
  MakeMissingCopies();
  const int rows = m_comboBlock.GetCount();
  // A remembered row outside the new row count falls back to the first block.
  m_comboBlock.SetCurSel(m_nRememberedRow >= 0 && m_nRememberedRow < rows ? m_nRememberedRow : 0);
  ShowBlockProducts();
}

// ---------------------------------------------------------------- commit

void CEditBlockStock::OnCommit() {
  // Without a store nothing is written and the editor stays open with its edits.
  CZiXuan* store = EditBlockStore();
  if (!store) return;
  // Goes by the store's names, so a copy left behind by a deleted block is never written.
  for (const CString& name : EditBlockNames()) {
    auto it = m_workingCopies.find(name);
    if (it == m_workingCopies.end()) continue;
    const std::vector<CodeDictItem>& copy = it->second;
    std::vector<CodeDictItem> current;
    // Compared with the store as it is now, not as it was on opening. If the store holds 1 2 3 and
    // the copy 3 4, the codes to remove are 1 and 2, and the order set is 3 4.
    GetBlockProducts(name, &current);
    m_removedCodes.clear();
    for (const CodeDictItem& item : current)
      if (!EditBlockHolds(copy, item.nCodeId)) m_removedCodes.push_back(item.nCodeId);
    // Every entry first, then the order, then the removals.
    std::vector<int> order;
    for (const CodeDictItem& item : copy) {
      store->AddCode(name, item.nCodeId);
      order.push_back(item.nCodeId);
    }
    // An emptied block has no order to set; the removals alone clear it.
    if (!order.empty()) store->SetCodes(name, order);
    for (int code : m_removedCodes) store->RemoveCode(name, code);
  }
  // Written once, after the last block, and before the dialog ends.
  store->WriteBlob();
  EndDialog(IDOK);
}

// ---------------------------------------------------------------- messages

BOOL CEditBlockStock::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // Enter in the search box adds; elsewhere it never closes the editor with its edits unsaved.
    CWnd* search = GetDlgItem(int(kSearchEditId));
    // IsChild covers the case where the key goes to a window inside the search control rather than
    // to the control itself.
    if (search && (msg->hwnd == search->m_hWnd || ::IsChild(search->m_hWnd, msg->hwnd))) OnAddSelected();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CEditBlockStock::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word is the control's id and the high word its notification code, which matters for
  // the combos and the search box, since they send more than one kind.
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kAddId: OnAddSelected(); return TRUE;
    case kAddAllId: OnAddAll(); return TRUE;
    case kRemoveId: OnRemoveSelected(); return TRUE;
    case kRemoveAllId: OnRemoveAll(); return TRUE;
    case kUpId: OnMoveUp(); return TRUE;
    case kDownId: OnMoveDown(); return TRUE;
    case kTopId: OnMoveTop(); return TRUE;
    case kEndId: OnMoveEnd(); return TRUE;
    case kNextPageId:
    case kPrevPageId: return TRUE;  // the available list always shows every row
    case kNewBlockId: OnNewBlock(); return TRUE;
    case kDeleteBlockId: OnDeleteBlock(); return TRUE;
    case kRenameBlockId: OnRenameBlock(); return TRUE;
    case kCommitId: OnCommit(); return TRUE;
    // Drops the working copies; blocks created, deleted or renamed meanwhile stay that way, as the
    // store already has them.
    case kCancelId: EndDialog(IDCANCEL); return TRUE;
    case kCategoryComboId:
      if (code == CBN_SELCHANGE) OnCategoryChanged();
      return TRUE;
    case kSearchEditId:
      if (code == EN_CHANGE) OnSearchChanged();
      return TRUE;
    case kBlockComboId:
      if (code == CBN_SELCHANGE) OnBlockChanged();
      return TRUE;
    case IDOK: return TRUE;  // no default button commits: only 2065 does
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CEditBlockStock::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == kEditBlockStoreNotice) {
    // Notices of other kinds are consumed here without effect.
    if (int(wParam) == kKindWatchBlocksChanged) OnBlocksChanged();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
