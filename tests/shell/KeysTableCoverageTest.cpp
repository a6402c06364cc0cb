// The keys table has a row for every window the program declares with a walk of its own: each
// dialog class (a class that derives from CDialog, read from the program's headers, embedded ones
// too) and each window class of a source that makes pop-up windows or controls Tab stops at is
// named by a row of some keys table
// (a test of any library that runs support/WindowKeysTable.h's rows), or stands below as no window
// of its own, with the reason.
// A window added later without its row fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Classes that are no top-level window of their own, and why.
const std::map<std::string, std::string> kNoWindowOfItsOwn = {
    {"IBaseSkinDialog", "the base of the skinned trade and account dialogs"},
    {"CBindDialogBase", "the base of the two account binding dialogs"},
    {"CDisclaimerDialog", "the base of the login statement and the trade disclaimer"},
    {"CDHtmlDialog", "the base of the web dialogs"},
    {"CDlgDefaultSetting", "the appearance page inside the settings (its first-run window has its row)"},
    {"CDlgTradeSetting1", "a page inside the trade settings"},
    {"CDlgTradeSetting2", "a page inside the trade settings"},
    {"CDlgIndentTop", "the order panel's caption strip: its buttons are the pointer's, no stop of the panel's walk"},
    {"CDlgQueryPage", "the pager strip inside the account and interest dialogs"},
    {"CDlgMiniProduct", "the product strip inside the mini window"},
    {"CDlgTips", "a strip inside the quote board"},
    {"CPellantDlg", "the trading controller: a window never shown"},
    {"CMainFrame", "the main window: its views (board, charts, grids) take the keys, no dialog walk"},
    {"CDragWnd", "the floating order panel's frame: the panel inside it walks its controls (its floating row)"},
    {"CFloatingToolbar", "the chart's floating drawing palette bar, shown without the keyboard"},
    {"CXInfoTip", "a tip, shown without the keyboard"},
    {"CTitleTip", "a grid cell's tip, shown without the keyboard"},
    {"CDragShowWnd", "the picture a grid drag carries along"},
    {"CTaiTestTipWin", "a formula test's tip, shown without the keyboard"},
    {"CDlgNetTip", "the connection tip balloon, shown without the keyboard"},
    {"CMainView", "the frame's view (it reads which pop-ups show as it prints)"},
    {"CDlgMiniMode", "the compact main window in the frame's place: like the frame, its views take the keys"},
    {"CDlgWaiting", "the busy indicator: a picture shown without the keyboard, no control"},
    {"CLoginDlg", "the trading side's login state: a window never shown"},
    {"CWebPageDlg", "the latest-notice page: a window the program never shows"},
    {"CNewPopDlg", "a notice at the screen's corner, shown without the keyboard: its links and close box are drawn, "
                   "the pointer puts it away"},
    {"CFrameWnd", "the frame windows' base"},
    {"CMiniDockFrameWnd", "a floating bar's frame: the bar's buttons are the frame's tool bar"},
    {"CDragAimWnd", "the marks a dragged pane shows where it may dock"},
    {"COrderModeTabs", "the trade window's mode tabs: a stop of that window's walk (its rows)"},
    {"CPaneManager", "the host of the docked order panel inside the frame's view: like the frame, its views take the "
                     "keys; the panel in it walks its controls (OrderPanelKeysE2e)"},
    {"CTitlBar", "the frame's title bar: its logo is a stop of the frame's own keys, no dialog walk"},
    {"CTopLogoWnd", "the frame's top strip: a stop of the frame's own keys, no dialog walk"},
    {"CDragShadowWnd", "the outline a dragged pane shows"},
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ProgramSource(const fs::path& p) {
  const std::string rel = fs::relative(p, VRM2_SOURCE_DIR).generic_string();
  for (const char* skip : {"tests/", "bench/", "build", "platform/", "demoserver/", ".git", "scripts/"})
    if (rel.rfind(skip, 0) == 0) return false;
  return true;
}

}  // namespace

