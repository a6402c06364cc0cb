// The windows the terminal opens, on a real X display under a window manager: each one the user
// asked for (a box, the floating order panel) lies on top of the window it belongs to, inside the
// screen, and holds the keyboard, so the next key reaches it; the frame opens maximised; a panel
// left floating comes back visible at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kOwnedTradePanelButtonId = 10015;  // the title bar's "T"
constexpr int kOwnedAccountLabelId = 10010;      // the title bar's environment label
constexpr int kOwnedBoxFirstButtonId = 1, kOwnedBoxSecondButtonId = 2011;
constexpr int kOwnedMaximizeButtonId = 10002;  // the title bar's maximise or restore button
constexpr int kOwnedPositionsGridId = 1370, kOwnedPositionSummaryId = 2801, kOwnedSummaryBarId = 6001;
constexpr int kOwnedDockButtonId = 20002;  // the floating window's dock button, which only it has

// The colour most pixels of `area` have, and their share.
std::pair<QRgb, double> OwnedDominantColour(const QImage& image, const QRect& area) {
  std::map<QRgb, long> counts;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  std::pair<QRgb, long> best{0, 0};
  for (const auto& c : counts)
    if (c.second > best.second) best = c;
  return {best.first, r.isEmpty() ? 0.0 : double(best.second) / double(r.width() * r.height())};
}

// Whether a window's band `area` (its title band) is drawn on the screen: one colour fills most of
// it now, and that colour was rare there before the window showed.
bool OwnedBandDrawn(const QImage& before, const QImage& after, const QRect& area) {
  const auto [colour, share] = OwnedDominantColour(after, area);
  const QRect r = area.intersected(before.rect());
  long was = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) was += before.pixel(x, y) == colour;
  return share > 0.6 && !r.isEmpty() && double(was) / double(r.width() * r.height()) < 0.3;
}

