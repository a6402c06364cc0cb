/*
 * Fetches swap rates for a range of days over HTTP and lists them page by page in a grid. OnQuery
 * marks the dialog and its pager busy, starts a timer and a download, and returns; the query ends
 * later in OnDownloadFinished or OnQueryTimeout, whichever comes first. Each query has a serial
 * number, carried in the reply's tag and in the file name. m_nActiveSerial holds the one awaited
 * and is 0 once a query has ended, which is how late replies are told apart.
 */
#include "tradepanels/DlgIntrest.h"

#include "controls/ShowMessageBox.h"
#include "controls/SkinGridHelpers.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "platform/netmoor/TradeDataBase.h"
#include "platform/win/Clock.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr UINT kDlgIntrestTextTitle = 31333;
constexpr UINT kTextFirstHeader = 31300;  // five headers, 3 apart
constexpr UINT kTextQuery = 15000;
constexpr UINT kTextBeginLabel = 31336;
constexpr UINT kTextEndLabel = 31339;
constexpr UINT kTextGo = 14300;
constexpr UINT kTextDone = 15072;
constexpr UINT kTextFailed = 15069;
constexpr UINT kTextTimedOut = 15090;
constexpr UINT kTextNotice = 31018;
constexpr UINT kTextEndBeforeBegin = 31024;
constexpr UINT kQueryBitmap = 1679;
constexpr COLORREF kDlgIntrestFrameColour = 0xC7D0D4;
// The header texts, 31300 to 31312 in steps of 3, and the attribute list in ParseSwapXml must both
// match this count.
constexpr int kColumns = 5;
constexpr int kWidth = 680;
constexpr int kDlgIntrestHeight = 260;

DialogTemplate SwapTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  // Pixels turned into dialog units, rounded down; OnInitDialog sets the exact pixel size
  // afterwards.
  t.rect = {0, 0, kWidth * 4 / kDialogBaseUnitX, kDlgIntrestHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

CString DateText(const SYSTEMTIME& t) {
  return FormatString(u"%04d-%02d-%02d", int(t.wYear), int(t.wMonth), int(t.wDay));
}

// The day of a picker as one comparable number; the pickers show dates only, so the time of day
// (which the user cannot see) never decides.
int DayKey(const SYSTEMTIME& t) { return int(t.wYear) * 10000 + int(t.wMonth) * 100 + int(t.wDay); }

// The kind sits in the low byte and the serial above it: serial 3 gives 768 plus the kind.
// OnDownloadFinished takes the two apart again, so the kind must fit in 8 bits.
LPARAM MakeTag(int serial) { return LPARAM(serial) << 8 | CDlgIntrest::kRequestKind; }

}  // namespace

CDlgIntrest::CDlgIntrest() : IBaseSkinDialog(kTemplateId, nullptr) {
  m_fontBold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 134, 0, 0, 0, 0, u"宋体");
}

CDlgIntrest::~CDlgIntrest() {
  // The pickers and the query button use m_fontBold, so their window goes before the font is
  // deleted.
  if (m_hWnd) DestroyWindow();
  m_fontBold.DeleteObject();
}

void CDlgIntrest::RegisterTemplates() {
  RegisterDialogTemplate(kTemplateId, &SwapTemplate);
  CDlgQueryPage::RegisterTemplate();
}

BOOL CDlgIntrest::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  return Create(templateId, CWnd::FromHandle(parent));
}

BOOL CDlgIntrest::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  SetWindowText(LoadTextRes(kDlgIntrestTextTitle));
  const CRect none(0, 0, 0, 0);
  m_grid.Create(none, this, kGridId, nullptr, 0x56002800);
  InitGridTable(&m_grid, 1, kColumns, kTextFirstHeader);
  m_btnQuery.Create(LoadTextRes(kTextQuery), none, this, kQueryButton, kMsgQuery);
  m_bmpQuery.LoadBitmap(kQueryBitmap);
  m_btnQuery.SetPictureBitmap(m_bmpQuery, 20, 20, FALSE);
  m_btnQuery.m_pCustomFont = &m_fontBold;
  const DWORD pickerStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT;
  m_dateBegin.Create(pickerStyle, none, this, kBeginPicker);
  m_dateEnd.Create(pickerStyle, none, this, kEndPicker);
  m_dateBegin.SetFormat(u"yyyy-MM-dd");
  m_dateEnd.SetFormat(u"yyyy-MM-dd");
  m_dateBegin.SetFont(&m_fontBold);
  m_dateEnd.SetFont(&m_fontBold);
  // Both start on today, as a system date picker does.
  SYSTEMTIME today{};
  GetLocalTime(&today);
  m_dateBegin.SetTime(&today);
  m_dateEnd.SetTime(&today);
  m_pager.Create(CDlgQueryPage::kTemplateId, this);
  m_pager.ShowWindow(SW_SHOW);
  if (!m_pTask) m_pTask = std::make_unique<CHttpDownloadTask>();
  m_pager.m_nCurPage = 1;
  m_pager.m_nTotal = 1;
  m_nPageCount = 1;
  // The children were created with empty rectangles. A size change already runs Layout through
  // WM_SIZE; the call below covers a window that had this size from the start.
  SetWindowPos(nullptr, 0, 0, kWidth, kDlgIntrestHeight, SWP_NOMOVE | SWP_NOZORDER);
  Layout();
  return TRUE;
}

