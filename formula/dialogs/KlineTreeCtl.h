// The formula tree of the formula manager and of the export dialog. CKlineColorTreeCtrl draws each
// item in its own colour and font; CKlineTreeCtl lists the registered formulas by category or as a
// flat list (all, common, user-made), creates, changes and deletes them through the editor, keeps
// the number of common sub-chart formulas, and collects the ticked formulas for an export.
// Items name their formula by name: the record is looked up again (under the registry's lock)
// whenever an action needs it, so a record replaced or removed meanwhile is never reached.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "formula/FormularContent.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/TreeCtrl.h"

class CKlineColorTreeCtrl : public CTreeCtrl {
 public:
  struct Color_Font {
    COLORREF colour = COLORREF(-1);  // -1: the tree's own colour
    LOGFONTW font{};                 // an empty face: the tree's current font
  };

  // Stores the colour in the item's entry (an item without one gets one with an empty face) and
  // draws the item with it.
  void SetItemColor(HTREEITEM item, COLORREF colour);
  void SetItemStyle(HTREEITEM item, const Color_Font& style);
  // The item's entry; null when it has none.
  const Color_Font* StyleOf(HTREEITEM item) const;
  // Forgets the entries of items that are gone.
  void ForgetItem(HTREEITEM item);
  void ForgetAllItems() { m_styles.clear(); }

  std::map<HTREEITEM, Color_Font> m_styles;

 private:
  void ApplyStyle(HTREEITEM item);
};

class CKlineTreeCtl : public CKlineColorTreeCtrl {
 public:
  // The images of the document's shared list.
  static constexpr int kCategoryImage = 1, kFormulaImage = 2;
  static constexpr COLORREF kCategoryColour = 0x640014, kCommonColour = 0xFF0000;

  // Appends the registered formulas of `kind` (0: indicators) as `listType` shows them: 0 by
  // category, 1 all, 2 the common ones, 3 the user's; recounts the common sub-chart formulas.
  void LoadTree(int kind, bool expand, int listType);
  // Empties the tree, loads every loaded kind again and selects the first root item.
  void ReloadAll(int listType);
  // The selected item: *itemKind 0 for a category node, -1 otherwise; the formula of a formula
  // item (looked up by its name), else null.
  CFormularContent* GetSelection(int* itemKind = nullptr) const;
  // The formula name an item carries ("" for a category node or no item).
  CString NameOf(HTREEITEM item) const;
  // The item label of a formula for a list type, with the common suffix.
  static CString LabelOf(const CFormularContent& formula, int listType);

  bool NewFormula();
  bool ModifyFormula();
  // 0 failed or cancelled, 1 deleted, 2 refused (a built-in formula).
  int DeleteFormula();
  // Runs the editor for `formula` (null: a new one in `category`), after its password when it has
  // one; the registered record on OK, else null. The count comes back from the editor either way.
  CFormularContent* OpenFormulaEditor(CFormularContent* formula, const CString& name, const CString& category);

  // The names of the ticked formulas under the category nodes.
  std::vector<CString> CollectCheckedFormulas() const;
  // Asks where to save the ticked formulas and exports them; false when none is ticked.
  bool ExportCheckedFormulas(bool withPassword, const CString& password);

  // Marks an item as the formula's, labelled and coloured for the list type shown.
  void SetFormulaItem(HTREEITEM item, const CFormularContent& formula);
  // A right click: the item under the pointer becomes the selection (no menu is offered).
  void OnRClick();
  // Sorts the children of `parent` (the root items for null) by label.
  void SortItems(HTREEITEM parent);

  std::vector<int> m_kinds;
  int m_nCommonSubChartCount = 0;
  int m_nListType = 0;            // the list type shown
  bool m_bFlatLabels = false;     // the tree's owner is not the manager: flat-list labels
  std::vector<CString> m_names;   // item data n > 0 names m_names[n - 1]

 private:
  DWORD_PTR DataFor(const CString& name);
  void CollectUnder(HTREEITEM item, bool skip, std::vector<CString>& out) const;
  int LabelType() const { return m_bFlatLabels ? 1 : m_nListType; }
  LOGFONTW m_itemFont{};
};

// Where the formula exchange files are read and written: the import and export of the exchange
// files register them; without them the commands do nothing.
using FormulaFileImporter = std::function<bool(const CString& path, bool interactive)>;
using FormulaFileExporter =
    std::function<bool(const std::vector<CString>& names, const CString& path, bool withPassword, const CString& password)>;
using FormulaExportDialogOpener = std::function<void(CWnd* parent)>;
void SetFormulaFileImporter(FormulaFileImporter importer);
void SetFormulaFileExporter(FormulaFileExporter exporter);
void SetFormulaExportDialogOpener(FormulaExportDialogOpener opener);
bool RunFormulaFileImporter(const CString& path, bool interactive);
bool RunFormulaFileExporter(const std::vector<CString>& names, const CString& path, bool withPassword,
                            const CString& password);
void OpenFormulaExportDialog(CWnd* parent);
