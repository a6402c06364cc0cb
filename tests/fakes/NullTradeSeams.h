// Neutral fakes of the trading side's seams, one per interface: every member does nothing and
// answers "none" (no window, false, zero, empty). Tests derive from them and override what they
// record or script; the window fakes leave their window part (CreateTradeWindow, GetTradeHwnd) to
// the deriving fake.
#pragma once

#include <memory>
#include <string>

#include "trading/LoginSeam.h"
#include "trading/OrderEntrySeam.h"
#include "trading/ShellSeam.h"
#include "trading/SkinSeam.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"

// --- the windows

template <class I>
class NullTradeWindowOf : public I {
 public:
  void ChangeLanguage() override {}
  void ApplySkin() override {}
};

class NullDlgWaiting : public NullTradeWindowOf<IDlgWaiting> {
 public:
  void HideAnimation() override {}
  void ShowAnimation() override {}
};

// The row calls keep nothing: an order passed to AddPendingOrderRow leaves no trace that a later
// update, removal or GetItemText could find. A test that follows rows through their life has to
// override the whole group it uses and hold the rows itself.
class NullDlgIndent : public NullTradeWindowOf<IDlgIndent> {
 public:
  void AddTradeLog(const TradeLogRecord&) override {}
  void Clear() override {}
  void ShowWindowEx(int) override {}
  void AddPendingOrderRow(const VRM2_DATA_ORDER&) override {}
  void UpdatePendingOrderRow(const VRM2_DATA_ORDER&) override {}
  void RemovePendingOrderRow(const VRM2_DATA_ORDER&) override {}
  void ResetAccountSummary() override {}
  void InsertChiCangList(const VRM2_CHICANG_INDENT&) override {}
  void UpdateChiCangList(const VRM2_CHICANG_INDENT&, int, int, int) override {}
  void RemoveChiCangList(const VRM2_CHICANG_INDENT&) override {}
  void RefreshPendingOrderRows(int, const std::string&) override {}
  void RefreshAccountLine() override {}
  // The answer is a fixed false, whatever OnQuote was given before, since neither call leaves any
  // state behind.
  bool RefreshAccountLineOnQuote() override { return false; }
  void RefreshSummary() override {}
  void OnQuote(const QuoteNotice&, int, const std::string&) override {}
  void RepaintStatusArea() override {}
  void RebuildTimeRows() override {}
  void RefreshAllProductNames() override {}
  void ClearSettlementGrids() override {}
  void AddDeal(const VRM2_DATA_DEAL&) override {}
  void AddProfitDeal(const VRM2_DATA_DEAL&) override {}
  void ShowPositionsPage() override {}
  void ShowPendingOrdersPage() override {}
  void ShowProfitPage() override {}
  void RestoreFloatSize() override {}
  void RefreshPositionNames() override {}
  void RefreshPendingOrderNames() override {}
  void RefreshDealNames() override {}
  void RefreshTodayProfitNames() override {}
  void RefreshSecondPositionNames() override {}
  void RefreshSummaryNames() override {}
  // Gives an empty text for every argument, with no range check, so an index that would be out of
  // range in a real grid goes unnoticed here.
  CString GetItemText(Grid, int, int) const override { return CString(); }
};

class NullDlgAccount : public NullTradeWindowOf<IDlgAccount> {
 public:
  void RefreshAccount() override {}
};

// The body is empty because this fake adds no overrides to the two it inherits from the template.
class NullDlgIntrest : public NullTradeWindowOf<IDlgIntrest> {};

class NullDlgTradeSetting : public NullTradeWindowOf<IDlgTradeSetting> {
 public:
  void Reset() override {}
};

class NullDlgLiveRoom : public NullTradeWindowOf<IDlgLiveRoom> {
 public:
  // Stays 0 even after SetStateFlag(1), because the setter drops its argument. Code that sets the
  // flag and reads it back needs a fake that overrides both.
  int GetStateFlag() const override { return 0; }
  void SetStateFlag(int) override {}
  void UpdateButtonImages() override {}
  // An empty rectangle at the origin: width and height both come out as 0, so placement worked out
  // from it collapses to the point (0, 0).
  RECT GetPopupRect() const override { return RECT{0, 0, 0, 0}; }
  void ShowScheduleItem(const LiveScheduleItem&, int, int) override {}
};

