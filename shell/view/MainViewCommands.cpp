// The main view's commands: one table from a command id (or a range of ids) to its handler. The
// frame routes menu, tool-bar and hot-key commands here first; a command the table does not hold
// goes back to the frame as not handled.
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "chartview/KLineView.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "drawlines/DlgZhouQiCiXu.h"
#include "intraday/FenShiWnd.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/qt/ShellOpen.h"
#include "quoteboard/ReportView.h"
#include "shell/dialogs/PageManage.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"
#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeWindow.h"
#include "trading/WebPageSeam.h"

namespace {

constexpr DWORD kCmdWindowStyle = 0x56010000;
constexpr UINT kCmdWindowId = 100;
constexpr int kCmdPageInset = 3;
constexpr UINT kCmdTextNoActive = 4736;
constexpr UINT kCmdTextNoActiveToClose = 4737;
constexpr UINT kCmdTextNewPage = 4628;
constexpr UINT kCmdTextSystemPage = 4629;
constexpr UINT kCmdTextPageNotOpened = 4749;
constexpr UINT kCmdTextSavePage = 4964;
constexpr UINT kCmdTextSaveCaption = 4744;
constexpr UINT kCmdStyleYesNoQuestion = 0x24;
constexpr int kCmdYes = 1;
constexpr UINT kCmdTextSixBlocks = 50031;
constexpr UINT kCmdTextBlockFull = 50204;
constexpr UINT kCmdTextWatchTab = 50028;
constexpr UINT kCmdTextHeldTab = 50027;
constexpr int kCmdNewsUrl = 5;
constexpr int kCmdAnalysisSlot = 2;
constexpr int kCmdComboPosition = 9;
constexpr int kCmdAccountReportPage = 1;  // the report page type of the account report

CMainView::DialogRunner& CmdDialogRunner() {
  static CMainView::DialogRunner runner;
  return runner;
}

std::map<int, CMainView::BlockDialogOpener>& CmdBlockDialogOpeners() {
  static std::map<int, CMainView::BlockDialogOpener> openers;
  return openers;
}

void CmdBindTradeCalls(CMainView::TradeCalls& calls);

CMainView::TradeCalls& CmdTradeCalls() {
  static CMainView::TradeCalls calls = [] {
    CMainView::TradeCalls bound;
    CmdBindTradeCalls(bound);
    return bound;
  }();
  return calls;
}

bool CmdFullScreen() {
  CMainFrame* frame = GetMainFrame();
  return frame && frame->m_bFullScreen;
}

IBusinessWnd* CmdActive() { return ::GetActiveBusinessWnd(); }

void CmdForward(CMainView& view, UINT id) {
  view.ForwardToActiveWnd(id);
  if (CMainView::IsDrawToolCommand(id)) view.ShowDrawPaletteForTool();
}

void CmdPostToActiveBoard(CMainView&, UINT) {
  if (IBusinessWnd* active = CmdActive(); active && active->m_hWnd && active->GetKind() == kBusinessKindQuoteBoard)
    active->PostMessage(WM_COMMAND, MAKEWPARAM(50009, 0), 0);
}

void CmdInfoBar(CMainView&, UINT) {
  if (IBusinessWnd* active = CmdActive(); active && active->m_hWnd)
    active->PostMessage(WM_COMMAND, MAKEWPARAM(33350, 0), 0);
}

void CmdPageName(CMainView& view, UINT) {
  view.UpdateMenus();
  view.ShowPageName(view.m_strPageName);
}

// 40000-40999: the saved page at that place of the page list (the chart title's page menu).
void CmdOpenListedPage(CMainView& view, UINT id) { view.OpenListedPage(int(id - IMainViewServices::kPageMenuFirst)); }

void CmdDefaultPage(CMainView& view, UINT id) {
  view.AskSaveModifiedPage();
  if (GetMainFrame() && !CmdFullScreen()) view.UpdateMenus();
  view.OpenDefaultPage(id == 33227);
}

void CmdNewPage(CMainView& view, UINT) {
  if (!CmdFullScreen()) view.UpdateMenus();
  view.BuildBlankPage();
  view.ShowPageName(LoadLangString(kCmdTextNewPage));
  view.m_bPageModified = TRUE;
}

void CmdPageManager(CMainView& view, UINT id) {
  view.RunDialog(id == 33205 ? CMainView::kDialogPageSave : CMainView::kDialogPageManage);
}

void CmdSplit(CMainView& view, UINT id) {
  IBusinessWnd* active = CmdActive();
  if (!active) {
    ShowMessageBox(LoadLangString(kCmdTextNoActive), 0, view.m_hWnd);
    return;
  }
  view.SplitActiveWindow(id == 33208 ? 1 : 0, active);
}

void CmdClose(CMainView& view, UINT) {
  IBusinessWnd* active = CmdActive();
  if (!active) {
    ShowMessageBox(LoadLangString(kCmdTextNoActiveToClose), 0, view.m_hWnd);
    return;
  }
  view.CloseBusinessWnd(active);
}

void CmdEdge(CMainView& view, UINT id) {
  const int side = int(id) - 33418;
  view.AddWindowAtEdge(side == 1 || side == 2 ? 0.7 : 0.3, side);
}

void CmdBack(CMainView& view, UINT) {
  IBusinessWnd* active = CmdActive();
  if (!active) return;
  auto* chart = dynamic_cast<CKLineView*>(active);
  if (!chart) {
    view.GoBack(active);
    return;
  }
  if (chart->m_nDisplayMode == 4) {
    chart->SwitchChartMode(chart->m_nPrevMode == CKLineView::kModeNone ? 0 : chart->m_nPrevMode);
  } else if (chart->m_nPrevMode == CKLineView::kModeNone) {
    view.PostMessage(WM_BUSINESS_REQUEST, kRequestEscape, reinterpret_cast<LPARAM>(active));
  } else {
    chart->SwitchChartMode(chart->m_nPrevMode);
    chart->m_nPrevMode = CKLineView::kModeNone;
  }
}

// The product a trade command is about: the active board's selection, else the page's first
// chart's product, else the configured first product.
int CmdTradeProduct(CMainView& view) {
  int product = 0;
  if (auto* board = dynamic_cast<CReportView*>(CmdActive())) {
    product = board->GetSelectedProduct();
  } else if (auto* chart = dynamic_cast<CKLineView*>(view.m_layout.FindFirstKLineView())) {
    product = chart->m_nProductId;
  }
  return product != 0 ? product : ReadClientIniInt(clientini::kFirstQueryId);
}

void CmdNewOrder(CMainView& view, UINT) {
  if (!CmdActive()) return;
  CmdTradeCalls().openOrderDialog(CmdTradeProduct(view), 0, 0);
}

// 33716: the contract specifications of the product the trader works with.
void CmdSpecifications(CMainView& view, UINT) { CmdTradeCalls().showSpecifications(CmdTradeProduct(view)); }

// 33229/33230: the active window shows the quote list or the tiles, as a board.
void CmdBoardWindow(CMainView& view, UINT id) {
  IBusinessWnd* active = CmdActive();
  if (!active) return;
  IBusinessWnd* board = active->GetKind() == kBusinessKindQuoteBoard
                            ? active
                            : view.SwitchWindowKind(active, kBusinessKindQuoteBoard, nullptr);
  if (auto* report = dynamic_cast<CReportView*>(board)) report->ShowTileBoard(id == 33229 ? 1 : 0);
  view.m_layout.RecalcLayout(nullptr);
}

// 33231-33233: a chart of display mode 33233 - id in place of the active window.
void CmdChartWindow(CMainView& view, UINT id) {
  IBusinessWnd* active = CmdActive();
  if (!active) return;
  // A board, a tick view or the tool strip does not become a chart while the page has one: the
  // page's chart switches.
  if (active->GetKind() != kBusinessKindPlain && active->GetKind() != kBusinessKindKLine &&
      view.ChartCommandTarget() != active) {
    view.ForwardToActiveWnd(id);
    return;
  }
  std::unique_ptr<BusinessWndLayoutRecord> own(active->GetLayoutRecord());
  if (!own) return;
  const int mode = int(33233 - id);
  auto record = std::make_unique<BusinessWndLayoutRecord>();
  record->bytes.assign(CReportView::kChartRecordSize, 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, CReportView::kChartRecordSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, active->m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, active->m_bLinkage);
  record->Set(24, CReportView::kChartRecordSize);
  record->Set(36, mode);
  record->Set(40, -1);
  record->Set(116, -1);
  record->Set(120, -1);
  int code = 0;
  if (auto* board = dynamic_cast<CReportView*>(active)) code = board->GetSelectedProduct();
  if (auto* board = dynamic_cast<CReportView*>(active); board && code) {
    PageInfo tab;
    board->GetCurrentTab(&tab);
    BYTE key[4] = {};
    board->GetCurrentTabKey(key);
    PatchTickViewRecord(*record, code, key, tab.name, tab.id);
    record->Set(36, mode);
  } else {
    code = CData::GetInstance()->GetDict() ? CData::GetInstance()->GetDict()->GetFirstQueryCode() : 0;
    const int type = CBusinessLayout::TypeWordOf(code);
    const std::uint8_t bytes[3] = {std::uint8_t(type), std::uint8_t(type >> 8), std::uint8_t(type >> 16)};
    PatchTickViewRecord(*record, code, bytes, CString(), 0);
    record->Set(36, mode);
  }
  if (active->GetKind() == kBusinessKindKLine) {
    view.ForwardToActiveWnd(id);
    return;
  }
  // On a page without a chart the active window, a board too, becomes one (Back brings it again):
  // the menu is the trader's way to a chart there.
  if (auto* chart = dynamic_cast<CKLineView*>(view.TurnWindowInto(active, kBusinessKindKLine, record.release())))
    chart->SwitchChartMode(mode);
}

void CmdNothing(CMainView&, UINT) {}

void CmdRefreshWindows(CMainView& view, UINT) {
  for (const auto& [windowId, wnd] : view.m_layout.m_registry)
    if (wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd)) wnd->OnPeriodicQuery();
}

