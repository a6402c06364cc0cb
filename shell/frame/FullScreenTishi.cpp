/*
 * Builds the hint dialog from a template made in code, then dresses it with PNG buttons, language
 * texts and the palette's colours. The constructor provides the template and the font,
 * OnInitDialog fills the controls, and from then on OnWndMsg takes the painting and the two button
 * messages. Only the OK path stores the check box's state; both paths end the modal loop with
 * their own result.
 */
#include "shell/frame/FullScreenTishi.h"

#include "controls/BufferedPaint.h"
#include "controls/ColorManager.h"
#include "controls/SkinPngButton.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Static.h"
#include "shell/frame/FullScreenFlag.h"
#include "shell/frame/MainFrame.h"

namespace {

// The window fill, the control brush and the PNG buttons share this entry, so that no control
// stands out as a patch.
constexpr int kTishiBackgroundEntry = 50;
// Entry 91 (the bars' dialog text) is as dark as the background in the black skin: the texts
// take the dialog text (89) and the buttons the button text (93), so both skins can be read.
constexpr int kTishiTextEntry = 89;
constexpr int kTishiButtonTextEntry = 93;
// A COLORREF holds blue, green, red from the high byte down, so this is pure red.
constexpr COLORREF kTishiKeyColour = 0x0000FF;
constexpr UINT kTishiTextTitle = 4744;
constexpr UINT kTishiTextLead = 4999;
constexpr UINT kTishiTextTrail = 5001;
constexpr UINT kTishiTextShowAgain = 5002;
constexpr UINT kTishiTextOkLabel = 4649;
constexpr UINT kTishiTextCancelLabel = 2062;
constexpr UINT kTishiTextOk = 23711;      // Lexora
constexpr UINT kTishiTextCancel = 23714;  // Lexora

// The captions here are only a start: OnInitDialog puts the language strings and the user's key in
// their place.
DialogTemplate TishiTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = RECT{0, 0, 200, 86};
  t.caption = u"提示";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  t.Add(u"Static", u"", CFullScreenTishi::kIconPlaceId, 10, 10, 20, 20, 0);
  t.Add(u"Static", u"切换成全屏模式后，按", CFullScreenTishi::kLeadTextId, 38, 12, 84, 10, 0);
  t.Add(u"Static", u"F11", CFullScreenTishi::kKeyTextId, 122, 12, 28, 10, 0);
  t.Add(u"Static", u"键恢复到正常模式", CFullScreenTishi::kTrailTextId, 38, 26, 120, 10, 0);
  t.Add(u"Button", u"", CFullScreenTishi::kShowAgainId, 38, 42, 120, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
  t.Add(u"Static", u"总是进行提示", CFullScreenTishi::kShowAgainLabelId, 52, 42, 80, 10, 0);
  t.Add(u"Button", u"确定", IDOK, 40, 64, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 110, 64, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

COLORREF TishiPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

CFullScreenTishi::CFullScreenTishi(CWnd* parent) : CDialog(kTemplateId, parent) {
  // Registers only when the id has no template yet, so opening the hint a second time does not
  // register it again.
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &TishiTemplate);
  // Created here so that it is ready when OnInitDialog hands it to the buttons and texts. It is a
  // member because the controls refer to it and do not own it.
  m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
}

BOOL CFullScreenTishi::OnInitDialog() {
  CDialog::OnInitDialog();
  m_brBackground.CreateSolidBrush(TishiPalette(kTishiBackgroundEntry));
  // The template's buttons carry the ids of the PNG buttons that replace them.
  PngButtonLook look;
  look.font = &m_font;
  look.backgroundEntry = kTishiBackgroundEntry;
  look.textEntry = kTishiButtonTextEntry;
  // WM_TISHI_OK and WM_TISHI_CANCEL are the messages that OnWndMsg answers for these two buttons.
  ReplaceTemplateButton(this, m_btnOk, LoadTextRes(kTishiTextOk), IDOK, WM_TISHI_OK, LoadLangString(kTishiTextOkLabel),
                        look);
  ReplaceTemplateButton(this, m_btnCancel, LoadTextRes(kTishiTextCancel), IDCANCEL, WM_TISHI_CANCEL,
                        LoadLangString(kTishiTextCancelLabel), look);

  // The user's own key for full screen, when the hot-key list has it.
  HotKeyList keys;
  CConfig::GetInstance()->GetHotKeyList(keys);
  // Empty list entries and items without key text are skipped, so m_strKey keeps "F11" when
  // nothing fits. The loop does not stop at a match: with two fitting items the later one is
  // shown.
  for (const auto& item : keys)
    if (item && item->id == kFullScreenHotKey && item->keys[0]) m_strKey = CString(item->keys);
  SetDlgItemText(kKeyTextId, m_strKey);
  CheckDlgButton(kShowAgainId, m_nShowAgain ? BST_CHECKED : BST_UNCHECKED);

  SetWindowText(LoadLangString(kTishiTextTitle));
  SetDlgItemText(kLeadTextId, LoadLangString(kTishiTextLead));
  SetDlgItemText(kTrailTextId, LoadLangString(kTishiTextTrail));
  SetDlgItemText(kShowAgainId, LoadLangString(kTishiTextShowAgain));
  // The check box carries its own label.
  if (CWnd* label = GetDlgItem(kShowAgainLabelId)) label->ShowWindow(SW_HIDE);
  // The two buttons are not in this list because they got the font through their look.
  for (UINT id : {kLeadTextId, kKeyTextId, kTrailTextId, kShowAgainId})
    if (CWnd* control = GetDlgItem(id)) control->SetFont(&m_font);
  return TRUE;
}

// A ticked box stores 1 and a cleared one 0, which makes ShouldShowFullScreenHint answer false
// from then on. Cancel does not come here, so a change of the box is then dropped.
void CFullScreenTishi::OnOk() {
  m_nShowAgain = IsDlgButtonChecked(kShowAgainId) == BST_CHECKED ? 1 : 0;
  // A store that refuses the setting only means the hint comes again.
  WriteFullScreenFlag(m_nShowAgain);
  EndDialog(IDOK);
}

BOOL CFullScreenTishi::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Painting is offered first; a message it handles does not reach the switch or the base class.
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  switch (msg) {
    case WM_TISHI_OK: OnOk(); return AnswerMessage(result);
    case WM_TISHI_CANCEL: EndDialog(IDCANCEL); return AnswerMessage(result);
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

// Gives the texts and the check box the dialog's background and colours, with the key's name alone
// in red. Until OnInitDialog has made the brush, the base class answers. The returned brush stays
// owned by the dialog.
HBRUSH CFullScreenTishi::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (dc && (ctlColor == CTLCOLOR_STATIC || ctlColor == CTLCOLOR_BTN) && m_brBackground.m_hObject) {
    dc->SetBkMode(TRANSPARENT);
    const bool key = wnd && wnd->GetDlgCtrlID() == int(kKeyTextId);
    dc->SetTextColor(key ? kTishiKeyColour : TishiPalette(kTishiTextEntry));
    return m_brBackground;
  }
  return CDialog::OnCtlColor(dc, wnd, ctlColor);
}

void CFullScreenTishi::OnPaint(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, TishiPalette(kTishiBackgroundEntry));
  // A question mark in a blue disc where the template keeps the icon's place.
  if (CWnd* place = GetDlgItem(kIconPlaceId)) {
    CRect rc;
    // The rectangle comes in screen coordinates and must be turned into client ones before
    // drawing.
    place->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The shorter side keeps the disc round: a place of 30 by 33 pixels gives a disc of 30, set at
    // the top left.
    const int size = std::min(rc.Width(), rc.Height());
    CRect disc(rc.left, rc.top, rc.left + size, rc.top + size);
    CBrush blue(RGB(40, 110, 210));
    // The pen has the brush's colour, so the disc shows no separate outline.
    CPen none(PS_SOLID, 1, RGB(40, 110, 210));
    CBrush* oldBrush = dc.SelectObject(&blue);
    CPen* oldPen = dc.SelectObject(&none);
    dc.Ellipse(&disc);
    // The old pen and brush go back before the local ones are destroyed, since a GDI object must
    // not be deleted while it is selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CFont* old = dc.SelectObject(&m_font);
    dc.DrawText(u"?", &disc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
  }
}
