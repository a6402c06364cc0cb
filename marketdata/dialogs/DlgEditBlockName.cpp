/*
 * Asks for the name of a new block or a new name for an existing one, and checks it before
 * closing. The mode and, for a rename, the old name must be set before the window is initialised.
 * Typing is cut to the length limit as it happens; OnOK then tests the characters and whether the
 * name is in use. The dialog leaves the accepted name in m_strName and does not touch the store's
 * blocks itself.
 */
#include "marketdata/dialogs/DlgEditBlockName.h"

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

constexpr UINT kBlockNameTextNewCaption = 50034;
constexpr UINT kBlockNameTextRenameCaption = 50035;
constexpr UINT kBlockNameTextLabel = 50116;
constexpr UINT kBlockNameTextOk = 4649;
constexpr UINT kBlockNameTextCancel = 50118;
constexpr UINT kBlockNameTextBadCharacter = 50032;
constexpr UINT kBlockNameTextInUse = 50033;

DialogTemplate BlockNameTemplate() {
  // The texts here are replaced in OnInitDialog, which finds the controls by these ids. The edit
  // field and the cancel button both end at x = 176 (42 + 134 and 126 + 50), 10 units inside the
  // width of 186.
  DialogTemplate t;
  t.rect = {0, 0, 186, 62};
  t.caption = u"新建板块";
  t.fontPoints = 9;
  t.Add(u"Static", u"名称：", CDlgEditBlockName::kNameLabelId, 10, 14, 30, 10, SS_LEFT);
  t.Add(u"Edit", u"", CDlgEditBlockName::kNameEditId, 42, 12, 134, 13, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Button", u"确定", IDOK, 70, 38, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  t.Add(u"Button", u"取消", IDCANCEL, 126, 38, 50, 14, WS_TABSTOP | BS_PUSHBUTTON);
  return t;
}

BlockPageNameCheck& PageNameCheck() {
  // A function-local static is built on first use, so a check can be installed at any point of
  // start-up.
  static BlockPageNameCheck check;
  return check;
}

}  // namespace

void SetBlockPageNameCheck(BlockPageNameCheck check) { PageNameCheck() = std::move(check); }

bool IsAllowedBlockName(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    const char16_t c = name[i];
    // Letters, digits and units above 128 pass, so Chinese names do, while spaces and ASCII
    // punctuation do not: "A-1" fails at the hyphen, code 45.
    const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 128;
    if (!allowed) return false;
  }
  return true;
}

CDlgEditBlockName::CDlgEditBlockName(CWnd* owner) : CDialog(kTemplateId, owner) {
  RegisterDialogTemplate(kTemplateId, BlockNameTemplate);
}

BOOL CDlgEditBlockName::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nMode == kModeRename) {
    m_strCaption = LoadLangString(kBlockNameTextRenameCaption);
    m_strName = m_strOldName;
    SetDlgItemText(int(kNameEditId), m_strName);
  } else {
    m_strCaption = LoadLangString(kBlockNameTextNewCaption);
  }
  SetWindowText(m_strCaption);
  SetDlgItemText(int(kNameLabelId), LoadLangString(kBlockNameTextLabel));
  SetDlgItemText(IDOK, LoadLangString(kBlockNameTextOk));
  SetDlgItemText(IDCANCEL, LoadLangString(kBlockNameTextCancel));
  return TRUE;
}

void CDlgEditBlockName::OnNameChanged() {
  CString text;
  GetDlgItemText(int(kNameEditId), text);
  if (text.GetLength() <= kMaxNameChars) return;
  auto* edit = static_cast<CEdit*>(GetDlgItem(int(kNameEditId)));
  if (!edit) return;
  // Should setting the text raise another change notice, the nested call finds the length within
  // the limit and returns. The caret is then put back at the end, since replacing the text moves
  // it.
  edit->SetWindowText(text.Left(kMaxNameChars));
  edit->SetSel(kMaxNameChars, kMaxNameChars);
}

BOOL CDlgEditBlockName::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kNameEditId && HIWORD(wParam) == EN_CHANGE) {
    OnNameChanged();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDlgEditBlockName::OnOK() {
  GetDlgItemText(int(kNameEditId), m_strName);
  if (!IsAllowedBlockName(m_strName)) {
    ShowMessageBox(LoadLangString(kBlockNameTextBadCharacter), 0, m_hWnd);
    return;
  }
  CZiXuan* store = CData::GetInstance()->GetZiXuan();
  bool used = store && store->HasBlock(m_strName);
  if (!used && PageNameCheck()) used = PageNameCheck()(m_strName);
  // A rename that keeps the old name is let through, although the store naturally reports that
  // name as used. Returning without EndDialog keeps the window open for another try.
  if (used && !(m_nMode == kModeRename && m_strName == m_strOldName)) {
    ShowMessageBox(LoadLangString(kBlockNameTextInUse), 0, m_hWnd);
    return;
  }
  EndDialog(IDOK);
}
