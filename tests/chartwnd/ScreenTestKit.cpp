/*
 * Answers pop-up menus in tests without a user. While a ScriptedMenus lives, its chooser copies
 * each menu into plain entries, stores the copy, asks the pick function for a command id and maps
 * that id back to the menu's action.
 */
#include "ScreenTestKit.h"

#include <QAction>
#include <QMenu>

#include "platform/win/qt/Menu.h"
#include "support/GuiApp.h"
#include "support/WndTestKit.h"

void EnsureTestApp() { EnsureGuiApp(); }

void MovePointer(HWND h, int x, int y) { input::Move(h, x, y); }

namespace {

std::vector<MenuEntry> Snapshot(QMenu& menu) {
  std::vector<MenuEntry> out;
  for (QAction* action : menu.actions()) {
    MenuEntry e;
    e.separator = action->isSeparator();
    e.enabled = action->isEnabled();
    e.text = CString(action->text().toStdU16String());
    if (QMenu* sub = action->menu()) {
      e.text = CString(sub->title().toStdU16String());
      e.children = Snapshot(*sub);
    } else if (!e.separator) {
      e.id = MenuActionId(action);
      e.checked = action->isChecked();
      e.picture = !action->icon().isNull();
    }
    out.push_back(std::move(e));
  }
  return out;
}

const MenuEntry* FindIn(const std::vector<MenuEntry>& entries, UINT id) {
  for (const MenuEntry& e : entries) {
    // Separators and sub-menu entries all have id 0, so 0 must never match.
    if (e.id == id && id != 0) return &e;
    if (const MenuEntry* found = FindIn(e.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<UINT> TrackedMenu::Ids() const {
  std::vector<UINT> out;
  for (const MenuEntry& e : entries) out.push_back(e.id);
  return out;
}

const MenuEntry* TrackedMenu::Find(UINT id) const { return FindIn(entries, id); }

ScriptedMenus::ScriptedMenus(std::function<UINT(const TrackedMenu&)> pick) : pick_(std::move(pick)) {
  // The chooser holds this, so the object must stay at its address until the destructor removes
  // the chooser.
  SetMenuChooser([this](QMenu& menu, const QPoint& at) -> QAction* {
    TrackedMenu tracked;
    tracked.entries = Snapshot(menu);
    tracked.at = POINT{at.x(), at.y()};
    menus.push_back(tracked);
    // Without a pick function the menu is still recorded, and nothing is chosen.
    const UINT id = pick_ ? pick_(tracked) : 0;
    return id ? FindMenuAction(menu, id) : nullptr;
  });
}

ScriptedMenus::~ScriptedMenus() { SetMenuChooser(nullptr); }