class OwnedWindowsXreal : public XrealTest {
 protected:
  // The order panel's dock host while it shows a docked panel.
  static const UiWindow* DockHost(const UiLayout& l) {
    return l.Find([](const UiWindow& w) { return w.Child() && w.Visible() && w.Spot("pane-state").has_value(); });
  }
  // The order panel's floating window: a shown top-level window of the frame holding the panel.
  const UiWindow* FloatingPanel(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Parent() == frameHwnd_ && l.Control(w.Hwnd(), kOwnedDockButtonId) != nullptr;
    });
  }
  // A shown top-level window that was not shown in `before`.
  static const UiWindow* NewTopLevel(const UiLayout& before, const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      if (w.Child() || !w.Visible() || w.Xid() == 0 || w.Class() == "tooltips_class32") return false;
      const UiWindow* was = before.ByHwnd(w.Hwnd());
      return !was || !was->Visible();
    });
  }
  // The skinned message box: the visible top-level window with the box's first button.
  static const UiWindow* Box(const UiLayout& l) {
    const UiWindow* first = l.Find([&](const UiWindow& w) {
      if (w.Id() != kOwnedBoxFirstButtonId || !w.Visible()) return false;
      const UiWindow* top = l.ByHwnd(w.Parent());
      return top && !top->Child() && top->Visible() &&
             l.Find([&](const UiWindow& c) { return c.Parent() == top->Hwnd() && c.Id() == kOwnedBoxSecondButtonId; });
    });
    return first ? l.ByHwnd(first->Parent()) : nullptr;
  }
  // What the X server says of window `w` against the window `owner` it belongs to: placed by the
  // manager, a transient of the owner, stacked above it, inside the screen and holding the keyboard.
  // A hidden owner is no window on the screen: `shown` is the window the user sees below then.
  ::testing::AssertionResult OnTopWithKeys(const UiWindow& w, const UiWindow& owner, const UiWindow* shown = nullptr) {
    if (!OnScreen(w.Xid())) return ::testing::AssertionFailure() << "not mapped by the window manager";
    if (X().TransientFor(w.Xid()) != owner.Xid())
      return ::testing::AssertionFailure() << "not a transient of its owner (WM_TRANSIENT_FOR " << X().TransientFor(w.Xid()) << ")";
    const UiWindow& below = shown ? *shown : owner;
    if (!X().StackedAbove(w.Xid(), below.Xid())) return ::testing::AssertionFailure() << "stacked below " << below.Class().toStdString();
    std::optional<QRect> g = X().Geometry(w.Xid());
    if (!g || !QRect(0, 0, X().Width(), X().Height()).contains(*g))
      return ::testing::AssertionFailure() << "not inside the screen: " << (g ? g->x() : -1) << "," << (g ? g->y() : -1) << " "
                                           << (g ? g->width() : -1) << "x" << (g ? g->height() : -1);
    if (!X().KeyboardFocusRelated(w.Xid())) {
      // Where the keys went instead, for the failure's message.
      const unsigned long focus = X().KeyboardFocusWindow();
      std::string holder;
      if (std::optional<UiLayout> now = Term().Layout())
        if (const UiWindow* f = now->Find([&](const UiWindow& c) { return c.Xid() == focus; }))
          holder = " " + f->Class().toStdString() + " \"" + f->Text().toStdString() + "\"";
      return ::testing::AssertionFailure() << "without the keyboard (it is at " << focus << holder << ", the box is "
                                           << w.Xid() << ")";
    }
    return ::testing::AssertionSuccess();
  }
  // The update offer over the login window: on top of it with the keys; Escape declines it and
  // gives the keyboard back to the login window.
  void DeclineUpdateOffer(const std::string& step) {
    // The keyboard the box ends with: a loaded window manager can carry out the login window's own
    // activation after the box's, and the login window, disabled by the box, hands it back. The
    // keyboard is judged once the manager has taken in both windows and dealt with all that came
    // before, and the program has gone round its loop after that.
    std::optional<UiLayout> l;
    for (const auto until = std::chrono::steady_clock::now() + testwait::Budget(60s);;) {
      l = Term().WaitUntil([&](const UiLayout& now) {
        const UiWindow* box = Box(now);
        const UiWindow* owner = box ? now.ByHwnd(box->Parent()) : nullptr;
        return box && owner && OnScreen(box->Xid()) && OnScreen(owner->Xid()) && X().KeyboardFocusRelated(box->Xid());
      }, until);
      if (!l) break;
      ASSERT_TRUE(WaitManagerSettled()) << "the window manager does not answer";
      std::optional<UiLayout> settled = Term().Layout();
      if (settled && Box(*settled)) l = settled;
      if (X().KeyboardFocusRelated(Box(*l)->Xid()) || std::chrono::steady_clock::now() >= until) break;
    }
    ASSERT_TRUE(l) << "no update offer with the keyboard";
    // The box belongs to the login window (the window with the login button).
    const UiWindow* box = Box(*l);
    const UiWindow* login = l->ByHwnd(box->Parent());
    ASSERT_NE(login, nullptr);
    ASSERT_NE(l->Control(login->Hwnd(), kLoginButtonId), nullptr) << "the box does not belong to the login window";
    const QString loginHwnd = login->Hwnd();
    EXPECT_TRUE(OnTopWithKeys(*box, *login));
    const std::optional<QRect> area = X().Geometry(box->Xid());
    ASSERT_TRUE(area);
    const QRect band(area->left() + 4, area->top() + 4, area->width() - 8, 16);
    // Mapped and focused comes before painted, and an unpainted box shows the login window below
    // it: the screen is read for a while and every read kept, to be judged once the box is gone.
    std::vector<QImage> shown{X().Screen()};
    for (auto from = std::chrono::steady_clock::now(), until = from + 10s;
         std::chrono::steady_clock::now() < until &&
         (std::chrono::steady_clock::now() < from + 1s || OwnedDominantColour(shown.back(), band).second <= 0.6);) {
      std::this_thread::sleep_for(100ms);
      shown.push_back(X().Screen());
    }
    Term().Shot(step + "-update-offer");
    const QString boxHwnd = box->Hwnd();
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(boxHwnd);
      return (!b || !b->Visible()) && X().KeyboardFocusRelated(now.ByHwnd(loginHwnd)->Xid());
    }, 20s)) << "Escape did not close the offer and give the login window the keyboard";
    // The box was drawn on the screen: its background filled its top band, in a colour rare
    // there once it is gone.
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) {
      const QImage gone = X().Screen();
      return std::any_of(shown.begin(), shown.end(), [&](const QImage& s) { return OwnedBandDrawn(gone, s, band); });
    }, 10s)) << "the box is not on the screen";
  }
  // The password typed with the keys, then Enter.
  void TypePasswordAndLogIn() {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* pass = l->Control(loginHwnd_, kPasswordId);
    ASSERT_NE(pass, nullptr);
    std::optional<QPoint> at = Term().Centre(*pass);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, pass->Hwnd()); }, 10s));
    X().Type("demo123");
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  }
};

