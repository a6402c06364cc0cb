/*
 * Shows the formulas in a tree with check boxes, previews the selected one and exports the ticked
 * ones. Selecting and ticking are separate: OnSelectionChanged fills the preview fields, while
 * ticks matter only to the export started by OnOK. Since a click notification does not say which
 * box changed, m_checks remembers the last known state of the items, and OnNotify compares it with
 * the tree. A changed folder hands its state down through OnItemChecked, which must keep m_checks
 * in step.
 */
#include "formula/dialogs/ExportFormular.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinPngButton.h"
#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaExchange.h"
#include "formula/FormulaSet.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

using ExportDlg = CExportFormular;

constexpr int kExportBackgroundEntry = 48, kExportTextEntry = 89;

DialogTemplate ExportTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 380, 236};
  t.caption = u"导出公式";
  const DWORD readOnly = WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY;
  t.Add(u"SysTreeView32", u"", ExportDlg::kTreeId, 7, 7, 160, 200,
        WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES);
  t.Add(u"Static", u"公式描述", ExportDlg::kLabelDescription, 175, 7, 60, 9, SS_LEFT);
  t.Add(u"Edit", u"", ExportDlg::kDescriptionId, 175, 17, 196, 14, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL);
  t.Add(u"Static", u"公式说明", ExportDlg::kLabelExplanation, 175, 35, 60, 9, SS_LEFT);
  t.Add(u"Edit", u"", ExportDlg::kExplanationId, 175, 45, 196, 50, readOnly);
  t.Add(u"Edit", u"", ExportDlg::kBodyId, 175, 99, 196, 70, readOnly);
  t.Add(u"Button", u"加密码", ExportDlg::kSetPasswordId, 175, 175, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.Add(u"Edit", u"", ExportDlg::kPasswordId, 228, 173, 70, 13, WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL);
  t.Add(u"Button", u"完全加密", ExportDlg::kFullEncryptionId, 305, 175, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.Add(u"Button", u"OK", IDOK, 260, 214, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 320, 214, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterExportFormularTemplate() { RegisterDialogTemplate(ExportDlg::kTemplateId, ExportTemplate); }

CExportFormular::CExportFormular(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterExportFormularTemplate();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

void CExportFormular::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kPasswordId, m_strPassword);
  DDX_Text(dx, kDescriptionId, m_strDescription);
  DDX_Text(dx, kExplanationId, m_strExplanation);
  DDX_Text(dx, kBodyId, m_strBody);
  DDX_Check(dx, kSetPasswordId, m_nSetPassword);
  DDX_Check(dx, kFullEncryptionId, m_nFullEncryption);
}

BOOL CExportFormular::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(kTreeId, this);
  m_tree.m_bFlatLabels = true;
  m_tree.LoadTree(0, true, 0);
  // Records the starting state, unticked, for the top-level items and their direct children.
  // OnNotify can detect a change only on items entered in this map.
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    m_checks[root] = FALSE;
    for (HTREEITEM c = m_tree.GetChildItem(root); c; c = m_tree.GetNextSiblingItem(c)) m_checks[c] = FALSE;
  }
  if (HTREEITEM first = m_tree.GetRootItem()) m_tree.EnsureVisible(first);
  struct Skinned {
    CPngButtonEx& button;
    UINT id, text, message;
  } skinned[] = {{m_btnExport, IDOK, 23711, 0x46F}, {m_btnClose, IDCANCEL, 23714, 0x470}};
  // Each skinned button takes the rectangle of the template button it replaces, so that rectangle
  // is read before the plain button is hidden. The message numbers are the ones OnWndMsg tests
  // for.
  for (Skinned& s : skinned) {
    CRect rc;
    if (CWnd* plain = GetDlgItem(int(s.id))) {
      plain->GetWindowRect(&rc);
      ScreenToClient(&rc);
      plain->ShowWindow(SW_HIDE);
    }
    const CString text = LoadTextRes(s.text);
    if (!s.button.Create(text, rc, this, s.id, s.message)) continue;
    SkinPngButton(this, &s.button);
    s.button.SetWindowText(text);
  }
  SetWindowText(LoadTextRes(5012));
  SetDlgItemText(int(kLabelDescription), LoadTextRes(5010));
  SetDlgItemText(int(kLabelExplanation), LoadTextRes(5011));
  SetDlgItemText(int(kSetPasswordId), LanguageText(u"加密码", u"加密碼", u"Password"));
  SetDlgItemText(int(kFullEncryptionId), LanguageText(u"完全加密", u"完全加密", u"Encrypt all"));
  return TRUE;
}