TEST(KeysTableCoverageTest, EveryWindowOfTheProgramHasARow) {
  std::map<std::string, std::set<std::string>> bases;  // class -> its bases
  std::map<std::string, fs::path> declaredIn;
  std::set<std::string> popupMakers;  // classes whose own functions make pop-up windows
  const std::regex classDecl(R"(class\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{)");
  for (const auto& entry : fs::recursive_directory_iterator(VRM2_SOURCE_DIR)) {
    if (!entry.is_regular_file() || !ProgramSource(entry.path())) continue;
    const std::string ext = entry.path().extension().string();
    const std::string text = ReadAll(entry.path());
    if (ext == ".h") {
      for (std::sregex_iterator it(text.begin(), text.end(), classDecl), end; it != end; ++it) {
        std::string list = (*it)[2];
        std::stringstream parts(list);
        std::string part;
        while (std::getline(parts, part, ',')) {
          std::smatch base;
          if (std::regex_search(part, base, std::regex(R"((\w+)\s*(?:<[^>]*>)?\s*$)"))) bases[(*it)[1]].insert(base[1]);
        }
        declaredIn[(*it)[1]] = entry.path();
      }
    } else if (ext == ".cpp") {
      // The class of the function each WS_POPUP stands in (a template's builder is no class's).
      const std::regex function(R"re(\n[\w:<>*& ]*?\b(\w+)::~?\w+\([^;{]*\)\s*(?:const\s*)?(?:override\s*)?[:{])re");
      std::vector<std::pair<std::size_t, std::string>> starts;
      for (std::sregex_iterator it(text.begin(), text.end(), function), end; it != end; ++it)
        starts.push_back({std::size_t(it->position()), (*it)[1]});
      const std::regex freeFunction(R"re(\n[\w:<>*& ]+\s(\w+)\([^;{]*\)\s*\{)re");
      std::vector<std::size_t> frees;
      for (std::sregex_iterator it(text.begin(), text.end(), freeFunction), end; it != end; ++it)
        frees.push_back(std::size_t(it->position()));
      // A class that makes pop-up windows, or controls Tab stops at inside a window of its own
      // (an embedded panel, a strip, a card), has a walk of its own.
      for (const char* mark : {"WS_POPUP", "WS_TABSTOP"})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
          std::string owner;
          std::size_t ownerAt = 0;
          for (const auto& [pos, name] : starts)
            if (pos < at) owner = name, ownerAt = pos;
          bool freeAfter = false;
          for (std::size_t pos : frees) freeAfter = freeAfter || (pos > ownerAt && pos < at);
          if (!owner.empty() && !freeAfter) popupMakers.insert(owner);
        }
    }
  }
  // Dialog classes: derived from CDialog, however far down.
  std::set<std::string> dialogs;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [name, of] : bases)
      if (!dialogs.count(name))
        for (const std::string& b : of)
          if (b == "CDialog" || dialogs.count(b)) {
            dialogs.insert(name);
            grew = true;
            break;
          }
  }
  ASSERT_GT(dialogs.size(), 40u) << "the program's dialogs were not found";
  // Window classes of the sources that make pop-up windows.
  std::set<std::string> windows = dialogs;
  for (const std::string& name : popupMakers)
    if (declaredIn.count(name)) windows.insert(name);

  // The rows of every keys table.
  std::set<std::string> rows;
  // A row names its window first: Row{"CName", ...} or a helper's modalRow("CName", ...).
  const std::regex rowDecl(R"re([Rr]ow\s*\w*\s*[{(]\s*"(\w+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VRM2_SOURCE_DIR) / "tests")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string text = ReadAll(entry.path());
    if (text.find("#include \"support/WindowKeysTable.h\"") == std::string::npos) continue;
    for (std::sregex_iterator it(text.begin(), text.end(), rowDecl), end; it != end; ++it) rows.insert((*it)[1]);
  }

  for (const std::string& w : windows)
    EXPECT_TRUE(rows.count(w) || kNoWindowOfItsOwn.count(w))
        << w << " (" << fs::relative(declaredIn[w], VRM2_SOURCE_DIR).generic_string()
        << ") has no row in a keys table";
  for (const std::string& r : rows) EXPECT_TRUE(windows.count(r)) << "a row names " << r << ", which is no window of the program";
  for (const auto& [w, why] : kNoWindowOfItsOwn) EXPECT_TRUE(windows.count(w)) << w << " is listed as no window of its own, but is gone";
}