// 33324-33328: the chart takes the combination; the analysis popup's combination sub-menu checks
// the item by its text, which names the page from then on.
void CmdViewCombination(CMainView& view, UINT id) {
  CmdForward(view, id);
  CMenu* analysis = view.GetSlotPopup(kCmdAnalysisSlot);
  CMenu* combo = analysis ? analysis->GetSubMenu(kCmdComboPosition) : nullptr;
  if (combo && combo->GetSafeHmenu()) {
    CString text;
    if (combo->GetMenuString(id, text, MF_BYCOMMAND) > 0) view.CheckPageMenuItem(combo, text);
  }
  view.UpdateMenus();
}

// 33228/33236: in full screen the floating tool bar slides up out of view.
void CmdSlideToolbarUp(CMainView& view, UINT) {
  if (CmdFullScreen() && view.m_wndFloatingToolbar.m_hWnd) view.m_wndFloatingToolbar.Slide(FALSE);
}

// 33237: the configured instant-news address in the desktop's browser. Only a web address is
// handed on: a configured file name or command is never started from here.
void CmdNews(CMainView& view, UINT) {
  const CString url = CClientConfig::GetInstance()->GetUrl(kCmdNewsUrl);
  CString lower = url;
  lower.MakeLower();
  if (lower.Find(u"http://") != 0 && lower.Find(u"https://") != 0) {
    WriteLog(1, u"mainview: the news address is not a web address: \"%s\"", url.GetString());
    return;
  }
  ::ShellExecuteW(view.m_hWnd, u"open", url, nullptr, nullptr, SW_SHOW);
}

