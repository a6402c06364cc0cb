// The main frame's command table: every command of the menu bar, the tool-bar buttons, the
// full-screen bar and the hot keys that neither the main view nor the active page window took.
// The dialogs the table opens go through one replaceable runner, and the trading side, the web
// pages and the usage events through replaceable services, so a test records what a command asks
// without the dialogs' and pages' own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/String.h"

class CMainFrame;
class CWnd;

// Command ids of the table (besides ID_APP_EXIT, ID_UPLOAD_LOGS, ID_SPEED_TEST and the formula
// manager's in MainFrame.h); the view's and the hot keys' work use the same names.
constexpr UINT ID_HOT_KEYS = 32936;
constexpr UINT ID_SYSTEM_SETTINGS = 32933;
constexpr UINT ID_SYSTEM_SETTINGS_ALONE = 33773, ID_SYSTEM_SETTINGS_ALONE_2 = 51062;
constexpr UINT ID_DISCLAIMER = 32932;
constexpr UINT ID_PRODUCT_LOOKUP = 32967;
constexpr UINT ID_CALCULATOR = 33454;
constexpr UINT ID_HELP_FILE = 32965;
constexpr UINT ID_COMMON_QUESTIONS = 33752;
constexpr UINT ID_ONLINE_SERVICE = 33753, ID_ONLINE_SERVICE_2 = 33428;
constexpr UINT ID_QQ_SERVICE = 33765;
constexpr UINT ID_NEWS_COMMENT = 33424;
constexpr UINT ID_LIVE_ROOM = 51058, ID_LIVE_ROOM_2 = 33778;
constexpr UINT ID_HOME_PAGE = 51053;
constexpr UINT ID_REGISTER_REAL = 51064;
constexpr UINT ID_DEPOSIT_BUTTON = 51056, ID_DEPOSIT = 33712;
constexpr UINT ID_CUSTOMER_CENTRE_BUTTON = 51063, ID_CUSTOMER_CENTRE = 33780;
constexpr UINT ID_RECOMMEND_FRIEND = 51066;
constexpr UINT ID_TRADE_WEB_PAGE = 33429;
constexpr UINT ID_ORDER_PANEL = 51054;
constexpr UINT ID_REPORT_PAGE = 51055;
constexpr UINT ID_NOTICE_PAGE = 51060;
constexpr UINT ID_NEW_ORDER_BUTTON = 50900, ID_NEW_ORDER = 33763;
constexpr UINT ID_HIDE_FLOATING_BAR = 32978, ID_FLOATING_BAR_UP = 33228;
constexpr UINT ID_REFRESH_DATA = 33774;
constexpr UINT ID_SAVE_IMAGE = 33775;
constexpr UINT ID_TOOLBAR_OVERFLOW = 33430;
constexpr UINT ID_TRAY_FIRST = 8525, ID_TRAY_LAST = 8528;
constexpr UINT ID_EDIT_COLUMN = 32935;
constexpr UINT ID_CLOSE_WINDOW = 33210;
constexpr UINT ID_NETWORK_SETTINGS = 33718;

// The dialogs the table opens.
enum class FrameDialog {
  kHotKeys,         // 32936, the frame as parent
  kSettings,        // 32933, the frame as parent
  kSettingsAlone,   // 33773, 51062, no parent
  kDisclaimer,      // 32932
  kProductLookup,   // 32967, type -1
  kSpeedTest,       // 33738
  kNetworkSettings, // 33718, the proxy of the trading connection
};
// Runs one dialog modally over `parent` (null: none) and gives its DoModal result.
using FrameDialogRunner = std::function<INT_PTR(FrameDialog kind, CWnd* parent)>;
// Replaces the runner (tests record); an empty one restores the program's.
void SetFrameDialogRunner(FrameDialogRunner runner);
// How the program's runner opens a dialog that lives outside the shell (the options and
// disclaimer dialogs register theirs at start-up); without one the command logs a line.
void SetFrameDialogOpener(FrameDialog kind, std::function<INT_PTR(CWnd* parent)> opener);
INT_PTR RunFrameDialog(FrameDialog kind, CWnd* parent);

// A command served by another part of the program (the screenshot, the tray menu): registered
// per command; without one the command does nothing.
using FrameCommandEntry = std::function<void(CMainFrame& frame, UINT id)>;
void SetFrameCommandEntry(UINT id, FrameCommandEntry entry);

// What the table asks of the trading side and the statistics; empty members use the program's.
struct FrameCommandServices {
  std::function<void(const std::string& category, const std::string& action, const std::string& value,
                     const std::string& label)>
      trackEvent;
  std::function<void(const CString& menuText)> openAccountPage;
  std::function<void()> showIndentPanel;
  std::function<void(int kind)> openTradeWebPage;
  std::function<void(int kind)> openReportPage;
  std::function<void()> registerRealAccount;
  std::function<bool()> noticeFlag;
  std::function<void(std::int64_t kind, const CString& page)> showNoticePage;
};
void SetFrameCommandServices(const FrameCommandServices& services);

// The desktop calculators the Tools menu starts, in the order they are looked for on the PATH;
// the first one found (its full path), or "" when none is installed.
const std::vector<std::string>& DesktopCalculatorNames();
std::string FindDesktopCalculator();
