/*
 * Edits the anchors and the colour of one drawn line in a dialog whose template is built in code.
 * OnInitDialog reads the line's type, times, prices and digits from the members, so they must be
 * set before the dialog opens; OnOK writes the times and prices back, and OnColour the colour. The
 * template's OK, Cancel and colour buttons are hidden and serve as place holders: PlaceButtons
 * lays three image buttons over their rectangles, and the messages of those arrive in OnWndMsg.
 * The chart period found at opening decides whether the time of day can be edited and how finely
 * OnOK keeps it.
 */
#include "drawlines/DlgDrawlineProprety.h"

#include <ctime>

#include "chartwnd/ChartView.h"
#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "core/PublicDraw.h"
#include "platform/win/Clock.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/WindowDC.h"
#include "shell/view/BusinessWnd.h"

namespace {

constexpr UINT kDlgLinePropTitle = 50251, kDlgLinePropFirst = 50246, kDlgLinePropTime = 50247;
constexpr UINT kDlgLinePropPrice = 50248, kDlgLinePropSecond = 50249;
constexpr UINT kDlgLinePropOkText = 23711, kDlgLinePropCancelText = 23714;
constexpr UINT kDlgLinePropColourText = 50250;

// The template has no label controls: OnPaint writes the labels into the space left of the fields.
// The second anchor's rows repeat the first's 44 units lower, at 62 and 78 instead of 18 and 34.
DialogTemplate DlgLinePropTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 164, 116};
  t.caption = u"自画线属性";
  using C = CDlgDrawlineProprety;
  t.Add(u"SysDateTimePick32", u"", C::kBeginDateId, 40, 18, 64, 12, DTS_SHORTDATEFORMAT | WS_TABSTOP);
  t.Add(u"SysDateTimePick32", u"", C::kBeginTimeId, 107, 18, 49, 12, DTS_TIMEFORMAT | WS_TABSTOP);
  t.Add(u"Edit", u"", C::kBeginPriceId, 40, 34, 116, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.Add(u"SysDateTimePick32", u"", C::kEndDateId, 40, 62, 64, 12, DTS_SHORTDATEFORMAT | WS_TABSTOP);
  t.Add(u"SysDateTimePick32", u"", C::kEndTimeId, 107, 62, 49, 12, DTS_TIMEFORMAT | WS_TABSTOP);
  t.Add(u"Edit", u"", C::kEndPriceId, 40, 78, 116, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.Add(u"Button", u"颜色", C::kColourTemplateId, 8, 98, 46, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"确定", IDOK, 60, 98, 46, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 110, 98, 46, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

COLORREF DlgLinePropPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The local calendar date of a time as a picker value (midnight) and its time of day.
SYSTEMTIME DlgLinePropLocal(std::int64_t t, bool dateOnly) {
  const __time64_t at = __time64_t(t);
  std::tm tm{};
  _localtime64_s(&tm, &at);
  SYSTEMTIME st{};
  st.wYear = WORD(tm.tm_year + 1900), st.wMonth = WORD(tm.tm_mon + 1), st.wDay = WORD(tm.tm_mday);
  if (!dateOnly) st.wHour = WORD(tm.tm_hour), st.wMinute = WORD(tm.tm_min), st.wSecond = WORD(tm.tm_sec);
  return st;
}

std::int64_t DlgLinePropMidnight(const SYSTEMTIME& date) {
  std::tm tm{};
  tm.tm_year = int(date.wYear) - 1900, tm.tm_mon = int(date.wMonth) - 1, tm.tm_mday = int(date.wDay);
  // -1 lets the C library find out whether daylight saving time applies on that date; a fixed 0
  // would put midnight an hour off in summer where it is in use.
  tm.tm_isdst = -1;
  return std::int64_t(_mktime64(&tm));
}

}  // namespace

CDlgDrawlineProprety::CDlgDrawlineProprety(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, DlgLinePropTemplate);
}

CDlgDrawlineProprety::~CDlgDrawlineProprety() = default;

bool CDlgDrawlineProprety::IsSingleAnchorType(int type) {
  switch (type) {
    case 1: case 2: case 3: case 15: case 19: case 20: case 22: case 25: case 29: case 30: case 31: case 32:
      return true;
    default: return false;
  }
}

// For these periods OnInitDialog disables the time pickers but leaves them visible. ResolveTime
// has no case for them, so a stored time of day is kept to the second.
bool CDlgDrawlineProprety::PeriodHidesTime(int period) {
  return period == 5 || period == 6 || period == 7 || period == 8 || period == 15;
}

std::int64_t CDlgDrawlineProprety::ResolveTime(std::int64_t localMidnight, int hour, int minute, int second,
                                                int period) {
  // Period 1 drops the seconds, period 17 the minutes too. For 14:35:20 the amount added to
  // midnight is 52500 with period 1, 50400 with period 17 and 52520 with a period not listed.
  switch (period) {
    case 1: case 2: case 3: case 4: case 16: case 35: case 36:
      return localMidnight + std::int64_t(hour) * 3600 + minute * 60;
    case 17: case 37: case 38:
      return localMidnight + std::int64_t(hour) * 3600;
    default:
      return localMidnight + std::int64_t(hour) * 3600 + minute * 60 + second;
  }
}

CString CDlgDrawlineProprety::TrimPriceText(const CString& text) {
  const int point = text.Find(u'.');
  // At most seven decimals stay, cut off and not rounded: 1.123456789 has its point at 1 and 10
  // characters from there on, so Left(9) gives 1.1234567. A text without a point is returned
  // whole.
  if (point < 0 || text.GetLength() - point <= 8) return text;
  return text.Left(point + 8);
}

// The same list serves both directions: the prices go to the edits when the dialog opens and come
// back on OK. The pickers are only bound to their members here; OnInitDialog and OnOK move the
// times.
void CDlgDrawlineProprety::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, int(kBeginDateId), m_beginDate);
  DDX_Control(dx, int(kBeginTimeId), m_beginTime);
  DDX_Control(dx, int(kEndDateId), m_endDate);
  DDX_Control(dx, int(kEndTimeId), m_endTime);
  DDX_Text(dx, int(kBeginPriceId), m_dBeginPrice);
  DDX_Text(dx, int(kEndPriceId), m_dEndPrice);
}