void CmdPeriodOrder(CMainView& view, UINT) { view.RunDialog(CMainView::kDialogPeriodOrder); }

void CmdBlockEditor(CMainView& view, UINT) { view.RunDialog(CMainView::kDialogBlockEditor); }

CReportView* CmdActiveBoard() {
  IBusinessWnd* active = CmdActive();
  if (!active || !active->m_hWnd || active->GetKind() != kBusinessKindQuoteBoard) return nullptr;
  auto* board = dynamic_cast<CReportView*>(active);
  return board && board->m_pTabBar && board->m_pTabBar->m_hWnd ? board : nullptr;
}

// 33508-33519: the board shows the tab of the client configuration's block entry number
// id - 33508 + 1 (its name and key); an entry that is not configured selects nothing.
void CmdBlockTab(CMainView&, UINT id) {
  CReportView* board = CmdActiveBoard();
  if (!board) return;
  const int entry = int(id) - 33508 + 1;
  const int key = ReadClientIniInt(u"BLOCK", FormatString(u"blockid%d", entry), 0);
  if (key == 0) return;
  CPageWnd& tabs = *board->m_pTabBar;
  const int before = tabs.m_nCurPage;
  tabs.SelectPageByKey(CClientConfig::GetInstance()->GetBlockName(entry), key);
  // The strip only marks the tab: the board is told so that it lists the tab's products.
  if (tabs.m_nCurPage != before) board->PostMessage(CReportView::kTabChanged, WPARAM(tabs.m_nCurPage), 0);
}

