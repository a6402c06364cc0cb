// The quote board's row menu on its watch-list tab, in traditional Chinese under a window manager:
// 自選產品管理 opens the watch-list chooser, once by the pointer (a right click on the list, a
// click on the item) and once by the keys (the menu key on the list, the arrows to the item,
// Return); each time the chooser shows with its category and chosen lists and Escape puts it
// away again.
#include <gtest/gtest.h>

#include <thread>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kWatchMenuCategoryListId = 4081;  // the chooser's category list
constexpr int kWatchMenuChosenListId = 4082;    // and its chosen list
const QString kWatchMenuItem = QString::fromUtf8("自選產品管理");

// The board's watch-list tab (its page spot), found by its name.
std::optional<FoundSpot> WatchMenuTab(const UiLayout& l) {
  return FindSpot(l, [](const UiWindow& w, const QJsonObject& s) {
    return w.Visible() && s["name"].toString().startsWith("page:") && s["text"].toString().startsWith(QString::fromUtf8("自選"));
  });
}

// The quote board's list: the largest shown grid of the main frame.
const UiWindow* WatchMenuBoard(const UiLayout& l) {
  const UiWindow* best = nullptr;
  for (const UiWindow& w : l.windows)
    if (w.Class() == "MFCGridCtrl" && w.Visible() && (!best || w.Rect().height() > best->Rect().height())) best = &w;
  return best;
}

class WatchListMenuXreal : public XrealTest {
 protected:
  static bool WatchMenuChooserUp(const UiLayout& l) {
    const UiWindow* chooser = DialogWith(l, kWatchMenuCategoryListId);
    return chooser && l.Control(chooser->Hwnd(), kWatchMenuChosenListId);
  }
};

TEST_F(WatchListMenuXreal, TheBoardsRowMenuOpensTheWatchListChooserByThePointerAndByTheKeys) {
  Term().SetStartLanguage(1);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return WatchMenuTab(now) && WatchMenuBoard(now); });
  ASSERT_TRUE(l) << "no quote board with a watch-list tab";
  std::optional<QPoint> at = SpotPoint(*WatchMenuTab(*l));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(WaitInputTaken());

  for (const bool byKeys : {false, true}) {
    SCOPED_TRACE(byKeys ? "by the keys" : "by the pointer");
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* board = WatchMenuBoard(*l);
    ASSERT_NE(board, nullptr);
    const std::optional<QPoint> list = Term().Centre(*board);
    ASSERT_TRUE(list);
    // The first row's name (a click on a price would open an order form).
    const QPoint row = *list - QPoint(board->Rect().width() / 2 - 30, board->Rect().height() / 2 - 30);
    if (byKeys) {
      // The list takes the keys by a click, then the menu key opens its menu.
      HumanClick(row);
      ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, board->Hwnd()); }, 20s))
          << "a click on the board did not give it the keys";
      X().Key("Menu");
      l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty() && now.buttons == 0; }, 15s);
      ASSERT_TRUE(l) << "the menu key opened no menu on the board";
      // Down to the item among the enabled ones, then Return.
      int downs = 0;
      bool found = false;
      for (const QJsonValue& v : l->popups.first().toObject()["items"].toArray()) {
        const QJsonObject item = v.toObject();
        if (!item["enabled"].toBool() || item["text"].toString().isEmpty()) continue;
        ++downs;
        if (item["text"].toString().startsWith(kWatchMenuItem)) {
          found = true;
          break;
        }
      }
      ASSERT_TRUE(found) << "the board's menu has no " << kWatchMenuItem.toStdString();
      for (int i = 0; i < downs; ++i) {
        X().Key("Down");
        std::this_thread::sleep_for(100ms);
      }
      X().Key("Return");
    } else {
      X().MoveTo(row);
      X().Click(row, 3);
      ASSERT_TRUE(ChooseFromPopup([](const QString& text) { return text.startsWith(kWatchMenuItem); }))
          << "the right click on the board showed no " << kWatchMenuItem.toStdString();
    }
    l = Term().WaitFor([](const UiLayout& now) { return WatchMenuChooserUp(now) && now.popups.isEmpty(); }, 20s);
    ASSERT_TRUE(l) << "the watch-list chooser did not open";
    const UiWindow* chooser = DialogWith(*l, kWatchMenuCategoryListId);
    ASSERT_TRUE(WaitUntil([&] { return OnScreen(chooser->Xid()); }, 20s)) << "the chooser is not on the screen";
    ASSERT_TRUE(WaitInputTaken());
    Term().Shot(byKeys ? "watch-list-chooser-by-keys" : "watch-list-chooser-by-pointer");
    const QString dialog = chooser->Hwnd();
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* focus = now.ByHwnd(now.focus);
      return focus && (focus->Hwnd() == dialog || TopLevelOf(now, focus->Hwnd()) == now.ByHwnd(dialog));
    }, 20s)) << "the chooser does not hold the keys";
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return !WatchMenuChooserUp(now); }, 20s))
        << "Escape left the chooser up";
  }
}

}  // namespace
}  // namespace xreal
