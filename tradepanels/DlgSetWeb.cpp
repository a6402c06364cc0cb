/*
 * Shows the stored proxy settings in a dialog and writes them back to one or both server ini
 * files. OnInitDialog loads a ProxySettings record into the controls, and from then on the
 * controls themselves hold the values: SaveSettings reads them directly when the save or OK button
 * is pressed. m_nMode and the selected type together decide whether the four edits are enabled, so
 * EnableEdits has to run after either of them changes.
 */
#include "tradepanels/DlgSetWeb.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Edit.h"
#include "trading/ProxySettings.h"

namespace dlgsetweb {

// Sizes are in dialog units. The captions are stand-by texts that OnInitDialog replaces from the
// text resources, finding each label by its id. The combo box's height of 80 includes its
// dropped-down list.
DialogTemplate SetWebTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 220, 170};
  t.caption = u"";
  t.Add(u"Button", u"使用浏览器的网络设置", CDlgSetWeb::kBrowserRadio, 10, 6, 120, 12, BS_AUTORADIOBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"使用自定义网络设置", CDlgSetWeb::kCustomRadio, 10, 20, 120, 12, BS_AUTORADIOBUTTON);
  // The labels reach to their boxes: the English words are the longer.
  t.Add(u"Static", u"类型：", 1319, 10, 38, 44, 12, 0);
  t.Add(u"ComboBox", u"", CDlgSetWeb::kTypeList, 55, 36, 150, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  t.Add(u"Static", u"地址：", 1320, 10, 56, 44, 12, 0);
  t.Add(u"Edit", u"", CDlgSetWeb::kAddress, 55, 54, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.Add(u"Static", u"端口：", 1321, 10, 74, 44, 12, 0);
  t.Add(u"Edit", u"", CDlgSetWeb::kPort, 55, 72, 60, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.Add(u"Static", u"用户：", 1051, 10, 92, 44, 12, 0);
  t.Add(u"Edit", u"", CDlgSetWeb::kUser, 55, 90, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.Add(u"Static", u"密码：", 1323, 10, 110, 44, 12, 0);
  t.Add(u"Edit", u"", CDlgSetWeb::kPassword, 55, 108, 150, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP);
  t.Add(u"Button", u"确定", CDlgSetWeb::kOk, 30, 140, 45, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", CDlgSetWeb::kCancel, 85, 140, 45, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"设置", CDlgSetWeb::kSave, 140, 140, 45, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

// Removes each plain space, inner ones too, so a label spaced out as "O K" becomes "OK". Other
// kinds of white space stay.
CString WithoutBlanks(CString text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] != u' ') out += text[i];
  return out;
}

}  // namespace dlgsetweb

using namespace dlgsetweb;

// Registering here means the template is known before anyone can open the dialog.
CDlgSetWeb::CDlgSetWeb(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterTemplates(); }

void CDlgSetWeb::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &SetWebTemplate); }

BOOL CDlgSetWeb::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadTextRes(7978));
  SetDlgItemText(kBrowserRadio, LoadTextRes(7981));
  SetDlgItemText(kCustomRadio, LoadTextRes(7984));
  auto* types = static_cast<CComboBox*>(GetDlgItem(kTypeList));
  // The order matters: the list index is the value stored as nType, and index 0 is the one that
  // leaves the edits disabled.
  for (UINT text : {7987u, 8012u, 7990u}) types->AddString(LoadTextRes(text));
  const std::pair<UINT, UINT> labels[] = {{1320, 7996}, {1321, 7999}, {1051, 8002}, {1323, 8005}, {1319, 8015}};
  for (const auto& [id, text] : labels) SetDlgItemText(id, LoadTextRes(text));
  SetDlgItemText(kOk, WithoutBlanks(LoadTextRes(7730)));
  SetDlgItemText(kCancel, WithoutBlanks(LoadTextRes(7956)));
  SetDlgItemText(kSave, LoadTextRes(8009));
  // The highest port, 65535, has five digits.
  static_cast<CEdit*>(GetDlgItem(kPort))->LimitText(5);
  ProxySettings proxy;
  proxy.Load();
  // The record always says "custom": the browser choice is never offered.
  m_nMode = 1;
  CheckDlgButton(kCustomRadio, BST_CHECKED);
  CheckDlgButton(kBrowserRadio, BST_UNCHECKED);
  GetDlgItem(kBrowserRadio)->ShowWindow(SW_HIDE);
  GetDlgItem(kCustomRadio)->ShowWindow(SW_HIDE);
  types->EnableWindow(TRUE);
  // A stored type outside the three list entries, such as 5, selects entry 0.
  types->SetCurSel(proxy.type >= 0 && proxy.type <= 2 ? proxy.type : 0);
  SetDlgItemText(kAddress, proxy.address);
  SetDlgItemText(kPort, FormatString(u"%d", proxy.port));
  SetDlgItemText(kUser, proxy.userName);
  SetDlgItemText(kPassword, proxy.password);
  // Selecting an entry in code raises no CBN_SELCHANGE, so the edits must be brought into line by
  // hand, after the selection is made.
  EnableEdits();
  return TRUE;
}

