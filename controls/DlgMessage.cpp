#include "controls/DlgMessage.h"

#include <algorithm>

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "controls/SkinPngButton.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/SystemInfo.h"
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
  // Centred again at its laid-out size: a box grown to the right and down from where its template
  // was centred could leave the screen.
  CenterWindow();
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

namespace {

// Text-layout measures of the box: the margin either side of the text block, the room the window
// manager's frame takes around the box, and the mark that ends the last line shown of a message
// taller than the screen.
constexpr int kSideMargin = 15;
constexpr int kFrameRoom = 8;
constexpr const char16_t* kEllipsis = u"\u2026";

bool IsWide(char16_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xFF61 && c <= 0xFFDC); }

// Punctuation that never begins a line (it closes what stands before it).
bool IsClosing(char16_t c) {
  return CString(u"，。、：；！？）」』】〉》”’,.;:!?)]}%").Find(c) >= 0;
}

// Whether a line may end between `prev` and `next`: at a space, beside wide (CJK) characters,
// after the separators of paths and addresses; never inside a surrogate pair or before closing
// punctuation.
bool CanBreakBetween(char16_t prev, char16_t next) {
  if (next >= 0xDC00 && next <= 0xDFFF) return false;
  if (prev == u' ' || next == u' ') return true;
  if (IsClosing(next)) return false;
  if (IsWide(prev) || IsWide(next)) return true;
  return CString(u"/\\&?=,;").Find(prev) >= 0;
}

int TextWidth(CDC& dc, const CString& text) { return text.IsEmpty() ? 0 : int(dc.GetTextExtent(text).cx); }

// Splits `text` into lines no wider than `limit`, at the last place a line may end before the
// limit, or where it must when there is none (an address or a path without spaces).
void WrapLine(CDC& dc, const CString& text, int limit, std::vector<CString>* out) {
  const int n = text.GetLength();
  int start = 0;
  while (start < n) {
    const CString rest = text.Mid(start);
    if (TextWidth(dc, rest) <= limit) {
      out->push_back(rest);
      return;
    }
    // The longest start of the rest that fits (at least one character): widths grow with length.
    int lo = 1, hi = rest.GetLength();
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      if (TextWidth(dc, rest.Left(mid)) <= limit) lo = mid;
      else hi = mid - 1;
    }
    int end = lo;
    for (int b = lo; b > 0; --b)
      if (CanBreakBetween(rest[b - 1], rest[b])) {
        end = b;
        break;
      }
    if (end == lo && end < rest.GetLength() && rest[end] >= 0xDC00 && rest[end] <= 0xDFFF) end = end > 1 ? end - 1 : end + 1;
    CString line = rest.Left(end);
    line.TrimRight(u' ');
    out->push_back(line);
    start += end;
    while (start < n && text[start] == u' ') ++start;  // a line never begins with the space it broke at
  }
}

}  // namespace

void CDlgMessage::LayoutText() {
  m_lines.clear();
  std::vector<CString> pieces;
  if (m_strMessage.Find(u'\n') < 0) {
    pieces.push_back(m_strMessage);
  } else {
    // Runs of line breaks count as one separator; empty pieces are dropped.
    int start = 0;
    const int n = m_strMessage.GetLength();
    while (start <= n) {
      int end = m_strMessage.Find(u'\n', start);
      if (end < 0) end = n;
      if (end > start) pieces.push_back(m_strMessage.Mid(start, end - start));
      start = end + 1;
    }
  }
  if (!m_hWnd) {
    m_lines = std::move(pieces);
  } else {
    // Measured in the box's own font, the one the text is drawn with. The box grows with its
    // widest line up to the screen's work area (less the frame the window manager puts around
    // it); a longer line is wrapped, so every line shows whole.
    CRect work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Gdiplus::Image* icon = StyleIcon();
    const int iconRoom = icon ? int(icon->GetWidth()) + 2 : 0;
    const int maxWidth = std::max(kStartWidth, int(work.Width()) - 2 * kFrameRoom);
    const int limit = maxWidth - 2 * kSideMargin - iconRoom;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    int widest = 0;
    for (const CString& piece : pieces) {
      if (TextWidth(dc, piece) <= limit) m_lines.push_back(piece);
      else WrapLine(dc, piece, limit, &m_lines);
    }
    for (const CString& line : m_lines) widest = std::max(widest, TextWidth(dc, line));
    // A message taller than the screen shows the lines that fit, the last one ending in a mark
    // that says more was cut.
    const int frameHeight = GetSystemMetrics(SM_CYCAPTION) + 2 * kFrameRoom;
    const int fit = std::max(1, (int(work.Height()) - frameHeight - 100) / kLineSpacing);
    if (int(m_lines.size()) > fit) {
      m_lines.resize(std::size_t(fit));
      CString& last = m_lines.back();
      while (!last.IsEmpty() && TextWidth(dc, last + kEllipsis) > limit) last = last.Left(last.GetLength() - 1);
      last += kEllipsis;
    }
    dc.SelectObject(old);
    if (!m_lines.empty() && widest > 0)
      m_nWidth = std::min(maxWidth, std::max(m_nWidth, widest + 2 * kSideMargin + iconRoom));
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
  Gdiplus::Image* icon = StyleIcon();
  // Centred, but never so far left that the icon beside the block leaves the box.
  const int iconRoom = icon ? int(icon->GetWidth()) + 2 : 0;
  const int left = std::max(area.left + (area.Width() - widest) / 2, area.left + kSideMargin + iconRoom);
  if (icon) DrawImage(dc, icon, left - 2 - int(icon->GetWidth()), area.top);
  const int lineHeight = area.Height() / count;
  const int shift = icon && count == 1 ? 8 : 0;
  for (int i = 0; i < count; ++i) {
    CRect line(left, area.top + kLineSpacing * i + shift, area.right, 0);
    line.bottom = line.top + lineHeight;
    // The message is text, not a label: an "&" is shown as itself.
    dc->DrawText(m_lines[std::size_t(i)], &line, DT_VCENTER | DT_NOPREFIX);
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
