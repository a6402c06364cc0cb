// The chart's own menu opens by the keyboard's menu keys on the chart: the Menu key and Shift+F10
// open it as a right click does; F10 alone or with another modifier, and other keys, do not.
#include <string>

#include "ChartTestKit.h"
#include "support/WndTestKit.h"

namespace {

class ChartMenuKeysTest : public ChartScreenTest {};

TEST_F(ChartMenuKeysTest, TheMenuKeysOpenTheChartsMenu) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool opens;
  } rows[] = {
      {"the Menu key", Qt::Key_Menu, {}, true},
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, true},
      {"F10", Qt::Key_F10, {}, false},
      {"Ctrl+Shift+F10", Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
      {"a letter", Qt::Key_M, {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    log.clear();
    screen.SetFocus();
    input::Key(screen.m_hWnd, row.key, row.mods);
    int menus = 0;
    for (const std::string& call : log) menus += call == "view ShowContextMenu";
    EXPECT_EQ(menus, row.opens ? 1 : 0);
  }
}

}  // namespace
