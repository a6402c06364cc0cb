/*
 * Shows a month calendar in a dialog built from a template in code. OnInitDialog fills m_date from
 * the server time, and DoDataExchange carries m_date to the calendar on opening and back when the
 * dialog saves. A date put into m_date before opening is overwritten unless the time conversion
 * fails.
 */
#include "controls/SelectDayDlg.h"

#include <ctime>

#include "core/LangPublic.h"
#include "core/ServerTime.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"

namespace {

DialogTemplate SelectDayTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 150, 130};
  t.Add(u"SysMonthCal32", u"", IDC_SELECT_DAY_CALENDAR, 7, 7, 136, 95, WS_TABSTOP);
  t.Add(u"Button", u"OK", IDOK, 24, 109, 46, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 80, 109, 46, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterSelectDayTemplate() { RegisterDialogTemplate(IDD_SELECT_DAY, SelectDayTemplate); }

CSelectDayDlg::CSelectDayDlg(CWnd* parent) : CDialog(IDD_SELECT_DAY, parent) { RegisterSelectDayTemplate(); }

void CSelectDayDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_SELECT_DAY_CALENDAR, m_calendar);
  if (dx->m_bSaveAndValidate) m_calendar.GetCurSel(&m_date);
  else m_calendar.SetCurSel(&m_date);
}

BOOL CSelectDayDlg::OnInitDialog() {
  // The server's "now": its last reported time plus the whole seconds the tick count has run.
  const __time64_t now = __time64_t(GetMarketServerTime());
  std::tm tm{};
  // On failure m_date stays as it was. tm counts years from 1900 and months from 0, so March 2024
  // arrives as 124 and 2.
  if (_localtime64_s(&tm, &now) == 0) {
    m_date = SYSTEMTIME{};
    m_date.wYear = WORD(tm.tm_year + 1900);
    m_date.wMonth = WORD(tm.tm_mon + 1);
    m_date.wDayOfWeek = WORD(tm.tm_wday);
    m_date.wDay = WORD(tm.tm_mday);
  }
  // The base call runs the data exchange that hands m_date to the calendar, so the date must be
  // set by now.
  const BOOL result = CDialog::OnInitDialog();
  SetWindowText(LoadLangString(6136));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  return result;
}
