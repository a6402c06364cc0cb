// The main view's answers to its page windows: the window requests (close, maximize, restore,
// split, another kind in place, back through the window's history), the kind switch a window asks
// for with a ready record, and the walks that carry a product or a refresh to windows of one kind.
#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "chartview/KLineView.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "intraday/FenbiView.h"
#include "quoteboard/ReportView.h"
#include "shell/panes/ToolsView.h"
#include "shell/view/MainView.h"

namespace {

constexpr DWORD kRequestsWindowStyle = 0x56010000;
constexpr UINT kRequestsWindowId = 100;
constexpr int kRequestsMinSplit = 100;
constexpr UINT kRequestsTextTooSmall = 4735;
constexpr UINT kRequestsBoardCommandBase = 50001;  // 50001-50004: the board's chart commands
constexpr UINT kRequestsQuoteWindowCommand = 33229;
constexpr UINT kRequestsDataChange = WM_USER + 1;
constexpr WPARAM kRequestsBoardColumnsKind = 17;

// A record that makes a window of nothing but its place: kind 0, the window's maximized and
// linkage flags.
std::unique_ptr<BusinessWndLayoutRecord> RequestsDefaultRecord(const IBusinessWnd* wnd) {
  auto record = std::make_unique<BusinessWndLayoutRecord>();
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindPlain);
  record->Set(BusinessWndLayoutRecord::kNodeIndex, 0);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, wnd->m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, wnd->m_bLinkage);
  return record;
}

bool RequestsWindowOnPage(ITreeNode* node, const IBusinessWnd* wnd) {
  if (!node) return false;
  if (node->IsWindow()) {
    auto* window = dynamic_cast<IBusinessWnd*>(node);
    return window == wnd && window->m_hWnd && ::IsWindow(window->m_hWnd);
  }
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  return bar && (RequestsWindowOnPage(bar->m_pFirst, wnd) || RequestsWindowOnPage(bar->m_pSecond, wnd));
}

}  // namespace

bool CMainView::IsPageWindow(const IBusinessWnd* wnd) const { return wnd && RequestsWindowOnPage(m_pRoot, wnd); }

LRESULT CMainView::OnBusinessRequest(WPARAM code, LPARAM lParam) {
  auto* wnd = reinterpret_cast<IBusinessWnd*>(lParam);
  // The request travelled by post: its window may have gone (closed by an earlier request) or
  // may belong to a page that was replaced since. Only a window of this page is acted on.
  if (!IsPageWindow(wnd)) return 0;
  const auto refreshMenus = [this] {
    if (::GetActiveBusinessWnd()) UpdateMenus();
  };
  switch (int(code)) {
    case kRequestClose:
      CloseBusinessWnd(wnd);
      refreshMenus();
      break;
    case kRequestMaximize:
      m_layout.SetMaximizedWindow(wnd);
      m_pMaximized = wnd;
      refreshMenus();
      break;
    case kRequestRestore: {
      if (m_pRoot) m_pRoot->Show(SW_SHOW);
      m_pMaximized = nullptr;
      m_layout.m_pMaximized = nullptr;
      wnd->m_bMaximized = FALSE;
      wnd->UpdateCaptionButtons();
      m_layout.RecalcLayout(nullptr);
      refreshMenus();
      if (HWND strip = m_pToolsView ? m_pToolsView->m_hWnd : nullptr; strip && ::IsWindow(strip))
        ::PostMessageW(strip, kToolsStripTrack, 0, 1);
      break;
    }
    case kRequestSplitHorizontally: SplitActiveWindow(1, wnd); break;
    case kRequestSplitVertically: SplitActiveWindow(0, wnd); break;
    case kRequestQuoteWindow: SendMessage(WM_COMMAND, MAKEWPARAM(kRequestsQuoteWindowCommand, 0), 0); break;
    case kRequestKLineChart:
    case kRequestIntradayChart:
    case kRequestTickChart:
      if (dynamic_cast<CReportView*>(wnd)) {
        wnd->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(kRequestsBoardCommandBase + code - kRequestKLineChart), 0), 0);
      } else if (auto* chart = dynamic_cast<CKLineView*>(SwitchWindowKind(wnd, kBusinessKindKLine, nullptr))) {
        chart->SwitchChartMode(int(code) - kRequestKLineChart);
      }
      break;
    case kRequestKind3:
      if (dynamic_cast<CReportView*>(wnd))
        wnd->PostMessage(WM_COMMAND, MAKEWPARAM(WORD(kRequestsBoardCommandBase + 3), 0), 0);
      else
        SwitchWindowKind(wnd, 3, nullptr);
      break;
    case kRequestKind4: SwitchWindowKind(wnd, 4, nullptr); break;
    case kRequestEscape: GoBack(wnd); break;
    case kRequestQuoteBoard:
      if (IBusinessWnd* board = SwitchWindowKind(wnd, kBusinessKindQuoteBoard, nullptr); board && board->m_hWnd)
        board->PostMessage(WM_QUOTE_BOARD_REQUEST, 0, 0);
      break;
    default: break;
  }
  return 0;
}