// Folders and an empty selection yield no formula and clear the preview together with the
// password. Moving from one formula to another keeps the password already typed.
void CExportFormular::OnSelectionChanged() {
  HTREEITEM item = m_tree.GetSelectedItem();
  const CString name = m_tree.NameOf(item);
  CFormulaRegistry* registry = GetFormulaSetRegistry();
  const CFormularContent* f = nullptr;
  if (!name.IsEmpty() && registry) {
    CScopedLock lock(registry->Lock());
    f = registry->FindFormula(name);
  }
  if (f) {
    m_strDescription = f->description;
    m_strExplanation = f->explanation;
    m_strBody = GetExportPreviewText(*f);
  } else {
    m_strDescription.Empty();
    m_strExplanation.Empty();
    m_strBody.Empty();
    m_strPassword.Empty();
    SetDlgItemText(int(kPasswordId), u"");
  }
  // The three fields are written one by one. A full UpdateData(FALSE) would also overwrite the
  // password box and the check boxes with member values that may be older than what the user has
  // entered.
  SetDlgItemText(int(kDescriptionId), m_strDescription);
  SetDlgItemText(int(kExplanationId), m_strExplanation);
  SetDlgItemText(int(kBodyId), m_strBody);
}

void CExportFormular::OnItemChecked(HTREEITEM item) {
  // Item data 0 marks a folder; any other item has nothing to pass down.
  if (!item || m_tree.GetItemData(item) != 0) return;
  const BOOL state = m_tree.GetCheck(item);
  // Held in a std::function so that it can call itself and reach every level below the folder.
  std::function<void(HTREEITEM)> apply = [&](HTREEITEM parent) {
    for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c)) {
      m_tree.SetCheck(c, state);
      // Records the new state as already seen. If a folder with three formulas is ticked and this
      // were left out, the next click would find one of those three changed and stop there,
      // missing the box really clicked.
      m_checks[c] = state;
      apply(c);
    }
  };
  apply(item);
}

void CExportFormular::OnOK() {
  // Brings the password and its check box into the members, which the export call below reads.
  UpdateData(TRUE);
  // On failure the dialog stays open with its ticks intact, so the user can change something and
  // try again.
  if (!m_tree.ExportCheckedFormulas(m_nSetPassword != 0, m_strPassword)) {
    ShowMessageBox(LoadTextRes(4940), 0, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}

BOOL CExportFormular::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == 0x46F) {
    OnOK();
    *result = 0;
    return TRUE;
  }
  if (msg == 0x470) {
    OnCancel();
    *result = 0;
    return TRUE;
  }
  if (msg == WM_ERASEBKGND) {
    *result = 1;
    return TRUE;
  }
  if (msg == WM_PAINT) {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, &rc);
    // Only the background is painted here; the child controls draw themselves. It covers the whole
    // client area, which is why the erase message above is answered without any work.
    mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kExportBackgroundEntry));
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CExportFormular::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == kTreeId) {
    if (hdr->code == TVN_SELCHANGED) {
      OnSelectionChanged();
    } else if (hdr->code == NM_CLICK) {
      // The box the click changed: a folder passes its new state down.
      for (auto& [item, seen] : m_checks) {
        const BOOL now = m_tree.GetCheck(item);
        if (now == seen) continue;
        seen = now;
        if (m_tree.GetItemData(item) == 0) OnItemChecked(item);
        // One click changes one box, so the search ends here. Leaving the loop is also necessary
        // because OnItemChecked may have added entries to the map being walked.
        break;
      }
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

HBRUSH CExportFormular::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  const UINT id = wnd ? UINT(wnd->GetDlgCtrlID()) : 0;
  // The two check boxes are admitted by id, whatever control type they are reported as. Without a
  // window the id is 0, which matches neither. Windows reports read-only edit boxes as static, so
  // the preview fields take these colours too.
  if (ctlColor != CTLCOLOR_STATIC && id != kSetPasswordId && id != kFullEncryptionId)
    return CDialog::OnCtlColor(dc, wnd, ctlColor);
  CColorManager* colours = CColorManager::GetInstance();
  // Kept as a member because the returned handle is still in use after the call; the previous
  // brush is released before a new one is made.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(colours->GetColor(kExportBackgroundEntry));
  if (dc) {
    dc->SetTextColor(colours->GetColor(kExportTextEntry));
    dc->SetBkMode(TRANSPARENT);
  }
  return m_background;
}