BOOL CDlgIntrest::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kMsgQuery: OnQuery(wParam); break;
    case DownloadFinished: OnDownloadFinished(wParam, lParam); break;
    case WM_TIMER:
      if (wParam != kTimerQuery) return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      OnQueryTimeout();
      break;
    case WM_PAINT: OnPaint(); break;
    case WM_SIZE: {
      const BOOL handled = IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default: return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}

void CDlgIntrest::Layout() {
  if (!m_hWnd || !m_grid.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const bool english = GetClientType() == 1;  // the trading side's language type 1
  const int w = english ? 140 : 160;
  // Language type 1 puts the pickers at 60 and 210 and the button at 300; otherwise they stand at
  // 80, 245 and 335.
  const int endX = english ? w + 70 : w + 85;
  m_dateBegin.MoveWindow(w - 80, 24, 80, 20);
  m_dateEnd.MoveWindow(endX, 24, 80, 20);
  m_btnQuery.MoveWindow(endX + 80 + 10, 24, 60, 20);
  m_grid.MoveWindow(10, client.top + 49, client.Width() - 20, client.Height() - 79);
  m_pager.MoveWindow(7, client.bottom - 29, client.Width() - 14, 27);
  m_rcClose.SetRect(client.right - 20, 3, client.right - 5, 18);
  Invalidate(FALSE);
}

void CDlgIntrest::UpdateLang() {
  if (!m_hWnd) return;
  SetWindowText(LoadTextRes(kDlgIntrestTextTitle));
  for (int i = 0; i < kColumns; ++i) m_grid.SetItemText(0, i, LoadTextRes(kTextFirstHeader + 3 * UINT(i)));
  m_btnQuery.SetText(LoadTextRes(kTextQuery));
  m_pager.m_btnGo.SetText(LoadTextRes(kTextGo));
  Layout();
  CRect pager;
  m_pager.GetClientRect(&pager);
  m_pager.Layout(pager.Width());
  m_grid.AutoSizeColumns(0, 20);
  m_grid.Refresh();
}

void CDlgIntrest::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  DrawFrame(&dc, 0, kDlgIntrestFrameColour, FALSE);
  dc.FillSolidRect(CRect(7, 22, client.right - 7, 52), 0x000000);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kRowText);
  CFont* oldFont = dc.SelectObject(&m_fontBold);
  // The label rectangles end at 80 and 245, where the pickers start in the wider layout. In the
  // narrower one the pickers reach into them, and WS_CLIPCHILDREN keeps the text from painting
  // over the pickers.
  CRect begin(10, 23, 80, 43);
  dc.DrawText(LoadTextRes(kTextBeginLabel), &begin, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  CRect end(175, 23, 245, 43);
  dc.DrawText(LoadTextRes(kTextEndLabel), &end, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(oldFont);
}

// One file for each serial, so a slow download of an older query cannot overwrite the reply now
// awaited.
CString CDlgIntrest::ReportFilePath(int serial) const {
  return FormatString(u"%sconfig/RateOfInterest.%d.xml", GetAppDirectory(), serial);
}

CString CDlgIntrest::BuildSwapUrl() {
  CString ini;
  CConfig::GetInstance()->GetServerIniPath(ini);
  WCHAR base[260] = {};
  GetPrivateProfileStringW(u"REPORT", u"URL", u"", base, 260, ini);
  SYSTEMTIME begin{}, end{};
  m_dateBegin.GetTime(&begin);
  m_dateEnd.GetTime(&end);
  m_nRequestedPage = m_pager.m_nCurPage;
  // page_count carries the number of records per page, not of pages; ParseSwapXml divides by the
  // same kPageSize.
  return FormatString(u"%s/rpt_swap.ucs?Login=%s&page_no=%d&page_count=%d&BeginTime=%s&EndTime=%s&by=desc",
                      CString(base), CTradeDataBase::GetLoginAccount(), m_nRequestedPage, kPageSize,
                      DateText(begin), DateText(end));
}

void CDlgIntrest::OnQuery(WPARAM wParam) {
  if (m_bBusy) return;
  UpdateData(TRUE);
  m_bBusy = m_pager.m_bBusy = TRUE;
  SetTimer(kTimerQuery, kQueryTimeoutMs);
  // wParam 1 keeps the page set in the pager and skips the date check; any other value starts
  // again at page 1.
  if (wParam != 1) {
    m_pager.m_nCurPage = 1;
    m_pager.Invalidate(FALSE);
    SYSTEMTIME begin{}, end{};
    m_dateBegin.GetTime(&begin);
    m_dateEnd.GetTime(&end);
    // 2024-02-01 becomes 20240201 and 2024-01-31 becomes 20240131, so the numbers sort as the days
    // do. A range of a single day passes.
    if (DayKey(end) < DayKey(begin)) {
      ShowMessageBoxEx(LoadTextRes(kTextEndBeforeBegin), LoadTextRes(kTextNotice), 0x30);
      // No download was started, so nothing else would clear the busy state for this query.
      m_bBusy = m_pager.m_bBusy = FALSE;
      KillTimer(kTimerQuery);
      return;
    }
  }
  m_pager.m_strStatus.Empty();
  m_pager.Invalidate(FALSE);
  const CString url = BuildSwapUrl();
  m_nActiveSerial = ++m_nQuerySerial;
  const CString file = ReportFilePath(m_nActiveSerial);
  // A file left under this name must not be taken for the new reply.
  DeleteFileW(file);
  m_pTask->StartGet(url, file, m_hWnd, MakeTag(m_nActiveSerial));
}

// Clearing the serial turns any later reply into an ignored one. The timer is not stopped here:
// callers do that first.
void CDlgIntrest::EndQuery(UINT statusText) {
  m_nActiveSerial = 0;
  m_bBusy = m_pager.m_bBusy = FALSE;
  m_pager.m_strStatus = LoadTextRes(statusText);
  m_pager.Invalidate(FALSE);
}

void CDlgIntrest::OnDownloadFinished(WPARAM wParam, LPARAM tag) {
  if ((tag & 0xFF) != kRequestKind) return;
  const int serial = int(tag >> 8);
  const CString file = ReportFilePath(serial);
  // The test for 0 matters because m_nActiveSerial is 0 between queries, and a tag with serial 0
  // would match it.
  if (serial != m_nActiveSerial || serial == 0) {
    // The reply of a query that timed out or was followed by another: its file goes unread.
    WriteLog(2, u"[swap] reply of query %d ignored (query %d awaited)", serial, m_nActiveSerial);
    DeleteFileW(file);
    return;
  }
  // Left running, the timer would later replace the result's status with the timeout text.
  KillTimer(kTimerQuery);
  if (wParam) {
    m_pager.m_strStatus = LoadTextRes(kTextDone);
    m_pager.Invalidate(FALSE);
    ParseSwapXml(file);
    EndQuery(kTextDone);
  } else {
    EndQuery(kTextFailed);
  }
  DeleteFileW(file);
}

// The download itself is not cancelled; if its reply still comes, OnDownloadFinished only logs it
// and deletes the file.
void CDlgIntrest::OnQueryTimeout() {
  KillTimer(kTimerQuery);
  EndQuery(kTextTimedOut);
}

void CDlgIntrest::ParseSwapXml(const CString& path) {
  // Old rows go before the file is read, so an unreadable reply leaves just the header. After a
  // failed download this method is not called and the old rows stay.
  m_grid.DeleteNonFixedRows();
  CXmlDocument xml;
  const bool read = CXmlDocument::LoadFile(path, xml.DocText()) && xml.Parse() && xml.FindElement(u"Result");
  if (read && xml.GetAttribute(u"Code") == CString(u"QD_RET_OK")) {
    // Numbers are read without the locale: "25" is 25 wherever the program runs.
    const int count = _wtoi(xml.GetAttribute(u"TotalCount"));
    if (count > 0) {
      // Rounded up: exactly kPageSize records make one page, one more makes two. A count of 0, or
      // text that is no number, leaves the pager as it was.
      m_nPageCount = (count + kPageSize - 1) / kPageSize;
      m_pager.m_nTotal = m_nPageCount;
      if (m_pager.m_nCurPage > m_nPageCount) m_pager.m_nCurPage = m_nPageCount;
      m_pager.Invalidate(FALSE);
    }
    static const char16_t* const kAttributes[kColumns] = {u"time", u"code", u"swap_long", u"swap_short",
                                                          u"interest_mode"};
    // Kept because the search moves the current position to each record, while every search must
    // start from the Result element.
    const int result = xml.GetCurrentPos();
    int rows = 0;
    for (int at = xml.FindElementUnder(result, 0, u"Swap"); at != 0; at = xml.FindElementUnder(result, at, u"Swap")) {
      // Counted before the insert, so exactly kMaxRows records are shown and the next one ends the
      // loop.
      if (++rows > kMaxRows) {
        WriteLog(1, u"[swap] the reply lists more than %d records; the rest is not shown", kMaxRows);
        break;
      }
      const int row = m_grid.InsertRow(u"", -1);
      if (row < 0) break;
      for (int c = 0; c < kColumns; ++c) m_grid.SetItemText(row, c, xml.GetAttribute(kAttributes[c]));
      m_grid.SetItemBkColour(row, -1, kRowBackground);
      m_grid.SetItemFgColour(row, -1, kRowText);
      m_grid.SetRowHeight(row, kRowHeight);
    }
  }
  // The columns widen to their texts, so a whole time shows.
  m_grid.AutoSizeColumns(0, 20);
  // The grid may have been scrolled down on the previous page; the new one starts at its first
  // row.
  m_grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
  m_grid.Refresh();
}
