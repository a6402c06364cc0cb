// Recording fakes of the trading side's seams (trade windows of the order-entry, trade-panel and
// web-page subsystems, shell, login and skin services): each records what it was asked into one
// shared journal, and the windows are bare hidden dialogs made from the template id they get.
#pragma once

#include "fakes/NullPingbench.h"
#include "platform/pingbench/Pingbench.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/qt/Dialog.h"
#include "trading/LoginSeam.h"
#include "trading/OrderEntrySeam.h"
#include "trading/ShellSeam.h"
#include "trading/SkinSeam.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"
#include "fakes/NullTradeSeams.h"

using Journal = std::vector<std::string>;

// Builds the one template that stands in for the real layouts of the trade windows. The style
// lacks WS_VISIBLE, so a dialog made from it stays hidden until something shows it.
inline DialogTemplate BareTradeTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = RECT{0, 0, 40, 20};
  return t;
}

// A trade window of interface I: a bare dialog of the template it is created with.
template <class I>
class FakeTradeWindow : public I {
 public:
  // The journal is borrowed, not owned, and must outlive the window. The name ends each line the
  // window writes and tells apart windows that get the same call.
  FakeTradeWindow(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override {
    templateId_ = templateId;
    parent_ = parent;
    // Registered under the requested id before Create uses that id, so the fake works with
    // whatever id the caller passes and needs no real resource.
    RegisterDialogTemplate(templateId, &BareTradeTemplate);
    // Noted before the dialog is made, so the line shows that creation was asked for, not that it
    // succeeded; the return value tells that.
    Note("create");
    return dialog_.Create(templateId, CWnd::FromHandle(parent));
  }
  // Hands out the handle of the real, bare dialog, so code that shows, moves or compares trade
  // windows has a true window to work on.
  HWND GetTradeHwnd() const override { return dialog_.m_hWnd; }
  void ChangeLanguage() override { Note("lang"); }
  void ApplySkin() override { Note("skin"); }

  // Puts the action first and the window last: Note("create") on the window named "panel" adds
  // "create panel". Tests compare these texts, so a changed word or order breaks them.
  void Note(const std::string& what) { journal_->push_back(what + " " + name_); }
  // The id and parent of the latest CreateTradeWindow call, kept here because the "create" line
  // does not contain them.
  UINT templateId_ = 0;
  HWND parent_ = nullptr;
  // Held by value, so the dialog lives exactly as long as the fake that wraps it.
  CDialog dialog_;

 protected:
  Journal* journal_;
  std::string name_;
};

// The order panel as a pure recorder: rows, deals and positions are not stored, only noted by id
// or key. Adding the deal with id 7 gives "deal 7 panel".
class FakeOrderPanel : public FakeTradeWindow<NullDlgIndent> {
 public:
  using FakeTradeWindow::FakeTradeWindow;
  // Only the record's kind reaches the journal; its other contents are dropped.
  void AddTradeLog(const TradeLogRecord& record) override { Note("log " + std::to_string(record.kind)); }
  void Clear() override { Note("clear"); }
  void AddDeal(const VRM2_DATA_DEAL& deal) override { Note("deal " + std::to_string(deal.id)); }
  void AddProfitDeal(const VRM2_DATA_DEAL& deal) override { Note("profit " + std::to_string(deal.id)); }
  void AddPendingOrderRow(const VRM2_DATA_ORDER& o) override { Note("row add " + std::to_string(o.id)); }
  void UpdatePendingOrderRow(const VRM2_DATA_ORDER& o) override { Note("row update " + std::to_string(o.id)); }
  void RemovePendingOrderRow(const VRM2_DATA_ORDER& o) override { Note("row remove " + std::to_string(o.id)); }
  void InsertChiCangList(const VRM2_CHICANG_INDENT& r) override { Note("position add " + r.key.ToUtf8()); }
  // The three numbers passed along are ignored, so a test can check which position was updated but
  // not what they held.
  void UpdateChiCangList(const VRM2_CHICANG_INDENT& r, int, int, int) override { Note("position update " + r.key.ToUtf8()); }
  void RemoveChiCangList(const VRM2_CHICANG_INDENT& r) override { Note("position remove " + r.key.ToUtf8()); }
  void RefreshPendingOrderRows(int flag, const std::string& symbol) override {
    // The symbol is written before the flag, the reverse of the parameter order.
    Note("pending rows " + symbol + " " + std::to_string(flag));
  }
  void RefreshAccountLine() override { Note("account line"); }
  bool RefreshAccountLineOnQuote() override {
    // Writes the same text as RefreshAccountLine, so the journal does not show which of the two
    // was called. The answer is fixed to true.
    Note("account line");
    return true;
  }
  void RefreshSummary() override { Note("summary"); }
  void OnQuote(const QuoteNotice& q, int codeId, const std::string& product) override {
    Note("quote " + q.symbol + " " + std::to_string(codeId) + " " + product);
  }
  void RefreshAllProductNames() override { Note("names"); }
  void RepaintStatusArea() override { Note("status area"); }
  void ShowPositionsPage() override { Note("page 0"); }
  void ShowPendingOrdersPage() override { Note("page 1"); }
  // The number follows the panel's page index, which is why 2 is absent between the pending orders
  // and this page.
  void ShowProfitPage() override { Note("page 3"); }
  void RestoreFloatSize() override { Note("float size"); }
  void ShowWindowEx(int cmd) override {
    // Besides the note, the command is applied to the bare dialog, so code that asks whether the
    // panel is visible gets a matching answer.
    Note("show " + std::to_string(cmd));
    ::ShowWindow(GetTradeHwnd(), cmd);
  }
  // "names" with a number stands for one list, from 0 here to 5 for the summary; "names" without a
  // number is RefreshAllProductNames.
  void RefreshPositionNames() override { Note("names 0"); }
  void RefreshPendingOrderNames() override { Note("names 1"); }
  void RefreshDealNames() override { Note("names 2"); }
  void RefreshTodayProfitNames() override { Note("names 3"); }
  void RefreshSecondPositionNames() override { Note("names 4"); }
  void RefreshSummaryNames() override { Note("names 5"); }
  void RebuildTimeRows() override { Note("time rows"); }
  // Cell texts "g<grid>c<column>" of row 1.
  CString GetItemText(Grid grid, int row, int column) const override {
    // Only row 1 has content, and its text encodes where it came from: grid 2, column 3 gives
    // "g2c3". Other rows give an empty string, so a caller that reads the wrong row or column is
    // noticed.
    return row == 1 ? FormatString(u"g%dc%d", int(grid), column) : CString();
  }
};

// Adds only the refresh call; creation, language and skin are noted by the base with the same name
// suffix.
class FakeAccountDialog : public FakeTradeWindow<NullDlgAccount> {
 public:
  using FakeTradeWindow::FakeTradeWindow;
  void RefreshAccount() override { Note("refresh"); }
};

// An order dialog: its showing flag and stored order as the test sets them, its calls noted.
template <class I>
class FakeOrderDialog : public FakeTradeWindow<I> {
 public:
  using FakeTradeWindow<I>::FakeTradeWindow;
  // Answers whatever the test put into `showing`; showing or hiding the bare dialog does not
  // change it.
  int ShowingFlag() const override { return showing; }
  // Points at the fake's own member, so a test can prepare the order beforehand and also sees what
  // the caller writes through the pointer. It is valid only while the dialog lives.
  VRM2_DATA_ORDER* StoredOrder() override { return &stored; }
  void OnQuote(const QuoteNotice& q, const std::string& symbol) override {
    // The this-> is needed because the base class depends on the template parameter I, and plain
    // Note would not be looked up there. Prices get two decimals: bid 1.5 and ask 1.75 end in
    // "1.50 1.75" before the window name.
    this->Note(FormatString(u"quote %S %S %.2f %.2f", q.symbol.c_str(), symbol.c_str(), q.bid, q.ask).ToUtf8());
  }
  int showing = 0;
  VRM2_DATA_ORDER stored;
};

// Spells a null order as "none", so a result that arrives without an order still gives a text that
// can be compared.
inline std::string OrderId(const VRM2_DATA_ORDER* o) { return o ? std::to_string(o->id) : "none"; }
// The same rule for positions, which are identified by their text key instead of a number.
inline std::string PositionKey(const VRM2_CHICANG_INDENT* p) { return p ? p->key.ToUtf8() : "none"; }

// The order dialog's requests and results as texts. A null order or position is allowed in the two
// result calls and appears as "none".
class FakeOrderDialogOdd : public FakeOrderDialog<NullDlgOdd> {
 public:
  using FakeOrderDialog::FakeOrderDialog;
  void OpenOrder(const OrderOpenRequest& r) override {
    // Symbol, direction, lots with one decimal, then product code: symbol "A", direction 1, 1.5
    // lots and code 7 give "open A 1 1.5 7 order" for the dialog FakeOrderEntry makes.
    Note("open " + r.symbol + " " + std::to_string(r.direction) + " " + FormatString(u"%.1f", r.lots).ToUtf8() + " " +
         std::to_string(r.productCode));
  }
  void FocusPriceEdit() override { Note("focus"); }
  void UpdateMarginForLots() override { Note("margin"); }
  void LoadTexts() override { Note("texts"); }
  void OpenModifyOrder(const VRM2_DATA_ORDER& o, int kind) override {
    // After id and kind come price, stop loss and take profit with two decimals. The format string
    // starts with a blank because it is appended directly to the kind.
    Note("modify " + std::to_string(o.id) + " " + std::to_string(kind) +
         FormatString(u" %.2f %.2f %.2f", o.price, o.stopLoss, o.takeProfit).ToUtf8());
  }
  void OnMarketOrderResult(const VRM2_CHICANG_INDENT* p, int result, DWORD) override {
    Note("market result " + PositionKey(p) + " " + std::to_string(result));
  }
  void OnPendingOrderResult(const VRM2_DATA_ORDER* o, int result, int kind, DWORD) override {
    // Order, result, kind, in that sequence; the trailing DWORD is not recorded.
    Note("pending result " + OrderId(o) + " " + std::to_string(result) + " " + std::to_string(kind));
  }
};

// The close dialog: its calls go to the journal, while the stored position and the Closing answer
// are plain members that the test fills in.
class FakeCloseDialog : public FakeOrderDialog<NullDlgPingCang> {
 public:
  using FakeOrderDialog::FakeOrderDialog;
  void Clear() override { Note("clear"); }
  void ScrollToTopLeft() override { Note("top"); }
  void TakeDeal(const VRM2_DATA_DEAL& deal) override { Note("copy " + std::to_string(deal.id)); }
  void OnCloseResult(const _st_Data2_Pos* p, int result, DWORD) override {
    // A null position is left out here instead of being written as "none": id 12 with result 1
    // gives "result 12 1 close", without a position it is "result 1 close".
    Note("result " + (p ? std::to_string(p->PositionId) + " " : std::string()) + std::to_string(result));
  }
  // A pointer to the member below, so the caller and the test share one position record.
  _st_Data2_Pos* StoredPosition() override { return &storedPosition; }
  _st_Data2_Pos storedPosition;
  // The journal gets only the key and the flag. The other two arguments go into lastNoQuickClose
  // and lastPrice, which the next call overwrites, so check them before the dialog is opened
  // again.
  void OpenForPosition(const VRM2_CHICANG_INDENT& p, int flag, BOOL noQuickClose, double price) override {
    Note("open position " + p.key.ToUtf8() + " " + std::to_string(flag));
    lastNoQuickClose = noQuickClose;
    lastPrice = price;
  }
  BOOL lastNoQuickClose = FALSE;
  double lastPrice = 0;
  void Popup() override { Note("popup"); }
  // Only noted, without the command, and the bare dialog is not shown; the order panel's version
  // does both.
  void ShowWindowEx(int) override { Note("show"); }
  void OnBatchClose(const std::string& product, BOOL buySide) override {
    // BOOL is an integer type, so the side appears as a number: TRUE gives "batch <product> 1
    // close".
    Note("batch " + product + " " + std::to_string(buySide));
  }
  void FocusBandEdit() override { Note("focus band"); }
  // Returns a copy of what the test stored in `closing`; OpenForPosition does not fill it.
  ClosingPosition Closing() const override { return closing; }
  ClosingPosition closing;
};

// The stop-loss dialog, which notes the position it is opened for and the results it is told
// about.
class FakeStopLossDialog : public FakeOrderDialog<NullDlgSettingStopLoseWin> {
 public:
  using FakeOrderDialog::FakeOrderDialog;
  void OpenForPosition(const VRM2_CHICANG_INDENT& d, int kind) override {
    // Key, kind, stop loss, take profit: a position with stop loss 10 and take profit 20.5 ends in
    // "10.00 20.50 stoploss".
    Note("open " + d.key.ToUtf8() + " " + std::to_string(kind) + FormatString(u" %.2f %.2f", d.stopLoss, d.takeProfit).ToUtf8());
  }
  void ResetView(int kind) override { Note("reset " + std::to_string(kind)); }
  void OnUpdateResult(const _st_Data2_Pos* p, int result, DWORD) override {
    // Follows the close dialog's rule: without a position the id is missing and the result comes
    // directly after "result".
    Note("update result " + (p ? std::to_string(p->PositionId) + " " : std::string()) + std::to_string(result));
  }
  void OnPositionClosed(DWORD positionId) override { Note("closed " + std::to_string(positionId)); }
};

// The one-click panel, which keeps complete copies of the submitted orders because its journal
// line says only "submit".
class FakeOneClickPanel : public FakeOrderDialog<NullDlgFlashTradeShow> {
 public:
  using FakeOrderDialog::FakeOrderDialog;
  int StartSubmit(const VRM2_DATA_ORDER& order) override {
    submitted.push_back(order);
    Note("submit");
    // The test chooses this answer in advance through startResult, 1 by default. The order is
    // recorded whatever the answer is.
    return startResult;
  }
  void OnOrderResult(const VRM2_CHICANG_INDENT* p, int result, DWORD) override {
    Note("result " + PositionKey(p) + " " + std::to_string(result));
  }
  std::vector<VRM2_DATA_ORDER> submitted;
  int startResult = 1;
};

// A report page that loads nothing; opening and login requests are noted with their kind.
class FakeReportPage : public FakeTradeWindow<NullDlgReportHtml> {
 public:
  using FakeTradeWindow::FakeTradeWindow;
  void OpenPage(int kind) override { Note("open " + std::to_string(kind)); }
  void RequestWebLogin(int kind) override { Note("weblogin " + std::to_string(kind)); }
  void SetLoginFlag() override { Note("flag"); }
  // Stays as the test sets it: OpenPage and RequestWebLogin do not make the page busy.
  int IsBusy() const override { return busy; }
  int busy = 0;
};

// Unlike most of these fakes it has a little behaviour: the state flag that is set is the one read
// back later.
class FakeLiveRoom : public FakeTradeWindow<NullDlgLiveRoom> {
 public:
  using FakeTradeWindow::FakeTradeWindow;
  int GetStateFlag() const override { return state; }
  void SetStateFlag(int flag) override {
    state = flag;
    Note("state " + std::to_string(flag));
  }
  void UpdateButtonImages() override { Note("buttons"); }
  // A fixed rectangle, 820 wide (825 - 5) and 420 high (520 - 100), so positions computed from it
  // can be predicted.
  RECT GetPopupRect() const override { return RECT{5, 100, 825, 520}; }
  void ShowScheduleItem(const LiveScheduleItem& e, int a, int b) override {
    // The whole item is copied, since the journal line carries only the lecturer and the two
    // numbers.
    shown.push_back(e);
    Note("schedule " + e.lecturer + " " + std::to_string(a) + " " + std::to_string(b));
  }
  // Starts at 1, so GetStateFlag answers 1 until SetStateFlag or the test changes it.
  int state = 1;
  std::vector<LiveScheduleItem> shown;
};

// The mini window; it notes that data came and of which kind.
class FakeMiniWindow : public FakeTradeWindow<NullDlgMiniMode> {
 public:
  using FakeTradeWindow::FakeTradeWindow;
  void RefreshCustomProductList() override { Note("custom list"); }
  // The LPARAM is neither read nor kept, so a test may pass anything there. The result is 0 for
  // every kind.
  LRESULT OnDataUpdate(int kind, LPARAM) override {
    Note("data " + std::to_string(kind));
    return 0;
  }
};

// The factory for the trade-panel windows. Whatever it makes writes into the journal given here,
// so the order of calls across different windows can be checked in one list.
class FakeTradePanels : public NullTradePanelWindows {
 public:
  explicit FakeTradePanels(Journal* j) : j_(j) {}
  // Windows whose own calls need no recording use FakeTradeWindow directly over their Null class;
  // the name given here is what ends their journal lines.
  std::unique_ptr<IDlgWaiting> MakeBusyDialog() override { return Keep(new FakeTradeWindow<NullDlgWaiting>(j_, "busy")); }
  std::unique_ptr<IDlgIndent> MakeOrderPanel() override { return Keep(new FakeOrderPanel(j_, "panel")); }
  std::unique_ptr<IDlgAccount> MakeAccountDialog() override { return Keep(new FakeAccountDialog(j_, "account")); }
  std::unique_ptr<IDlgIntrest> MakeSwapTable() override { return Keep(new FakeTradeWindow<NullDlgIntrest>(j_, "swap")); }
  std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() override { return Keep(new FakeLiveRoom(j_, "live")); }
  std::unique_ptr<IDlgMiniMode> MakeMiniWindow() override { return Keep(new FakeMiniWindow(j_, "mini")); }
  // Every window made so far (owned by the controller; valid while it keeps them).
  std::vector<ITradeWindow*> made;