class NullDlgMiniMode : public NullTradeWindowOf<IDlgMiniMode> {
 public:
  void RefreshCustomProductList() override {}
  void OnAccountSwitched() override {}
  LRESULT OnDataUpdate(int, LPARAM) override { return 0; }
};

// An order dialog that keeps no order (StoredOrder null) and takes no server order.
template <class I>
class NullOrderDialogOf : public NullTradeWindowOf<I> {
 public:
  // A constant, so none of the open calls in the deriving fakes changes it; a dialog that should
  // count as showing needs its own override.
  int ShowingFlag() const override { return 0; }
  // This is the hook that decides whether SetServerOrder has any effect. A deriving fake that
  // returns the address of its own order starts keeping server orders without touching
  // SetServerOrder. The caller gets a plain pointer, so that order must live as long as the fake
  // can be asked for it.
  VRM2_DATA_ORDER* StoredOrder() override { return nullptr; }
  // As the program's dialogs do without a request filter: the stored order takes it.
  void SetServerOrder(const VRM2_DATA_ORDER& order, DWORD) override {
    // The virtual call reaches the deriving fake's StoredOrder, and null means the order is
    // dropped. Otherwise the whole record is overwritten, with no merging of fields. The DWORD is
    // ignored: with a kept order, calls carrying 7 and then 9 are both taken and the second one
    // remains.
    if (VRM2_DATA_ORDER* kept = this->StoredOrder()) *kept = order;
  }
  void OnQuote(const QuoteNotice&, const std::string&) override {}
  BOOL AbandonAnswer() override { return FALSE; }
  // FALSE regardless of the outcome passed in, and the stored order is left as it was.
  BOOL TakeLostOutcome(const LostRequestOutcome&) override { return FALSE; }
};

class NullDlgOdd : public NullOrderDialogOf<IDlgOdd> {
 public:
  void OpenOrder(const OrderOpenRequest&) override {}
  void FocusPriceEdit() override {}
  void OpenModifyOrder(const VRM2_DATA_ORDER&, int) override {}
  void UpdateMarginForLots() override {}
  void ClearProductBox() override {}
  // Remains false after OpenOrder or OpenModifyOrder, as neither records that anything was opened.
  // A test of the waiting state must override this and decide itself when the wait ends.
  bool WaitsForAnswer() const override { return false; }
  // Neither result handler touches its pointer, so null is accepted here; an override that reads
  // the record has to check it first.
  void OnMarketOrderResult(const VRM2_CHICANG_INDENT*, int, DWORD) override {}
  void OnPendingOrderResult(const VRM2_DATA_ORDER*, int, int, DWORD) override {}
  void LoadTexts() override {}
};

// Two separate hooks meet in this fake: StoredOrder, inherited and written through by
// SetServerOrder, and StoredPosition, which no shared code writes. Overriding one leaves the other
// null.
class NullDlgPingCang : public NullOrderDialogOf<IDlgPingCang> {
 public:
  void Clear() override {}
  void ScrollToTopLeft() override {}
  void OpenForPosition(const VRM2_CHICANG_INDENT&, int, BOOL, double) override {}
  void FocusBandEdit() override {}
  void OnBatchClose(const std::string&, BOOL) override {}
  void OnPositionsChanged() override {}
  void Popup() override {}
  void ShowWindowEx(int) override {}
  void OnCloseResult(const _st_Data2_Pos*, int, DWORD) override {}
  _st_Data2_Pos* StoredPosition() override { return nullptr; }
  void TakeDeal(const VRM2_DATA_DEAL&) override {}
  // Builds a fresh value on each call, so changing the returned object does not affect what the
  // next call gives.
  ClosingPosition Closing() const override { return ClosingPosition(); }
};