RECT CDlgDrawlineProprety::ControlRect(UINT id) const {
  RECT r{};
  HWND h = ::GetDlgItem(m_hWnd, int(id));
  if (!h) return r;
  ::GetWindowRect(h, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

BOOL CDlgDrawlineProprety::OnInitDialog() {
  CDialog::OnInitDialog();
  m_labelFont.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_buttonFont.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");

  m_btnOk.Create(LoadTextRes(kDlgLinePropOkText), RECT{}, this, IDOK, kOkMessage);
  m_btnCancel.Create(LoadTextRes(kDlgLinePropCancelText), RECT{}, this, IDCANCEL, kCancelMessage);
  m_btnColour.Create(LoadLangString(kDlgLinePropColourText), RECT{}, this, kColourButtonId, kColourMessage);
  const bool white = CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin;
  for (CPngButtonEx* b : {&m_btnOk, &m_btnCancel, &m_btnColour}) {
    b->m_image.SetImage(UINT(white ? 640 : 645), 3, CImageObj::kStacked, u"png");
    b->m_pFont = &m_buttonFont;
    b->m_clrBackground = b->m_clrPressedBackground = DlgLinePropPalette(176);
    b->m_clrText = DlgLinePropPalette(93);
  }
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL), kColourTemplateId})
    if (HWND h = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(h, SW_HIDE);

  // With no chart active the period stays 0, which leaves the pickers enabled and the seconds
  // kept. A display mode of 1 or 2 overrides the chart's own period.
  m_nPeriod = 0;
  if (IBusinessWnd* active = GetActiveBusinessWnd())
    if (auto* chart = dynamic_cast<IChartView*>(active)) {
      m_nPeriod = chart->GetPeriodKind();
      if (chart->GetDisplayMode() == 1) m_nPeriod = kIntradayPeriod;
      if (chart->GetDisplayMode() == 2) m_nPeriod = kTickPeriod;
    }
  if (PeriodHidesTime(m_nPeriod)) {
    m_beginTime.EnableWindow(FALSE);
    m_endTime.EnableWindow(FALSE);
  }

  // Three labels per anchor, heading, time and price, in the order of texts in OnPaint, so index 5
  // is the second price. They can be measured before the single-anchor branch because that does
  // not move the first anchor's fields.
  for (int anchor = 0; anchor < 2; ++anchor) {
    const RECT d = ControlRect(anchor == 0 ? kBeginDateId : kEndDateId);
    const RECT e = ControlRect(anchor == 0 ? kBeginPriceId : kEndPriceId);
    m_rcLabels[anchor * 3 + 0] = RECT{d.left - 45, d.top - 20, d.left + 15, d.top - 5};
    m_rcLabels[anchor * 3 + 1] = RECT{d.left - 35, d.top, d.left - 2, d.bottom};
    m_rcLabels[anchor * 3 + 2] = RECT{e.left - 35, e.top, e.left - 2, e.bottom};
  }

  if (m_nBeginTime != 0) {
    const SYSTEMTIME date = DlgLinePropLocal(m_nBeginTime, true), time = DlgLinePropLocal(m_nBeginTime, false);
    m_beginDate.SetTime(&date);
    m_beginTime.SetTime(&time);
  }
  if (m_nEndTime != 0) {
    const SYSTEMTIME date = DlgLinePropLocal(m_nEndTime, true), time = DlgLinePropLocal(m_nEndTime, false);
    m_endDate.SetTime(&date);
    m_endTime.SetTime(&time);
  }

  if (IsSingleAnchorType(m_nLineType)) {
    m_bSingleAnchor = TRUE;
    // The buttons take the second anchor's place and the dialog ends below them.
    const RECT second = ControlRect(kEndDateId);
    const RECT cancel = ControlRect(IDCANCEL);
    // Cancel's top lands 10 pixels above the row where the second date was, and the other two
    // buttons move by the same dy. With second.top 100 and cancel.top 160, dy is -70 and Cancel
    // goes to 90.
    const int dy = (second.top - 10) - cancel.top;
    for (UINT id : {kColourTemplateId, UINT(IDOK), UINT(IDCANCEL)}) {
      const RECT r = ControlRect(id);
      if (HWND h = ::GetDlgItem(m_hWnd, int(id)))
        ::SetWindowPos(h, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int newClientHeight = ControlRect(IDCANCEL).bottom + 10;
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() - (client.Height() - newClientHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The second anchor's fields are hidden, not removed, since the data exchange and OnOK still
    // read them.
    m_endDate.ShowWindow(SW_HIDE);
    m_endTime.ShowWindow(SW_HIDE);
    if (HWND h = ::GetDlgItem(m_hWnd, int(kEndPriceId))) ::ShowWindow(h, SW_HIDE);
  }

  for (int anchor = 0; anchor < 2; ++anchor) {
    const UINT id = anchor == 0 ? kBeginPriceId : kEndPriceId;
    CString text;
    GetDlgItemText(int(id), text);
    const double price = anchor == 0 ? m_dBeginPrice : m_dEndPrice;
    // With m_nDigits 2 the inner call builds %.2f, so 1.23456 is shown as 1.23. A negative count
    // keeps the text the data exchange wrote, trimmed. The shown text is remembered so that OnOK
    // can tell an edited price from an untouched one.
    m_strShownPrice[anchor] = m_nDigits >= 0 ? FormatString(FormatString(u"%%.%df", m_nDigits), price) : TrimPriceText(text);
    SetDlgItemText(int(id), m_strShownPrice[anchor]);
  }
  SetWindowText(LoadLangString(kDlgLinePropTitle));
  // This has to come after the single-anchor branch, which moves the hidden buttons that
  // PlaceButtons reads.
  PlaceButtons();
  PostMessage(WM_SIZE, 0, 0);
  return TRUE;
}

void CDlgDrawlineProprety::PlaceButtons() {
  const std::pair<CPngButtonEx*, UINT> places[] = {
      {&m_btnOk, UINT(IDOK)}, {&m_btnCancel, UINT(IDCANCEL)}, {&m_btnColour, kColourTemplateId}};
  for (const auto& [button, id] : places) {
    if (!button->m_hWnd) continue;
    const RECT r = ControlRect(id);
    button->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CDlgDrawlineProprety::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, DlgLinePropPalette(176));
  CFont* old = dc.SelectObject(&m_labelFont);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(DlgLinePropPalette(93));
  const UINT texts[6] = {kDlgLinePropFirst, kDlgLinePropTime, kDlgLinePropPrice,
                         kDlgLinePropSecond, kDlgLinePropTime, kDlgLinePropPrice};
  const int count = m_bSingleAnchor ? 3 : 6;
  for (int i = 0; i < count; ++i) {
    RECT r = m_rcLabels[i];
    dc.DrawText(LoadLangString(texts[i]), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  dc.SetBkMode(oldMode);
  if (old) dc.SelectObject(old);
}

void CDlgDrawlineProprety::OnColour() {
  CColorDialog dialog(m_color, CC_RGBINIT | CC_FULLOPEN, this);
  if (dialog.DoModal() == IDOK) m_color = dialog.GetColor();
}

void CDlgDrawlineProprety::OnOK() {
  SYSTEMTIME d1{}, t1{}, d2{}, t2{};
  m_beginDate.GetTime(&d1);
  m_beginTime.GetTime(&t1);
  m_endDate.GetTime(&d2);
  m_endTime.GetTime(&t2);
  m_nBeginTime = ResolveTime(DlgLinePropMidnight(d1), t1.wHour, t1.wMinute, t1.wSecond, m_nPeriod);
  m_nEndTime = ResolveTime(DlgLinePropMidnight(d2), t2.wHour, t2.wMinute, t2.wSecond, m_nPeriod);
  // The prices come from the edits; a non-number keeps the dialog open with the message. A
  // price left as shown keeps its full value: showing it at the product's digits moves no line.
  const double shown[2] = {m_dBeginPrice, m_dEndPrice};
  // The edits are read before CDialog::OnOK, which closes the dialog when the input is accepted.
  CString text[2];
  GetDlgItemText(int(kBeginPriceId), text[0]);
  GetDlgItemText(int(kEndPriceId), text[1]);
  CDialog::OnOK();
  // CDialog::OnOK has overwritten the member with the number in the edit. If 1.23456 was shown as
  // 1.23 and left so, it gets 1.23456 back; an edit to 1.24 stays 1.24.
  if (text[0] == m_strShownPrice[0]) m_dBeginPrice = shown[0];
  if (text[1] == m_strShownPrice[1]) m_dEndPrice = shown[1];
}

BOOL CDlgDrawlineProprety::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      if (result) *result = 0;
      return TRUE;
    case WM_SIZE:
      PlaceButtons();
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    case kOkMessage:
      OnOK();
      if (result) *result = 1;
      return TRUE;
    case kCancelMessage:
      OnCancel();
      if (result) *result = 1;
      return TRUE;
    case kColourMessage:
      OnColour();
      if (result) *result = 1;
      return TRUE;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

BOOL CDlgDrawlineProprety::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a click opens the colour dialog; other notifications of this control go to the base
  // class.
  if (LOWORD(wParam) == kColourTemplateId && HIWORD(wParam) == BN_CLICKED) {
    OnColour();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
