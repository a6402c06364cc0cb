#include "controls/DlgMessage.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinPngButton.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/UiProbe.h"

namespace {

constexpr int kBackgroundEntry = 48;
constexpr int kTextEntry = 89;
constexpr int kLineSpacing = 20;
constexpr int kTextTop = 30;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 22;

DialogTemplate MessageBoxTemplate() {
  DialogTemplate t;
  t.style = 0x80C800C8;  // pop-up, caption, system menu, modal frame, fixed system font
  t.rect = RECT{0, 0, 186, 93};
  t.caption = u"Dialog";
  t.fontFace = u"MS Shell Dlg";
  t.fontPoints = 8;
  return t;
}

CString Text(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

Gdiplus::Image* LoadIcon(UINT id) {
  Gdiplus::Image* image = nullptr;
  LoadPngResource(id, &image);
  return image;
}

}  // namespace

CDlgMessage::CDlgMessage(CWnd* parent, const WCHAR* firstLabel, const WCHAR* secondLabel)
    : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &MessageBoxTemplate);
  m_pErrorIcon = LoadIcon(kErrorIconId);
  m_pQuestionIcon = LoadIcon(kQuestionIconId);
  m_pWarningIcon = LoadIcon(kWarningIconId);
  m_strCaption = Text(kTextCaption);
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
  m_strFirstLabel = Text(kTextFirstButton);
  m_strSecondLabel = Text(kTextSecondButton);
  if (firstLabel && secondLabel) {
    m_strFirstLabel = firstLabel;
    m_strSecondLabel = secondLabel;
    m_bCustomLabels = TRUE;
  }
}

CDlgMessage::~CDlgMessage() {
  if (m_hWnd) CUiProbe::SetSpotSource(m_hWnd, nullptr);
  delete m_pErrorIcon;
  delete m_pQuestionIcon;
  delete m_pWarningIcon;
}

BOOL CDlgMessage::OnInitDialog() {
  CDialog::OnInitDialog();
  // The box's 13-px font is the dialog's font, which the buttons take.
  SetFont(&m_font, FALSE);
  m_btnFirst.Create(Text(kTextFirstButton), CRect(), this, kFirstButtonId, WM_FIRST_BUTTON);
  m_btnSecond.Create(Text(kTextSecondButton), CRect(), this, kSecondButtonId, WM_SECOND_BUTTON);
  SkinPngButton(this, &m_btnFirst);
  SkinPngButton(this, &m_btnSecond);
  m_btnFirst.SetWindowText(m_strFirstLabel);
  m_btnFirst.Invalidate();
  m_btnSecond.SetWindowText(m_strSecondLabel);
  m_btnSecond.Invalidate();
  LayoutText();
  SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowText(m_strCaption);
  PostMessage(WM_SIZE);
  // The message as the box draws it, line by line, for a driver outside the program.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    CRect area;
    GetClientRect(&area);
    area.top += kTextTop;
    CString text;
    for (const CString& line : m_lines) {
      if (!text.IsEmpty()) text += u"\n";
      text += line;
    }
    return std::vector<UiProbeSpot>{{"message", area, text}};
  });
  return TRUE;
}

void CDlgMessage::LayoutText() {
  m_lines.clear();
  if (m_strMessage.Find(u'\n') < 0) {
    m_lines.push_back(m_strMessage);
    if (m_hWnd) {
      // Measured in the box's own font, the one the text is drawn with.
      CClientDC dc(this);
      CFont* old = dc.SelectObject(&m_font);
      CSize size = dc.GetTextExtent(m_strMessage);
      dc.SelectObject(old);
      m_nWidth = std::max(m_nWidth, int(size.cx) + 30);
    }
  } else {
    // Runs of line breaks count as one separator; empty pieces are dropped.
    int start = 0;
    const int n = m_strMessage.GetLength();
    while (start <= n) {
      int end = m_strMessage.Find(u'\n', start);
      if (end < 0) end = n;
      if (end > start) m_lines.push_back(m_strMessage.Mid(start, end - start));
      start = end + 1;
    }
  }
  const int count = int(m_lines.size());
  m_nHeight = kLineSpacing * count + 100;
  if (count == 1 && (m_nStyle & (MB_ICONHAND | MB_ICONQUESTION))) m_nHeight = 140;
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
}

Gdiplus::Image* CDlgMessage::StyleIcon() const {
  if ((m_nStyle & MB_ICONEXCLAMATION) == MB_ICONEXCLAMATION) return m_pWarningIcon;
  if (m_nStyle & MB_ICONHAND) return m_pErrorIcon;
  if (m_nStyle & MB_ICONQUESTION) return m_pQuestionIcon;
  return nullptr;
}

void CDlgMessage::PlaceButtons() {
  if (!m_btnFirst.m_hWnd || !m_btnSecond.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  const int m = (rc.right - rc.left) / 2;
  const int top = rc.bottom - 32;
  if (HasTwoButtons()) {
    m_btnFirst.MoveWindow(m - 78, top, kButtonWidth, kButtonHeight);
    m_btnSecond.MoveWindow(m + 5, top, kButtonWidth, kButtonHeight);
    m_btnSecond.ShowWindow(SW_SHOW);
    if (m_nStyle & MB_YESNO) {
      m_btnFirst.SetWindowText((m_bCustomLabels ? m_strFirstLabel : LanguageText(u"是", u"是", u"Yes")).GetString());
      m_btnSecond.SetWindowText((m_bCustomLabels ? m_strSecondLabel : LanguageText(u"否", u"否", u"No")).GetString());
    }
  } else {
    m_btnFirst.MoveWindow(m - 37, top, kButtonWidth, kButtonHeight);
    m_btnSecond.ShowWindow(SW_HIDE);
  }
}

void CDlgMessage::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMemDCLy mem(&dc, &rc);
  mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kBackgroundEntry));
  DrawMessage(&mem, CRect(rc.left, rc.top + kTextTop, rc.right, rc.bottom));
}

void CDlgMessage::DrawMessage(CDC* dc, const CRect& area) {
  const int count = int(m_lines.size());
  if (count == 0) return;  // a message of line breaks only shows nothing
  CFont* old = dc->SelectObject(&m_font);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(kTextEntry));
  dc->SetBkMode(TRANSPARENT);
  int widest = 0;
  for (const CString& line : m_lines) widest = std::max(widest, int(dc->GetTextExtent(line).cx));
  const int left = area.left + (area.Width() - widest) / 2;
  Gdiplus::Image* icon = StyleIcon();
  if (icon) DrawImage(dc, icon, left - 2 - int(icon->GetWidth()), area.top);
  const int lineHeight = area.Height() / count;
  const int shift = icon && count == 1 ? 8 : 0;
  for (int i = 0; i < count; ++i) {
    CRect line(left, area.top + kLineSpacing * i + shift, area.right, 0);
    line.bottom = line.top + lineHeight;
    dc->DrawText(m_lines[std::size_t(i)], &line, DT_VCENTER);
  }
  dc->SelectObject(old);
}

BOOL CDlgMessage::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CREATE:
      if (Default() == -1) {
        *result = -1;
        return TRUE;
      }
      SetWindowPos(nullptr, 0, 0, kStartWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
      *result = 0;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_SIZE:
      PlaceButtons();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case WM_FIRST_BUTTON:
      EndDialog(IDOK);
      *result = 0;
      return TRUE;
    case WM_SECOND_BUTTON:
      EndDialog(IDCANCEL);
      *result = 0;
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        EndDialog(IDCLOSE);
        *result = 0;
        return TRUE;
      }
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}
