// The registrations of the order-entry, trade-panel, web-page and quote-board seams.
#include "core/UnboundSeam.h"
#include "trading/OrderEntrySeam.h"
#include "trading/QuoteBoardSeam.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"

namespace {

// Borrowed pointers, null until registered; the getters and the slots test them for that. They
// carry no lock, so a registration must not run at the same time as a getter on another thread.
OrderEntryWindows* g_orderEntry = nullptr;
TradePanelWindows* g_tradePanels = nullptr;
WebPageWindows* g_webPages = nullptr;

// A function-local static is built on first use, so a registration made by a static initialiser
// elsewhere finds it ready whatever the start-up order.
SpecificationsDialogRunner& Specifications() {
  static SpecificationsDialogRunner runner;
  return runner;
}

// The stand-ins of the getters before a registration: each member is logged once and makes no
// window.
template <class T>
std::unique_ptr<T> SeamsRefuseWindow(const char* seam, const char* member) {
  // The empty pointer is the refusal: a caller has to test the result before using it.
  ReportUnboundSeam(seam, member);
  return nullptr;
}

// Has no state of its own. The two texts of each call name the interface and the member in the
// log, so they have to follow a rename by hand.
class UnboundOrderEntryWindows final : public OrderEntryWindows {
 public:
  std::unique_ptr<IDlgOdd> MakeOrderDialog() override {
    return SeamsRefuseWindow<IDlgOdd>("OrderEntryWindows", "MakeOrderDialog");
  }
  std::unique_ptr<IDlgPingCang> MakeCloseDialog() override {
    return SeamsRefuseWindow<IDlgPingCang>("OrderEntryWindows", "MakeCloseDialog");
  }
  std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() override {
    return SeamsRefuseWindow<IDlgSettingStopLoseWin>("OrderEntryWindows", "MakeStopLossDialog");
  }
  std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() override {
    return SeamsRefuseWindow<IDlgFlashTradeShow>("OrderEntryWindows", "MakeOneClickPanel");
  }
};

class UnboundTradePanelWindows final : public TradePanelWindows {
 public:
  std::unique_ptr<IDlgWaiting> MakeBusyDialog() override {
    return SeamsRefuseWindow<IDlgWaiting>("TradePanelWindows", "MakeBusyDialog");
  }
  std::unique_ptr<IDlgIndent> MakeOrderPanel() override {
    return SeamsRefuseWindow<IDlgIndent>("TradePanelWindows", "MakeOrderPanel");
  }
  std::unique_ptr<IDlgAccount> MakeAccountDialog() override {
    return SeamsRefuseWindow<IDlgAccount>("TradePanelWindows", "MakeAccountDialog");
  }
  std::unique_ptr<IDlgIntrest> MakeSwapTable() override {
    return SeamsRefuseWindow<IDlgIntrest>("TradePanelWindows", "MakeSwapTable");
  }
  std::unique_ptr<IDlgTradeSetting> MakeTradeSettings() override {
    return SeamsRefuseWindow<IDlgTradeSetting>("TradePanelWindows", "MakeTradeSettings");
  }
  std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() override {
    return SeamsRefuseWindow<IDlgLiveRoom>("TradePanelWindows", "MakeLiveRoom");
  }
  std::unique_ptr<IDlgMiniMode> MakeMiniWindow() override {
    return SeamsRefuseWindow<IDlgMiniMode>("TradePanelWindows", "MakeMiniWindow");
  }
};

// Members that return nothing or a bare handle report directly, since SeamsRefuseWindow only fits
// a unique_ptr result.
class UnboundWebPageWindows final : public WebPageWindows {
 public:
  std::unique_ptr<IDlgReportHtml> MakeReportPage() override {
    return SeamsRefuseWindow<IDlgReportHtml>("WebPageWindows", "MakeReportPage");
  }
  std::unique_ptr<INoticeDialogs> CreateNoticeDialogs(HWND) override {
    return SeamsRefuseWindow<INoticeDialogs>("WebPageWindows", "CreateNoticeDialogs");
  }
  void ClosePopup(HWND) override { ReportUnboundSeam("WebPageWindows", "ClosePopup"); }
  void DestroyAllPopups() override { ReportUnboundSeam("WebPageWindows", "DestroyAllPopups"); }
  HWND FindOpenPopup() override {
    ReportUnboundSeam("WebPageWindows", "FindOpenPopup");
    return nullptr;
  }
  HWND CreatePopup(HWND) override {
    ReportUnboundSeam("WebPageWindows", "CreatePopup");
    return nullptr;
  }
  void ShowNotice(HWND, const NoticeRecord&, const CString&) override {
    ReportUnboundSeam("WebPageWindows", "ShowNotice");
  }
};

}  // namespace

// The lambda looks at the registration when it is called, not when the slot is built, so a slot
// built before the registration still gives the current answer.
const SeamSlot kOrderEntrySlot("OrderEntryWindows", [] { return g_orderEntry != nullptr; });
const SeamSlot kTradePanelsSlot("TradePanelWindows", [] { return g_tradePanels != nullptr; });
const SeamSlot kWebPagesSlot("WebPageWindows", [] { return g_webPages != nullptr; });
const SeamSlot kSpecificationsSlot("SpecificationsDialog", [] { return bool(Specifications()); });

void SetOrderEntryWindows(OrderEntryWindows* windows) { g_orderEntry = windows; }
OrderEntryWindows& GetOrderEntryWindows() {
  static UnboundOrderEntryWindows unbound;
  return g_orderEntry ? *g_orderEntry : unbound;
}

void SetTradePanelWindows(TradePanelWindows* windows) { g_tradePanels = windows; }
TradePanelWindows& GetTradePanelWindows() {
  static UnboundTradePanelWindows unbound;
  return g_tradePanels ? *g_tradePanels : unbound;
}

void SetWebPageWindows(WebPageWindows* windows) { g_webPages = windows; }
WebPageWindows& GetWebPageWindows() {
  static UnboundWebPageWindows unbound;
  return g_webPages ? *g_webPages : unbound;
}

// An empty runner unregisters the dialog, because a std::function without a target tests false in
// RunSpecificationsDialog and in the slot.
void SetSpecificationsDialog(SpecificationsDialogRunner runner) { Specifications() = std::move(runner); }
bool RunSpecificationsDialog(int productId, const std::string& sheet, HWND owner) {
  if (!Specifications()) {
    ReportUnboundSeam("SpecificationsDialog", "Run");
    return false;
  }
  // Runs in place on the caller's thread, so the runner must not register another one before it
  // returns: that would destroy the function being executed. The true result says that the runner
  // was called, not how the user left the dialog.
  Specifications()(productId, sheet, owner);
  return true;
}
