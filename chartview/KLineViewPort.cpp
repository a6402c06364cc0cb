/*
 * Connects the K-line view to the rest of the program: data stores, product steps, watch lists,
 * linked charts, side pages, tool bar and main frame. KLineViewPort() returns the bound port if
 * there is one, else the program's own, whose methods look up their target at each call and keep
 * no state. Where a method tests for an absent target, it does nothing or gives a neutral answer
 * such as null, 0, false or the code it was given. The custom-period dialog comes in separately,
 * as a runner registered through SetCustomPeriodDialogRunner.
 */
#include "chartview/KLineViewPort.h"

#include "chartview/KLineView.h"
#include "chartwnd/MainViewServices.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UnboundSeam.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "marketdata/ZiXuan.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"
#include "trading/PellantDlg.h"
#include "trading/TradeDataReader.h"

namespace {

// A function-local static is built on first use, so the runner can be set or tested from another
// file's static initialisation without depending on the order of files.
CustomPeriodDialogRunner& CustomPeriodRunner() {
  static CustomPeriodDialogRunner runner;
  return runner;
}

class ProgramKLineViewPort : public IKLineViewPort {
 public:
  // The stores are listed untested, so one that is null stays in the list as null.
  std::vector<CDataBase*> GetNoticeStores() override {
    CData* hub = CData::GetInstance();
    return {hub->GetMarketData(),         hub->GetKLineData(),        hub->GetUptrendData(),
            hub->GetDetailData(),         hub->GetBuySellData(),      CState::GetInstance(),
            CLangPublic::GetInstance(),   CConfig::GetInstance(),     CUserUsageHabit::GetInstance(),
            hub};
  }
  void ReplaceWatchCode(int oldCode, int newCode) override {
    CDataInterface::GetInstance()->ReplaceWatchCode(oldCode, newCode, false);
  }
  void RemoveWatchCode(int code) override { CDataInterface::GetInstance()->RemoveWatchCode(code, false); }
  void SubscribeMarket(bool onlyIfChanged) override { CDataInterface::GetInstance()->SubscribeMarket(onlyIfChanged); }
  // Only the low 24 bits of the type word select the category: 0x05000102 becomes 0x000102.
  // Without categories the same code comes back, which means no step.
  int StepCategory(int code, int typeWord, bool forward) override {
    CFenLei* categories = CData::GetInstance()->GetFenLei();
    if (!categories) return code;
    const auto key = std::uint32_t(typeWord) & 0xFFFFFFu;
    return forward ? categories->NextTradableCode(code, key) : categories->PrevTradableCode(code, key);
  }
  int StepWatchBlock(const CString& block, int code, bool forward) override {
    CZiXuan* lists = CData::GetInstance()->GetZiXuan();
    if (!lists) return code;
    return forward ? lists->NextCode(block, code) : lists->PrevCode(block, code);
  }
  // Only whether the product was found counts; the copied snapshot is dropped.
  bool IsTradingProduct(int code) override {
    ProductSnapshot product;
    return GetTradeDataReader().CopyProductBySource(UnpackCode3(DWORD(code)), &product);
  }
  int GetFirstQueryCode() override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict ? dict->GetFirstQueryCode() : 0;
  }
  bool GetOneDict(int code, CodeDictItem* out) override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict && dict->GetOneDict(code, out);
  }
  void ClearKLineData(int code, int periodKind, int n) override {
    if (CKLineData* store = CData::GetInstance()->GetKLineData()) store->ClearData(code, periodKind, n);
  }
  void ClearUptrendData(int code) override {
    if (CUptrendData* store = CData::GetInstance()->GetUptrendData()) store->ClearData(code);
  }
  bool IsCallbacksEnabled() override { return CState::GetInstance()->IsCallbacksEnabled(); }
  int GetTimeZoneHours() override { return ::GetTimeZoneHours(); }
  // The pointer alone is not enough: the dialog object can outlast its window, so the handle is
  // tested too.
  bool HasTradeController() override { return g_pPellantDlg && ::IsWindow(g_pPellantDlg->m_hWnd); }
  bool HasMainView() override { return GetMainView() != nullptr; }
  std::vector<CKLineView*> GetLinkedViews() override {
    std::vector<CKLineView*> out;
    if (CMainView* view = GetMainView())
      for (const auto& [hwnd, chart] : view->m_layout.m_linkedCharts) out.push_back(chart);
    return out;
  }
  // Compares the chart and not the key, so each entry of this chart goes, whatever handle it was
  // stored under. erase returns the next position, because the erased iterator may not be
  // advanced.
  void LeaveLinkage(CKLineView* chart) override {
    CMainView* view = GetMainView();
    if (!view) return;
    auto& map = view->m_layout.m_linkedCharts;
    for (auto it = map.begin(); it != map.end();) it = it->second == chart ? map.erase(it) : std::next(it);
  }
  // The window handle is the key, so the chart needs its window first; joining twice leaves one
  // entry.
  void JoinLinkage(CKLineView* chart) override {
    CMainView* view = GetMainView();
    if (view && chart && chart->m_hWnd) view->m_layout.m_linkedCharts[chart->m_hWnd] = chart;
  }
  HWND GetMainViewWindow() override {
    CMainView* view = GetMainView();
    return view ? view->m_hWnd : nullptr;
  }
  IBusinessWnd* GetMaximizedPageWindow() override {
    CMainView* view = GetMainView();
    return view ? view->m_pMaximized : nullptr;
  }
  // 0 gives the report view, any other value the other page.
  ITreeNode* GetSidePageNode(int which) override {
    CMainView* view = GetMainView();
    if (!view) return nullptr;
    return which == 0 ? view->m_layout.m_pReportView : view->m_layout.m_pFenbiView;
  }
  void SetSidePageShown(ITreeNode* node, BOOL shown) override {
    if (CMainView* view = GetMainView()) view->SetPaneShown(node, shown);
  }
  // The two steps are independent: each runs even if the other's object is absent.
  void DropIndicatorMenu() override {
    if (IMainViewServices* services = GetMainViewServices()) services->RemoveAnalysisPopup();
    if (CMainView* view = GetMainView()) view->m_nLastChartMode = -1;
  }
  void MarkToolBarCommand(UINT command) override {
    if (CZKToolBar* bar = GetZKToolBar()) bar->SetCurrentCommand(command);
  }
  void RestoreToolBarCommand() override {
    if (CZKToolBar* bar = GetZKToolBar()) bar->RestoreCurrentCommand();
  }
  // With no runner it logs and returns 0; otherwise the runner's answer is passed on as it is.
  int RunCustomPeriodDialog(CWnd* parent) override {
    if (!CustomPeriodRunner()) {
      WriteLog(1, u"custom period: no dialog registered, the period is not changed");
      return 0;
    }
    return CustomPeriodRunner()(parent);
  }
  HWND GetToolStripWindow() override {
    CMainView* view = GetMainView();
    return view ? view->GetToolsStripWnd() : nullptr;
  }
  int AddToWatchBlock(const CString& block, int code) override {
    CZiXuan* lists = CData::GetInstance()->GetZiXuan();
    return lists ? lists->AddCode(block, code) : kWatchNoBlock;
  }
  bool IsMainWindowVisible() override {
    CMainFrame* frame = GetMainFrame();
    return frame && frame->m_hWnd && ::IsWindowVisible(frame->m_hWnd);
  }
  void ApplyChartLayout() override {
    if (CMainFrame* frame = GetMainFrame()) frame->ApplyChartLayout();
  }
};

IKLineViewPort* g_kLineViewPortPort = nullptr;

}  // namespace

// The choice is made at each call, so a reference kept from before a later bind still names the
// earlier port.
IKLineViewPort& KLineViewPort() {
  static ProgramKLineViewPort program;
  return g_kLineViewPortPort ? *g_kLineViewPortPort : program;
}

// The pointer is not owned and must outlive its use; null brings back the program's port.
void BindKLineViewPort(IKLineViewPort* port) { g_kLineViewPortPort = port; }

const SeamSlot kCustomPeriodSlot("CustomPeriodDialog", [] { return bool(CustomPeriodRunner()); });

// An empty runner unregisters the dialog, and RunCustomPeriodDialog returns 0 again.
void SetCustomPeriodDialogRunner(CustomPeriodDialogRunner runner) { CustomPeriodRunner() = std::move(runner); }
