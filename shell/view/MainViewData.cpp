// Whether the page shows its data: what the unattended demo run waits for before its picture.
#include "chartview/KLineView.h"
#include "controls/SeparateBar.h"
#include "intraday/FenBiWnd.h"
#include "intraday/FenShiWnd.h"
#include "intraday/FenbiView.h"
#include "intraday/FullFenBiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"

namespace {

bool MainViewWindowHasData(IBusinessWnd* wnd) {
  if (auto* chart = dynamic_cast<CKLineView*>(wnd)) {
    switch (chart->m_nDisplayMode) {
      case CKLineView::kModeKLine: return chart->GetKLineWnd()->BarCount() >= 2;
      case CKLineView::kModeIntraday: return chart->GetFenShiWnd()->PointCount() >= 1;
      case CKLineView::kModeTick: return chart->GetTickWnd()->VisibleCount() >= 1;
      case CKLineView::kModeFullTicks: return chart->GetFullFenBiWnd()->m_bData != FALSE;
      default: return false;  // no chart shown yet
    }
  }
  if (auto* ticks = dynamic_cast<CFenbiView*>(wnd)) return ticks->GetTickList() && ticks->GetTickList()->m_buffer.count >= 1;
  if (auto* board = dynamic_cast<CReportView*>(wnd)) {
    const MarketItemPage* rows = board->m_gridManager.m_pRows.get();
    if (!rows) return false;
    for (int i = 0; i < rows->count && i < MarketItemPage::kCapacity; ++i)
      if (rows->items[i].valid && rows->items[i].precedence != 0) return true;
    return false;
  }
  return true;  // a plain window or the tool strip: nothing to wait for
}

// Every window under `node` that shows has its data; a collapsed node shows nothing.
bool MainViewSubtreeHasData(ITreeNode* node) {
  if (!node || node->collapsed) return true;
  if (auto* wnd = dynamic_cast<IBusinessWnd*>(node)) return !wnd->m_hWnd || !wnd->IsWindowVisible() || MainViewWindowHasData(wnd);
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  return !bar || (MainViewSubtreeHasData(bar->m_pFirst) && MainViewSubtreeHasData(bar->m_pSecond));
}

}  // namespace

bool CMainView::PageShowsItsData() const {
  if (!m_pRoot) return false;
  return m_pMaximized ? MainViewSubtreeHasData(m_pMaximized) : MainViewSubtreeHasData(m_pRoot);
}
