/*
 * Runs the common part of a modal account-binding dialog: it builds the look, reads the password,
 * sends the bind request and takes in the answer. InitLook prepares the controls and posts
 * WM_SIZE, which brings Layout to place them. A confirm click reaches the derived class through
 * OnConfirm, while SendBind names this window as receiver, so the answer comes back as a message
 * and ends in OnBindResult, whichever of the two message hooks sees it first. ShowError holds the
 * state of the red line, which a failed bind fills and the next edit of the password clears.
 */
#include "login/dialogs/BindDialogBase.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "core/StringConvert.h"
#include "core/UserUsageHabit.h"
#include "login/websvc/AccountErrorText.h"
#include "login/websvc/Logic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"

namespace {

constexpr int kBindDialogBackgroundEntry = 48;
constexpr int kBindDialogTextEntry = 89;
constexpr COLORREF kBindDialogErrorColour = RGB(255, 0, 0);

// Looked up at each call, so OnPaint uses the palette of the moment, while the brush and the
// button colours keep what InitLook read.
COLORREF BindDialogPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

DialogTemplate BindDialogTemplate(bool withPassword) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // Dialog units, and only a starting size: InitLook sets the final one in pixels and Layout moves
  // the controls.
  t.rect = RECT{0, 0, 213, 147};
  t.caption = u"VRM2";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  if (withPassword) {
    t.Add(u"Edit", u"", CBindDialogBase::kPasswordEditId, 13, 49, 186, 18,
          ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER);
    t.Add(u"Static", u"", CBindDialogBase::kErrorLineId, 13, 74, 180, 16, SS_LEFT);
  }
  t.Add(u"Button", u"确定", IDOK, 27, 120, 63, 17, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 110, 120, 63, 17, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

CBindDialogBase::CBindDialogBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  // Made here so that the font exists before InitLook hands it to the controls.
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 2, 32, u"宋体");
}

CBindDialogBase::~CBindDialogBase() = default;

void CBindDialogBase::DoDataExchange(CDataExchange* dx) {
  // Without the check, UpdateData in a dialog built without the password edit would exchange with
  // a control that does not exist.
  if (::GetDlgItem(m_hWnd, kPasswordEditId)) DDX_Text(dx, kPasswordEditId, m_strPassword);
}

void CBindDialogBase::InitLook(int buttonTextEntry, int width, int height) {
  SetWindowText(LoadTextRes(kTextCaption));
  m_brBackground.DeleteObject();
  m_brBackground.CreateSolidBrush(BindDialogPalette(kBindDialogBackgroundEntry));
  // The template's buttons give way to the PNG buttons (the confirm one takes IDOK's id): hide
  // them before the new ones exist.
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL)})
    if (HWND button = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(button, SW_HIDE);
  // Subclassing needs an existing control and a member not yet attached. In a dialog without a
  // password the member keeps a null window, which Layout, ShowError and ShowBindFailure test for.
  if (HWND edit = ::GetDlgItem(m_hWnd, kPasswordEditId); edit && !m_editPassword.m_hWnd) {
    m_editPassword.SubclassWindow(edit);
    m_editPassword.SetFont(&m_font);
  }
  if (HWND line = ::GetDlgItem(m_hWnd, kErrorLineId); line && !m_staticError.m_hWnd) {
    m_staticError.SubclassWindow(line);
    m_staticError.SetFont(&m_font);
  }
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  const CRect none(0, 0, 95, 28);
  m_btnConfirm.Create(LoadTextRes(kTextConfirm), none, this, kConfirmButtonId, kMsgConfirm);
  m_btnCancel.Create(LoadTextRes(kTextCancel), none, this, kCancelButtonId, kMsgCancel);
  for (CPngButtonEx* button : {&m_btnConfirm, &m_btnCancel}) {
    button->m_image.SetImage(light ? 640 : 645, 3, 1, u"png");
    // The button holds the address of m_font, not a copy, so the font must live as long as the
    // button draws.
    button->m_pFont = &m_font;
    button->m_clrText = BindDialogPalette(buttonTextEntry);
    button->m_clrDisabledText = BindDialogPalette(buttonTextEntry);
    button->m_clrBackground = BindDialogPalette(kBindDialogBackgroundEntry);
  }
  ShowError(CString());
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  // Layout reads the client size itself, so the zero arguments do no harm. Being posted, the
  // message arrives after the caller's initialisation and even when the resize changed nothing.
  PostMessage(WM_SIZE, 0, 0);
  // Centring depends on the final size, so it follows SetWindowPos.
  CenterWindow();
}

