/*
 * Fills and edits the tree of formulas that the manager shows, either grouped by category or as a
 * flat list. LoadTree copies the registry's records under its lock and builds the rows from the
 * copies. A row holds no record pointer but a number into m_names, and GetSelection looks the
 * record up again by that name. New, modify and delete go through the editor or the registry first
 * and then adjust the affected row and the common sub-chart count. File import, file export and
 * the export dialog are reached through functions set from outside.
 */
#include "formula/dialogs/KlineTreeCtl.h"

#include <algorithm>

#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/ImageList.h"
#include "shell/app/StockDoc.h"

namespace {

// A static inside a function is built on first use, so a setter may run at any point of start-up.
// The exporter and the dialog opener below work the same way.
FormulaFileImporter& TreeImporter() {
  static FormulaFileImporter importer;
  return importer;
}
FormulaFileExporter& TreeExporter() {
  static FormulaFileExporter exporter;
  return exporter;
}
FormulaExportDialogOpener& TreeExportDialog() {
  static FormulaExportDialogOpener opener;
  return opener;
}

CString TreeText(UINT id) { return LoadTextRes(id); }

// What the tree shows of a formula, copied under the registry's lock.
struct TreeFormula {
  CString name, description, category;
  bool common = false, main = false, system = false;
};

}  // namespace

void SetFormulaFileImporter(FormulaFileImporter importer) { TreeImporter() = std::move(importer); }
void SetFormulaFileExporter(FormulaFileExporter exporter) { TreeExporter() = std::move(exporter); }
void SetFormulaExportDialogOpener(FormulaExportDialogOpener opener) { TreeExportDialog() = std::move(opener); }
// Without an importer set the answer is false, the same as for a failed import.
bool RunFormulaFileImporter(const CString& path, bool interactive) {
  return TreeImporter() ? TreeImporter()(path, interactive) : false;
}
bool RunFormulaFileExporter(const std::vector<CString>& names, const CString& path, bool withPassword,
                            const CString& password) {
  return TreeExporter() ? TreeExporter()(names, path, withPassword, password) : false;
}
void OpenFormulaExportDialog(CWnd* parent) {
  if (TreeExportDialog()) TreeExportDialog()(parent);
}

// ---------------------------------------------------------------- colour tree

void CKlineColorTreeCtrl::SetItemColor(HTREEITEM item, COLORREF colour) {
  m_styles[item].colour = colour;
  ApplyStyle(item);
}

void CKlineColorTreeCtrl::SetItemStyle(HTREEITEM item, const Color_Font& style) {
  m_styles[item] = style;
  ApplyStyle(item);
}

// The pointer leads into the style map, so it must not be kept past ForgetItem for that item.
const CKlineColorTreeCtrl::Color_Font* CKlineColorTreeCtrl::StyleOf(HTREEITEM item) const {
  auto it = m_styles.find(item);
  return it == m_styles.end() ? nullptr : &it->second;
}

void CKlineColorTreeCtrl::ForgetItem(HTREEITEM item) { m_styles.erase(item); }

void CKlineColorTreeCtrl::ApplyStyle(HTREEITEM item) {
  const Color_Font* style = StyleOf(item);
  if (!style) return;
  const int weight = style->font.lfFaceName[0] ? int(style->font.lfWeight) : 0;
  SetItemLook(item, style->colour == COLORREF(-1) ? CLR_INVALID : style->colour, weight);
}

// ---------------------------------------------------------------- formula tree

CString CKlineTreeCtl::LabelOf(const CFormularContent& f, int listType) {
  CString label = listType == 0 ? f.name + u" " + f.description : f.name + u" (" + f.category + u") " + f.description;
  if (f.isCommon == 1) label += u"（" + TreeText(4050) + u"）";
  return label;
}

// Returns the position plus one: the first name gets 1 and sits at m_names[0]. Zero stays free to
// mark category nodes. A renamed row takes a new number and the old entry remains until ReloadAll
// clears the list.
DWORD_PTR CKlineTreeCtl::DataFor(const CString& name) {
  m_names.push_back(name);
  return DWORD_PTR(m_names.size());
}

CString CKlineTreeCtl::NameOf(HTREEITEM item) const {
  if (!item) return CString();
  const DWORD_PTR data = GetItemData(item);
  return data > 0 && data <= m_names.size() ? m_names[data - 1] : CString();
}

