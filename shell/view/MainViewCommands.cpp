// The main view's commands: one table from a command id (or a range of ids) to its handler. The
// frame routes menu, tool-bar and hot-key commands here first; a command the table does not hold
// goes back to the frame as not handled.
#include <algorithm>
#include <iterator>
#include <memory>

#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "kline/KLineView.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "quoteboard/ReportView.h"
#include "shell/dialogs/PageManage.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"
#include "trading/TradeHelperFunctions.h"

namespace {

constexpr DWORD kCmdWindowStyle = 0x56010000;
constexpr UINT kCmdWindowId = 100;
constexpr int kCmdPageInset = 3;
constexpr UINT kCmdTextNoActive = 4736;
constexpr UINT kCmdTextNoActiveToClose = 4737;
constexpr UINT kCmdTextNewPage = 4628;
constexpr UINT kCmdTextSavePage = 4964;
constexpr UINT kCmdTextSaveCaption = 4744;
constexpr UINT kCmdStyleYesNoQuestion = 0x24;
constexpr int kCmdYes = 1;

CMainView::DialogRunner& CmdDialogRunner() {
  static CMainView::DialogRunner runner;
  return runner;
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

void CmdDefaultPage(CMainView& view, UINT id) {
  view.AskSaveModifiedPage();
  if (GetMainFrame() && !CmdFullScreen()) view.UpdateMenus();
  const bool alternative = id == 33227;
  std::optional<BlobBytes> blob = LoadDefaultPageLayout();
  if (!blob || !view.LoadPage(*blob)) {
    if (alternative) view.InitDefaultPage2();
    else view.InitDefaultPage();
  }
  view.ShowPageName(LoadTextRes(alternative ? 7154 : 7156));
  view.UpdateMenus();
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

void CmdNewOrder(CMainView& view, UINT) {
  IBusinessWnd* active = CmdActive();
  if (!active) return;
  int product = 0;
  if (auto* board = dynamic_cast<CReportView*>(active)) {
    product = board->GetSelectedProduct();
  } else if (auto* chart = dynamic_cast<CKLineView*>(view.m_layout.FindFirstKLineView())) {
    product = chart->m_nProductId;
  }
  if (product == 0) product = ReadClientIniInt(clientini::kFirstQueryId);
  OpenOrderDialog(product, 0, 0);
}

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
  // A board is never switched (it opens charts itself): the record is made and dropped.
  if (auto* chart = dynamic_cast<CKLineView*>(view.SwitchWindowKind(active, kBusinessKindKLine, record.release())))
    chart->SwitchChartMode(mode);
}

void CmdNothing(CMainView&, UINT) {}

void CmdRefreshWindows(CMainView& view, UINT) {
  for (const auto& [windowId, wnd] : view.m_layout.m_registry)
    if (wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd)) wnd->OnPeriodicQuery();
}

void CmdWatchBlocks(CMainView& view, UINT) { RunWatchBlockEditor(&view); }

struct CmdRow {
  UINT first, last;
  void (*handler)(CMainView&, UINT);
};

// The table; the first row holding an id takes it.
const CmdRow kCmdTable[] = {
    {699, 729, CmdForward},       {32888, 32899, CmdForward},   {32919, 32919, CmdForward},
    {33244, 33247, CmdForward},   {33267, 33267, CmdForward},   {33324, 33328, CmdForward},
    {33443, 33443, CmdForward},   {41000, 50000, CmdForward},   {50243, 50245, CmdForward},
    {32935, 32935, CmdPostToActiveBoard},
    {33423, 33423, CmdInfoBar},
    {32974, 32974, CmdPageName},  {40000, 40999, CmdPageName},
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
    {33334, 33334, CmdWatchBlocks},
};

}  // namespace

bool CMainView::IsForwardedCommand(UINT id) {
  return std::any_of(std::begin(kCmdTable), std::end(kCmdTable),
                     [id](const CmdRow& r) { return r.handler == CmdForward && id >= r.first && id <= r.last; });
}

BOOL CMainView::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The screenshot and the printing are the view's own (the frame passes "save picture" here first).
  if (code == 0 && !extra) {
    switch (id) {
      case kScreenCaptureCommand:
      case kSaveScreenCommand: OnScreenCapture(); return TRUE;
      case kPrintCommand: OnFilePrint(); return TRUE;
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

INT_PTR CMainView::RunDialog(int dialog) {
  if (CmdDialogRunner()) return CmdDialogRunner()(*this, dialog);
  switch (dialog) {
    case kDialogPageSave:
    case kDialogPageManage: {
      CPageManage manager(this);
      manager.m_bSaveMode = dialog == kDialogPageSave;
      manager.m_pMainView = this;
      return manager.DoModal();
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
