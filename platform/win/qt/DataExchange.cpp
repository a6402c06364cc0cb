/*
 * Copies values between a dialog's controls and its variables, one control per DDX call, while the
 * DDV calls check the values. The flag m_bSaveAndValidate sets the direction: true reads the
 * controls, false fills them. A DDX call notes its control in the CDataExchange, and the DDV calls
 * rely on that note, so a DDV call has to come straight after the DDX call for the same field. A
 * refusal shows its message, focuses the noted control and throws, which skips the rest of the
 * exchange; variables read before that keep their new values.
 */
#include "platform/win/qt/DataExchange.h"

#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/DateTimeCtrl.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

// The refusal texts of the exchange, in the interface language (the text library's language type:
// simplified, traditional, English).
enum DataExchangeText { kNeedInteger, kNeedNumber, kIntegerRange, kUnsignedRange, kNumberRange, kTooLong };
// Rows follow the order of the enum and columns the language number, so a new text has to be added
// to both in step. The format marks must match what the DDV callers pass, such as two int values
// for kIntegerRange. A language number outside 0 to 2 falls back to column 0.
const char16_t* DataExchangeRefusal(DataExchangeText text) {
  static const char16_t* const kTexts[6][3] = {
      {u"请输入一个整数。", u"請輸入一個整數。", u"Please enter an integer."},
      {u"请输入一个数字。", u"請輸入一個數字。", u"Please enter a number."},
      {u"请输入一个介于 %d 和 %d 之间的整数。", u"請輸入一個介於 %d 和 %d 之間的整數。",
       u"Please enter an integer between %d and %d."},
      {u"请输入一个介于 %u 和 %u 之间的整数。", u"請輸入一個介於 %u 和 %u 之間的整數。",
       u"Please enter an integer between %u and %u."},
      {u"请输入一个介于 %s 和 %s 之间的数字。", u"請輸入一個介於 %s 和 %s 之間的數字。",
       u"Please enter a number between %s and %s."},
      {u"最多只能输入 %d 个字符。", u"最多只能輸入 %d 個字元。", u"Enter no more than %d characters."},
  };
  const int language = CTextRes::GetInstance()->GetLangType();
  return kTexts[text][language >= 0 && language <= 2 ? language : 0];
}

// Does not return, since Fail throws. The message box comes first, so that the focus Fail sets is
// still there once the box has closed.
void Refuse(CDataExchange* dx, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

// Takes an optional sign and then decimal digits, with blanks allowed only around the whole. An
// empty text, a lone sign, any other character or a value outside the range gives false and leaves
// *out alone.
bool ParseInteger(CString s, long long minValue, long long maxValue, long long* out) {
  s.Trim();
  int i = 0, n = s.GetLength();
  bool negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) negative = s[i] == u'-', ++i;
  if (i == n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    v = v * 10 + (s[i] - u'0');
    // Stops long input before v can overflow. The limit, 8589934592, lies above the largest UINT,
    // so it cuts off no value a caller would accept: 12345678901 is refused at its eleventh digit.
    if (v > (1LL << 33)) return false;
  }
  if (negative) v = -v;
  if (v < minValue || v > maxValue) return false;
  *out = v;
  return true;
}

bool ParseDouble(CString s, double* out) {
  s.Trim();
  // Without this check an empty text would pass as 0, because wcstod would stop at the terminating
  // zero, which the test below takes as a complete number.
  if (s.IsEmpty()) return false;
  WCHAR* end = nullptr;
  double v = wcstod(s.GetString(), &end);
  // Text left over after the number refuses the whole input, so 1.5x is not read as 1.5.
  if (!end || *end != 0) return false;
  *out = v;
  return true;
}

