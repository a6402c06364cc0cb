/*
 * Asks what to do when an imported formula's name is already taken, and leaves the answer in
 * m_nChoice for the caller to read after the dialog ends. Each of the four buttons stores its
 * choice in OnCommand before closing. The question itself is not a control: OnWndMsg paints it
 * straight onto the dialog, in a band placed relative to one of the buttons.
 */
#include "formula/dialogs/DlgFormularFugai.h"

#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

using ClashDlg = CDlgFormularFugai;

DialogTemplate ClashTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 244, 76};
  t.caption = u"公式覆盖";
  t.Add(u"Button", u"覆盖", ClashDlg::kOverwriteId, 10, 50, 54, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"全部覆盖", ClashDlg::kOverwriteAllId, 68, 50, 54, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", ClashDlg::kSkipId, 126, 50, 54, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"全部取消", ClashDlg::kStopId, 184, 50, 54, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterFormulaClashTemplate() { RegisterDialogTemplate(ClashDlg::kTemplateId, ClashTemplate); }

CDlgFormularFugai::CDlgFormularFugai(const CString& name, CWnd* parent) : CDialog(kTemplateId, parent), m_strName(name) {
  RegisterFormulaClashTemplate();
}

BOOL CDlgFormularFugai::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadTextRes(5123));
  SetDlgItemText(int(kOverwriteId), LoadTextRes(5124));
  SetDlgItemText(int(kOverwriteAllId), LoadTextRes(5125));
  // Skip this formula, or stop the import: the tables have no words of their own for these.
  SetDlgItemText(int(kSkipId), LanguageText(u"取消", u"取消", u"Skip"));
  SetDlgItemText(int(kStopId), LanguageText(u"全部取消", u"全部取消", u"Cancel all"));
  return TRUE;
}

void CDlgFormularFugai::OnCancel() {
  m_nChoice = kStop;
  EndDialog(IDCANCEL);
}

// The return code alone is not enough for the caller: both overwrite answers end with IDOK and
// both refusals with IDCANCEL, so m_nChoice tells them apart. Other commands go on to the base
// class.
BOOL CDlgFormularFugai::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kOverwriteId: m_nChoice = kOverwrite; EndDialog(IDOK); return TRUE;
      case kOverwriteAllId: m_nChoice = kOverwriteAll; EndDialog(IDOK); return TRUE;
      case kSkipId: m_nChoice = kSkip; EndDialog(IDCANCEL); return TRUE;
      case kStopId: m_nChoice = kStop; EndDialog(IDCANCEL); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

CString CDlgFormularFugai::QuestionText() const {
  return FormatString(u"%s%s%s", LoadTextRes(5121), m_strName, LoadTextRes(5122));
}

CRect CDlgFormularFugai::QuestionRect() const {
  CRect button, client;
  if (CWnd* all = GetDlgItem(int(kOverwriteAllId))) {
    all->GetWindowRect(&button);
    ScreenToClient(&button);
  }
  GetClientRect(&client);
  // The band is as tall as the button and ends 20 pixels above it. With the button at left 100,
  // top 80 and 20 high, it starts at 85 and spans 40 to 60.
  return CRect(button.left - 15, button.top - 20 - button.Height(), client.right, button.top - 20);
}

BOOL CDlgFormularFugai::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_PAINT) {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CFont font;
    font.CreatePointFont(100, u"宋体");
    CFont* old = dc.SelectObject(&font);
    dc.SetTextColor(0);
    dc.SetBkMode(TRANSPARENT);
    CRect band = QuestionRect();
    // DT_NOPREFIX keeps an ampersand in a formula name visible instead of turning it into an
    // underline.
    dc.DrawText(QuestionText(), &band, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The local font is destroyed at the end of this block, so it must not stay selected in the
    // device context.
    dc.SelectObject(old);
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}
