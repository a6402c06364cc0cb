// The menu table: every enabled item of every menu a logged-in terminal shows (the quote board's
// list and cards, the chart, the order panel's positions, pending orders and deals, the tray
// icon, the mini window, the tool strip's >> and the menu bar), chosen once as the user chooses
// it, against what it did: a window or box it opened, a program it started, a request the broker
// received, a window that reads otherwise after it (rendered before and after), a stored file it
// wrote, or its menu reading otherwise when it opens again. An item that did none of these opens,
// changes and sends nothing: a dead command, and the row fails. The broker's prices stand still
// and an idle step must show no change, so that a change is the item's own. The two items that
// end the session are left to their own scenarios (MenuBarE2e's exit, TrayE2e's exit).
#include <QAction>
#include <QImage>
#include <QMenu>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardE2eKit.h"
#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "demoserver/Broker.h"
#include "marketdata/Data.h"
#include "marketdata/ZiXuan.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/ReportView.h"
#include "quoteboard/TradeVirtualWnd.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/frame/MenuBar.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgMiniMode.h"
#include "support/WindowKeysTable.h"
#include "trading/PellantDlg.h"
#include "trading/TradeStart.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr UINT kMenuItemsTrayExit = 8528;       // the tray's exit
constexpr UINT kMenuItemsFirstLanguage = 32860;  // the language items, in the languages' order

// One item as its menu shows it; `choice` when it is the one checked item of a menu of several:
// the current choice of a group, which chosen again rightly changes nothing.
struct MenuItemsLeaf {
  UINT id = 0;
  std::string text;
  bool enabled = false;
  bool checked = false;
  bool choice = false;
};

void MenuItemsLeaves(QMenu& menu, std::vector<MenuItemsLeaf>* out) {
  const std::size_t first = out->size();
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      Q_EMIT sub->aboutToShow();
      MenuItemsLeaves(*sub, out);
      continue;
    }
    out->push_back({MenuActionId(a), a->text().toStdString(), a->isEnabled(), a->isChecked()});
  }
  int items = 0, checked = 0;
  for (QAction* a : menu.actions())
    if (!a->isSeparator() && !a->menu()) ++items, checked += a->isChecked() ? 1 : 0;
  if (items >= 2 && checked == 1)
    for (std::size_t i = first; i < out->size(); ++i)
      if ((*out)[i].checked) (*out)[i].choice = true;
}

// The action of command `id` in `menu` or the sub-menus it fills when they show.
QAction* MenuItemsFind(QMenu& menu, UINT id) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      Q_EMIT sub->aboutToShow();
      if (QAction* found = MenuItemsFind(*sub, id)) return found;
    } else if (MenuActionId(a) == id) {
      return a;
    }
  }
  return nullptr;
}

std::string MenuItemsReading(const std::vector<MenuItemsLeaf>& leaves) {
  std::string s;
  for (const MenuItemsLeaf& l : leaves)
    s += std::to_string(l.id) + (l.enabled ? "+" : "-") + (l.checked ? "v" : "") + l.text + "|";
  return s;
}

// A menu of the terminal: `prepare` brings up what shows it (a mode of the board, the mini
// window, a narrow frame) before each item's "before" is read; `open` makes the program track it
// with the chooser installed and says whether it did.
struct MenuItemsSource {
  std::string name;
  std::function<bool(const MenuChooser&)> open;
  std::function<void()> prepare = {};
};

// What the terminal shows and holds at one moment.
struct MenuItemsState {
  std::vector<HWND> shown;
  std::string sizes;  // which windows are minimized or maximized
  std::vector<QImage> pictures;
  std::size_t requests = 0;
  std::set<std::string> files;
  std::size_t starts = 0;
};

}  // namespace

