// TrackPopupMenu over QMenu: the menu model (platform/win/MenuModel.h) becomes a QMenu at track
// time, the owner hears WM_INITMENUPOPUP first and the choice comes back as an id or a posted
// WM_COMMAND. Every window that shows a context menu calls it; tests replace the chooser.
#pragma once

#include <functional>

#include "platform/win/MenuModel.h"
#include "platform/win/qt/OwnerDraw.h"

class QAction;
class QMenu;
class QPoint;

// Picks the entry of a tracked pop-up: it gets the QMenu built from the model and the screen
// point of the menu's top-left corner, and returns the chosen action, or null for none. The
// real one shows the menu (QMenu::exec); tests script the choice and inspect the menu.
using MenuChooser = std::function<QAction*(QMenu& menu, const QPoint& at)>;
// Replaces the chooser; an empty one restores the real chooser.
void SetMenuChooser(MenuChooser chooser);

// The command id an action of a tracked menu stands for; 0 for anything else.
UINT MenuActionId(const QAction* action);
// The action of command `id` in `menu` or its sub-menus; null when none.
QAction* FindMenuAction(QMenu& menu, UINT id);

// TrackPopupMenu, declared with the model (platform/win/MenuModel.h), is defined here.

// The pop-up of a menu bar's entry, tracked as TrackPopupMenu does (the choice posted to `owner`
// as WM_COMMAND). Left on the pop-up and Right on an entry that opens no sub-menu walk the bar as
// on the desktop: the pop-up closes and `*step` is -1 or +1 (the bar opens its neighbour's); 0 when
// it closed otherwise.
BOOL TrackMenuBarPopup(HMENU menu, int x, int y, HWND owner, int* step);
