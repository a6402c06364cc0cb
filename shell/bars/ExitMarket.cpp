/*
 * Builds the exit question from a template made in code, then covers the plain template buttons
 * with skinned ones. The constructor registers the template and loads fonts and picture,
 * OnInitDialog swaps the buttons, and each button reports back through its own private message.
 * OnWndMsg turns that message into IDOK or IDCANCEL, which ends the modal loop. Background,
 * picture and question are drawn by OnPaint.
 */
#include "shell/bars/ExitMarket.h"

#include "controls/BufferedPaint.h"
#include "controls/ColorManager.h"
#include "controls/SkinPngButton.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Button.h"

namespace {

constexpr int kBackgroundEntry = 50;
// Entry 91 is the current-tab fill, as dark as the background in the black skin; the question
// and the button labels take the dialog text (89) and the button text (93) so they can be read.
constexpr int kTextEntry = 89;
constexpr int kButtonTextEntry = 93;
constexpr UINT kTextTitle = 4153;
constexpr UINT kTextConfirmLabel = 4649;
constexpr UINT kTextCancelLabel = 4975;
constexpr UINT kTextQuestion = 4653;
constexpr UINT kTextConfirm = 23711;  // Lexora
constexpr UINT kTextCancel = 23714;   // Lexora

DialogTemplate ExitTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // The buttons are centred as a pair: they span 44 to 94 and 114 to 164, which leaves 44 units on
  // either side of the 208 wide dialog.
  t.rect = RECT{0, 0, 208, 81};
  t.caption = u"退出";
  t.fontFace = u"宋体";
  t.fontPoints = 9;
  t.Add(u"Button", u"确认", IDOK, 44, 56, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 114, 56, 50, 16, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

// Read at each paint rather than stored, so a changed palette shows at the next repaint.
COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

CExitMarket::CExitMarket(CWnd* parent) : CDialog(kTemplateId, parent) {
  // Registered before the dialog is created, since the base class receives only the template's id.
  RegisterDialogTemplate(kTemplateId, &ExitTemplate);
  m_fontText.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_fontButton.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  LoadPngResource(kPictureId, &m_pPicture);
}

// The dialog owns the picture; deleting null is harmless if none was loaded.
CExitMarket::~CExitMarket() { delete m_pPicture; }

BOOL CExitMarket::OnInitDialog() {
  CDialog::OnInitDialog();
  PngButtonLook look;
  look.font = &m_fontButton;
  look.backgroundEntry = kBackgroundEntry;
  look.textEntry = kButtonTextEntry;
  ReplaceTemplateButton(this, m_btnConfirm, LoadTextRes(kTextConfirm), IDOK, WM_EXIT_CONFIRM,
                        LoadLangString(kTextConfirmLabel), look);
  // One look serves both buttons, so these images must be set after the confirm button is made, or
  // it would get them too.
  look.lightImage = 641;
  look.darkImage = 644;
  ReplaceTemplateButton(this, m_btnCancel, LoadTextRes(kTextCancel), IDCANCEL, WM_EXIT_CANCEL,
                        LoadLangString(kTextCancelLabel), look);
  SetWindowText(LoadLangString(kTextTitle));
  return TRUE;
}

BOOL CExitMarket::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (HandleBufferedPaint(*this, msg, result, [this](CDC& dc, const CRect& client) { OnPaint(dc, client); }))
    return TRUE;
  switch (msg) {
    case WM_EXIT_CONFIRM: EndDialog(IDOK); return AnswerMessage(result);
    case WM_EXIT_CANCEL: EndDialog(IDCANCEL); return AnswerMessage(result, 2);
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

void CExitMarket::OnPaint(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, Palette(kBackgroundEntry));
  // With a client width of 312 the picture starts at 99; if it is 32 wide, the question starts at
  // 99 + 32 + 10 = 141. Without a picture the width counts as 0 and the text moves left to 109.
  const int x = client.left + client.Width() / 3 - 5;
  const int y = client.top + 40;
  DrawImage(&dc, m_pPicture, x, y);
  const int width = m_pPicture ? int(m_pPicture->GetWidth()) : 0;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(Palette(kTextEntry));
  CFont* old = dc.SelectObject(&m_fontText);
  dc.TextOut(x + width + 10, y + 6, LoadLangString(kTextQuestion));
  // The old font goes back in so that the device context does not keep hold of a font this dialog
  // will destroy.
  dc.SelectObject(old);
}