class NullDlgSettingStopLoseWin : public NullOrderDialogOf<IDlgSettingStopLoseWin> {
 public:
  _st_Data2_Pos* StoredPosition() override { return nullptr; }
  void OpenForPosition(const VRM2_CHICANG_INDENT&, int) override {}
  void ResetView(int) override {}
  void OnUpdateResult(const _st_Data2_Pos*, int, DWORD) override {}
  void OnPositionClosed(DWORD) override {}
};

class NullDlgFlashTradeShow : public NullOrderDialogOf<IDlgFlashTradeShow> {
 public:
  // The order is neither kept nor passed on, and no OnOrderResult follows from it. A test that
  // needs an answer has to make that call itself.
  int StartSubmit(const VRM2_DATA_ORDER&) override { return 0; }
  void OnOrderResult(const VRM2_CHICANG_INDENT*, int, DWORD) override {}
};

class NullDlgReportHtml : public NullTradeWindowOf<IDlgReportHtml> {
 public:
  void OpenPage(int) override {}
  void RequestWebLogin(int) override {}
  void SetLoginFlag() override {}
  int IsBusy() const override { return 0; }
};

// Derives straight from its interface and not from NullTradeWindowOf, which is why it writes its
// own ChangeLanguage and has no ApplySkin.
class NullNoticeDialogs : public INoticeDialogs {
 public:
  void ChangeLanguage() override {}
  // Still false after ShowMessageCentre or SetMessageCentreOpened(1), since those calls store
  // nothing; override the pair together when visibility matters.
  bool IsMessageCentreVisible() const override { return false; }
  void HideMessageCentreAndReload() override {}
  bool HasNoticeWindows() const override { return false; }
  void HideLatestNotice() override {}
  void ShowMessageCentre() override {}
  void LoadLastReadId() override {}
  void SetMessageCentreOpened(int) override {}
  void RequestMessageCentreLogin(const CString&, std::int64_t) override {}
};

// --- the makers and services

class NullOrderEntryWindows : public OrderEntryWindows {
 public:
  // The caller owns whatever a maker returns. An override that wants to watch its dialog
  // afterwards must take a raw pointer before handing over the unique_ptr, and must not use it
  // once the owner has destroyed the dialog.
  std::unique_ptr<IDlgOdd> MakeOrderDialog() override { return nullptr; }
  std::unique_ptr<IDlgPingCang> MakeCloseDialog() override { return nullptr; }
  std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() override { return nullptr; }
  std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() override { return nullptr; }
};

// No maker depends on another, so a test can override the one window it needs and leave the rest
// null.
class NullTradePanelWindows : public TradePanelWindows {
 public:
  std::unique_ptr<IDlgWaiting> MakeBusyDialog() override { return nullptr; }
  std::unique_ptr<IDlgIndent> MakeOrderPanel() override { return nullptr; }
  std::unique_ptr<IDlgAccount> MakeAccountDialog() override { return nullptr; }
  std::unique_ptr<IDlgIntrest> MakeSwapTable() override { return nullptr; }
  std::unique_ptr<IDlgTradeSetting> MakeTradeSettings() override { return nullptr; }
  std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() override { return nullptr; }
  std::unique_ptr<IDlgMiniMode> MakeMiniWindow() override { return nullptr; }
};

class NullWebPageWindows : public WebPageWindows {
 public:
  std::unique_ptr<IDlgReportHtml> MakeReportPage() override { return nullptr; }
  std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND) override { return nullptr; }
  void ClosePopup(HWND) override {}
  void DestroyAllPopups() override {}
  // Agrees with CreatePopup, which also returns null: no popup ever comes into being, so there is
  // none to find or close. An override that creates popups should keep this, ClosePopup and
  // DestroyAllPopups in step.
  HWND FindOpenPopup() override { return nullptr; }
  HWND CreatePopup(HWND) override { return nullptr; }
  void ShowNotice(HWND, const NoticeRecord&, const CString&) override {}
};

