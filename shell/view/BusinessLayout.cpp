/*
 * Keeps a page as a binary tree, with split bars as inner nodes and business windows as leaves,
 * and adds, removes, maximizes and lays out those windows. A new chart is made and registered by
 * CreateKLinePage and enters the tree through SplitWindow; RemoveWindow undoes both and destroys
 * it. The tree owns the windows, while the registry, the linked charts and the first, maximized
 * and pane pointers merely refer to them and must be cleared when a window goes. The host has to
 * be set before charts are made, and changes of the root or the maximized window are reported
 * through onTreeChanged.
 */
#include "shell/view/BusinessLayout.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "chartview/KLineView.h"
#include "controls/SeparateBar.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "shell/bars/ZKToolBar.h"

namespace {

constexpr DWORD kChartStyle = 0x56010000;
constexpr UINT kPageWindowId = 100;
constexpr int kPageInset = 3;
constexpr UINT kWeeklyPeriodCommand = 32897;
constexpr int kWeeklyPeriod = 6;

CDict* Dictionary() { return CData::GetInstance()->GetDict(); }

}  // namespace

void MoveWindowToRect(CWnd* wnd, const RECT& rc) {
  if (wnd && wnd->m_hWnd) wnd->MoveWindow(&rc, TRUE);
}

CBusinessLayout::CBusinessLayout() = default;

CBusinessLayout::~CBusinessLayout() { RemoveAll(); }

void CBusinessLayout::Changed() {
  if (onTreeChanged) onTreeChanged();
}

int CBusinessLayout::TakeWindowId() {
  // 65535 is still handed out; the call after it finds 65536 and starts again at 103.
  if (m_nNextId > kLastWindowId) m_nNextId = kFirstWindowId;
  return m_nNextId++;
}

void CBusinessLayout::RegisterWindow(int id, IBusinessWnd* wnd) {
  if (!wnd) return;
  for (auto& [key, registered] : m_registry) {
    // Windows without a handle match nothing, so two of them are not taken for the same one.
    if (registered && registered->m_hWnd && registered->m_hWnd == wnd->m_hWnd) {
      registered = wnd;
      return;
    }
  }
  m_registry.emplace(id, wnd);
}