LRESULT CMainView::OnSwitchRequest(WPARAM wParam, BusinessWndLayoutRecord* record) {
  // The record is this view's once delivered, whether used or refused.
  std::unique_ptr<BusinessWndLayoutRecord> owned(record);
  auto* wnd = reinterpret_cast<IBusinessWnd*>(wParam);
  if (!owned || !IsPageWindow(wnd)) return 0;
  const int kind = owned->Get(BusinessWndLayoutRecord::kKind);
  SwitchWindowKind(wnd, kind, owned.release());
  return 0;
}

void CMainView::CloseBusinessWnd(IBusinessWnd* wnd) {
  if (!wnd) return;
  if (wnd == m_pToolsView) m_pToolsView = nullptr;
  // The window that takes the closed one's place becomes active (the trader's eye is there), so
  // the menu bar follows it, not the page's first window.
  auto* bar = dynamic_cast<CSeparateBar*>(wnd->parent);
  ITreeNode* heir = bar ? (bar->m_pFirst == wnd ? bar->m_pSecond : bar->m_pFirst) : nullptr;
  m_layout.RemoveWindow(wnd);
  SyncFromLayout();
  if (::GetActiveBusinessWnd()) return;
  if (m_pMaximized && m_pMaximized->m_hWnd) SetActiveBusinessWnd(m_pMaximized);
  else if (heir && heir->Activate()) return;
  else if (m_pRoot) m_pRoot->Activate();
}

IBusinessWnd* CMainView::SplitActiveWindow(int orientation, IBusinessWnd* wnd) {
  if (!wnd) return nullptr;
  const CRect area(wnd->area);
  if ((orientation == 0 ? area.Width() : area.Height()) < kRequestsMinSplit) {
    ShowMessageBox(LoadLangString(kRequestsTextTooSmall), 0, m_hWnd);
    return nullptr;
  }
  auto* made = new IBusinessWnd;
  if (!made->Create(nullptr, u"", kRequestsWindowStyle, area, this, kRequestsWindowId)) {
    delete made;
    return nullptr;
  }
  // Orientation is where the first child (wnd) goes: 1 on top, 0 on the right.
  m_layout.SplitWindow(wnd, made, orientation == 0 ? CSeparateBar::kFirstRight : CSeparateBar::kFirstTop, 0.5);
  SyncFromLayout();
  return made;
}

IBusinessWnd* CMainView::SwitchWindowKind(IBusinessWnd* wnd, int kind, BusinessWndLayoutRecord* record) {
  std::unique_ptr<BusinessWndLayoutRecord> given(record);
  // A quote board is not switched here: it opens charts itself.
  if (!wnd || wnd->GetKind() == kBusinessKindQuoteBoard) return nullptr;
  return TurnWindowInto(wnd, kind, given.release());
}

IBusinessWnd* CMainView::TurnWindowInto(IBusinessWnd* wnd, int kind, BusinessWndLayoutRecord* record) {
  std::unique_ptr<BusinessWndLayoutRecord> given(record);
  if (!wnd) return nullptr;
  std::unique_ptr<BusinessWndLayoutRecord> current(wnd->GetLayoutRecord());
  if (current && current->Get(BusinessWndLayoutRecord::kKind) == kind) {
    wnd->SetLayoutRecord(given.get());  // a null record is ignored
    return nullptr;
  }
  if (wnd->GetKind() != kBusinessKindPlain) {
    if (!wnd->m_pHistory) wnd->m_pHistory = new std::list<BusinessWndLayoutRecord*>;
    auto& history = *wnd->m_pHistory;
    const auto same = std::find_if(history.begin(), history.end(), [kind](const BusinessWndLayoutRecord* r) {
      return r && r->Get(BusinessWndLayoutRecord::kKind) == kind;
    });
    if (same != history.end()) {
      FreeLayoutRecord(*same);
      history.erase(same);
    }
    if (current) history.push_back(current.release());
  }
  return CreateWindowOfKind(wnd, kind, given.get());
}