// A list without a selection reports -1 and disables the edits just as type 0 does. Disabled edits
// keep their text, and SaveSettings still writes it.
void CDlgSetWeb::EnableEdits() {
  const auto* types = static_cast<CComboBox*>(GetDlgItem(kTypeList));
  const BOOL on = m_nMode == 1 && types && types->GetCurSel() > 0 ? TRUE : FALSE;
  for (UINT id : {kAddress, kPort, kUser, kPassword})
    if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(on);
}

void CDlgSetWeb::SaveSettings() {
  std::vector<CString> files;
  // Before a login this gives config/zksvrdemo.ini and config/zksvrreal.ini below the program
  // folder; otherwise only the file of the environment in use is written.
  if (m_bAllEnvironments) {
    for (const char16_t* environment : {u"demo", u"real"})
      files.push_back(FormatString(u"%sconfig/zksvr%s.ini", GetAppDirectory(), environment));
  } else {
    CString file;
    CConfig::GetInstance()->GetServerIniPath(file);
    files.push_back(file);
  }
  auto text = [this](UINT id) {
    CString value;
    GetDlgItemText(id, value);
    return value;
  };
  const auto* types = static_cast<CComboBox*>(GetDlgItem(kTypeList));
  for (const CString& file : files) {
    const std::string path = file.ToUtf8();
    // Must be asked before the first write, because that write creates the file. A file that was
    // already there keeps its permissions.
    const bool created = !std::filesystem::exists(path);
    WritePrivateProfileStringW(u"SetWeb", u"nWebType", FormatString(u"%d", m_nMode), file);
    // GetCurSel returns -1 when nothing is selected; that is stored as 0.
    WritePrivateProfileStringW(u"SetWeb", u"nType", FormatString(u"%d", types ? std::max(types->GetCurSel(), 0) : 0), file);
    WritePrivateProfileStringW(u"SetWeb", u"Addr", text(kAddress), file);
    WritePrivateProfileStringW(u"SetWeb", u"Port", text(kPort), file);
    WritePrivateProfileStringW(u"SetWeb", u"Name", text(kUser), file);
    WritePrivateProfileStringW(u"SetWeb", u"Password", text(kPassword), file);
    if (created) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
  }
}

// Save writes and leaves the dialog open, OK writes and then closes, and Cancel closes without
// undoing an earlier save.
BOOL CDlgSetWeb::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  switch (id) {
    case kSave: SaveSettings(); return TRUE;
    case kOk:
      SaveSettings();
      EndDialog(IDOK);
      return TRUE;
    case kCancel: EndDialog(IDCANCEL); return TRUE;
    case kBrowserRadio:
      m_nMode = 0;
      GetDlgItem(kTypeList)->EnableWindow(FALSE);
      EnableEdits();
      return TRUE;
    case kCustomRadio:
      m_nMode = 1;
      GetDlgItem(kTypeList)->EnableWindow(TRUE);
      EnableEdits();
      return TRUE;
    case kTypeList:
      // The high word carries the notification code; opening or closing the list must not count as
      // a new choice.
      if (HIWORD(wParam) == CBN_SELCHANGE) EnableEdits();
      return CDialog::OnCommand(wParam, lParam);
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

// FALSE means "not consumed": the key still goes to the focused control, but the base class, which
// would treat it as a dialog key, is skipped.
BOOL CDlgSetWeb::PreTranslateMessage(MSG* msg) {
  // Neither Return nor Escape closes the dialog.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}