// 33520-33530: the board selects the tab named as the menu item (up to its tab character); the
// two default blocks' menu texts stand for their stored names.
void CmdNamedTab(CMainView& view, UINT id) {
  CReportView* board = CmdActiveBoard();
  if (!board || !view.GetMainMenu()) return;
  CString text;
  CMenu::FromHandle(view.GetMainMenu())->GetMenuString(id, text, MF_BYCOMMAND);
  if (const int tab = text.Find(u'\t'); tab >= 0) text = text.Left(tab);
  if (text.IsEmpty()) return;
  if (text == LoadLangString(kCmdTextWatchTab)) text = u"自选板块";
  else if (text == LoadLangString(kCmdTextHeldTab)) text = u"持有品种";
  board->m_pTabBar->SelectPageByName(text);
}

void CmdAccountPage(CMainView&, UINT id) {
  static constexpr struct {
    UINT id;
    const char16_t* text;
  } kPages[] = {{33712, u"存款"},         {33713, u"取款"},         {33714, u"更改密码"},
                {33715, u"更改个人资料"}, {33719, u"在线客服"}};
  for (const auto& page : kPages)
    if (page.id == id) CmdTradeCalls().openAccountPage(page.text);
}

void CmdTradeWebPage(CMainView&, UINT id) {
  static constexpr int kKinds[] = {-1, 3, 4, 5, 6};
  CmdTradeCalls().openTradeWebPage(kKinds[id - 33842]);
}

void CmdAccountDialog(CMainView&, UINT) { CmdTradeCalls().showAccountDialog(); }
void CmdIndentPanel(CMainView&, UINT) { CmdTradeCalls().showIndentPanel(); }
void CmdReportWindow(CMainView&, UINT) { CmdTradeCalls().showReportWindow(); }
void CmdTradeSettings(CMainView&, UINT) { CmdTradeCalls().showTradeSettings(); }

// The controller's calls behind the trade rows; nothing while the controller has no window.
void CmdBindTradeCalls(CMainView::TradeCalls& calls) {
  if (!calls.openAccountPage) calls.openAccountPage = [](const CString& text) { OpenAccountMenuPage(text); };
  if (!calls.openTradeWebPage)
    calls.openTradeWebPage = [](int kind) {
      if (g_pPellantDlg && g_pPellantDlg->m_hWnd) g_pPellantDlg->OpenTradeWebPage(kind);
    };
  if (!calls.showIndentPanel)
    calls.showIndentPanel = [] {
      if (g_pPellantDlg && g_pPellantDlg->m_hWnd) g_pPellantDlg->ShowIndentPanel();
    };
  if (!calls.showAccountDialog)
    calls.showAccountDialog = [] {
      if (!g_pPellantDlg || !HasWindow(g_pPellantDlg->m_pDlgAccount.get())) return;
      HWND dialog = g_pPellantDlg->m_pDlgAccount->GetTradeHwnd();
      CWnd::FromHandle(dialog)->CenterWindow();
      ::ShowWindow(dialog, SW_SHOW);
      ::BringWindowToTop(dialog);
    };
  if (!calls.openOrderDialog)
    calls.openOrderDialog = [](int codeId, int side, int range) { OpenOrderDialog(codeId, side, range); };
  if (!calls.showReportWindow)
    calls.showReportWindow = [] {
      if (!g_pPellantDlg || !HasWindow(g_pPellantDlg->m_pDlgReport[0].get())) return;
      // The account report of the broker's report site, centred (OpenPage sizes and centres).
      g_pPellantDlg->m_pDlgReport[0]->OpenPage(kCmdAccountReportPage);
    };
  if (!calls.showSpecifications)
    calls.showSpecifications = [](int codeId) {
      if (g_pPellantDlg && g_pPellantDlg->m_hWnd) g_pPellantDlg->ShowProductSpecifications(codeId);
    };
  if (!calls.showTradeSettings)
    calls.showTradeSettings = [] {
      if (g_pPellantDlg && g_pPellantDlg->m_hWnd) g_pPellantDlg->ShowTradeSettings();
    };
}