IBusinessWnd* CMainView::CreateWindowOfKind(IBusinessWnd* wnd, int kind, const BusinessWndLayoutRecord* record) {
  if (!wnd) return nullptr;
  std::unique_ptr<BusinessWndLayoutRecord> made;
  if (!record) {
    made = RequestsDefaultRecord(wnd);
    record = made.get();
  }
  IBusinessWnd* now = nullptr;
  if (kind == kBusinessKindQuoteBoard) now = ReplaceWithReportView(wnd);
  else if (kind == kBusinessKindKLine) now = ReplaceWithKLineView(wnd, record->Get(CKLineView::kRecordChartNumberAt));
  // Kinds 3 and 4 have no window: nothing is made.
  if (now && now->m_hWnd) {
    now->SetLayoutRecord(record);
    now->SetFocus();
  }
  return now;
}

void CMainView::GoBack(IBusinessWnd* wnd) {
  if (!wnd) return;
  // Nothing to go back to: the window stays as it is (a chart and its settings are never traded
  // for a quote board the user did not ask for).
  if (!wnd->m_pHistory || wnd->m_pHistory->empty()) return;
  std::unique_ptr<BusinessWndLayoutRecord> last(wnd->m_pHistory->back());
  wnd->m_pHistory->pop_back();
  last->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  last->Set(BusinessWndLayoutRecord::kMaximized, wnd->m_bMaximized);
  last->Set(BusinessWndLayoutRecord::kLinkage, wnd->m_bLinkage);
  const int kind = last->Get(BusinessWndLayoutRecord::kKind);
  if (!CreateWindowOfKind(wnd, kind, last.get()) && (kind == kBusinessKindQuoteBoard || kind == kBusinessKindKLine))
    wnd->m_pHistory->push_back(last.release());  // the window could not be made: the step stays
}

IBusinessWnd* CMainView::ReplaceWithReportView(IBusinessWnd* old) { return ReplaceBusinessWnd(old, new CReportView); }

IBusinessWnd* CMainView::ReplaceWithKLineView(IBusinessWnd* old, int wanted) {
  // A chart joining the page gets a number of its own: with another chart's it would read and
  // write that chart's pane counts, period and linkage.
  std::vector<IBusinessWnd*> charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  std::vector<int> held;
  for (IBusinessWnd* wnd : charts)
    if (auto* chart = dynamic_cast<CKLineView*>(wnd); chart && wnd != old) held.push_back(chart->m_nChartNumber);
  auto* chart = new CKLineView(old ? old->parent : nullptr);
  chart->m_nChartNumber = CBusinessLayout::PickChartNumber(held, wanted);
  return ReplaceBusinessWnd(old, chart);
}

IBusinessWnd* CMainView::ReplaceBusinessWnd(IBusinessWnd* old, IBusinessWnd* made) {
  std::unique_ptr<IBusinessWnd> fresh(made);
  if (!old || !fresh) return nullptr;
  fresh->parent = old->parent;
  fresh->m_pHistory = old->m_pHistory;
  old->m_pHistory = nullptr;
  if (!fresh->Create(nullptr, u"", kRequestsWindowStyle, CRect(), this, kRequestsWindowId)) {
    old->m_pHistory = fresh->m_pHistory;  // the old window stays, with its history
    fresh->m_pHistory = nullptr;
    return nullptr;
  }
  IBusinessWnd* now = fresh.release();
  now->area = old->area;
  if (auto* bar = dynamic_cast<CSeparateBar*>(old->parent)) {
    if (bar->m_pFirst == old) bar->m_pFirst = now;
    else if (bar->m_pSecond == old) bar->m_pSecond = now;
  } else {
    now->parent = nullptr;
    now->m_bClosable = FALSE;
    m_layout.m_pRoot = now;
  }
  if (m_layout.m_pMaximized == old) m_layout.m_pMaximized = now;
  SyncFromLayout();

  // The page's roles of the old window: a chart keeps its id and first place when a chart
  // replaces it, the board its place when a board does; nothing points at the old one after.
  const bool chart = now->GetKind() == kBusinessKindKLine;
  for (auto it = m_layout.m_registry.begin(); it != m_layout.m_registry.end();) {
    if (it->second != old) {
      ++it;
    } else if (chart) {
      it->second = now;
      ++it;
    } else {
      it = m_layout.m_registry.erase(it);
    }
  }
  for (auto it = m_layout.m_linkedCharts.begin(); it != m_layout.m_linkedCharts.end();)
    it = static_cast<IBusinessWnd*>(it->second) == old ? m_layout.m_linkedCharts.erase(it) : std::next(it);
  if (m_layout.m_pFirstWnd == old) m_layout.m_pFirstWnd = chart ? now : nullptr;
  if (m_layout.m_pReportView == old)
    m_layout.m_pReportView = now->GetKind() == kBusinessKindQuoteBoard ? now : nullptr;
  if (m_layout.m_pFenbiView == old) m_layout.m_pFenbiView = nullptr;
  if (m_pToolsView == old) m_pToolsView = nullptr;
  if (chart) {
    now->m_bHighlightWhenActive = TRUE;
    auto* view = static_cast<CKLineView*>(now);
    view->SetShowBidLine(g_bKLineShowBidLine);
    view->SetShowAskLine(g_bKLineShowAskLine);
  }

  if (::GetActiveBusinessWnd() == old) SetActiveBusinessWnd(now);
  old->parent = nullptr;
  if (old->m_hWnd) old->DestroyWindow();
  delete old;
  now->Layout();
  return now;
}

