/*
 * Lets the user browse the function help table as a tree and pick one function. OnInitDialog
 * stores a table row index in the tree items, and OnSelectionChanged turns that index back into
 * help text, notes the item's title and decides whether OK is enabled. Double-click and Enter in
 * the tree pass through ChooseIfEnabled, while the dialog's own OK message goes straight to OnOK;
 * the title is left in m_strSelected for the caller.
 */
#include "formula/dialogs/DialogEDITZBGSHS.h"

#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "formula/FunctionHelpTable.h"
#include "formula/dialogs/FormulaDialogButtons.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "shell/app/StockDoc.h"

namespace {

constexpr int kDialogEDITZBGSHSBackgroundEntry = 48;
constexpr int kDialogEDITZBGSHSTextEntry = 89;
constexpr int kFolderImage = 1;
constexpr int kFunctionImage = 3;

// Positions are in dialog units, not pixels: the tree spans 7 to 197 and the help edit 203 to 363,
// which leaves a margin of 7 in the width of 370. TVS_SHOWSELALWAYS keeps the selection visible
// while the focus is in the help edit.
DialogTemplate InsertFunctionTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 370, 214};
  t.caption = u"插入函数";
  t.Add(u"SysTreeView32", u"", CDialogEDITZBGSHS::kTreeId, 7, 7, 190, 176,
        WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  t.Add(u"Edit", u"", CDialogEDITZBGSHS::kHelpEditId, 203, 7, 160, 176,
        WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL);
  t.Add(u"Button", u"OK", IDOK, 253, 191, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 313, 191, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterInsertFunctionTemplate() { RegisterDialogTemplate(CDialogEDITZBGSHS::kTemplateId, InsertFunctionTemplate); }

CDialogEDITZBGSHS::CDialogEDITZBGSHS(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterInsertFunctionTemplate();
  // The font is a member because SetFont hands windows only its handle, so it has to outlive them.
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

void CDialogEDITZBGSHS::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, kTreeId, m_tree);
  DDX_Text(dx, kHelpEditId, m_strHelp);
}

BOOL CDialogEDITZBGSHS::OnInitDialog() {
  CDialog::OnInitDialog();
  RefreshFunctionHelpTexts();
  const std::vector<FunctionHelpRow>& table = GetFunctionHelpTable();
  // The flat "all functions" branch is built only when the table opens with a category row.
  if (!table.empty() && table[0].kind == kFunctionHelpCategory) {
    m_tree.SetImageList(&GetDocImageList(), TVSIL_NORMAL);
    HTREEITEM all = m_tree.InsertItem(LoadLangString(kAllFunctionsText), kFolderImage, kFolderImage);
    for (int i = 0; i <= kLastOfferedHelpRow && i < int(table.size()); ++i) {
      if (table[std::size_t(i)].kind != kFunctionHelpFunction) continue;
      HTREEITEM item = m_tree.InsertItem(table[std::size_t(i)].title, kFunctionImage, kFunctionImage, all);
      // The item carries its table index, so sorting the branch below doesn't break the link to
      // the help row.
      m_tree.SetItemData(item, DWORD_PTR(i));
    }
    m_tree.SortChildren(all);
  }
  HTREEITEM category = nullptr;
  for (int i = 0; i <= kLastOfferedHelpRow && i < int(table.size()); ++i) {
    const FunctionHelpRow& row = table[std::size_t(i)];
    if (row.kind == kFunctionHelpCategory) {
      category = m_tree.InsertItem(row.title, kFolderImage, kFolderImage);
      // Index 0 makes a selected category show the help text of table row 0.
      m_tree.SetItemData(category, 0);
    } else if (category) {
      HTREEITEM item = m_tree.InsertItem(row.title, kFunctionImage, kFunctionImage, category);
      m_tree.SetItemData(item, DWORD_PTR(i));
    }
  }
  SetFont(&m_font, FALSE);
  CreateFormulaDialogButtons(this, m_btnOk, LoadTextRes(23711), m_btnCancel, LoadTextRes(23714));
  m_btnOk.EnableButton(FALSE);
  SetWindowText(LoadLangString(kCaptionText));
  return TRUE;
}

void CDialogEDITZBGSHS::OnSelectionChanged(HTREEITEM item) {
  m_hSelected = item;
  // Only items with a parent are functions; top-level items are folders and leave OK disabled.
  m_btnOk.EnableButton(item && m_tree.GetParentItem(item) != nullptr);
  m_strSelected = item ? m_tree.GetItemText(item) : CString();
  const DWORD_PTR row = item ? m_tree.GetItemData(item) : 0;
  const std::vector<FunctionHelpRow>& table = GetFunctionHelpTable();
  // Both bounds matter: the table may be shorter than the last offered row. With no selection the
  // index is 0, so row 0's help appears if the table has rows.
  if (row <= DWORD_PTR(kLastOfferedHelpRow) && row < table.size()) {
    m_strHelp = table[row].help;
    SetDlgItemText(kHelpEditId, m_strHelp);
  }
}

void CDialogEDITZBGSHS::ChooseIfEnabled() {
  // The handle test covers tree notifications that arrive before OnInitDialog has created the
  // button.
  if (m_btnOk.m_hWnd && m_btnOk.IsWindowEnabled()) OnOK();
}

void CDialogEDITZBGSHS::OnOK() {
  if (m_strSelected.IsEmpty()) {
    ShowMessageBox(LoadLangString(kNothingChosenText), 0, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}

BOOL CDialogEDITZBGSHS::PreTranslateMessage(MSG* msg) {
  // Enter in the tree is caught before the dialog's default handling. It is consumed even when OK
  // is disabled, so on a folder it does nothing.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_tree.m_hWnd && msg->hwnd == m_tree.m_hWnd) {
    ChooseIfEnabled();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CDialogEDITZBGSHS::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTreeId) {
    switch (hdr->code) {
      case TVN_SELCHANGED:
        OnSelectionChanged(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        *result = 0;
        return TRUE;
      case NM_DBLCLK:
      case NM_RETURN:
        ChooseIfEnabled();
        *result = 0;
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CDialogEDITZBGSHS::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_FORMULA_DIALOG_OK:
      OnOK();
      *result = 0;
      return TRUE;
    case WM_FORMULA_DIALOG_CANCEL:
      OnCancel();
      *result = 0;
      return TRUE;
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

HBRUSH CDialogEDITZBGSHS::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // A read-only edit also asks for its colours through CTLCOLOR_STATIC, so the help text is
  // painted here too.
  if (ctlColor != CTLCOLOR_STATIC && ctlColor != CTLCOLOR_DLG) return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  // The previous brush is freed before a new one is made, so repeated painting doesn't pile up GDI
  // objects. The brush is a member because Windows uses it after this returns.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kDialogEDITZBGSHSBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kDialogEDITZBGSHSTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