 private:
  // Notes the raw pointer and passes ownership to the caller. The fake's type T is deduced, and
  // the unique_ptr then converts to the interface type that the Make method returns.
  template <class T>
  std::unique_ptr<T> Keep(T* w) {
    // Kept in order of creation and not removed when the owner deletes a window, so use an entry
    // only while its owner is alive.
    made.push_back(w);
    return std::unique_ptr<T>(w);
  }
  Journal* j_;
};

// The same factory pattern for the order-entry windows, with a `made` list of its own, so indexes
// here do not mix with those of FakeTradePanels.
class FakeOrderEntry : public NullOrderEntryWindows {
 public:
  explicit FakeOrderEntry(Journal* j) : j_(j) {}
  std::unique_ptr<IDlgOdd> MakeOrderDialog() override { return Keep(new FakeOrderDialogOdd(j_, "order")); }
  std::unique_ptr<IDlgPingCang> MakeCloseDialog() override { return Keep(new FakeCloseDialog(j_, "close")); }
  std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() override {
    return Keep(new FakeStopLossDialog(j_, "stoploss"));
  }
  std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() override {
    return Keep(new FakeOneClickPanel(j_, "oneclick"));
  }
  std::vector<ITradeWindow*> made;

 private:
  template <class T>
  std::unique_ptr<T> Keep(T* w) {
    // An observing pointer again: the returned unique_ptr is the sole owner, and deleting through
    // `made` would free the window twice.
    made.push_back(w);
    return std::unique_ptr<T>(w);
  }
  Journal* j_;
};

// The notice service without windows: commands become journal lines, questions are answered from
// the public flags.
class FakeNoticeDialogs : public NullNoticeDialogs {
 public:
  explicit FakeNoticeDialogs(Journal* j) : j_(j) {}
  void ChangeLanguage() override { j_->push_back("lang notices"); }
  // Answered from the flag alone, true at the start; HideLatestNotice does not change it.
  bool HasNoticeWindows() const override { return hasWindows; }
  void HideLatestNotice() override { j_->push_back("hide latest"); }
  void ShowMessageCentre() override { j_->push_back("show centre"); }
  void LoadLastReadId() override { j_->push_back("last read id"); }
  void SetMessageCentreOpened(int flag) override { j_->push_back("opened " + std::to_string(flag)); }
  void RequestMessageCentreLogin(const CString& page, std::int64_t kind) override {
    j_->push_back("centre login " + page.ToUtf8() + " " + std::to_string(kind));
  }
  bool hasWindows = true;
  // ShowMessageCentre does not set this; a test that needs an open message centre sets
  // centreVisible itself.
  bool IsMessageCentreVisible() const override { return centreVisible; }
  bool centreVisible = false;