// Message boxes answer 1 (OK, yes) without showing anything.
class NullTradeShellServices : public TradeShellServices {
 public:
  void ReturnToLogin(const CString&) override {}
  // The three box calls do not forward to one another, so a test that scripts a refusal must
  // override the very one its code calls. 1 is the value of IDOK.
  int ShowMessageBox(const CString&, int, HWND) override { return 1; }
  int ShowMessageBoxEx(const CString&, const CString&, int) override { return 1; }
  int ShowOwnedMessageBox(HWND, const CString&, const CString&, int) override { return 1; }
  void NotifyKLineViewsOfCode(int, DWORD, int, int) override {}
  void RefreshKLineOrderLines() override {}
  void RefreshTickViewsAndCharts() override {}
  void RefreshNoticeName() override {}
  // This matches HasMainFrame and the null GetMainWindow: together they describe a program with no
  // frame. A fake that supplies a main window should change the related answers too, or callers
  // see a contradictory state.
  bool HasMainView() override { return false; }
  void ShowCode(int, int) override {}
  HWND GetMainWindow() override { return nullptr; }
  HWND GetPaneManager() override { return nullptr; }
  int GetPaneLayoutMode() override { return 0; }
  void AddStatusBarLog(const TradeLogRecord&) override {}
  void RepaintStatusBar() override {}
  void ResetToolBarTradeButtons() override {}
  void ClearOpenTradeDialog() override {}
  // False for any handle, null included, as is IsLoginWindow; no window list is consulted.
  bool IsProgramMessageBox(HWND) override { return false; }
  bool IsLoginWindow(HWND) override { return false; }
  bool HasMainFrame() override { return false; }
  void ClearStatusBarLoginTexts() override {}
  void UpdateAccountLabel() override {}
  void ApplySwitchedUserSettings() override {}
  void RefreshFrameAppearance() override {}
  void ApplyDefaultSettings() override {}
  void ReloadToolBar() override {}
  void RefreshQuoteListPages() override {}
  void ReloadMainViewAfterSwitch() override {}
  void SyncStatusBarTimeZone() override {}
  void TrackUsageEvent(const CString&, const CString&, const CString&, const CString&) override {}
};

class NullTradeLoginServices : public TradeLoginServices {
 public:
  void OnTypeStates(int) override {}
  int GetPhoneLoginFlag() override { return 0; }
  CString GetMobilePhone() override { return CString(); }
  void SetCompanyId(int) override {}
  void InstallRealDemoCallbacks(HWND) override {}
  CString BuildLoginConfigUrl(const CString&, const CString&, int) override { return CString(); }
  // False with nothing sent, and the window passed in receives no message from this call, so code
  // that goes on only when a reply arrives stops here unless a test delivers one.
  bool StartLoginConfigRequest(const CString&, HWND, UINT, int) override { return false; }
  void StartPhoneQuery(const CString&, const CString&, int, HWND) override {}
  void StartNewDemoAccount(const CString&, const CString&, const CString&) override {}
  // Empty even after StartPhoneQuery was given a number, because that call does not keep it.
  CString GetQueryPhone() override { return CString(); }
  void SetLoginUser(const CString&, const CString&, const CString&, int, int) override {}
  CString BuildWebPageQuery(int, const CString&, const CString&, const CString&, const CString&) override {
    return CString();
  }
  void StartOpenRealBind(int, const CString&, const CString&, HWND) override {}
  // Returns false without writing through the pointer, so the caller's int keeps its earlier value
  // and null is accepted. An override that returns true has to fill it in.
  bool TakeOpenRealPending(int*) override { return false; }
  void ClearBindBusy(bool) override {}
  // The three Run calls return 0 at once, with no window and no message loop, so the code after
  // them runs in the same turn.
  int RunConfirmPassword(const ConfirmPasswordRequest&, HWND) override { return 0; }
  int RunBindDemoAccount(const CustomerList&, const CString&, int, HWND) override { return 0; }
  int RunBindRealAccount(const CString&, const CustomerInfo&, const CString&, int, HWND) override { return 0; }
  void SetLoginWindowCredentials(const CString&, const CString&) override {}
  void SetSpeedTestDemo(int) override {}
};