struct CmdRow {
  UINT first, last;
  void (*handler)(CMainView&, UINT);
};

// The table; the first row holding an id takes it.
const CmdRow kCmdTable[] = {
    {699, 729, CmdForward},       {32888, 32899, CmdForward},   {32919, 32919, CmdForward},
    {33244, 33247, CmdForward},   {33267, 33267, CmdForward},   {33324, 33328, CmdViewCombination},
    {33443, 33443, CmdForward},   {41000, 50000, CmdForward},   {50243, 50245, CmdForward},
    {32935, 32935, CmdPostToActiveBoard},
    {33423, 33423, CmdInfoBar},
    {32974, 32974, CmdPageName},  {40000, 40999, CmdOpenListedPage},
    {32977, 32977, CmdBack},
    {32980, 32980, CmdDefaultPage}, {33227, 33227, CmdDefaultPage},
    {33204, 33204, CmdNewPage},
    {33205, 33206, CmdPageManager},
    {33208, 33209, CmdSplit},
    {33210, 33210, CmdClose},
    {33418, 33421, CmdEdge},
    {33763, 33763, CmdNewOrder},  {50900, 50900, CmdNewOrder},
    {33229, 33230, CmdBoardWindow},
    {33231, 33233, CmdChartWindow},
    {33234, 33234, CmdNothing},
    {33235, 33235, CmdRefreshWindows},
    {33228, 33228, CmdSlideToolbarUp}, {33236, 33236, CmdSlideToolbarUp},
    {33237, 33237, CmdNews},
    {33334, 33334, CmdBlockEditor},
    {33364, 33364, CmdPeriodOrder},
    {33508, 33519, CmdBlockTab},
    {33520, 33530, CmdNamedTab},
    {33712, 33715, CmdAccountPage}, {33716, 33716, CmdSpecifications}, {33719, 33719, CmdAccountPage},
    {33721, 33721, CmdAccountDialog}, {33732, 33732, CmdAccountDialog},
    // The Trade menu's account information (and its hot key): the order panel, whose account
    // line carries the account's figures.
    {33722, 33722, CmdIndentPanel},
    {33723, 33723, CmdReportWindow},
    {33841, 33841, CmdNothing},
    {33842, 33846, CmdTradeWebPage},
    {33717, 33717, CmdTradeSettings},
};

// The update handlers: the state of an item by the active window and the configuration.
using CmdUiHandler = void (*)(const CMainView&, UINT id, int position, CMainView::CommandUiState&);

void CmdUiReferenceLine(const CMainView&, UINT, int, CMainView::CommandUiState& state) {
  if (IBusinessWnd* active = CmdActive()) {
    auto* chart = dynamic_cast<IChartView*>(active);
    state.enable = chart && chart->GetDisplayMode() == CKLineView::kModeKLine;
  }
}

void CmdUiExRights(const CMainView&, UINT id, int, CMainView::CommandUiState& state) {
  state.check = CConfig::GetInstance()->m_nExRights == int(id - 33245);
}

void CmdUiOverlay(const CMainView&, UINT, int, CMainView::CommandUiState& state) {
  state.check = 0;
  auto* chart = dynamic_cast<CKLineView*>(CmdActive());
  if (!chart) return;
  if (chart->m_nDisplayMode == CKLineView::kModeKLine && chart->GetKLineWnd())
    state.check = chart->GetKLineWnd()->m_bIndicatorOverlay ? 1 : 0;
  else if (chart->m_nDisplayMode == CKLineView::kModeIntraday && chart->GetFenShiWnd())
    state.check = chart->GetFenShiWnd()->m_bIndicatorOverlay ? 1 : 0;
}