int CBusinessLayout::TypeWordOf(int code) {
  CodeDictItem item;
  if (!Dictionary() || !Dictionary()->GetOneDict(code, &item)) return 0;
  // Packed with the lowest byte first: the bytes 1, 2, 3 give 0x030201.
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

void CBusinessLayout::LinkChart(CKLineView* chart) {
  if (!chart) return;
  // The chart number selects the settings read, so it must be set before this call. The map is
  // keyed by handle, so a chart without a window is not entered.
  chart->m_bLinkage = GetChartFlag(chart->m_nChartNumber, u"Linkage", true) ? TRUE : FALSE;
  if (chart->m_hWnd) m_linkedCharts[chart->m_hWnd] = chart;
}

// The chart returned is registered but not yet in the tree: the caller has to place it, since
// RemoveWindow ignores a window without a parent.
CKLineView* CBusinessLayout::CreateKLinePage(int mode, BOOL assign, int code, int slot) {
  auto* chart = new CKLineView(0);
  chart->m_nChartNumber = slot;
  chart->area = RECT{};
  chart->Create(nullptr, u"", kChartStyle, CRect(), m_pHost, kPageWindowId);  // not tested, as designed
  RegisterWindow(TakeWindowId(), chart);
  chart->m_bHighlightWhenActive = TRUE;
  if (assign) {
    const int type = TypeWordOf(code);
    LinkChart(chart);
    chart->SetProduct(code, type, mode, 0);
    if (chart->m_nDisplayMode == 0) chart->GetKLineWnd()->RecalcAllIndicators();
  }
  // The tool strip reaches only charts that exist when a switch changes, so a new chart is given
  // the current flags here.
  chart->SetShowBidLine(g_bKLineShowBidLine);
  chart->SetShowAskLine(g_bKLineShowAskLine);
  return chart;
}

// With 1 and 3 held, wanting 4 gives 4, while wanting 3 gives 2, the lowest free number.
int CBusinessLayout::PickChartNumber(const std::vector<int>& held, int wanted) {
  const auto free = [&held](int n) { return std::find(held.begin(), held.end(), n) == held.end(); };
  if (wanted >= 1 && wanted <= 4 && free(wanted)) return wanted;
  for (int n = 1; n <= 4; ++n)
    if (free(n)) return n;
  return kNoSettingsChartNumber;
}

void CBusinessLayout::InitDefaultKLinePage() {
  auto* chart = dynamic_cast<CKLineView*>(m_pFirstWnd);
  if (!chart) return;
  // The page's product comes first, then the dictionary's first query code; with neither the code
  // is 0.
  const int code = m_nPageProduct ? m_nPageProduct : Dictionary() ? Dictionary()->GetFirstQueryCode() : 0;
  const int type = TypeWordOf(code);
  LinkChart(chart);
  chart->SetProduct(code, type, 0, 0);
  if (chart->m_nDisplayMode == 0) chart->GetKLineWnd()->RecalcAllIndicators();
}

void CBusinessLayout::RemoveAll() {
  m_nNextId = kFirstWindowId;
  // Copied first, because RemoveWindow erases entries from m_registry.
  std::vector<IBusinessWnd*> windows;
  for (auto& [id, wnd] : m_registry) windows.push_back(wnd);
  // The last window on a page has no parent and is left alone by RemoveWindow. With just A and B,
  // removing A makes B the root, and the call for B returns at once.
  for (IBusinessWnd* wnd : windows) RemoveWindow(wnd);
  m_registry.clear();
  m_pFirstWnd = nullptr;
}

void CBusinessLayout::KeepFirstWindowOnly() {
  std::vector<IBusinessWnd*> others;
  for (auto& [id, wnd] : m_registry)
    if (wnd != m_pFirstWnd) others.push_back(wnd);
  for (IBusinessWnd* wnd : others) RemoveWindow(wnd);
  m_registry.clear();
  // The first window gets a new id here, so an id read earlier no longer finds it.
  if (m_pFirstWnd) RegisterWindow(TakeWindowId(), m_pFirstWnd);
}

void CBusinessLayout::BuildTwoChartPage() {
  KeepFirstWindowOnly();
  auto* first = dynamic_cast<CKLineView*>(m_pFirstWnd);
  int code = first ? first->m_nProductId : 0;
  // A first chart not given its product yet: the new chart shows the page's.
  if (first && code == 0) code = m_nPageProduct ? m_nPageProduct : Dictionary() ? Dictionary()->GetFirstQueryCode() : 0;
  // Without a first chart there is no product to copy, so a tradable one is looked up, starting
  // from the dictionary's first query code.
  if (!first && Dictionary()) {
    int index = 0;
    code = Dictionary()->GetNthTradableCode(&index, Dictionary()->GetFirstQueryCode());
  }
  CKLineView* second = CreateKLinePage(0, TRUE, code, 2);
  if (m_pFirstWnd) {
    SplitWindow(m_pFirstWnd, second, CSeparateBar::kFirstLeft, 0.5);
  } else if (!m_pRoot) {
    m_pRoot = second;  // nothing to split: the chart is the page
    Changed();
  }
}

void CBusinessLayout::BuildFourChartPage() {
  KeepFirstWindowOnly();
  auto* first = dynamic_cast<CKLineView*>(m_pFirstWnd);
  if (!m_pFirstWnd) return;
  int code = first ? first->m_nProductId : 0;
  // A first chart not given its product yet: the three new charts show the page's.
  if (code == 0) code = m_nPageProduct ? m_nPageProduct : Dictionary() ? Dictionary()->GetFirstQueryCode() : 0;
  CKLineView* tick = CreateKLinePage(2, TRUE, code, 2);
  // The split into two rows must come first; the later ones each halve a row. The first chart ends
  // top left with the weekly one on its right, and the tick chart bottom left with the intraday
  // one on its right. Starting with a left-right split would give columns instead.
  SplitWindow(m_pFirstWnd, tick, CSeparateBar::kFirstTop, 0.5);
  CKLineView* weekly = CreateKLinePage(0, TRUE, code, 3);
  weekly->GetKLineWnd()->SetPeriod(kWeeklyPeriod, 1);
  weekly->SwitchChartMode(0);
  if (CZKToolBar* bar = GetZKToolBar()) bar->SetCurrentCommand(kWeeklyPeriodCommand);
  SplitWindow(m_pFirstWnd, weekly, CSeparateBar::kFirstLeft, 0.5);
  CKLineView* intraday = CreateKLinePage(1, TRUE, code, 4);
  SplitWindow(tick, intraday, CSeparateBar::kFirstLeft, 0.5);
  WriteLog(1, u"BusinessLayout: the four-chart page is built.");
}

// The window owns both the list and its records, so the records are freed before the list. The
// null pointer makes a second call do nothing.
void CBusinessLayout::FreeNodeList(IBusinessWnd* wnd) {
  if (!wnd || !wnd->m_pHistory) return;
  for (BusinessWndLayoutRecord* record : *wnd->m_pHistory) FreeLayoutRecord(record);
  delete wnd->m_pHistory;
  wnd->m_pHistory = nullptr;
}

// Links both ways: the parent's child pointer and the replacement's parent. A parent that is not a
// bar, null included, means the root is being replaced, and only then is the change reported. The
// old node's own parent pointer is left as it was.
void CBusinessLayout::ReplaceChild(ITreeNode* parentNode, ITreeNode* old, ITreeNode* replacement) {
  if (auto* bar = dynamic_cast<CSeparateBar*>(parentNode)) {
    if (bar->m_pFirst == old) bar->m_pFirst = replacement;
    else if (bar->m_pSecond == old) bar->m_pSecond = replacement;
    if (replacement) replacement->parent = bar;
    return;
  }
  m_pRoot = replacement;
  if (replacement) replacement->parent = nullptr;
  Changed();
}

void CBusinessLayout::SplitWindow(IBusinessWnd* wnd, IBusinessWnd* newWnd, int orientation, double ratio) {
  if (!wnd || !newWnd) return;
  // Read before the bar is made, since the bar becomes the window's new parent.
  ITreeNode* parentNode = wnd->parent;
  // A window alone on its page cannot be closed; now it gets a neighbour. RemoveWindow takes the
  // flag back when one window remains.
  if (!parentNode) wnd->m_bClosable = TRUE;
  const RECT a = wnd->area;
  auto* bar = new CSeparateBar(ratio, a.left, a.top, a.right, a.bottom, orientation, wnd, newWnd, parentNode, 0);
  ReplaceChild(parentNode, wnd, bar);
}

void CBusinessLayout::RemoveWindow(IBusinessWnd* wnd) {
  if (!wnd || !wnd->parent) return;  // a window alone on its page stays
  auto* bar = dynamic_cast<CSeparateBar*>(wnd->parent);
  if (!bar) return;
  FreeNodeList(wnd);
  // The window leaves the registry and the linked charts with its tree node, so no later walk
  // reaches it through them.
  for (auto it = m_registry.begin(); it != m_registry.end();) it = it->second == wnd ? m_registry.erase(it) : std::next(it);
  for (auto it = m_linkedCharts.begin(); it != m_linkedCharts.end();)
    it = static_cast<IBusinessWnd*>(it->second) == wnd ? m_linkedCharts.erase(it) : std::next(it);
  if (m_pFirstWnd == wnd) m_pFirstWnd = nullptr;
  if (m_pReportView == wnd) m_pReportView = nullptr;
  if (m_pFenbiView == wnd) m_pFenbiView = nullptr;

  ITreeNode* sibling;
  // The bar's pointer to the sibling is emptied, so that deleting the bar destroys wnd but not the
  // sibling, which moves up into the bar's place.
  if (bar->m_pFirst == wnd) {
    sibling = bar->m_pSecond;
    bar->m_pSecond = nullptr;
  } else {
    sibling = bar->m_pFirst;
    bar->m_pFirst = nullptr;
  }
  ITreeNode* grandparent = bar->parent;
  if (!grandparent) {
    m_pRoot = sibling;
    if (sibling) {
      sibling->parent = nullptr;
      // The cast fails when the sibling is a bar: several windows remain then, and they stay
      // closable.
      if (auto* window = dynamic_cast<IBusinessWnd*>(sibling)) window->m_bClosable = FALSE;
    }
  } else {
    ReplaceChild(grandparent, bar, sibling);
  }
  bool wholePage = !grandparent;
  // Maximizing hid the whole tree, so it is shown again, and the full page needs a layout instead
  // of one branch.
  if (m_pMaximized == wnd) {
    m_pMaximized = nullptr;
    if (m_pRoot) m_pRoot->Show(SW_SHOW);
    wholePage = true;
  }
  // Reported before the delete, so that the copies kept by the main view are renewed while the old
  // nodes still exist.
  Changed();
  delete bar;  // destroys wnd and its window
  // The bar is gone by now, so the layout starts at its parent; areas outside that branch have not
  // changed.
  RecalcLayout(wholePage ? nullptr : grandparent);
}

void CBusinessLayout::RecalcLayout(ITreeNode* bar) {
  if (bar) {
    bar->Layout();
    return;
  }
  if (!m_pHost || !m_pHost->m_hWnd) return;
  CRect rc;
  m_pHost->GetClientRect(&rc);
  // With a client area of 800 x 600 and a reserve of 20, a maximized window gets (0, 0) to (800,
  // 580), and the tree, inset by 3, gets (3, 3) to (797, 577).
  rc.bottom -= m_nBottomReserve;
  if (m_pMaximized && m_pMaximized->m_hWnd) {
    MoveWindowToRect(m_pMaximized, rc);
    return;
  }
  if (!m_pRoot) return;
  rc.DeflateRect(kPageInset, kPageInset);
  m_pRoot->area = rc;
  m_pRoot->Layout();
}

// Null ends the maximized state: the old window's flag and caption buttons are reset and the
// change is reported, but the caller has to show the tree and lay it out.
void CBusinessLayout::SetMaximizedWindow(IBusinessWnd* wnd) {
  if (m_pMaximized && m_pMaximized != wnd && m_pMaximized->m_hWnd) {
    m_pMaximized->m_bMaximized = FALSE;
    m_pMaximized->UpdateCaptionButtons();
  }
  m_pMaximized = wnd;
  if (wnd) {
    wnd->m_bMaximized = TRUE;
    wnd->UpdateCaptionButtons();
  }
  Changed();
  if (!wnd || !wnd->m_hWnd) return;
  // This hides wnd too, as it is a leaf of the tree, so it must be shown again below.
  if (m_pRoot) m_pRoot->Show(SW_HIDE);
  if (m_pHost && m_pHost->m_hWnd) {
    CRect client;
    m_pHost->GetClientRect(&client);
    MoveWindowToRect(wnd, client);
  }
  wnd->Show(SW_SHOW);
  wnd->SetFocus();
  SetActiveBusinessWnd(wnd);
}

BOOL CBusinessLayout::GiveProduct(IBusinessWnd* wnd, const BusinessWndLayoutRecord& from) {
  constexpr int kFixedSizeAt = 24, kCodeAt = 28, kTypeAt = 32, kFlagAt = 48, kNameAt = 52, kNameBytes = 60;
  if (!wnd || !wnd->m_hWnd) return FALSE;
  // The window's own record is the base, so fields not copied below keep their values. It is
  // deleted on return, so SetLayoutRecord must not keep the pointer.
  std::unique_ptr<BusinessWndLayoutRecord> own(wnd->GetLayoutRecord());
  if (!own) return FALSE;
  own->Set(kCodeAt, from.Get(kCodeAt));
  // The mask keeps the three type bytes: 0x01030201 becomes 0x030201.
  own->Set(kTypeAt, from.Get(kTypeAt) & 0xFFFFFF);
  // A tick view's record holds the product and its display states: only the product changes.
  if (wnd->GetKind() == kBusinessKindKLine) {
    own->Set(BusinessWndLayoutRecord::kTotalSize, own->Get(kFixedSizeAt));
    own->Set(kFlagAt, from.Get(kFlagAt));
    // Grown to 52 + 60 = 112 bytes if shorter, so the name can be written; where the source record
    // ends early, zeros are written instead.
    if (own->bytes.size() < std::size_t(kNameAt + kNameBytes)) own->bytes.resize(std::size_t(kNameAt + kNameBytes), 0);
    for (int i = 0; i < kNameBytes; ++i) {
      const std::size_t at = std::size_t(kNameAt + i);
      own->bytes[at] = at < from.bytes.size() ? from.bytes[at] : 0;
    }
    // The fixed part is all the chart reads back: the states past it are dropped.
    const int fixed = own->Get(kFixedSizeAt);
    // Cut only after the name is written: with a fixed size of 200, a record of 500 bytes shrinks
    // to 200.
    if (fixed > 0 && own->bytes.size() > std::size_t(fixed)) own->bytes.resize(std::size_t(fixed));
  }
  wnd->SetLayoutRecord(own.get());
  return TRUE;
}

BOOL CBusinessLayout::ApplyRecordToAll(BusinessWndLayoutRecord* record, IBusinessWnd* sender) {
  // Only charts whose window still lives are reached; the map changes under SetLayoutRecord
  // (the chart joins or leaves the linked charts by the record's linkage), so it is copied first.
  std::vector<CKLineView*> charts;
  for (const auto& [hwnd, chart] : m_linkedCharts)
    if (chart && hwnd && ::IsWindow(hwnd) && chart->m_hWnd == hwnd) charts.push_back(chart);
  // On FALSE the caller still owns the record. Past this line it is freed, even if no chart
  // accepted the product, and must not be used again.
  if (charts.empty() || !record) return FALSE;
  CKLineView* last = nullptr;
  for (CKLineView* chart : charts)
    if (GiveProduct(chart, *record)) last = chart;
  if (sender && sender == m_pMaximized && last) SetMaximizedWindow(last);
  FreeLayoutRecord(record);
  return TRUE;
}

// An entry counts only if its key is a live window and still the chart's own handle, so one left
// under an old handle is passed over.
IBusinessWnd* CBusinessLayout::FindFirstKLineView() {
  for (const auto& [hwnd, chart] : m_linkedCharts)
    if (chart && hwnd && ::IsWindow(hwnd) && chart->m_hWnd == hwnd && chart->GetKind() == kBusinessKindKLine)
      return chart;
  return nullptr;
}
