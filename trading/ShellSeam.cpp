#include "trading/ShellSeam.h"

#include "controls/ShowMessageBox.h"
#include "core/UnboundSeam.h"
#include "platform/win/qt/WinApp.h"

namespace {

TradeShellServices* g_shellSeamServices = nullptr;

void ShellSeamRefuse(const char* member) { ReportUnboundSeam("TradeShellServices", member); }

class UnboundTradeShellServices final : public TradeShellServices {
 public:
  void ReturnToLogin(const CString&) override { ShellSeamRefuse("ReturnToLogin"); }
  int ShowMessageBox(const CString& text, int style, HWND owner) override {
    ShellSeamRefuse("ShowMessageBox");
    // The leading colons select the controls' global function; without them the name would find
    // this member again.
    return ::ShowMessageBox(text.GetString(), UINT(style), owner);
  }
  int ShowMessageBoxEx(const CString& text, const CString& caption, int style) override {
    ShellSeamRefuse("ShowMessageBoxEx");
    return ::ShowMessageBoxEx(text.GetString(), caption.GetString(), UINT(style));
  }
  int ShowOwnedMessageBox(HWND owner, const CString& text, const CString& caption, int style) override {
    ShellSeamRefuse("ShowOwnedMessageBox");
    // The owner comes first in this interface and last in the controls' function, so the arguments
    // change places here.
    return ::ShowOwnedMessageBox(text.GetString(), caption.GetString(), UINT(style), owner);
  }
  void NotifyKLineViewsOfCode(int, DWORD, int, int) override { ShellSeamRefuse("NotifyKLineViewsOfCode"); }
  void RefreshKLineOrderLines() override { ShellSeamRefuse("RefreshKLineOrderLines"); }
  void RefreshTickViewsAndCharts() override { ShellSeamRefuse("RefreshTickViewsAndCharts"); }
  void RefreshNoticeName() override { ShellSeamRefuse("RefreshNoticeName"); }
  // False is also the answer of a shell whose main view does not exist, so callers meet no extra
  // case.
  bool HasMainView() override {
    ShellSeamRefuse("HasMainView");
    return false;
  }
  void ShowCode(int, int) override { ShellSeamRefuse("ShowCode"); }
  HWND GetMainWindow() override {
    ShellSeamRefuse("GetMainWindow");
    // Asks the framework directly, so a caller can get the main window even before the shell has
    // registered; null when there is none.
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
  }
  HWND GetPaneManager() override {
    ShellSeamRefuse("GetPaneManager");
    return nullptr;
  }
  int GetPaneLayoutMode() override {
    ShellSeamRefuse("GetPaneLayoutMode");
    return 0;
  }
  void AddStatusBarLog(const TradeLogRecord&) override { ShellSeamRefuse("AddStatusBarLog"); }
  void RepaintStatusBar() override { ShellSeamRefuse("RepaintStatusBar"); }
  void ResetToolBarTradeButtons() override { ShellSeamRefuse("ResetToolBarTradeButtons"); }
  void ClearOpenTradeDialog() override { ShellSeamRefuse("ClearOpenTradeDialog"); }
  // With false here and in IsLoginWindow, no window counts as one to be spared when the trade
  // windows are closed.
  bool IsProgramMessageBox(HWND) override {
    ShellSeamRefuse("IsProgramMessageBox");
    return false;
  }
  bool IsLoginWindow(HWND) override {
    ShellSeamRefuse("IsLoginWindow");
    return false;
  }
  bool HasMainFrame() override {
    ShellSeamRefuse("HasMainFrame");
    return false;
  }
  void ClearStatusBarLoginTexts() override { ShellSeamRefuse("ClearStatusBarLoginTexts"); }
  void UpdateAccountLabel() override { ShellSeamRefuse("UpdateAccountLabel"); }
  void ApplySwitchedUserSettings() override { ShellSeamRefuse("ApplySwitchedUserSettings"); }
  void RefreshFrameAppearance() override { ShellSeamRefuse("RefreshFrameAppearance"); }
  void ApplyDefaultSettings() override { ShellSeamRefuse("ApplyDefaultSettings"); }
  void ReloadToolBar() override { ShellSeamRefuse("ReloadToolBar"); }
  void RefreshQuoteListPages() override { ShellSeamRefuse("RefreshQuoteListPages"); }
  void ReloadMainViewAfterSwitch() override { ShellSeamRefuse("ReloadMainViewAfterSwitch"); }
  void SyncStatusBarTimeZone() override { ShellSeamRefuse("SyncStatusBarTimeZone"); }
  void TrackUsageEvent(const CString&, const CString&, const CString&, const CString&) override {
    ShellSeamRefuse("TrackUsageEvent");
  }
};

}  // namespace

const SeamSlot kTradeShellSlot("TradeShellServices", [] { return g_shellSeamServices != nullptr; });

void SetTradeShellServices(TradeShellServices* services) { g_shellSeamServices = services; }
TradeShellServices& GetTradeShellServices() {
  static UnboundTradeShellServices unbound;
  return g_shellSeamServices ? *g_shellSeamServices : unbound;
}
