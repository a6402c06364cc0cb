/*
 * Owns the two notice dialogs for the controller and publishes them through two plain pointers.
 * CreateNoticeDialogs makes both objects and windows, then hands them to the holder, whose
 * constructor fills the pointers and whose destructor clears them. A window that could not be
 * created is only logged, so a dialog object can exist without a window, and calls that need the
 * window test for it first.
 */
#include "web/NoticeDialogs.h"

#include "core/Log.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace {

CWebPageDlg* g_pLatestNoticePage = nullptr;
CWebPageDlg1* g_pMessageCentre = nullptr;

class NoticeDialogsHolder : public INoticeDialogs {
 public:
  NoticeDialogsHolder(std::unique_ptr<CWebPageDlg> page, std::unique_ptr<CWebPageDlg1> centre)
      : page_(std::move(page)), centre_(std::move(centre)) {
    g_pLatestNoticePage = page_.get();
    g_pMessageCentre = centre_.get();
  }
  ~NoticeDialogsHolder() override {
    // The pointers go first, so nobody reaches a dialog that is being taken down; one that already
    // belongs to a later holder is left alone. The windows then go while their objects are still
    // whole.
    if (g_pLatestNoticePage == page_.get()) g_pLatestNoticePage = nullptr;
    if (g_pMessageCentre == centre_.get()) g_pMessageCentre = nullptr;
    if (centre_ && centre_->m_hWnd) centre_->DestroyWindow();
    if (page_ && page_->m_hWnd) page_->DestroyWindow();
  }

  void ChangeLanguage() override { RefreshNoticeDialogs(); }
  bool IsMessageCentreVisible() const override { return Exists(centre_.get()) && centre_->IsWindowVisible(); }
  void HideMessageCentreAndReload() override {
    if (!HasNoticeWindows()) return;
    centre_->ShowWindow(SW_HIDE);
    // Being static, it finds the page through the global pointer; it hides that page too and asks
    // for the list afresh.
    CWebPageDlg::QueryLatestNotices();
  }
  bool HasNoticeWindows() const override { return Exists(page_.get()) && Exists(centre_.get()); }
  void HideLatestNotice() override {
    if (Exists(page_.get())) page_->ShowWindow(SW_HIDE);
  }
  void ShowMessageCentre() override {
    if (!Exists(centre_.get())) return;
    centre_->ShowWindow(SW_SHOW);
    centre_->BringWindowToTop();
  }
  void LoadLastReadId() override {
    if (centre_) centre_->LoadReadIds();
  }
  void SetMessageCentreOpened(int flag) override {
    if (centre_) centre_->m_nOpened = flag;
  }
  void RequestMessageCentreLogin(const CString&, std::int64_t kind) override {
    if (Exists(centre_.get())) centre_->RequestWebLogin(kind);
  }

 private:
  // IsWindow also catches a handle whose window has been destroyed without m_hWnd being cleared.
  static bool Exists(const CWnd* w) { return w && w->m_hWnd && ::IsWindow(w->m_hWnd); }

  std::unique_ptr<CWebPageDlg> page_;
  std::unique_ptr<CWebPageDlg1> centre_;
};

}  // namespace

CWebPageDlg* GetLatestNoticePage() { return g_pLatestNoticePage; }
CWebPageDlg1* GetMessageCentre() { return g_pMessageCentre; }

std::unique_ptr<INoticeDialogs> CreateNoticeDialogs() {
  auto page = std::make_unique<CWebPageDlg>();
  auto centre = std::make_unique<CWebPageDlg1>();
  if (!page->Create(CWebPageDlg::kTemplateId, nullptr)) WriteLog(1, u"ERR: latest-notice page not created");
  else page->CenterWindow();
  if (!centre->Create(CWebPageDlg1::kTemplateId, nullptr)) WriteLog(1, u"ERR: message centre not created");
  else centre->CenterWindow();
  return std::make_unique<NoticeDialogsHolder>(std::move(page), std::move(centre));
}

void RefreshNoticeDialogs() {
  CWebPageDlg1* centre = g_pMessageCentre;
  if (!centre || !centre->m_hWnd) return;
  if (g_pLatestNoticePage && g_pLatestNoticePage->m_hWnd && g_pLatestNoticePage->IsWindowVisible())
    g_pLatestNoticePage->RefreshLanguage();
  if (centre->IsWindowVisible()) centre->RefreshLanguage();
}