class MenuItemsE2e : public E2eTest, public ::testing::WithParamInterface<std::string> {
 protected:
  MenuItemsState Read() {
    MenuItemsState s;
    s.shown = keystable::ShownTopLevels();
    for (HWND h : s.shown) {
      s.sizes += ::IsIconic(h) ? "_" : ::IsZoomed(h) ? "^" : ".";
      QImage picture = RenderWindow(h);
      // The status bar's clock moves by itself.
      if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->m_hWnd && ::IsWindowVisible(bar->m_hWnd)) {
        RECT r{};
        ::GetWindowRect(bar->m_hWnd, &r);
        POINT a{r.left, r.top};
        ::ScreenToClient(h, &a);
        for (int y = std::max<int>(0, a.y); y < std::min<int>(picture.height(), a.y + (r.bottom - r.top)); ++y)
          for (int x = std::max<int>(0, a.x); x < std::min<int>(picture.width(), a.x + (r.right - r.left)); ++x)
            picture.setPixel(x, y, 0);
      }
      s.pictures.push_back(picture);
    }
    s.requests = Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Entries().size() + b.Journal().Dropped(); });
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(Terminal().Home(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string path = it->path().string();
      if (path.find("/log/") != std::string::npos || !it->is_regular_file(ec)) continue;
      s.files.insert(path + " " + std::to_string(it->file_size(ec)) + " " +
                     std::to_string(fs::last_write_time(*it, ec).time_since_epoch().count()));
    }
    s.starts = Terminal().Starts().size();
    return s;
  }

  // What differs from `before` to `after`, in words; empty for nothing.
  static std::string Differences(const MenuItemsState& before, const MenuItemsState& after) {
    std::string d;
    if (before.shown != after.shown) d += " windows shown or hidden;";
    else if (before.sizes != after.sizes) d += " a window minimized, maximized or restored;";
    else
      for (std::size_t i = 0; i < before.shown.size(); ++i)
        if (before.pictures[i] != after.pictures[i]) d += " " + keystable::WindowName(before.shown[i]) + " redrawn;";
    if (after.requests != before.requests) d += " a request to the broker;";
    if (after.files != before.files) d += " a stored file;";
    if (after.starts != before.starts) d += " a program started;";
    return d;
  }

  // Puts away what an item left up, so that the next starts from the page as it was.
  void PutAway(const MenuItemsState& before) {
    CMainFrame* frame = Terminal().Frame();
    const bool frameWasShown =
        frame && std::find(before.shown.begin(), before.shown.end(), frame->m_hWnd) != before.shown.end();
    if (frameWasShown && !frame->IsWindowVisible()) {
      ShowMiniMode(FALSE);
      frame->ShowWindow(SW_SHOW);
    }
    for (HWND h : keystable::ShownTopLevels())
      if (std::find(before.shown.begin(), before.shown.end(), h) == before.shown.end() && (!frame || h != frame->m_hWnd))
        ::ShowWindow(h, SW_HIDE);
    Terminal().RunFor(100ms);
  }

  // The terminal as a trader sees it (the main frame shown and restored, the board a list), then
  // what `source` needs.
  void Prepare(const MenuItemsSource& source) {
    CMainFrame* frame = Terminal().Frame();
    // A language item turns every window: the next item is chosen in the first language again.
    if (language_ < 0) language_ = CLangPublic::GetInstance()->GetLanguage();
    if (frame && CLangPublic::GetInstance()->GetLanguage() != language_) {
      frame->SendMessage(WM_COMMAND, kMenuItemsFirstLanguage + UINT(language_), 0);
      Terminal().RunUntil([&] { return CLangPublic::GetInstance()->GetLanguage() == language_; }, 10s);
    }
    if (auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get()); mini && mini->IsWindowVisible()) ShowMiniMode(FALSE);
    if (frame && !frame->IsWindowVisible()) frame->ShowWindow(SW_SHOW);
    if (frame && frame->IsIconic()) frame->ShowWindow(SW_RESTORE);
    if (CReportView* board = DefaultPageBoard(frame); board && board->m_nGridMode != 1) board->ShowTileBoard(1);
    if (CKLineView* chart = frame ? DefaultPageChart(frame->GetMainView()) : nullptr;
        chart && chart->GetDisplayMode() != CKLineView::kModeKLine)
      chart->SwitchChartMode(CKLineView::kModeKLine);
    if (source.prepare) source.prepare();
  }

  int language_ = -1;

  // Every enabled item of `source`, chosen once; the rows that did nothing.
  void Walk(const MenuItemsSource& source, std::vector<std::string>* dead, int* walked) {
    SCOPED_TRACE(source.name);
    Prepare(source);
    Terminal().RunFor(300ms);
    std::vector<MenuItemsLeaf> leaves;
    ASSERT_TRUE(source.open([&](QMenu& menu, const QPoint&) -> QAction* {
      MenuItemsLeaves(menu, &leaves);
      return nullptr;
    })) << source.name << ": no menu";
    Terminal().RunFor(100ms);
    ASSERT_FALSE(leaves.empty()) << source.name << ": an empty menu";
    for (const MenuItemsLeaf& leaf : leaves) {
      if (!leaf.enabled || leaf.id == 0 || leaf.id == ID_APP_EXIT || leaf.id == kMenuItemsTrayExit) continue;
      SCOPED_TRACE(leaf.text);
      Prepare(source);
      Terminal().RunFor(100ms);
      const MenuItemsState before = Read();
      int opened = 0;
      CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
        ++opened;
        return IDCANCEL;
      });
      SetMessageBoxService([&](HWND, const CString&, const CString&, UINT) {
        ++opened;
        return IDCANCEL;
      });
      bool chosen = false;
      const bool tracked = source.open([&](QMenu& menu, const QPoint&) -> QAction* {
        QAction* a = MenuItemsFind(menu, leaf.id);
        chosen = a && a->isEnabled();
        return chosen ? a : nullptr;
      });
      Terminal().RunFor(300ms);
      CDialog::SetModalAnswerer(nullptr);
      SetMessageBoxService({});
      ++*walked;
      if (!tracked || !chosen) {
        dead->push_back(source.name + ": " + leaf.text + " (" + std::to_string(leaf.id) + ") was not offered again" +
                        (tracked ? "" : " (no menu)"));
        continue;
      }
      const MenuItemsState after = Read();
      std::string did = Differences(before, after);
      if (opened) did += " a dialog or box;";
      if (did.empty()) {
        // A check or a text of the menu itself may be all it changes.
        std::vector<MenuItemsLeaf> again;
        source.open([&](QMenu& menu, const QPoint&) -> QAction* {
          MenuItemsLeaves(menu, &again);
          return nullptr;
        });
        Terminal().RunFor(100ms);
        if (MenuItemsReading(again) != MenuItemsReading(leaves)) did = " the menu reads otherwise;";
        else if (leaf.choice) did = " the current choice, chosen again;";
      }
      if (did.empty()) dead->push_back(source.name + ": " + leaf.text + " (" + std::to_string(leaf.id) + ")");
      PutAway(before);
    }
  }

  // A right click at the middle of `h`'s client area (or at `at`).
  bool RightClick(HWND h, const MenuChooser& chooser, std::optional<POINT> at = std::nullopt) {
    if (!h || !::IsWindowVisible(h)) return false;
    bool asked = false;
    SetMenuChooser([&](QMenu& menu, const QPoint& p) -> QAction* {
      asked = true;
      return chooser(menu, p);
    });
    RECT rc{};
    ::GetClientRect(h, &rc);
    const POINT p = at ? *at : POINT{(rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2};
    input::Move(h, p.x, p.y);
    input::Click(h, p.x, p.y, Qt::RightButton);
    Terminal().RunUntil([&] { return asked; }, 5s);
    SetMenuChooser({});
    return asked;
  }
};

