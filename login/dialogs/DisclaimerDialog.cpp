/*
 * Provides the template, the skin-dependent drawing and the message handling of a borderless
 * disclaimer window with agree and disagree buttons. LoadBackground and LoadButtonImages choose
 * pictures by the current skin, and PaintBackdrop and DrawHeadings put the backdrop and the
 * heading lines on a given drawing context. OnWndMsg routes the button messages to OnAgree and
 * OnDisagree, reloads the page on a language change and lets the user drag the window by its
 * surface.
 */
#include "login/dialogs/DisclaimerDialog.h"

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Resources.h"

namespace disclaimerdialog {

constexpr int kTemplateWidth = 680;
constexpr int kTemplateHeight = 580;
constexpr int kPanelEntry = 176;
constexpr int kHeadingEntry = 175;

}  // namespace disclaimerdialog

DialogTemplate DisclaimerDialogTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  // Turns pixels into dialog units, a quarter of the base width and an eighth of the base height.
  // With base units of 8 x 16, 680 x 580 pixels become 340 x 290; the integer division drops
  // fractions.
  t.rect = {0, 0, disclaimerdialog::kTemplateWidth * 4 / kDialogBaseUnitX,
            disclaimerdialog::kTemplateHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.Add(u"Button", u"同意", IDOK, 150, 300, 50, 14, WS_TABSTOP);
  t.Add(u"Button", u"不同意", IDCANCEL, 210, 300, 50, 14, WS_TABSTOP);
  t.Add(u"Static", u"", CDisclaimerDialog::kBrowser, 20, 50, 390, 200, 0);
  // The small browser is a control without the visible style.
  DialogTemplate& withSmall = t.Add(u"Static", u"", CDisclaimerDialog::kSmallBrowser, 380, 300, 30, 12, 0);
  // Has to follow its Add directly, since items.back() is whichever control was added last.
  withSmall.items.back().style &= ~DWORD(WS_VISIBLE);
  t.Add(u"Button", u"以后不再显示", CDisclaimerDialog::kTemplateCheck, 20, 300, 100, 14, BS_AUTOCHECKBOX | WS_TABSTOP);
  return t;
}

CDisclaimerDialog::CDisclaimerDialog(CWnd* parent, UINT checkMessage)
    : CDialog(kTemplateId, parent), m_nCheckMessage(checkMessage) {
  m_fontBold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

CDisclaimerDialog::~CDisclaimerDialog() {
  m_bmpBack.DeleteObject();
  m_fontBold.DeleteObject();
}

void CDisclaimerDialog::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &DisclaimerDialogTemplate); }

COLORREF CDisclaimerDialog::Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

bool CDisclaimerDialog::WhiteSkin() { return CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin; }

CString CDisclaimerDialog::LoadBackground() {
  // Frees the previous picture first, so that the method can be called again and Attach finds an
  // empty object.
  m_bmpBack.DeleteObject();
  const bool white = WhiteSkin();
  // A configured picture comes first; the program's own image is used only when the configuration
  // names none.
  CString path = CClientConfig::GetInstance()->GetPicturePath(white ? 3 : 2);
  if (path.IsEmpty())
    path = GetAppDirectory() + (white ? u"img\\mianzeshengming-white-bk.bmp" : u"img\\mianzeshengming-bk.bmp");
  if (HGDIOBJ bitmap = LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))
    m_bmpBack.Attach(HBITMAP(bitmap));
  // The path is returned even when the image did not load. m_bmpBack is then empty and
  // PaintBackdrop falls back to a plain colour.
  return path;
}

void CDisclaimerDialog::LoadButtonImages(int states) {
  const bool white = WhiteSkin();
  m_btnAgree.m_image.SetImage(UINT(white ? 640 : 645), states, CImageObj::kStacked, u"png");
  m_btnDisagree.m_image.SetImage(UINT(white ? 641 : 644), states, CImageObj::kStacked, u"png");
}

void CDisclaimerDialog::PaintBackdrop(CDC& dc, const CRect& client) {
  if (!m_bmpBack.GetSafeHandle()) {
    dc.FillSolidRect(&client, Palette(disclaimerdialog::kPanelEntry));
    return;
  }
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&m_bmpBack);
  BITMAP info{};
  m_bmpBack.GetBitmap(&info);
  // Stretches the whole bitmap over the client area, so its proportions follow the window and not
  // the picture.
  dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // A bitmap still selected into a context cannot be deleted, so it is taken out before the next
  // LoadBackground or the destructor.
  memory.SelectObject(old);
}

void CDisclaimerDialog::DrawHeadings(CDC& dc, std::initializer_list<std::pair<CString, int>> lines) {
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(Palette(disclaimerdialog::kHeadingEntry));
  for (const auto& [text, top] : lines) {
    const CSize size = dc.GetTextExtent(text);
    // The box is exactly as large as the text, so every line starts at x 40 despite the centring
    // flags: a text of 120 x 13 at top 20 gets (40, 20, 160, 33). The size is measured in the font
    // the caller has selected.
    CRect box(40, top, 40 + size.cx, top + size.cy);
    dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
}

BOOL CDisclaimerDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  // The number is known only at run time, so it cannot be a case label. The message is answered
  // with 0 and goes no further.
  if (msg == m_nCheckMessage) {
    if (result) *result = answer;
    return TRUE;
  }
  switch (msg) {
    case kMsgAgree: OnAgree(); break;
    case kMsgDisagree: OnDisagree(); break;
    case kDataChangeMessage:
      // Other kinds of data change are ignored, though still answered as handled.
      if (int(wParam) == CLangPublic::kLanguageChanged) {
        LoadPage();
        Invalidate(TRUE);
      }
      break;
    // The whole window drags.
    case WM_NCHITTEST: answer = HTCAPTION; break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE: {
      // Returns the base class's own answer and so bypasses the shared ending below, which would
      // replace the result with 0.
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