 private:
  Journal* j_;
};

// The web-page side: report pages, notices and a single reusable popup, with what was requested
// kept in lists and counters.
class FakeWebPages : public NullWebPageWindows {
 public:
  explicit FakeWebPages(Journal* j) : j_(j) {}
  std::unique_ptr<IDlgReportHtml> MakeReportPage() override {
    // The number comes from the pages made so far, so the first is "report1" and the second
    // "report2", and their journal lines stay apart.
    auto* page = new FakeReportPage(j_, "report" + std::to_string(reports.size() + 1));
    // Stored with its concrete type so that a test can set `busy` on it. The caller owns the page,
    // and the pointer is valid only as long as the caller keeps it.
    reports.push_back(page);
    return std::unique_ptr<IDlgReportHtml>(page);
  }
  std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND) override {
    // Counts how often the dialogs were requested, which shows whether a caller creates them once
    // or again.
    ++noticeDialogsMade;
    return std::make_unique<FakeNoticeDialogs>(j_);
  }
  int noticeDialogsMade = 0;
  // Records the handle only; the popup is not destroyed, so FindOpenPopup goes on answering with
  // the same handle.
  void ClosePopup(HWND popup) override { closed.push_back(popup); }
  void DestroyAllPopups() override { j_->push_back("destroy popups"); }
  HWND FindOpenPopup() override { return popup.m_hWnd; }
  HWND CreatePopup(HWND parent) override {
    ++popupsCreated;
    popupParent = parent;
    // The template has to be registered under the same id that the Create call below uses.
    RegisterDialogTemplate(585, &BareTradeTemplate);
    popup.Create(585, CWnd::FromHandle(parent));
    return popup.m_hWnd;
  }
  void ShowNotice(HWND shownIn, const NoticeRecord& notice, const CString& title) override {
    // Notice and title are added together, so notices[i] and titles[i] belong to the same call.
    // The window it was shown in is not kept.
    notices.push_back(notice);
    titles.push_back(title);
  }
  std::vector<FakeReportPage*> reports;
  std::vector<HWND> closed;
  CDialog popup;
  int popupsCreated = 0;
  // Starts as a non-null marker value, so a popup created with a null parent differs from no popup
  // created at all. It is not a window and must not be used as one.
  HWND popupParent = reinterpret_cast<HWND>(1);
  std::vector<NoticeRecord> notices;
  std::vector<CString> titles;

