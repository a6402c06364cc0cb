#include "shell/app/AboutDlg.h"

#include "controls/BufferedPaint.h"
#include "controls/ColorManager.h"
#include "controls/SkinPngButton.h"
#include "core/ClientConfig.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"

namespace {

constexpr int kAboutBackground = 48;
constexpr int kAboutText = 89;

DialogTemplate AboutTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 180, 62};
  t.caption = u"VRM2";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  t.Add(u"Static", u"version", CAboutDlg::kVersionTextId, 40, 12, 100, 10, 0);
  t.Add(u"Static", u"Copyright (C)", CAboutDlg::kSecondTextId, 40, 28, 100, 10, 0);
  t.Add(u"Button", u"确定", IDOK, 140, 40, 34, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

CAboutDlg::CAboutDlg() {
  m_nTemplateId = kTemplateId;
  // The registration is shared by all instances under one id, so a later dialog finds the template
  // and skips this.
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &AboutTemplate);
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

CString CAboutDlg::VersionLine() {
  const CString file = GetProgramFolder() + u"config/zksvr.ini";
  const int major = int(GetPrivateProfileIntW(u"Version", u"Major", 1, file));
  const int minor = int(GetPrivateProfileIntW(u"Version", u"Minor", 1, file));
  const int third = int(GetPrivateProfileIntW(u"Version", u"ThirdVer", 1, file));
  CString line;
  line.Format(u"version：%d.%d.%d", major, minor, third);
  return line;
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(CClientConfig::GetInstance()->GetText(1));
  GetDlgItemText(kVersionTextId, m_strVersion);
  GetDlgItemText(kSecondTextId, m_strSecond);
  m_strVersion = VersionLine();
  // Fallback size of 50 by 22, kept when the template has no OK button to measure.
  CRect okPlace(0, 0, 50, 22);
  for (UINT id : {kVersionTextId, kSecondTextId, UINT(IDOK)})
    if (CWnd* control = GetDlgItem(int(id))) {
      if (id == UINT(IDOK)) {
        control->GetWindowRect(&okPlace);
        ScreenToClient(&okPlace);
      }
      control->ShowWindow(SW_HIDE);
    }
  CRect client;
  GetClientRect(&client);
  // Only the measured size is reused, not the position. With a client width of 270 and the
  // fallback size, the button spans x 218 to 268 and y 2 to 24.
  const CRect place(client.right - 2 - okPlace.Width(), client.top + 2, client.right - 2, client.top + 2 + okPlace.Height());
  // Must follow the loop above, which finds the button by IDOK, and precede the new button, or two
  // children would share that id.
  if (CWnd* templateOk = GetDlgItem(IDOK)) templateOk->SetDlgCtrlID(0);  // the PNG button takes id 1
  PngButtonLook look;
  look.font = &m_font;
  look.backgroundEntry = kAboutBackground;
  look.textEntry = kAboutText;
  CreateThemedPngButton(m_btnOk, this, u"OK", place, IDOK, WM_ABOUT_OK, look);
  return TRUE;
}

BOOL CAboutDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  if (msg == WM_ABOUT_OK) {
    EndDialog(IDOK);
    return AnswerMessage(result);
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

void CAboutDlg::OnPaint(CDC& dc, const CRect& client) {
  CColorManager* colours = CColorManager::GetInstance();
  dc.FillSolidRect(&client, colours->GetColor(kAboutBackground));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colours->GetColor(kAboutText));
  CFont* old = dc.SelectObject(&m_font);
  // Each line is 150 by 25. From a client origin of 0, the version takes y 20 to 45, and the
  // offset of 25 + 5 puts the second line at 50 to 75.
  CRect line(client.left + 62, client.top + 20, client.left + 212, client.top + 45);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  dc.DrawText(m_strVersion, &line, format);
  line.OffsetRect(0, line.Height() + 5);
  dc.DrawText(m_strSecond, &line, format);
  // The old font goes back so that the DC does not keep m_font selected after painting.
  dc.SelectObject(old);
}
