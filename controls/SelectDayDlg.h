// CSelectDayDlg: the date picker of the K-line view's "go to date" command: a month calendar
// that opens on the market server's current date; OK returns the date picked.
#pragma once

#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/MonthCal.h"

constexpr UINT IDD_SELECT_DAY = 367;
constexpr UINT IDC_SELECT_DAY_CALENDAR = 2054;

class CSelectDayDlg : public CDialog {
 public:
  explicit CSelectDayDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  SYSTEMTIME m_date{};  // the date picked (local calendar date)
  CMonthCalCtrl m_calendar;
};

// Registers template 367 (done once by the first dialog; tests may call it directly).
void RegisterSelectDayTemplate();