// Fifteen significant digits keep binary rounding noise out of the text: 0.1 gives 0.1, not
// 0.10000000000000001.
CString FormatDouble(double v) {
  CString s;
  s.Format(u"%.15g", v);
  return s;
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd ? m_pDlgWnd->m_hWnd : nullptr, id);
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Has to follow PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  // The control may be missing or already destroyed; the exchange must end even then, so the throw
  // stands outside this test.
  if (m_hWndLastControl && IsWindow(m_hWndLastControl)) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = GetWindowCString(h);
  else SetWindowTextW(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    CString s;
    s.Format(u"%d", value);
    SetWindowTextW(h, s);
    return;
  }
  long long v = 0;
  // Refuse throws, so value changes only when the text has parsed.
  if (!ParseInteger(GetWindowCString(h), INT32_MIN, INT32_MAX, &v)) Refuse(dx, DataExchangeRefusal(kNeedInteger));
  value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    CString s;
    s.Format(u"%u", value);
    SetWindowTextW(h, s);
    return;
  }
  long long v = 0;
  // The lower bound of 0 refuses -5 here, before the cast below could turn it into a large UINT.
  if (!ParseInteger(GetWindowCString(h), 0, UINT32_MAX, &v)) Refuse(dx, DataExchangeRefusal(kNeedInteger));
  value = UINT(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    SetWindowTextW(h, FormatDouble(value));
    return;
  }
  double v = 0;
  if (!ParseDouble(GetWindowCString(h), &v)) Refuse(dx, DataExchangeRefusal(kNeedNumber));
  value = v;
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
  double v = value;
  DDX_Text(dx, id, v);
  value = float(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = int(SendMessageW(h, BM_GETCHECK, 0, 0));
  else SendMessageW(h, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  NativeWindow* start = NativeWindow::Find(first);
  if (!start) return;
  // The group: this button and the following ones up to the next WS_GROUP.
  std::vector<HWND> group;
  // The scan relies on All() giving the siblings in group order. The start button is tested first,
  // so its own WS_GROUP does not end the group. Other controls in between use up no index: radio,
  // label, radio gives 0 and 1.
  bool in = false;
  for (NativeWindow* n : NativeWindow::All()) {
    if (n->parent != start->parent) continue;
    if (n == start) in = true;
    else if (in && (n->style & WS_GROUP)) break;
    if (!in) continue;
    // The button kind is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    DWORD kind = n->style & BS_TYPEMASK;
    if (n->cls.name == u"Button" && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)) group.push_back(n->hwnd);
  }
  if (dx->m_bSaveAndValidate) {
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = int(i);
  } else {
    // A value of -1 matches no index and so clears the whole group.
    for (std::size_t i = 0; i < group.size(); ++i)
      SendMessageW(group[i], BM_SETCHECK, int(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = int(SendMessageW(h, CB_GETCURSEL, 0, 0));
  else SendMessageW(h, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = GetWindowCString(h);
  } else if (SendMessageW(h, CB_SELECTSTRING, WPARAM(-1), LPARAM(value.GetString())) == CB_ERR) {
    SetWindowTextW(h, value);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // Later exchanges find the handle set and leave before PrepareCtrl, so the noted control stays
  // that of an earlier call.
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (h) control.SubclassWindow(h);
}

void DDX_DateTimeCtrl(CDataExchange* dx, int id, SYSTEMTIME& value) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) SendMessageW(h, DTM_GETSYSTEMTIME, 0, LPARAM(&value));
  else SendMessageW(h, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&value));
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  CString text;
  text.Format(DataExchangeRefusal(kIntegerRange), minValue, maxValue);
  Refuse(dx, text);
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  CString text;
  text.Format(DataExchangeRefusal(kUnsignedRange), minValue, maxValue);
  Refuse(dx, text);
}

// Both bounds are allowed values. A NaN fails both comparisons and is therefore refused when
// saving.
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  CString text;
  text.Format(DataExchangeRefusal(kNumberRange), FormatDouble(minValue), FormatDouble(maxValue));
  Refuse(dx, text);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (!dx->m_bSaveAndValidate) {
    // Loading sets the limit on the control noted by the preceding DDX call, so typing is held to
    // it; the length check below runs when saving.
    if (dx->m_hWndLastControl) SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars), 0);
    return;
  }
  if (value.GetLength() <= maxChars) return;
  CString text;
  text.Format(DataExchangeRefusal(kTooLong), maxChars);
  Refuse(dx, text);
}
