#include "chartwnd/ReferenceLineDlg.h"

#include <algorithm>

#include "chartwnd/ChartQuotePort.h"
#include "core/LangPublic.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

DialogTemplate ReferenceLineTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 124, 199};
  t.caption = u"参考线";
  for (int i = 0; i < CReferenceLineDlg::kRows; ++i) {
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

CReferenceLineDlg::CReferenceLineDlg(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterReferenceLineTemplate(); }

BOOL CReferenceLineDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  const int digits = ChartQuotePort().GetSymbolDigits(m_nProductId);
  const int shown = std::min<int>(int(m_prices.size()), kRows);
  for (int i = 0; i < shown; ++i) {
    CString text;
    FormatFloatOrDash(text, digits, m_prices[std::size_t(i)], false);
    SetDlgItemText(int(kFirstEditId) + i, text);
  }
  SetWindowText(LoadLangString(6130));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  return result;
}

void CReferenceLineDlg::OnOK() {
  m_prices.clear();
  for (int i = 0; i < kRows; ++i) {
    CString text;
    GetDlgItemText(int(kFirstEditId) + i, text);
    text.Trim();
    if (text.IsEmpty() || !IsDigitsAndPoints(text)) continue;
    m_prices.push_back(float(_wtof(text)));
  }
  EndDialog(IDOK);
}
