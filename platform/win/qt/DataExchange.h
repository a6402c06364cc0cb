// CDataExchange and the DDX/DDV functions: UpdateData moves values between a dialog's
// controls and its members, and refuses a value out of range with a message box, the
// control focused and UpdateData answering FALSE.
#pragma once

#include "platform/win/qt/Wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;

  // The dialog's control of the id, remembered for Fail; null when there is none.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Focuses the last control (an edit's text selected) and ends the exchange: UpdateData
  // returns FALSE. Callers have already told the user why.
  [[noreturn]] void Fail();
};

// What Fail throws; UpdateData catches it.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at `id` (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
// Binds the dialog's control to `control` (subclassing it) on the first exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_DateTimeCtrl(CDataExchange* dx, int id, SYSTEMTIME& value);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