 private:
  Journal* j_;
};

// The shell as the trading side sees it. Message boxes do not block: they are stored in `boxes`
// and answered at once from preset values, while other requests become journal lines.
class FakeTradeShell : public NullTradeShellServices {
 public:
  explicit FakeTradeShell(Journal* j) : j_(j) {}
  void ReturnToLogin(const CString& message) override {
    // The text goes here and the journal only gets the fact, so its place among the other calls
    // can be checked without the wording.
    returns.push_back(message);
    j_->push_back("return to login");
  }
  int ShowMessageBox(const CString& text, int style, HWND owner) override {
    // The empty braces stand for the caption, which this kind of box lacks; they are needed to
    // reach the owner, the fourth member.
    boxes.push_back({text, style, {}, owner});
    return plainBoxAnswer;
  }
  int ShowMessageBoxEx(const CString& text, const CString& caption, int style) override {
    // No owner is given, so the Box default of nullptr applies.
    boxes.push_back({text, style, caption});
    return boxAnswer;
  }
  int ShowOwnedMessageBox(HWND owner, const CString& text, const CString& caption, int style) override {
    boxes.push_back({text, style, caption, owner});
    // Called after the box is stored and before the answer is read, so the hook finds the box in
    // `boxes` and may still change boxAnswer for this very call.
    if (onOwnedBox) onOwnedBox(owner);
    return boxAnswer;
  }
  void NotifyKLineViewsOfCode(int code, DWORD id, int kind, int action) override {
    // Code, id, kind, action: the values 5, 9, 0 and 1 give "klines 5 9 0 1".
    j_->push_back("klines " + std::to_string(code) + " " + std::to_string(id) + " " + std::to_string(kind) + " " +
                  std::to_string(action));
  }
  void RefreshKLineOrderLines() override { j_->push_back("klines reload"); }
  void RefreshTickViewsAndCharts() override { j_->push_back("main view names"); }
  void RefreshNoticeName() override { j_->push_back("status bar name"); }
  bool HasMainView() override { return mainView; }
  void ShowCode(int codeId, int flag) override {
    j_->push_back("show code " + std::to_string(codeId) + " " + std::to_string(flag));
  }
  bool mainView = false;
  HWND GetMainWindow() override { return mainWindow; }
  HWND GetPaneManager() override { return paneManager; }
  int GetPaneLayoutMode() override { return layoutMode; }
  void AddStatusBarLog(const TradeLogRecord& record) override { j_->push_back("status log"); }
  void RepaintStatusBar() override { j_->push_back("status repaint"); }
  void ResetToolBarTradeButtons() override { j_->push_back("toolbar reset"); }
  void ClearOpenTradeDialog() override { j_->push_back("clear open dialog"); }
  // Compares with the one handle the test names. That handle is null at first, so a null window
  // also matches until it is set.
  bool IsProgramMessageBox(HWND wnd) override { return wnd == messageBox; }
  bool IsLoginWindow(HWND wnd) override { return wnd == loginWindow; }
  void ReloadToolBar() override { j_->push_back("reload tool bar"); }
  void ReloadMainViewAfterSwitch() override { j_->push_back("reload main view"); }
  void SyncStatusBarTimeZone() override { j_->push_back("sync time zone"); }
  void TrackUsageEvent(const CString& category, const CString& action, const CString&, const CString&) override {
    // Only category and action are written; the last two texts are dropped.
    j_->push_back("track " + WideToUtf8(category.GetString()) + " " + WideToUtf8(action.GetString()));
  }
  // One message box as requested. The defaults on the last two members let the three
  // ShowMessageBox variants fill in just what they were given.
  struct Box {
    CString text;
    int style;
    CString caption{};
    HWND owner = nullptr;  // the window the box is modal to (none: the window the user works in)
  };
  // Runs while an owned box is up (a test acts on the owner behind the box).
  std::function<void(HWND owner)> onOwnedBox;
  int boxAnswer = 1;  // what the captioned box answers
  int plainBoxAnswer = 1;  // what the box without caption answers
  std::vector<Box> boxes;
  std::vector<CString> returns;
  HWND mainWindow = nullptr;
  HWND paneManager = nullptr;
  HWND messageBox = nullptr;
  HWND loginWindow = nullptr;
  int layoutMode = 0;

