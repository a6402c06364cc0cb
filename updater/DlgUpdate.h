// CDlgUpdate: the updater's only window. A caption-less skinned dialog, shaped by the magenta of
// its background, with a product heading, a status line with a percentage, a progress bar, the
// start, retry, restart and cancel buttons, drawn minimise and close buttons and a toggle that
// expands it. It moves through five states: 0 loading, 1 ready, 2 downloading, 3 finished,
// 4 failed. Each start or retry runs a fresh worker (CInnerThread, mode 1); the worker reports
// only through the window messages of UpdaterMessages.
//
// Cancel and close while a worker runs ask the job to stop and wait for it (the dialog keeps
// serving its messages, the buttons disabled), so the program folder is never left half installed.
#pragma once

#include "controls/UpdaterSkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "updater/Explorer1.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateWorker.h"

// The skinned buttons' control ids.
constexpr UINT kUpdateStartButtonId = 100001;
constexpr UINT kUpdateRetryButtonId = 100002;
constexpr UINT kUpdateRestartButtonId = 100003;
constexpr UINT kUpdateCancelButtonId = 100004;

class CDlgUpdate : public CDialog, public IUpdateDialog {
 public:
  static constexpr UINT kTemplateId = 132;
  // Layout rectangles (m_rcItems).
  enum Item {
    kMinimise = 0, kClose, kNotesToggle, kStatus, kNotesLabel, kNotesView,
    kStart, kRetry, kCancel, kPercent, kProgress, kRestart, kItemCount
  };

  explicit CDlgUpdate(CWnd* parent = nullptr);
  ~CDlgUpdate() override;

  INT_PTR DoModal() override { return CDialog::DoModal(); }
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void SetState(int state);
  void SetLineText(int line, const CString& text);
  void SetCompact(BOOL compact);
  void ShowNotesView(BOOL show);
  void StartWorker(int kind);
  LRESULT OnProgress(WPARAM total, LPARAM done);
  void LayoutItems();
  // The index of the first layout rectangle holding the client point, -1 for none.
  int HitTestItems(POINT client) const;
  // The stop asked of a running worker (cancel or close): the dialog ends once the worker is done.
  void RequestStop(int result);

  HICON m_hIcon = nullptr;
  CRect m_rcItems[kItemCount];
  int m_nState = 0;
  float m_fProgress = 0.0f;
  BOOL m_bCompact = TRUE;
  BOOL m_bNotesAvailable = FALSE;
  int m_nHotButton = -1;
  CString m_strStatus;
  CString m_strNotesLabel;
  CString m_strPercent;
  CFont m_fontText;
  CFont m_fontLabel;
  CFont m_fontTitle;
  CUpdaterSkinButtonEx m_btnStart, m_btnRestart, m_btnCancel, m_btnRetry;
  CBitmap m_bmpExpanded, m_bmpCompact, m_bmpProgress, m_bmpButtons, m_bmpMinimise, m_bmpClose, m_bmpNotes;
  CString m_strNotesPage;     // the page the notes view shows
  CExplorer1 m_explorer;      // the notes view (control id kNotesViewId)
  static constexpr UINT kNotesViewId = 1000;
  bool m_bWorkerRunning = false;
  bool m_bStopping = false;   // a stop was asked; the dialog ends with m_nStopResult once the worker is done
  int m_nStopResult = IDCANCEL;

 private:
  void OnPaint();
  void CreateButtons();
  CSize BackgroundSize(BOOL compact) const;
};