// ---------------------------------------------------------------- walks over the page

void CMainView::CollectChartWindows(std::vector<IBusinessWnd*>& out) const {
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, out);
}

BOOL CMainView::ApplyRecordToAll(BusinessWndLayoutRecord* record, IBusinessWnd* sender) {
  if (record)
    if (const int code = record->Get(28)) m_nLastProduct = code;
  const BOOL taken = m_layout.ApplyRecordToAll(record, sender);
  SyncFromLayout();
  return taken;
}

BOOL CMainView::ApplyPickedProduct(BusinessWndLayoutRecord* record, IBusinessWnd* sender) {
  if (!record || !IsPageWindow(sender)) return FALSE;
  // Every window of the page that shows a product: the trader reads the product on the chart and
  // trades it in the tick view's panel beside it, so they never part.
  std::vector<IBusinessWnd*> windows;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, windows);
  CollectBusinessWnds(m_pRoot, kBusinessKindTickView, windows);
  IBusinessWnd* lastChart = nullptr;
  bool senderTook = false;
  for (IBusinessWnd* wnd : windows) {
    if (!CBusinessLayout::GiveProduct(wnd, *record)) continue;
    senderTook = senderTook || wnd == sender;
    if (wnd->GetKind() == kBusinessKindKLine) lastChart = wnd;
  }
  if (const int code = record->Get(28)) m_nLastProduct = code;
  // A maximized window that shows no product (a quote board) gives the page to a chart that does.
  if (sender == m_layout.m_pMaximized && !senderTook && lastChart) m_layout.SetMaximizedWindow(lastChart);
  SyncFromLayout();
  FreeLayoutRecord(record);
  return TRUE;
}

void CMainView::ReloadAllChartProducts() {
  std::vector<IBusinessWnd*> charts;
  CollectChartWindows(charts);
  for (IBusinessWnd* wnd : charts) {
    auto* chart = dynamic_cast<CKLineView*>(wnd);
    if (!chart) continue;
    const int product = chart->m_nProductId;
    const int type = chart->m_nProductType;
    chart->SetProduct(0, 0, -1, 0);
    chart->SetProduct(product, type, -1, 0);
  }
}

void CMainView::RefreshFirstQuoteBoard() {
  std::vector<IBusinessWnd*> boards;
  CollectBusinessWnds(m_pRoot, kBusinessKindQuoteBoard, boards);
  if (boards.empty()) return;
  boards.front()->OnPeriodicQuery();
  boards.front()->PostMessage(kRequestsDataChange, kRequestsBoardColumnsKind, 0);
}

void CMainView::UpdateAllCaptionButtons(ITreeNode* node) {
  if (!node) return;
  if (node->IsWindow()) {
    if (auto* wnd = dynamic_cast<IBusinessWnd*>(node); wnd && wnd->m_hWnd) wnd->UpdateCaptionButtons();
    return;
  }
  if (auto* bar = dynamic_cast<CSeparateBar*>(node)) {
    UpdateAllCaptionButtons(bar->m_pFirst);
    UpdateAllCaptionButtons(bar->m_pSecond);
  }
}