 private:
  Journal* j_;
};

// The controller's speed-test object: its calls in the journal, canned results for slot 8.
class FakeTradeBench : public NullPingbench {
 public:
  explicit FakeTradeBench(Journal* j) : j_(j) {}
  // Writes to the journal while being destroyed, which lets a test check that the release comes
  // after "speed test uninit". The journal must therefore outlive this object.
  ~FakeTradeBench() override { j_->push_back("speed test release"); }
  int Init() override {
    j_->push_back("speed test init");
    return 1;
  }
  void Uninit() override { j_->push_back("speed test uninit"); }
  void SetNotifyWindow(HWND, UINT msg) override { j_->push_back("speed test notify " + std::to_string(msg)); }
  void SetDemo(BOOL demo) override { j_->push_back("speed test demo " + std::to_string(demo)); }
  void ServerTest(BOOL start, int kind, std::vector<ServerTestResult>& out) override {
    // Emptied on every call, so results left from an earlier call are not taken for new ones.
    out.clear();
    // Only a call with start false and kind 0 delivers the prepared results; starting a test or
    // asking for another kind leaves the list empty.
    if (!start && kind == 0) out = results;
  }
  std::vector<ServerTestResult> results;

 private:
  Journal* j_;
};

// The login services without network or dialogs. Requests become journal lines, and values that
// the trading side asks for come from public members.
class FakeTradeLogin : public NullTradeLoginServices {
 public:
  explicit FakeTradeLogin(Journal* j) : j_(j) {}
  void OnTypeStates(int state) override { j_->push_back("type states " + std::to_string(state)); }
  int GetPhoneLoginFlag() override { return phoneLogin; }
  CString GetMobilePhone() override { return mobile; }
  void SetCompanyId(int id) override { companyId = id; }
  void InstallRealDemoCallbacks(HWND) override { j_->push_back("realdemo callbacks"); }
  // The real/demo switch: each request one journal line; the dialogs answer `dialogAnswer`.
  CString BuildLoginConfigUrl(const CString& account, const CString& password, int real) override {
    // A predictable text containing all three arguments, so the "download" line written later
    // shows which account and mode the request was built for.
    return FormatString(u"http://config/loginApi?u=%s&p=%s&real=%d", account, password, real);
  }
  bool StartLoginConfigRequest(const CString& url, HWND, UINT message, int queryType) override {
    j_->push_back("download " + Utf8(url) + " msg " + std::to_string(message) + " type " + std::to_string(queryType));
    // Reports a started request although nothing is downloaded and no message is posted; the test
    // has to deliver the reply itself.
    return true;
  }
  void StartPhoneQuery(const CString& phone, const CString& password, int mode, HWND) override {
    j_->push_back("phone query " + Utf8(phone) + " " + Utf8(password) + " type " + std::to_string(mode));
  }
  void StartNewDemoAccount(const CString& uuid, const CString& login, const CString& phone) override {
    j_->push_back("new demo " + Utf8(uuid) + " " + Utf8(login) + " " + Utf8(phone));
  }
  CString GetQueryPhone() override { return queryPhone; }
  void SetLoginUser(const CString& phone, const CString& account, const CString& password, int real,
                    int byPhone) override {
    j_->push_back("login user " + Utf8(phone) + " " + Utf8(account) + " " + Utf8(password) + " real " +
                  std::to_string(real) + " byphone " + std::to_string(byPhone));
  }
  CString BuildWebPageQuery(int company, const CString& login, const CString& mobile, const CString& prefix,
                            const CString& uuid) override {
    return FormatString(u"?c=%d&l=%s&m=%s&p=%s&u=%s", company, login, mobile, prefix, uuid);
  }
  void StartOpenRealBind(int openWithoutAsking, const CString& account, const CString& password, HWND) override {
    // Raises the pending mark that TakeOpenRealPending consumes, so the two methods work together
    // as in a real sequence.
    openRealPending = 1;
    openWithoutAskingFlag = openWithoutAsking;
    j_->push_back("open-real bind " + std::to_string(openWithoutAsking) + " " + Utf8(account) + " " + Utf8(password));
  }
  // Reads and clears in one step. After StartOpenRealBind(1, ...) the first call returns true and
  // hands out 1; the second returns false and hands out 0. The output pointer may be null.
  bool TakeOpenRealPending(int* openWithoutAsking) override {
    // Must be read before the reset below, otherwise the answer would be false every time.
    const bool pending = openRealPending != 0;
    if (openWithoutAsking) *openWithoutAsking = openWithoutAskingFlag;
    openRealPending = openWithoutAskingFlag = 0;
    return pending;
  }
  void ClearBindBusy(bool real) override { j_->push_back(real ? "bind busy real 0" : "bind busy demo 0"); }
  int RunConfirmPassword(const ConfirmPasswordRequest& r, HWND) override {
    // The full request is kept, since the journal line shows only part of its fields.
    confirms.push_back(r);
    j_->push_back("confirm " + Utf8(r.loginName) + " " + Utf8(r.account) + " flags " + std::to_string(r.bindLoginName) +
                  " " + std::to_string(r.reportLoginName) + " situation " + std::to_string(r.situation));
    // Returned at once in place of a user's choice. All three dialog methods share this value, so
    // change it between calls to answer them differently.
    return dialogAnswer;
  }
  int RunBindDemoAccount(const CustomerList& accounts, const CString& loginAccount, int situation, HWND) override {
    // Only the number of offered accounts is written, not which ones.
    j_->push_back("bind demo dlg " + std::to_string(accounts.size()) + " " + Utf8(loginAccount) + " situation " +
                  std::to_string(situation));
    return dialogAnswer;
  }
  int RunBindRealAccount(const CString& account, const CustomerInfo&, const CString& loginAccount, int situation,
                         HWND) override {
    j_->push_back("bind real dlg " + Utf8(account) + " " + Utf8(loginAccount) + " situation " + std::to_string(situation));
    return dialogAnswer;
  }
  void SetLoginWindowCredentials(const CString& account, const CString& password) override {
    j_->push_back("login window " + Utf8(account) + " " + Utf8(password));
  }
  void SetSpeedTestDemo(int demo) override { j_->push_back("app speed test demo " + std::to_string(demo)); }
  // Journal lines are narrow strings, so wide texts are converted here before they are joined.
  static std::string Utf8(const CString& s) { return WideToUtf8(s.GetString()); }

  int phoneLogin = 0;
  CString mobile;
  int companyId = 0;
  CString queryPhone;
  int dialogAnswer = 2;
  int openRealPending = 0;
  int openWithoutAskingFlag = 0;
  std::vector<ConfirmPasswordRequest> confirms;

 private:
  Journal* j_;
};

// The program's controls make the button and the scroll-bar skin; the shared resources are noted.
class FakeTradeSkin : public ControlsTradeSkin {
 public:
  explicit FakeTradeSkin(Journal* j) : j_(j) {}
  void LoadSkinResources() override { j_->push_back("skin load"); }
  void FreeSkinResources() override { j_->push_back("skin free"); }

 private:
  Journal* j_;
};