TEST_P(MenuItemsE2e, EveryItemOpensChangesOrSendsSomething) {
  Broker().FixPricesAtTheWalk();
  const _st_Data2_Pos position = OpenGoldPosition(Broker());
  ASSERT_NE(position.PositionId, 0u) << "no position to show";
  // A resting buy limit far below the price, for the pending page's menu.
  Broker().Server().WithBroker([](demo::Broker& b) {
    demo::BrokerBook& book = b.Book();
    const demo::DemoAccount* account = book.FindAccount(80001);
    VRM2_DATA_ORDER order;
    order.id = book.NextOrderId();
    order.groupId = demo::BrokerBook::kGroupId;
    order.accountId = 80001;
    order.direction = 1;
    order.type = 2;
    order.status = 1;
    order.symbol = u"XAUUSD";
    order.volume = 0.10;
    order.price = 1000.00;
    order.userId = account ? account->userId : 0;
    order.validity = 1;
    book.orders[order.id] = order;
    return 0;
  });
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  ASSERT_NE(GetMainView(), nullptr);
  CReportView* board = DefaultPageBoard(frame);
  ASSERT_NE(board, nullptr);
  CKLineView* chart = DefaultPageChart(frame->GetMainView());
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(g_pPellantDlg, nullptr);
  auto* panel = dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get());
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return panel->m_gridPositions.GetRowCount() >= 2 && board->m_gridManager.m_pRows; }))
      << "no position row or no board rows";
  t.RunFor(1s);

  // The table can only tell an item's change when nothing changes by itself.
  {
    const MenuItemsState a = Read();
    t.RunFor(500ms);
    const std::string drift = Differences(a, Read());
    ASSERT_TRUE(drift.empty()) << "the idle terminal changes by itself:" << drift;
  }

  const auto gridRow = [](CGridCtrl& grid, int row) -> std::optional<POINT> {
    CRect cell;
    if (!grid.GetCellRect(row, 0, &cell)) return std::nullopt;
    return POINT{cell.CenterPoint().x, cell.CenterPoint().y};
  };
  std::vector<MenuItemsSource> sources;
  sources.push_back({"board list", [&](const MenuChooser& c) {
                       CGridCtrl* grid = board->m_gridManager.m_pGrid;
                       return grid && RightClick(grid->m_hWnd, c, gridRow(*grid, 1));
                     }});
  sources.push_back({"board cards",
                     [&](const MenuChooser& c) {
                       CTradeVirtualWnd& host = board->m_tileBoard.m_host;
                       if (host.m_tiles.size() < 2) return false;
                       // The name of a tile the chart does not show already, away from its buy
                       // and sell areas.
                       const CRect tile = host.m_tiles.back()->m_rect;
                       return RightClick(host.m_hWnd, c, POINT{tile.left + 6, tile.top + 6});
                     },
                     [&] {
                       board->ShowTileBoard(0);
                       t.RunUntil([&] { return board->m_tileBoard.m_host.m_tiles.size() >= 2; }, 10s);
                     }});
  sources.push_back({"chart", [&](const MenuChooser& c) {
                       HWND host = chart->GetScreen()->m_hWnd;
                       RECT r{};
                       ::GetClientRect(host, &r);
                       return RightClick(host, c, POINT{r.right / 2, r.bottom / 3});
                     },
                     // The chart's product out of the watch list, so that adding it is seen.
                     [&] {
                       CZiXuan* watch = CData::GetInstance()->GetZiXuan();
                       if (watch->HasCode(kCustomBlockName, chart->GetProductId())) {
                         watch->RemoveCode(kCustomBlockName, chart->GetProductId());
                         watch->WriteBlob();
                       }
                     }});
  // The order panel's pages; the deals page has no menu.
  const auto panelPage = [&](int page) {
    if (panel->CurrentPage() == page) return;
    const CPoint centre = panel->m_rcTabs[page].CenterPoint();
    input::Click(panel->m_hWnd, centre.x, centre.y);
    t.RunUntil([&] { return panel->CurrentPage() == page; }, 10s);
  };
  sources.push_back({"positions",
                     [&](const MenuChooser& c) {
                       return RightClick(panel->m_gridPositions.m_hWnd, c, gridRow(panel->m_gridPositions, 1));
                     },
                     [&] { panelPage(0); }});
  sources.push_back({"pending orders",
                     [&](const MenuChooser& c) {
                       return RightClick(panel->m_gridPending.m_hWnd, c, gridRow(panel->m_gridPending, 1));
                     },
                     [&] {
                       panelPage(1);
                       t.RunUntil([&] { return panel->m_gridPending.GetRowCount() >= 2; }, 10s);
                     }});
  sources.push_back({"tray icon", [&](const MenuChooser& c) {
                       bool asked = false;
                       SetMenuChooser([&](QMenu& menu, const QPoint& p) -> QAction* {
                         asked = true;
                         return c(menu, p);
                       });
                       ::PostMessageW(frame->m_hWnd, WM_TRAY_NOTIFY, 128, WM_RBUTTONUP);
                       t.RunUntil([&] { return asked; }, 5s);
                       SetMenuChooser({});
                       return asked;
                     },
                     // Its restore item brings back a minimized frame.
                     [&] {
                       frame->ShowWindow(SW_MINIMIZE);
                       t.RunUntil([&] { return frame->IsIconic() != FALSE; }, 10s);
                     }});
  auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  ASSERT_NE(mini, nullptr);
  sources.push_back({"mini window",
                     [&](const MenuChooser& c) { return RightClick(mini->m_grid.m_hWnd, c, gridRow(mini->m_grid, 1)); },
                     [&] {
                       ShowMiniMode(TRUE);
                       t.RunUntil([&] { return mini->IsWindowVisible() && mini->m_grid.GetRowCount() >= 2; }, 10s);
                     }});
  sources.push_back({"menu bar", [&](const MenuChooser& c) {
                       // Each entry of the bar in turn: the chooser sees every pop-up.
                       CMenuBar* bar = frame->GetMenuBar();
                       if (!bar) return false;
                       bool any = false;
                       for (int i = 0; i < bar->GetControlCount(); ++i) {
                         bool asked = false, picked = false;
                         SetMenuChooser([&](QMenu& menu, const QPoint& p) -> QAction* {
                           asked = true;
                           QAction* a = c(menu, p);
                           picked = a != nullptr;
                           return a;
                         });
                         const CRect rc = bar->GetControlRect(i);
                         input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
                         t.RunUntil([&] { return asked; }, 5s);
                         SetMenuChooser({});
                         any = any || asked;
                         if (picked) break;
                       }
                       return any;
                     },
                     // The bar's chart items serve the active chart (a page item may have made
                     // another page's).
                     [&] {
                       CKLineView* shown = DefaultPageChart(frame->GetMainView());
                       if (shown && GetActiveBusinessWnd() != shown) ClickChartActive(t, shown);
                     }});

  // The tool bar's >> in a frame too narrow for its buttons.
  sources.push_back({"tool bar more",
                     [&](const MenuChooser& c) {
                       CZKToolBar* bar = frame->GetToolBar();
                       if (!bar || !bar->IsCommandShown(kToolBarOverflowCommand)) return false;
                       const CRect rc = bar->GetCommandRect(kToolBarOverflowCommand);
                       bool asked = false;
                       SetMenuChooser([&](QMenu& menu, const QPoint& p) -> QAction* {
                         asked = true;
                         return c(menu, p);
                       });
                       input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
                       t.RunUntil([&] { return asked; }, 5s);
                       SetMenuChooser({});
                       return asked;
                     },
                     [&] {
                       CRect rc;
                       frame->GetWindowRect(&rc);
                       if (rc.Width() != 1024) {
                         frame->ShowWindow(SW_RESTORE);
                         frame->MoveWindow(0, 0, 1024, 700);
                       }
                       // Until the bar is laid out again: its >> inside it, something behind it.
                       t.RunUntil([&] {
                         CZKToolBar* bar = frame->GetToolBar();
                         CRect client;
                         bar->GetClientRect(&client);
                         const CRect more = bar->GetCommandRect(kToolBarOverflowCommand);
                         return !bar->GetHiddenCommands().empty() && !more.IsRectEmpty() && more.right <= client.right;
                       }, 10s);
                     }});

  const auto source = std::find_if(sources.begin(), sources.end(), [](const MenuItemsSource& s) { return s.name == GetParam(); });
  ASSERT_NE(source, sources.end()) << GetParam();
  std::vector<std::string> dead;
  int walked = 0;
  Walk(*source, &dead, &walked);
  std::string all;
  for (const std::string& d : dead) all += "\n  " + d;
  EXPECT_TRUE(dead.empty()) << dead.size() << " of " << walked << " items opened, changed and sent nothing:" << all;
}

// A scenario's name from its menu's: "board list" is BoardList.
std::string MenuItemsScenarioName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  bool upper = true;
  for (char c : info.param) {
    if (c == ' ') {
      upper = true;
      continue;
    }
    name += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

// One scenario a menu: each within the scenario's time-out on a loaded machine.
INSTANTIATE_TEST_SUITE_P(Menus, MenuItemsE2e,
                         ::testing::Values("board list", "board cards", "chart", "positions", "pending orders",
                                           "tray icon", "mini window", "menu bar", "tool bar more"),
                         MenuItemsScenarioName);

}  // namespace e2e