void CBindDialogBase::Layout() {
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  // In a client of 300 x 200 the edit spans x 20 to 280, and the buttons stand at y 155, spanning
  // x 40 to 135 and 165 to 260. The button columns are fixed; only their height follows the
  // window.
  m_rcPrompt.SetRect(20, 15, w - 20, 85);
  if (m_editPassword.m_hWnd) m_editPassword.MoveWindow(20, 80, w - 40, 30, TRUE);
  if (m_staticError.m_hWnd) m_staticError.MoveWindow(20, 120, 270, 26, TRUE);
  if (m_btnConfirm.m_hWnd) m_btnConfirm.MoveWindow(40, h - 45, 95, 28, TRUE);
  if (m_btnCancel.m_hWnd) m_btnCancel.MoveWindow(165, h - 45, 95, 28, TRUE);
  // No erase is needed, since OnPaint fills the whole client area.
  Invalidate(FALSE);
}

void CBindDialogBase::ShowError(const CString& text) {
  m_strError = text;
  if (m_staticError.m_hWnd) {
    m_staticError.SetWindowText(text);
    m_staticError.Invalidate(TRUE);
  }
}

void CBindDialogBase::ShowBindFailure(const BindResult* record) {
  ShowError(record ? GetAccountErrorText(record->errorCode, record->errorMessage) : LoadTextRes(kTextNoReply));
  if (m_editPassword.m_hWnd) {
    // With everything selected, the next key replaces the rejected password, and the resulting
    // EN_CHANGE clears the error. Selecting alone changes no text, so the error stays readable
    // until then.
    m_editPassword.SendMessage(EM_SETSEL, 0, -1);
    m_editPassword.SendMessage(EM_SCROLLCARET);
    m_editPassword.SetFocus();
  }
}

CString CBindDialogBase::ReadPassword() {
  UpdateData(TRUE);
  // Trims the member only; the edit still shows the blanks that were typed.
  m_strPassword.Trim();
  return m_strPassword;
}

void CBindDialogBase::SendBind(bool real, const CString& customerNumber, const CString& password) {
  Logic::GetInstance()->StartBindCustomer(real ? 1 : 0, customerNumber, password, m_hWnd);
}

// The parent handles the message after this call has returned, when the caller's record may be
// gone, so it gets a heap copy of its own and must free it.
void CBindDialogBase::PostCopyToParent(UINT message, const BindResult& record) {
  // A post that fails has freed the copy through the disposer.
  if (!::PostMessageW(::GetParent(m_hWnd), message, 0, LPARAM(new BindResult(record)), DeleteLParam<BindResult>))
    WriteLog(1, u"[realdemo] bind dialog: the result window is gone");
}

BOOL CBindDialogBase::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == m_hWnd && (msg->message == WM_BIND_REAL_RESULT || msg->message == WM_BIND_DEMO_RESULT)) {
    OnBindResult(msg->message, int(msg->wParam), reinterpret_cast<BindResult*>(msg->lParam));
    // TRUE stops the dispatch. Otherwise OnWndMsg would pass the same record to OnBindResult a
    // second time, after the first call had freed it.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CBindDialogBase::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_BIND_REAL_RESULT:
    case WM_BIND_DEMO_RESULT:
      // Delivered without the pre-translation (a direct dispatch): handled alike.
      OnBindResult(msg, int(wParam), reinterpret_cast<BindResult*>(lParam));
      *result = 0;
      return TRUE;
    case kMsgConfirm:
      OnConfirm();
      *result = 0;
      return TRUE;
    case kMsgCancel:
      EndDialog(IDCANCEL);
      *result = 0;
      return TRUE;
    case WM_SIZE:
      Layout();
      // Goes on to the base class, which also gets WM_SIZE.
      break;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CBindDialogBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kPasswordEditId && HIWORD(wParam) == EN_CHANGE) {
    ShowError(CString());
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CBindDialogBase::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // Before InitLook has made the brush, the base class answers. The returned brush stays owned by
  // the dialog.
  if (dc && wnd && wnd->m_hWnd == m_staticError.m_hWnd && m_brBackground.m_hObject) {
    dc->SetTextColor(kBindDialogErrorColour);
    dc->SetBkMode(TRANSPARENT);
    return m_brBackground;
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CBindDialogBase::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, BindDialogPalette(kBindDialogBackgroundEntry));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(BindDialogPalette(kBindDialogTextEntry));
  CFont* old = dc.SelectObject(&m_font);
  DrawWrappedText(&dc, m_strPrompt, m_rcPrompt);
  // Puts the earlier font back so that m_font is no longer selected when the drawing context goes
  // away.
  dc.SelectObject(old);
}
