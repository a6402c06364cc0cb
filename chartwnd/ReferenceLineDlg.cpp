/*
 * Builds the reference-line dialog in code, fills its edits from m_prices and turns the edits back
 * into that list on OK. The owner sets m_nProductId and m_prices before showing the dialog,
 * because OnInitDialog reads both. OK rebuilds the list from the texts, so prices come back with
 * the decimals shown; Cancel leaves the list as it was.
 */
#include "chartwnd/ReferenceLineDlg.h"

#include <algorithm>

#include "chartwnd/ChartQuotePort.h"
#include "core/LangPublic.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WindowDC.h"

namespace {

DialogTemplate ReferenceLineTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 124, 199};
  t.caption = u"参考线";
  for (int i = 0; i < CReferenceLineDlg::kRows; ++i) {
    // Rows are 20 dialog units apart: the eighth starts at 8 + 20 * 7 = 148 and its edit ends at
    // 162, above the buttons at 176. A larger kRows needs new button positions and a new height.
    const int y = 8 + 20 * i;
    t.Add(u"Static", FormatString(u"%d", i + 1), UINT(0xFFFF), 12, y + 2, 12, 10, SS_LEFT);
    t.Add(u"Edit", u"", CReferenceLineDlg::kFirstEditId + UINT(i), 28, y, 84, 14,
          WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  }
  t.Add(u"Button", u"OK", IDOK, 12, 176, 46, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 66, 176, 46, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterReferenceLineTemplate() { RegisterDialogTemplate(CReferenceLineDlg::kTemplateId, ReferenceLineTemplate); }

bool IsDigitsAndPoints(const CString& text) {
  int digits = 0, points = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'.') ++points;
    else if (c >= u'0' && c <= u'9') ++digits;
    else return false;
  }
  // "1.2.3" and a lone "." would be stored as a price the user never typed.
  return digits > 0 && points <= 1;
}

// The base class gets just the id; the body then registers the template, so it is in place before
// the dialog can be shown.
CReferenceLineDlg::CReferenceLineDlg(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterReferenceLineTemplate(); }

BOOL CReferenceLineDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  const int digits = ChartQuotePort().GetSymbolDigits(m_nProductId);
  // Prices beyond the eighth have no edit and are lost when OK rebuilds the list.
  const int shown = std::min<int>(int(m_prices.size()), kRows);
  for (int i = 0; i < shown; ++i) {
    CString text;
    FormatFloatOrDash(text, digits, m_prices[std::size_t(i)], false);
    SetDlgItemText(int(kFirstEditId) + i, text);
  }
  SetWindowText(LoadLangString(6130));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  // Must follow SetWindowText, since it measures the caption set there.
  WidenForCaption();
  return result;
}

int CaptionedWindowWidth(CWnd& wnd, const CString& caption) {
  NONCLIENTMETRICSW metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  CFont font;
  font.CreateFontIndirect(&metrics.lfCaptionFont);
  CClientDC dc(&wnd);
  CFont* old = dc.SelectObject(&font);
  const int text = dc.GetTextExtent(caption).cx;
  dc.SelectObject(old);
  // The window's icon and three title buttons, each a caption high, and a margin around each.
  return text + 4 * metrics.iCaptionWidth + 10 * 4;
}

void CReferenceLineDlg::WidenForCaption() {
  // 124 dialog units are too narrow for the English caption: the window manager showed
  // "Refe... Lines". The window widens to hold it, its controls kept in the middle.
  CString caption;
  GetWindowText(caption);
  CRect window;
  GetWindowRect(&window);
  // A 200 px window that needs 260 has extra = 60: it grows by 60 and moves 30 px left, and each
  // child moves 30 px right inside it, so the controls keep their place on the screen.
  const int extra = CaptionedWindowWidth(*this, caption) - window.Width();
  if (extra <= 0) return;
  CRect work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = window.Width() + extra;
  // The left limit wins: a window wider than the work area starts at work.left and sticks out on
  // the right.
  const int left = std::max<int>(work.left, std::min<int>(window.left - extra / 2, work.right - width));
  MoveWindow(left, window.top, width, window.Height());
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    CRect r;
    child->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while moving a child takes coordinates of the
    // parent's client area.
    ScreenToClient(&r);
    child->MoveWindow(r.left + extra / 2, r.top, r.Width(), r.Height());
  }
}

void CReferenceLineDlg::OnOK() {
  m_prices.clear();
  for (int i = 0; i < kRows; ++i) {
    CString text;
    GetDlgItemText(int(kFirstEditId) + i, text);
    text.Trim();
    // Skipped rows leave no gap: prices in rows 1 and 3 become entries 0 and 1. An untouched "---"
    // is dropped here too, while a typed 0 is kept.
    if (text.IsEmpty() || !IsDigitsAndPoints(text)) continue;
    m_prices.push_back(float(_wtof(text)));
  }
  EndDialog(IDOK);
}
