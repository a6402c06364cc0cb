// CDlgReportHtml: the skinned, resizable report page dialog (template 493): the broker's instant
// news, news, calendar, comment and video pages, and after a web sign-on the account's
// trade-record page. The order panel owns one and the trading controller three; they are hidden,
// never destroyed. The dialog receives its own sign-on's replies and hands a completed sign-on to
// the trade-record page or to an account page.
#pragma once

#include <memory>

#include "controls/BaseSkinDialog.h"
#include "core/HttpDownloadTask.h"
#include "trading/WebPageSeam.h"
#include "web/WebSignOn.h"
#include "web/ZKHtmlView.h"

class CDlgReportHtml : public IBaseSkinDialog, public IDlgReportHtml {
 public:
  static constexpr UINT kTemplateId = 493;
  static constexpr UINT kViewId = 4057;
  // Posted to itself: the trade-record page opens after the reply's handler has returned (the
  // download worker waits for that handler).
  static constexpr UINT kMsgOpenTradeRecord = WM_USER + 0x7B1;
  static constexpr int kMinTrackWidth = 300;
  static constexpr int kMinTrackHeight = 200;

  CDlgReportHtml();
  ~CDlgReportHtml() override;
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  // A language change: the page again in the new language.
  void ChangeLanguage() override { ReloadPage(); }
  void ApplySkin() override { Invalidate(FALSE); }

  // --- IDlgReportHtml
  void OpenPage(int pageType) override;
  void RequestWebLogin(int requestId) override;
  // The order panel and the controller mark the dialog busy with the trade-record page.
  void SetLoginFlag() override { m_bTradeRecordOpened = 1; }
  int IsBusy() const override { return m_bTradeRecordOpened; }

  // The current page again (title and address), keeping visibility, size and position.
  void ReloadPage();
  // The trade-record page of the stored ticket in the modal engine view.
  void OpenTradeRecordPage();
  // The trade-record page's address: report base, ticket, the interface language, the user's
  // time zone and the digest of the session's login token.
  static CString TradeRecordUrl(const CString& reportBase, const CString& ticket, bool simplifiedChinese,
                                int zoneHours, const CString& loginToken);
  // The account report's address: report base, the interface language, the user's time zone and
  // the digest of the session's login token (the report site finds the account by it).
  static CString AccountReportUrl(const CString& reportBase, int language, int zoneHours, const CString& loginToken);
  // Page type of the account report (the Trade menu's report window).
  static constexpr int kAccountReportPage = 1;
  // The theme's busy page (file address).
  static CString BusyPageUrl(bool light);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

  // Tests give their own task (replies answered by hand).
  void SetDownloadTask(std::unique_ptr<CHttpDownloadTask> task);
  WebSignOn* SignOn() const { return m_pSignOn.get(); }

  CReportHtmlView m_view;
  HICON m_hIconMain = nullptr;
  HICON m_hIconNews = nullptr;
  HICON m_hIconCalendar = nullptr;
  HICON m_hIconShown = nullptr;  // the icon the page type set
  CString m_strIconPath;         // the main icon's file
  int m_nPageType = -1;
  std::unique_ptr<CHttpDownloadTask> m_pTask;
  std::unique_ptr<WebSignOn> m_pSignOn;
  BYTE m_bTradeRecordOpened = 0;

 private:
  void MakeSignOn();
  // Size of the page type, within the work area with the window's frame and centred there (no
  // Z-order change).
  void SizeAndCentre(int width, int height);
  // The busy page first (when asked and the view exists), then `url`.
  void NavigatePage(const CString& url, bool busyFirst);
  void OnDownloadFinished(WPARAM wParam, LPARAM requestId, bool* handled);
  void OnClose();
};

// The web-page subsystem's report pages, for WebPages::MakeReportPage.
std::unique_ptr<IDlgReportHtml> MakeReportHtmlPage();