void CmdUiCombination(const CMainView&, UINT, int position, CMainView::CommandUiState& state) {
  auto* chart = dynamic_cast<CKLineView*>(CmdActive());
  state.check = chart && position + 1 == chart->GetVisiblePaneCount();
}

void CmdUiEnabled(const CMainView&, UINT, int, CMainView::CommandUiState& state) { state.enable = 1; }

struct CmdUiRow {
  UINT first, last;
  CmdUiHandler handler;
};

const CmdUiRow kCmdUiTable[] = {
    {32919, 32919, CmdUiReferenceLine}, {33245, 33247, CmdUiExRights}, {33267, 33267, CmdUiOverlay},
    {33324, 33328, CmdUiCombination},   {33715, 33715, CmdUiEnabled},  {33738, 33738, CmdUiEnabled},
};

}  // namespace

bool CMainView::IsForwardedCommand(UINT id) {
  return std::any_of(std::begin(kCmdTable), std::end(kCmdTable), [id](const CmdRow& r) {
    return (r.handler == CmdForward || r.handler == CmdViewCombination) && id >= r.first && id <= r.last;
  });
}

BOOL CMainView::OnUpdateCommandUI(UINT id, int position, CommandUiState* state) const {
  for (const CmdUiRow& row : kCmdUiTable) {
    if (id < row.first || id > row.last) continue;
    CommandUiState ignored;
    row.handler(*this, id, position, state ? *state : ignored);
    return TRUE;
  }
  return FALSE;
}

void CMainView::SetBlockDialogOpener(int dialog, BlockDialogOpener opener) {
  if (opener) CmdBlockDialogOpeners()[dialog] = std::move(opener);
  else CmdBlockDialogOpeners().erase(dialog);
}

void CMainView::SetTradeCalls(const TradeCalls& calls) {
  CmdTradeCalls() = calls;
  CmdBindTradeCalls(CmdTradeCalls());
}

LRESULT CMainView::OnWatchBlockRequest(WPARAM request, LPARAM code) {
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  if (!watch) return 1;
  CWnd* owner = GetMainFrame() ? static_cast<CWnd*>(GetMainFrame()) : this;
  if (request == 32766) {
    CString name;
    if (RunDialog(kDialogBlockName, &name) != IDOK) return 1;
    std::vector<CString> names;
    watch->GetBlockNames(&names);
    if (int(names.size()) >= CZiXuan::kMaxBlocks) {
      ShowMessageBox(LoadLangString(kCmdTextSixBlocks), 0, owner->m_hWnd);
      return 1;
    }
    // The new block is written at once, so that it outlives a session that ends abnormally.
    if (!name.IsEmpty() && !watch->HasBlock(name) && watch->AddBlock(name) == 0) watch->WriteBlob();
    return 1;
  }
  if (request < 32760 || request > 32765) return 1;
  std::vector<CString> names;
  watch->GetBlockNames(&names);
  const std::size_t position = request - 32760;
  if (position >= names.size()) return 1;
  if (watch->AddCode(names[position], int(code)) == -1)
    ShowMessageBox(FormatString(LoadLangString(kCmdTextBlockFull), CZiXuan::kMaxCodes), 0, owner->m_hWnd);
  // Written, never "saved": the store's Save would also empty the lists for the session's end.
  watch->WriteBlob();
  return 1;
}

BOOL CMainView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The screenshot and the printing are the view's own (the frame passes "save picture" here first).
  if (code == 0 && !extra) {
    switch (id) {
      case kScreenCaptureCommand:
      case kSaveScreenCommand: OnScreenCapture(); return TRUE;
      case kPrintCommand: OnFilePrint(); return TRUE;
      case kPrintDirectCommand: OnFilePrintDirect(); return TRUE;
      case kPrintPreviewCommand: OnFilePrintPreview(); return TRUE;
      default: break;
    }
  }
  for (const CmdRow& row : kCmdTable) {
    if (id < row.first || id > row.last) continue;
    row.handler(*this, id);
    return TRUE;
  }
  return CView::OnCmdMsg(id, code, extra, handlerInfo);
}

void CMainView::SetDialogRunner(DialogRunner runner) { CmdDialogRunner() = std::move(runner); }