// Appends the rows and counts the common sub-chart formulas anew; it does not clear the tree,
// which is the task of ReloadAll. The kind is just remembered for the next reload and does not
// filter the records.
void CKlineTreeCtl::LoadTree(int kind, bool expand, int listType) {
  m_nCommonSubChartCount = 0;
  m_nListType = listType;
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (std::find(m_kinds.begin(), m_kinds.end(), kind) == m_kinds.end()) m_kinds.push_back(kind);
  SetImageList(&GetDocImageList(), TVSIL_NORMAL);
  if (CFont* font = GetFont()) font->GetLogFont(&m_itemFont);
  // Three characters are copied: the two of the name and the terminating zero.
  if (!m_itemFont.lfFaceName[0]) std::char_traits<WCHAR>::copy(m_itemFont.lfFaceName, u"宋体", 3);
  m_itemFont.lfWeight = 400;
  std::vector<CString>& groups = GetFormulaGroupList(0);
  // At least one group has to exist, because a formula of unknown category falls back to the last
  // node.
  if (groups.empty()) AddFormulaGroupName(TreeText(4660), 0);
  // The tree stays empty without a registry, but the kind is already noted, so a later ReloadAll
  // can fill it.
  if (!registry) return;

  // The registry's records, copied under its lock, one per name in ordinal name order.
  std::vector<TreeFormula> formulas;
  {
    // The lock covers the copying alone; inserting rows sends window messages and runs without it.
    CScopedLock lock(registry->Lock());
    for (int i = 0; i < registry->GetFormulaCount(); ++i) {
      CFormularContent* f = registry->GetFormulaAt(i);
      if (!f) continue;
      // This writes into the registered record, not the copy, so the default category stays with
      // the formula.
      if (listType == 0 && f->category.IsEmpty()) f->category = TreeText(4660);
      formulas.push_back({f->name, f->description, f->category, f->isCommon == 1, f->onMainChart != 0, f->isSystem != 0});
    }
  }
  // The stable sort keeps equal names in registry order, so the first registered one survives the
  // removal of duplicates: B, A1, A2, where both A records share a name, becomes A1, B.
  std::stable_sort(formulas.begin(), formulas.end(),
                   [](const TreeFormula& a, const TreeFormula& b) { return a.name.Str() < b.name.Str(); });
  formulas.erase(std::unique(formulas.begin(), formulas.end(),
                             [](const TreeFormula& a, const TreeFormula& b) { return a.name == b.name; }),
                 formulas.end());

  // Puts the copied fields into a temporary record so that LabelOf can be used. The name is added
  // to m_names after the insertion succeeded, so a failed row takes up no number.
  auto insert = [&](const TreeFormula& f, HTREEITEM parent, int type) {
    CFormularContent shown;
    shown.name = f.name;
    shown.description = f.description;
    shown.category = f.category;
    shown.isCommon = f.common ? 1 : 0;
    HTREEITEM item = InsertItem(LabelOf(shown, type), kFormulaImage, kFormulaImage, parent, TVI_LAST);
    if (!item) return;
    SetItemStyle(item, {f.common ? kCommonColour : 0, m_itemFont});
    SetItemData(item, DataFor(f.name));
  };
  if (listType == 0) {
    std::vector<HTREEITEM> nodes;
    for (const CString& group : groups) {
      HTREEITEM node = InsertItem(group, kCategoryImage, kCategoryImage, TVI_ROOT, TVI_LAST);
      SetItemStyle(node, {kCategoryColour, m_itemFont});
      SetItemData(node, 0);
      nodes.push_back(node);
    }
    for (const TreeFormula& f : formulas) {
      // Starts from the last group and is replaced by the first matching one. With three groups an
      // unknown category ends up at index 2.
      std::size_t at = nodes.size() - 1;
      for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g] == f.category) {
          at = g;
          break;
        }
      insert(f, nodes[at], 0);
      if (!f.main && f.common) ++m_nCommonSubChartCount;
    }
    if (expand)
      for (HTREEITEM node : nodes) Expand(node, TVE_EXPAND);
    return;
  }
  for (const TreeFormula& f : formulas) {
    // Counted before the filter, so the total is the same whichever list is shown. Type 2 then
    // drops formulas that are not common and type 3 drops system ones.
    if (!f.main && f.common) ++m_nCommonSubChartCount;
    if ((listType == 2 && !f.common) || (listType == 3 && f.system)) continue;
    insert(f, TVI_ROOT, listType);
  }
}