TEST_F(OwnedWindowsXreal, UnderAWindowManagerEveryWindowOpensOnTopWithTheKeys) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  Brk().Server().Versions().SetOffer("99.0.0", false);
  ASSERT_TRUE(Term().Start());
  ASSERT_NO_FATAL_FAILURE(DeclineUpdateOffer("1"));
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  std::optional<UiLayout> l = WaitForMainFrame();
  ASSERT_TRUE(l) << "the main frame did not open";

  // The frame opens maximised: it covers the screen.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(frameHwnd_);
    return f && X().Geometry(f->Xid()) == QRect(0, 0, X().Width(), X().Height());
  }, 20s);
  ASSERT_TRUE(l) << "the frame is not maximised: " << X().Geometry(Term().Layout()->ByHwnd(frameHwnd_)->Xid()).value_or(QRect()).width();
  Term().Shot("2-frame");

  // "T" floats the docked order panel: its floating window is on top of the frame with the keys.
  l = Term().WaitFor([](const UiLayout& now) { return DockHost(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "no docked order panel";
  const int dockedHeight = DockHost(*l)->Rect().height();
  const UiLayout docked = *l;
  const QImage before = X().Screen();
  const UiWindow* t = l->Find([](const UiWindow& w) { return w.Id() == kOwnedTradePanelButtonId && w.Visible(); });
  ASSERT_NE(t, nullptr);
  std::optional<QPoint> at = Term().Centre(*t);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = NewTopLevel(docked, now);
    return w && w->Parent() == frameHwnd_ && OnScreen(w->Xid()) && X().KeyboardFocusRelated(w->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "no floating panel with the keyboard";
  const UiWindow* floating = NewTopLevel(docked, *l);
  EXPECT_TRUE(OnTopWithKeys(*floating, *l->ByHwnd(frameHwnd_)));
  std::optional<QRect> panelArea = X().Geometry(floating->Xid());
  ASSERT_TRUE(panelArea);
  // Its title band (the top 30 pixels but the buttons at its right) is drawn on the screen.
  const QRect band(panelArea->left() + 4, panelArea->top() + 4, panelArea->width() - 80, 20);
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return OwnedBandDrawn(before, X().Screen(), band); }, 10s))
      << "the panel's title band is not on the screen";
  Term().Shot("3-floating-panel");
  const QString floatingHwnd = floating->Hwnd();
  // Floating, the positions list keeps its width beside the summary (or the summary folds), and
  // the summary bar leaves the tab row alone.
  const auto shownId = [&](int id) { return l->Find([&](const UiWindow& w) { return w.Id() == id && w.Visible() && w.Xid() == floating->Xid(); }); };
  const UiWindow* positions = shownId(kOwnedPositionsGridId);
  ASSERT_NE(positions, nullptr);
  if (const UiWindow* summary = shownId(kOwnedPositionSummaryId)) {
    EXPECT_GE(positions->Rect().width(), summary->Rect().width()) << "the positions list squeezed beside the summary";
  }
  if (const UiWindow* bar = shownId(kOwnedSummaryBarId)) {
    EXPECT_GE(bar->Rect().top(), positions->Rect().top() - 10) << "the summary bar reaches into the tab row";
  }

  // The environment label's "real" choice: the demo account has no real environment, and the box
  // that says so is on top of the frame with the keys; Return answers it.
  const UiWindow* account = l->Find([](const UiWindow& w) { return w.Id() == kOwnedAccountLabelId && w.Visible(); });
  ASSERT_NE(account, nullptr);
  at = Term().Centre(*account);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(ChooseFromPopup([](const QString& text) { return text == QStringLiteral("真实") || text == QStringLiteral("真實"); }))
      << "no real environment in the label's menu";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = Box(now);
    return box && OnScreen(box->Xid()) && X().KeyboardFocusRelated(box->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "no box with the keyboard after the real environment was chosen";
  const UiWindow* box = Box(*l);
  const UiWindow* owner = l->ByHwnd(box->Parent());
  ASSERT_NE(owner, nullptr);
  // Its owner is the hidden trade controller: the box lies on top of the frame the user sees.
  EXPECT_TRUE(OnTopWithKeys(*box, *owner, l->ByHwnd(frameHwnd_)));
  Term().Shot("4-real-environment-box");
  const QString boxHwnd = box->Hwnd();
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.ByHwnd(boxHwnd);
    return !b || !b->Visible();
  }, 20s)) << "Return did not answer the box";

  // The floating window gone and the panel docked at the height it had before.
  const auto waitDocked = [&](const char* how) {
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* f = now.ByHwnd(floatingHwnd);
      const UiWindow* host = DockHost(now);
      return (!f || !f->Visible()) && host && host->Rect().height() == dockedHeight;
    }, 20s);
    ASSERT_TRUE(l) << how << " at " << (DockHost(*Term().Layout()) ? DockHost(*Term().Layout())->Rect().height() : -1)
                   << " pixels, not " << dockedHeight;
  };
  // "T" again docks the panel at the height it had before.
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* dock = l->Find([](const UiWindow& w) { return w.Id() == kOwnedTradePanelButtonId && w.Visible(); });
  ASSERT_NE(dock, nullptr);
  at = Term().Centre(*dock);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(waitDocked("docked again"));
  Term().Shot("5-docked-again");

  // The docked panel's own float button and the floating window's dock button: docked again at
  // the same height.
  const auto dockedPlacementButton = [&](const UiLayout& now) {
    const UiWindow* host = DockHost(now);
    return host ? now.Find([&](const UiWindow& w) {
      if (w.Id() != kOwnedDockButtonId || !w.Visible()) return false;
      for (const UiWindow* a = now.ByHwnd(w.Parent()); a; a = now.ByHwnd(a->Parent()))
        if (a->Hwnd() == host->Hwnd()) return true;
      return false;
    }) : nullptr;
  };
  const UiWindow* strip = dockedPlacementButton(*l);
  ASSERT_NE(strip, nullptr) << "the docked panel has no float button";
  at = Term().Centre(*strip);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(floatingHwnd);
    return f && f->Visible() && OnScreen(f->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the docked panel's button did not float it";
  const UiWindow* dockButton = l->Control(floatingHwnd, kOwnedDockButtonId);
  ASSERT_NE(dockButton, nullptr);
  at = Term().Centre(*dockButton);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(waitDocked("docked by the floating window's button"));

  // In a frame restored to its normal size the title bar's order-panel button floats the panel
  // wholly inside the screen (the tool bar's 下單 opens the order form).
  const UiWindow* restore = l->Find([](const UiWindow& w) { return w.Id() == kOwnedMaximizeButtonId && w.Visible() && w.Child(); });
  ASSERT_NE(restore, nullptr);
  at = Term().Centre(*restore);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    std::optional<QRect> g = X().Geometry(now.ByHwnd(frameHwnd_)->Xid());
    return g && g->width() < X().Width();
  }, 20s);
  ASSERT_TRUE(l) << "the restore button did not restore the frame";
  // A person clicks once the frame stands still: the manager's answer to the restore, the program's
  // own placement at its normal rectangle after that answer, and the manager's answer to that.
  ASSERT_TRUE(WaitManagerSettled());
  ASSERT_TRUE(Term().Layout());  // the program has taken the manager's answer
  ASSERT_TRUE(WaitManagerSettled());
  // The title bar lays its buttons out again for the restored width: the button is clicked where
  // it is then, inside the frame.
  const auto panelButton = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kOwnedTradePanelButtonId && w.Visible() && w.Child(); });
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = panelButton(now);
    std::optional<QRect> g = X().Geometry(now.ByHwnd(frameHwnd_)->Xid());
    std::optional<QPoint> c = b ? Term().Centre(*b) : std::nullopt;
    return g && c && g->contains(*c);
  }, 20s);
  ASSERT_TRUE(l) << "no order-panel button on the restored frame's title bar";
  at = Term().Centre(*panelButton(*l));
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(floatingHwnd);
    return f && f->Visible() && OnScreen(f->Xid()) && X().KeyboardFocusRelated(f->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the order-panel button did not float the panel with the keyboard";
  EXPECT_TRUE(OnTopWithKeys(*l->ByHwnd(floatingHwnd), *l->ByHwnd(frameHwnd_)));
  Term().Shot("6-floated-by-order-button");

  // Left floating, the panel comes back at the next start: shown, inside the screen, on top.
  Term().Process().Stop();
  ASSERT_TRUE(Term().Start());
  ASSERT_NO_FATAL_FAILURE(DeclineUpdateOffer("7"));
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(TypePasswordAndLogIn());
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = FloatingPanel(now);
    return f && OnScreen(f->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "the panel left floating did not come back";
  const UiWindow* again = FloatingPanel(*l);
  std::optional<QRect> g = X().Geometry(again->Xid());
  ASSERT_TRUE(g);
  EXPECT_TRUE(QRect(0, 0, X().Width(), X().Height()).contains(*g)) << g->x() << "," << g->y() << " " << g->width() << "x" << g->height();
  EXPECT_TRUE(X().StackedAbove(again->Xid(), l->ByHwnd(frameHwnd_)->Xid()));
  Term().Shot("8-floating-after-restart");
}

// The screenshot chosen from a menu is taken once the menu is gone from the screen.
TEST_F(OwnedWindowsXreal, TheScreenshotChosenFromAMenuShowsNoMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  const auto menuBar = [](const UiLayout& l) {
    return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("menubar:0").has_value(); });
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return menuBar(now) != nullptr; });
  ASSERT_TRUE(l) << "no menu bar";
  const auto isShot = [](const QString& t) { return t.startsWith(QStringLiteral("截")) || t.startsWith("Screenshot"); };
  std::optional<QRect> menu;
  QImage open;
  for (int i = 0; !menu && menuBar(*l)->Spot("menubar:" + QString::number(i)); ++i) {
    const std::optional<QPoint> centre = Term().SpotCentre(*menuBar(*l), "menubar:" + QString::number(i));
    ASSERT_TRUE(centre);
    const QImage closedBefore = X().Screen();
    X().Click(*centre);
    std::optional<UiLayout> shown = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty(); }, 15s);
    ASSERT_TRUE(shown) << "the menu did not open";
    for (const QJsonValue& v : shown->popups.first().toObject()["items"].toArray())
      if (isShot(v.toObject()["text"].toString()))
        menu = X().Geometry(shown->popups.first().toObject()["xid"].toString().toULong());
    if (menu) {
      // The menu is drawn in the page's colours: its text and lines are what differs.
      ASSERT_TRUE(WaitDrawn(*menu, closedBefore, 0.01)) << "the menu is not drawn on the screen";
      open = X().Screen();
      Term().Shot("screenshot-menu-open");
      ASSERT_TRUE(ChooseFromPopup(isShot));
    } else {
      X().Key("Escape");
      ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 15s));
      l = Term().Layout();
      ASSERT_TRUE(l);
    }
  }
  ASSERT_TRUE(menu) << "no screenshot entry in the menus";
  // The picture lands in the program folder's screen folder.
  const std::filesystem::path folder = std::filesystem::path(Term().Home()) / "screen";
  std::filesystem::path file;
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().extension() == ".bmp" && e.file_size() > 0) file = e.path();
    return !file.empty();
  }, 30s)) << "no screenshot saved";
  // Written whole: the file holds as many bytes as its header says (a BMP's size at offset 2) and
  // reads as a picture of the screen.
  QImage picture;
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[6] = {};
    if (!in.read(reinterpret_cast<char*>(head), 6) || head[0] != 'B' || head[1] != 'M') return false;
    const std::uintmax_t declared = head[2] | head[3] << 8 | head[4] << 16 | std::uintmax_t(head[5]) << 24;
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != declared || ec) return false;
    picture = QImage(QString::fromStdString(file.string()));
    return !picture.isNull() && picture.size() == QSize(X().Width(), X().Height());
  }, 30s)) << "the screenshot " << file << " was not written whole";
  // The menu's own pixels: those that differ between the screen with the menu and without it
  // (the page behind is as dark as the menu). The screenshot holds the page's, not the menu's.
  const QImage closed = X().Screen();
  const QRect r = menu->adjusted(2, 2, -2, -2).intersected(picture.rect());
  long own = 0, asMenu = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb withMenu = open.pixel(x, y) | 0xFF000000, without = closed.pixel(x, y) | 0xFF000000;
      if (withMenu == without) continue;
      ++own;
      asMenu += (picture.pixel(x, y) | 0xFF000000) == withMenu;
    }
  ASSERT_GT(own, 500) << "the open menu was not on the screen";
  EXPECT_LT(double(asMenu) / double(own), 0.2) << "the menu is in the screenshot " << file;
}

