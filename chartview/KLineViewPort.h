// IKLineViewPort: what a K-line view asks of the stores and of the main view: the stores it
// registers with, the live-quote watch, stepping through a category or a watch-list block, the
// trading products, the dictionary, the bar clears of its refresh, the data-callback switch and
// the page windows it shows and hides. The program answers unless something else was bound
// (tests bind a recording fake). UI thread.
#pragma once

#include <functional>
#include <vector>

#include "core/MarketData.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class CDataBase;
class CKLineView;
class CWnd;
class ITreeNode;
class IBusinessWnd;

class IKLineViewPort {
 public:
  virtual ~IKLineViewPort() = default;

  // The stores a view registers with for change notices, in registration order: quotes,
  // K-lines, intraday, ticks, buy/sell, connection state, language, configuration, usage
  // settings, the data hub.
  virtual std::vector<CDataBase*> GetNoticeStores() = 0;

  // --- the live-quote watch of the view's product
  virtual void ReplaceWatchCode(int oldCode, int newCode) = 0;
  virtual void RemoveWatchCode(int code) = 0;
  virtual void SubscribeMarket(bool onlyIfChanged) = 0;

  // --- product lists
  // The next (previous) product of the category of `typeWord`, wrapping; `code` when none.
  virtual int StepCategory(int code, int typeWord, bool forward) = 0;
  // The next (previous) code of the named watch-list block, wrapping; the block's first code for
  // a code not in it; `code` for an unknown block.
  virtual int StepWatchBlock(const CString& block, int code, bool forward) = 0;
  // Whether the trading store knows the product by its source name.
  virtual bool IsTradingProduct(int code) = 0;
  // The dictionary's first query product (0 when none) and an entry's type bytes.
  virtual int GetFirstQueryCode() = 0;
  virtual bool GetOneDict(int code, CodeDictItem* out) = 0;

  // --- the refresh's clears (the stores ask their libraries to drop the data too)
  virtual void ClearKLineData(int code, int periodKind, int n) = 0;
  virtual void ClearUptrendData(int code) = 0;

  // --- program state
  // Whether the data callbacks are enabled (charts are activated only then).
  virtual bool IsCallbacksEnabled() = 0;
  // The user's time-zone hours, which the formula engine keeps a copy of.
  virtual int GetTimeZoneHours() = 0;
  // Whether the trading controller's window and the main view exist (linked views are then
  // announced to the main view).
  virtual bool HasTradeController() = 0;
  virtual bool HasMainView() = 0;

  // --- the main view's linked views, maximized window and side page windows
  // The views in the linkage map in key order; empty without a main view.
  virtual std::vector<CKLineView*> GetLinkedViews() = 0;
  virtual void LeaveLinkage(CKLineView* view) = 0;
  // Enters the view in the linkage map under its window handle (nothing without a main view).
  virtual void JoinLinkage(CKLineView* view) = 0;
  // The main view's window and its maximized page window (null when none).
  virtual HWND GetMainViewWindow() = 0;
  virtual IBusinessWnd* GetMaximizedPageWindow() = 0;
  // The quote-list (0) or tick-detail (1) page window's node; null when there is none.
  virtual ITreeNode* GetSidePageNode(int which) = 0;
  // Collapses or expands that node and lays its bar out again.
  virtual void SetSidePageShown(ITreeNode* node, BOOL shown) = 0;
  // The main tool bar marks the button of `command` as the current one (nothing without a bar).
  virtual void MarkToolBarCommand(UINT command) = 0;
  // The main tool bar makes its previously current button current again (nothing without a bar).
  virtual void RestoreToolBarCommand() = 0;

  // --- what the view's commands reach outside the chart
  // The custom-period dialog, modal over `parent`: the kind chosen (16 minutes, 17 hours, 15
  // days; its N is stored in the configuration) or 0 when it was not confirmed.
  virtual int RunCustomPeriodDialog(CWnd* parent) = 0;
  // The main view's chart tool strip window; null when there is none.
  virtual HWND GetToolStripWindow() = 0;
  // Adds a product to a watch-list block: a WatchListStatus value.
  virtual int AddToWatchBlock(const CString& block, int code) = 0;
  // Whether the application's main window is shown; the main frame rebuilds the main page for
  // the stored chart mode.
  virtual bool IsMainWindowVisible() = 0;
  virtual void ApplyChartLayout() = 0;
  // The main menu's cached indicator popup goes and is built again for the next chart mode.
  virtual void DropIndicatorMenu() = 0;
};

// The custom-period dialog's owner registers how it is run (the kind chosen, 0 when not
// confirmed); the program's port asks it. Without one the command counts as cancelled.
using CustomPeriodDialogRunner = std::function<int(CWnd* parent)>;
void SetCustomPeriodDialogRunner(CustomPeriodDialogRunner runner);

// The bound port: the program until another port is bound.
IKLineViewPort& KLineViewPort();
// Binds `port` (not owned; it must outlive its use); null binds the program again.
void BindKLineViewPort(IKLineViewPort* port);