// The rows go before the styles and names they refer to. The kinds are copied because LoadTree can
// append to m_kinds while the loop runs.
void CKlineTreeCtl::ReloadAll(int listType) {
  DeleteAllItems();
  ForgetAllItems();
  m_names.clear();
  const std::vector<int> kinds = m_kinds;
  for (int kind : kinds) LoadTree(kind, false, listType);
  if (HTREEITEM first = GetRootItem()) SelectItem(first);
}

// Sets itemKind to 0 for a category node and to -1 for a formula or no selection. An empty
// category has no children, but its data of 0 gives an empty name and so also null. The lock is
// released on return, so look the record up again after a message loop has run, as DeleteFormula
// does.
CFormularContent* CKlineTreeCtl::GetSelection(int* itemKind) const {
  HTREEITEM item = GetSelectedItem();
  if (itemKind) *itemKind = item && GetItemData(item) == 0 ? 0 : -1;
  if (!item || ItemHasChildren(item)) return nullptr;
  const CString name = NameOf(item);
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (name.IsEmpty() || !registry) return nullptr;
  CScopedLock lock(registry->Lock());
  return registry->FindFormula(name);
}

void CKlineTreeCtl::SetFormulaItem(HTREEITEM item, const CFormularContent& f) {
  SetItemText(item, LabelOf(f, LabelType()));
  SetItemColor(item, f.isCommon == 1 ? kCommonColour : 0);
  // Editing may have changed the name, so the row gets a new number; the old one would still lead
  // to the former name.
  SetItemData(item, DataFor(f.name));
}

// A tree control does not move its selection on a right click, so the item under the cursor is
// selected here. A click on empty space leaves the selection alone.
void CKlineTreeCtl::OnRClick() {
  POINT at{};
  ::GetCursorPos(&at);
  ScreenToClient(&at);
  if (HTREEITEM item = HitTest(CPoint(at))) SelectItem(item);
}

void CKlineTreeCtl::SortItems(HTREEITEM parent) { SortChildren(parent ? parent : TVI_ROOT); }

// Returns the edited or new record, or null when the password prompt or the editor was not
// confirmed. A null formula opens the editor for a new one, with the given category as preset
// unless it is text 4927.
CFormularContent* CKlineTreeCtl::OpenFormulaEditor(CFormularContent* formula, const CString& name,
                                                   const CString& category) {
  if (formula && formula->hasPassword == 1) {
    CDialogGSGLMM prompt(GetParent());
    prompt.m_strExpected = formula->password;
    if (prompt.DoModal() != 1) return nullptr;
  }
  CKlineDlgEditIndecator editor(GetParent());
  editor.m_strEditName = formula ? name : CString();
  editor.m_nKind = 2;
  editor.m_nCommonSubChartCount = m_nCommonSubChartCount;
  editor.m_strCategoryPreset = formula ? formula->category : (category == TreeText(4927) ? CString() : category);
  const INT_PTR answer = editor.DoModal();
  // The editor may have changed the common flag, so its count replaces the tree's; the minimum of
  // four is checked against it later.
  m_nCommonSubChartCount = editor.m_nCommonSubChartCount;
  return answer == 1 ? editor.m_pFormula : nullptr;
}

// The preset category comes from the selected formula, from the selected category node, or else
// from text 4660. The editor's OK stores the record and tells the charts, so what remains here is
// adding the row.
bool CKlineTreeCtl::NewFormula() {
  HTREEITEM selected = GetSelectedItem();
  int kind = -1;
  CFormularContent* current = GetSelection(&kind);
  CString category = TreeText(4660);
  if (current) category = current->category;
  else if (selected && kind == 0) category = GetItemText(selected);
  CFormularContent* created = OpenFormulaEditor(nullptr, CString(), category);
  if (!created) return false;
  if (created->category.IsEmpty()) created->category = TreeText(4660);
  AddFormulaGroupName(created->category, 0);
  HTREEITEM parent = nullptr;
  // In a flat list the selected formula has no parent, so the row goes to the root with the long
  // label. Under a category it gets the short one.
  if (selected) parent = current ? GetParentItem(selected) : selected;
  const int type = parent ? 0 : 1;
  HTREEITEM item = InsertItem(LabelOf(*created, type), kFormulaImage, kFormulaImage, parent ? parent : TVI_ROOT, TVI_LAST);
  // The formula is already registered at this point, so a missing row still counts as success.
  if (!item) return true;
  SetItemStyle(item, {created->isCommon == 1 ? kCommonColour : 0, m_itemFont});
  SetItemData(item, DataFor(created->name));
  SortItems(parent);
  return true;
}

