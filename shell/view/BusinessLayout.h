// CBusinessLayout: the main view's layout manager. It owns the current page's split tree of
// business windows, keeps the chart windows it made under window ids, knows which charts follow
// product changes (the linked charts) and which window is maximized, and builds the one-, two- and
// four-chart parts of a page. The main view embeds one; the page requests and commands use it.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "shell/view/BusinessWnd.h"

class CKLineView;

class CBusinessLayout {
 public:
  static constexpr int kFirstWindowId = 103;
  static constexpr int kLastWindowId = 65535;

  CBusinessLayout();
  // RemoveAll, then the maps go.
  ~CBusinessLayout();
  CBusinessLayout(const CBusinessLayout&) = delete;
  CBusinessLayout& operator=(const CBusinessLayout&) = delete;

  // A window of the same handle keeps its id and now holds `wnd`; otherwise the pair is inserted
  // (an id already taken is not overwritten).
  void RegisterWindow(int id, IBusinessWnd* wnd);
  // The next window id (103 again after 65535).
  int TakeWindowId();
  // A new chart window (slot 1-4) created as a child of the host and registered; with `assign`
  // it shows `code` in display mode `mode` and joins the linked charts by its linkage setting.
  CKLineView* CreateKLinePage(int mode, BOOL assign, int code, int slot);
  // The chart number (1..4: the per-chart settings a chart reads and writes) for a chart joining a
  // page whose other charts hold `held`: `wanted` when it is 1..4 and free, else the lowest free
  // one; kNoSettingsChartNumber when all four are held.
  static int PickChartNumber(const std::vector<int>& held, int wanted);
  // The number of a chart beyond the four: it reads the default settings and writes none, so it
  // never changes what another chart of the page comes back with.
  static constexpr int kNoSettingsChartNumber = 5;
  // Gives the first window, when it is a chart, the first query product.
  void InitDefaultKLinePage();
  // Every registered window leaves the tree (RemoveWindow); registry emptied; no first window.
  void RemoveAll();
  // Every registered window but the first leaves the tree; the first is registered anew.
  void KeepFirstWindowOnly();
  // Two charts side by side; four charts in two rows (the existing chart top left).
  void BuildTwoChartPage();
  void BuildFourChartPage();
  // Takes `wnd` out of the tree and destroys it; a window alone on its page stays. Its registry
  // and linked-chart entries go with it.
  void RemoveWindow(IBusinessWnd* wnd);
  // Frees the window's history of layout records.
  void FreeNodeList(IBusinessWnd* wnd);
  // With a bar: lays out that bar's subtree; with null: the page (onto the host's client area
  // less the bottom reserve, inset by 3 pixels; a maximized window takes that area alone).
  void RecalcLayout(ITreeNode* bar);
  // A new bar in wnd's place: first child wnd, second newWnd (thickness 0).
  void SplitWindow(IBusinessWnd* wnd, IBusinessWnd* newWnd, int orientation, double ratio);
  // Makes wnd fill the page: the previous maximized window gives way, every node is hidden and
  // wnd takes the host's whole client area (the bottom reserve included), focused and active.
  void SetMaximizedWindow(IBusinessWnd* wnd);
  // Gives every linked chart (in handle order) the product of a chart record: code, type bytes,
  // the flag at 48 and the 30-unit name at 52, with the chart's own states dropped. 0, the record
  // kept by the caller, when no chart is linked; otherwise the record is freed and 1 returned. A
  // maximized sender hands the maximized state to the last chart handled.
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record, IBusinessWnd* sender);
  // Gives a chart or a tick view the product of a chart record through its own layout record: the
  // code and type bytes, for a chart also the flag at 48 and the name at 52 with its own states
  // dropped. FALSE when the window gives no record.
  static BOOL GiveProduct(IBusinessWnd* wnd, const BusinessWndLayoutRecord& from);
  // The first linked chart (handle order) that is still a live chart window; null when none.
  IBusinessWnd* FindFirstKLineView();

  // The product's type bytes (bytes 4, 5 and 6 of its dictionary entry) as a type word; 0 for an
  // unknown product.
  static int TypeWordOf(int code);
  // The chart's linkage setting of its slot ([ChartN] Linkage, default 1) and its entry in the
  // linked charts.
  void LinkChart(CKLineView* chart);

  std::map<HWND, CKLineView*> m_linkedCharts;
  std::map<int, IBusinessWnd*> m_registry;
  IBusinessWnd* m_pFirstWnd = nullptr;
  CWnd* m_pHost = nullptr;
  int m_nNextId = kFirstWindowId;
  IBusinessWnd* m_pMaximized = nullptr;
  ITreeNode* m_pRoot = nullptr;
  IBusinessWnd* m_pReportView = nullptr;
  IBusinessWnd* m_pFenbiView = nullptr;
  int m_nBottomReserve = 0;
  // The product the charts of a page being built show while its first chart has none yet (the
  // view sets it before it builds one); 0: the dictionary's first query product.
  int m_nPageProduct = 0;

  // Tells the main view that the root or the maximized window changed (it keeps copies).
  std::function<void()> onTreeChanged;

 private:
  // The node holding `node` directly (its bar), null for the root.
  ITreeNode* ParentOf(ITreeNode* node) const { return node ? node->parent : nullptr; }
  // `replacement` takes `old`'s place among its parent's children, or becomes the root.
  void ReplaceChild(ITreeNode* parentNode, ITreeNode* old, ITreeNode* replacement);
  void Changed();
};

// MoveWindow onto the rectangle with repaint.
void MoveWindowToRect(CWnd* wnd, const RECT& rc);
