// CDlgIntrest: the swap (overnight interest) report. The user picks a date range and queries; the
// dialog downloads the report page by page as XML from the report server, lists one row per swap
// record (time, product, long and short swap, interest mode) and pages through it with its pager.
// The trading controller owns one (template 1690), created hidden and relabelled with the others.
#pragma once

#include <memory>

#include "controls/BaseSkinDialog.h"
#include "controls/GridCtrl2.h"
#include "controls/SkinButton.h"
#include "core/HttpDownloadTask.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DateTimeCtrl.h"
#include "tradepanels/DlgQueryPage.h"
#include "trading/TradePanelSeam.h"

class CDlgIntrest : public IBaseSkinDialog, public IDlgIntrest {
 public:
  static constexpr UINT kTemplateId = 1690;
  static constexpr UINT kGridId = 46930;
  static constexpr UINT kQueryButton = 46931;
  static constexpr UINT kBeginPicker = 1350;
  static constexpr UINT kEndPicker = 1351;
  // The query button (WPARAM 0: a new query at page 1) and the pager (WPARAM 1: its current page).
  static constexpr UINT kMsgQuery = 0x46F;
  static constexpr UINT_PTR kTimerQuery = 133;
  static constexpr UINT kQueryTimeoutMs = 60000;
  // The download's request kind, in the low byte of its tag; the query's number lies above it.
  static constexpr int kRequestKind = 6;
  static constexpr int kPageSize = 10;
  // Rows one reply may add: a page holds ten; a reply that lists more is cut (logged).
  static constexpr int kMaxRows = 1000;
  static constexpr COLORREF kRowBackground = 0x1A1A1A;
  static constexpr COLORREF kRowText = 0xC7CCD0;
  static constexpr int kRowHeight = 20;

  CDlgIntrest();
  ~CDlgIntrest() override;
  // Registers templates 1690 and 33542.
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { UpdateLang(); }
  // The table paints with the colours of the skin it finds at each paint: a repaint applies it.
  void ApplySkin() override {
    if (m_hWnd) Invalidate();
  }

  // Tests hand in their own task before the window is created; otherwise OnInitDialog makes one.
  void UseDownloadTask(std::unique_ptr<CHttpDownloadTask> task) { m_pTask = std::move(task); }

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Relabels the title (31333), the five column headers (31300 ... 31312), the query button
  // (15000) and the pager's go button, then lays the dialog out again and refreshes the grid.
  void UpdateLang();
  // The places of the pickers, the query button, the grid and the pager for the client size and
  // the trading side's language.
  void Layout();

  // 0x46F: WPARAM 1 asks for the pager's current page with the dates shown now; anything else
  // starts a new query at page 1, refused (message box) when the end date lies before the begin
  // date. Ignored while a query runs.
  void OnQuery(WPARAM wParam);
  // The report address of the pager's current page and the pickers' dates; the page is kept as
  // the requested page.
  CString BuildSwapUrl();
  // DownloadFinished: only the reply of the running query is read (WPARAM 1 written, 0 failed).
  void OnDownloadFinished(WPARAM wParam, LPARAM tag);
  // Timer 133: the running query has had no reply for 60 s.
  void OnQueryTimeout();
  // Fills the grid from the report file: rows only for Code "QD_RET_OK"; TotalCount sets the
  // pager's total (and lowers its current page).
  void ParseSwapXml(const CString& path);
  // The report file of query `serial`.
  CString ReportFilePath(int serial) const;

  CtrlDll::CGridCtrl2 m_grid;
  CSkinButton m_btnQuery;
  CDateTimeCtrl m_dateBegin;
  CDateTimeCtrl m_dateEnd;
  CDlgQueryPage m_pager;
  CFont m_fontBold;  // "宋体" 12, bold
  CBitmap m_bmpQuery;
  std::unique_ptr<CHttpDownloadTask> m_pTask;
  BOOL m_bBusy = FALSE;      // a query runs
  int m_nPageCount = 1;      // the pager's total as the last reply set it
  int m_nRequestedPage = 1;  // the page the running (or last) query asked for
  int m_nQuerySerial = 0;    // numbers the queries
  int m_nActiveSerial = 0;   // the query whose reply is awaited; 0 for none

 private:
  void OnPaint();
  void EndQuery(UINT statusText);
};