bool CKlineTreeCtl::ModifyFormula() {
  CFormularContent* current = GetSelection();
  if (!current || !current->lockedText.IsEmpty()) return false;
  CFormularContent* changed = OpenFormulaEditor(current, current->name, CString());
  if (!changed) return false;
  AddFormulaGroupName(changed->category, 0);
  HTREEITEM item = GetSelectedItem();
  if (!item) return false;
  SetFormulaItem(item, *changed);
  // Sorting is done under a category node; in a flat list the row keeps its place.
  if (HTREEITEM parent = GetParentItem(item)) SortItems(parent);
  return true;
}

// Returns 1 when the formula was removed, 2 for a system formula, which cannot be deleted, and 0
// when nothing was selected, the user declined or the removal failed.
int CKlineTreeCtl::DeleteFormula() {
  HTREEITEM item = GetSelectedItem();
  CFormularContent* f = GetSelection();
  if (!f) return 0;
  HWND owner = GetParent() ? GetParent()->m_hWnd : m_hWnd;
  if (f->isSystem == 1) {
    ShowMessageBox(TreeText(4724), 0, owner);
    return 2;
  }
  // Taken now because the record no longer exists when the count is lowered at the end.
  const bool commonSub = f->isCommon == 1 && f->onMainChart == 0;
  if (commonSub && m_nCommonSubChartCount <= 4) {
    ShowMessageBox(TreeText(4719), 0, owner);
    return 0;
  }
  if (ShowMessageBox(TreeText(4725), MB_YESNO, owner) != 1) return 0;
  // Looked up again: the question ran a message loop.
  const CString name = NameOf(item);
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  bool removed = false;
  if (registry) {
    // Finding and removing share one lock, so no other holder of it can change the registry in
    // between.
    CScopedLock lock(registry->Lock());
    CFormularContent* record = registry->FindFormula(name);
    removed = record && registry->RemoveFormula(record);
  }
  if (!removed) {
    ShowMessageBox(TreeText(4726), 0, owner);
    return 0;
  }
  ForgetItem(item);
  DeleteItem(item);
  if (commonSub) --m_nCommonSubChartCount;
  StoreFormulaSetChange();
  CConfig::GetInstance()->NotifyFormulaChanged();
  return 1;
}

// Gathers ticked formulas below an item. An unticked subgroup passes skip on to its whole subtree,
// so ticked formulas inside it are left out as well. Leaves with data 0 are empty categories and
// are ignored.
void CKlineTreeCtl::CollectUnder(HTREEITEM item, bool skip, std::vector<CString>& out) const {
  for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
    if (ItemHasChildren(child)) {
      CollectUnder(child, skip || !GetCheck(child), out);
      continue;
    }
    if (GetItemData(child) != 0 && !skip && GetCheck(child)) out.push_back(NameOf(child));
  }
}

std::vector<CString> CKlineTreeCtl::CollectCheckedFormulas() const {
  std::vector<CString> out;
  for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root))
    if (GetItemData(root) == 0) CollectUnder(root, false, out);
  return out;
}

// False means that nothing was ticked. Cancelling the file dialog returns true, so a caller can
// tell the two apart.
bool CKlineTreeCtl::ExportCheckedFormulas(bool withPassword, const CString& password) {
  const std::vector<CString> names = CollectCheckedFormulas();
  if (names.empty()) return false;
  CFileDialog dialog(FALSE, nullptr, u"*.xj", OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT, u"*.xj||",
                     GetParent());
  dialog.m_ofn.lpstrInitialDir = nullptr;
  const CString folder = GetAppDirectory();
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return true;
  CString path = dialog.GetPathName();
  // A path without a dot gets the extension: C:\out\mine becomes C:\out\mine.xj.
  if (path.Find(u'.') < 0) path += u".xj";
  RunFormulaFileExporter(names, path, withPassword, password);
  return true;
}