INT_PTR CMainView::RunDialog(int dialog, CString* text) {
  if (CmdDialogRunner()) return CmdDialogRunner()(*this, dialog, text);
  switch (dialog) {
    case kDialogPeriodOrder: {
      CDlgZhouQiCiXu periods(this);
      return periods.DoModal();
    }
    case kDialogBlockEditor:
    case kDialogBlockName: {
      auto it = CmdBlockDialogOpeners().find(dialog);
      if (it == CmdBlockDialogOpeners().end()) return IDCANCEL;
      CWnd* parent = GetMainFrame() ? static_cast<CWnd*>(GetMainFrame()) : this;
      CString ignored;
      return it->second(parent, text ? text : &ignored);
    }
    case kDialogPageSave:
    case kDialogPageManage: {
      CPageManage manager(this);
      manager.m_bSaveMode = dialog == kDialogPageSave;
      manager.m_pMainView = this;
      const INT_PTR answer = manager.DoModal();
      // The page the user chose to open, once the manager is gone.
      if (!manager.m_strOpenPage.IsEmpty()) OpenPage(manager.m_strOpenPage);
      return answer;
    }
    default: return IDCANCEL;
  }
}

void CMainView::AskSaveModifiedPage() {
  if (!m_bPageModified) return;
  if (ShowMessageBoxEx(LoadLangString(kCmdTextSavePage), LoadLangString(kCmdTextSaveCaption), kCmdStyleYesNoQuestion) ==
      kCmdYes)
    RunDialog(kDialogPageSave);
  m_bPageModified = FALSE;
}

void CMainView::OpenListedPage(int index) {
  if (index < 0 || std::size_t(index) >= m_pageList.size()) return;
  const CString name = m_pageList[std::size_t(index)].name;  // a copy: opening may change the list
  OpenPage(name);
}

void CMainView::OpenDefaultPage(bool fourCharts) {
  std::optional<BlobBytes> blob = LoadDefaultPageLayout();
  if (!blob || !LoadPage(*blob)) {
    if (fourCharts) InitDefaultPage2();
    else InitDefaultPage();
  }
  ShowPageName(LoadTextRes(fourCharts ? 7154 : 7156));
  UpdateMenus();
}

BOOL CMainView::OpenPage(const CString& name) {
  AskSaveModifiedPage();
  if (SamePageName(name, LoadLangString(kCmdTextSystemPage))) {
    OpenDefaultPage(false);
    return TRUE;
  }
  std::optional<BlobBytes> blob = LoadUserPageLayout(StoredPageName(name));
  if (!blob || !LoadPage(*blob)) {
    WriteLog(1, u"MainView: page %s cannot be opened", name);
    ShowMessageBox(FormatString(LoadLangString(kCmdTextPageNotOpened), ShownPageName(name).GetString()), 0, m_hWnd);
    return FALSE;
  }
  ShowPageName(ShownPageName(name));
  UpdateMenus();
  return TRUE;
}

BOOL CMainView::AddWindowAtEdge(double ratio, int side) {
  CRect page;
  GetClientRect(&page);
  page.DeflateRect(kCmdPageInset, kCmdPageInset);
  auto* made = new IBusinessWnd;
  if (!made->Create(nullptr, u"", kCmdWindowStyle, page, this, kCmdWindowId)) {
    delete made;
    return FALSE;
  }
  ITreeNode* old = m_layout.m_pRoot;
  if (old && old->IsWindow())
    if (auto* window = dynamic_cast<IBusinessWnd*>(old)) window->m_bClosable = TRUE;
  const bool newFirst = side == 0 || side == 3;
  ITreeNode* first = newFirst ? static_cast<ITreeNode*>(made) : old;
  ITreeNode* second = newFirst ? old : static_cast<ITreeNode*>(made);
  if (!old) {
    // Nothing to share the page with: the window is the page.
    made->m_bClosable = FALSE;
    m_layout.m_pRoot = m_pRoot = made;
    m_layout.RecalcLayout(nullptr);
    return TRUE;
  }
  auto* bar = new CSeparateBar(ratio, page.left, page.top, page.right, page.bottom, side, first, second, nullptr, 0);
  m_layout.m_pRoot = m_pRoot = bar;
  m_layout.RecalcLayout(nullptr);
  return TRUE;
}