// The shell's dialogs are captioned windows: the window manager draws their title and close button
// above them, once; the dialog's own client begins with its content (no plain band under the
// manager's title that looks like a second, empty caption), and the manager's close button closes it.
TEST_F(OwnedWindowsXreal, UnderAWindowManagerTheShellDialogsShowTheirTitleAndCloseOnce) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  const struct {
    const char* menu;
    const char* item;
    const char* title;  // the words the user reads in the title bar
    const char* shot;
  } dialogs[] = {
      {"系統", "系統設置", "系統設定", "settings"},
      {"圖表", "指標管理", "指標公式管理", "formula-manager"},
      {"圖表", "保存頁面", "保存頁面", "save-page"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.shot);
    std::optional<UiLayout> before = Term().Layout();
    ASSERT_TRUE(before);
    ASSERT_TRUE(ChooseMenu({QString::fromUtf8(d.menu)}, {{QString::fromUtf8(d.item)}})) << "no " << d.item;
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* w = NewTopLevel(*before, now);
      return w && OnScreen(w->Xid()) && X().CloseButton(w->Xid()).has_value() && X().KeyboardFocusRelated(w->Xid());
    }, 30s);
    ASSERT_TRUE(l) << d.item << " opened no dialog with the window manager's title bar and the keyboard";
    const UiWindow* dialog = NewTopLevel(*before, *l);
    const UiWindow* frame = l->ByHwnd(frameHwnd_);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(X().StackedAbove(dialog->Xid(), frame->Xid())) << "the dialog lies below the frame";
    EXPECT_EQ(X().Title(dialog->Xid()), QString::fromUtf8(d.title));
    const std::optional<QRect> area = X().Geometry(dialog->Xid());
    ASSERT_TRUE(area);
    EXPECT_TRUE(QRect(0, 0, X().Width(), X().Height()).contains(*area)) << "the dialog is not inside the screen";
    // The client's first rows, below the manager's title: content, not one plain colour. Read once
    // the dialog has painted (its rows differ from what lay there before).
    const QRect top(area->left(), area->top(), area->width(), 20);
    long marked = 0;
    Term().WaitFor([&](const UiLayout&) {
      const QImage screen = X().Screen();
      const auto [plain, share] = OwnedDominantColour(screen, top);
      marked = 0;
      for (int y = top.top(); y <= top.bottom(); ++y)
        for (int x = top.left(); x <= top.right(); ++x) marked += screen.pixel(x, y) != plain;
      return marked >= 150;
    }, 5s);
    Term().Shot(d.shot);
    EXPECT_GE(marked, 150) << "a plain band tops the dialog under the window manager's title";
    // The manager's close button closes it.
    const QString hwnd = dialog->Hwnd();
    X().Click(*X().CloseButton(dialog->Xid()));
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* w = now.ByHwnd(hwnd);
      return !w || !w->Visible();
    }, 15s)) << "the close button left the dialog open";
  }
}

}  // namespace
}  // namespace xreal
