/*
 * Turns a menu model into a tree of QMenus, runs it and maps the picked action back to a command
 * id. Both public pop-up calls go through Track, which notifies the owner, has Fill and AddSubMenu
 * build the tree, runs the chooser or QMenu::exec, and then returns or posts the id. A Tracking
 * object on Track's stack is shared by reference with the key filters, owner-drawn entries and
 * sub-menu handlers, which report clicks and bar steps through it, so none of them may outlive the
 * call.
 */
#include "platform/win/qt/Menu.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

// Fill writes the id under this name and MenuActionId reads it. Separators and sub-menu entries do
// not get the property, so they read as 0.
constexpr char kCommandProperty[] = "vrm2MenuCommand";

MenuChooser g_chooser;
// True while a pop-up is tracked; a further Track call made meanwhile, such as from an owner's
// message handler, returns FALSE.
bool g_tracking = false;

// What one TrackPopupMenu call shares with the menus and entries it builds.
struct Tracking {
  HWND owner = nullptr;
  bool notify = true;
  QMenu* root = nullptr;
  QAction* clicked = nullptr;  // an owner-drawn entry the user clicked
  int* barStep = nullptr;      // a menu bar's pop-up: where Left or Right walked the bar
};

// In a menu bar's pop-up, Left on the pop-up itself and Right on an entry that opens no sub-menu
// walk the bar: the pop-up closes and the step (-1, +1) is told. Left in a sub-menu closes the
// sub-menu and Right on an entry with one opens it, as the toolkit does.
class MenuBarWalk : public QObject {
 public:
  MenuBarWalk(Tracking& tracking, QMenu* menu) : QObject(menu), tracking_(tracking), menu_(menu) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != menu_ || e->type() != QEvent::KeyPress || !tracking_.barStep) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    int step = 0;
    if (key == Qt::Key_Left && menu_ == tracking_.root) step = -1;
    const QAction* lit = menu_->activeAction();
    // Right also walks the bar when no entry is lit or when the lit sub-menu entry is disabled.
    if (key == Qt::Key_Right && !(lit && lit->menu() && lit->isEnabled())) step = 1;
    if (!step) return false;
    *tracking_.barStep = step;
    // Closes the whole chain from this menu up to the root, which has no parent and so ends the
    // loop. Closing only the innermost menu would leave the pop-up open.
    for (QWidget* m = menu_; m; m = qobject_cast<QMenu*>(m->parentWidget())) m->close();
    return true;
  }

 private:
  Tracking& tracking_;
  QMenu* menu_;
};

void WatchBarKeys(Tracking& tracking, QMenu* menu) {
  // The filter is a child of the menu and is deleted with it. Ordinary context menus have no
  // barStep and get no filter.
  if (tracking.barStep) menu->installEventFilter(new MenuBarWalk(tracking, menu));
}

QString QStringOf(const CString& text) {
  return QString::fromUtf16(text.GetString(), text.GetLength());
}

// An owner-drawn entry: sized by the owner's WM_MEASUREITEM, painted by its WM_DRAWITEM.
class OwnerDrawnEntry : public QWidget {
 public:
  // The owner is asked for the size once, at construction, so the size hints are ready before the
  // menu is laid out. Refilling a sub-menu builds new entries and so asks again.
  OwnerDrawnEntry(Tracking& tracking, QMenu* menu, QAction* action, HMENU hmenu, const MenuItem& item)
      : tracking_(tracking), menu_(menu), action_(action), hmenu_(hmenu), item_(item) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = item.id;
    mis.itemData = item.itemData;
    SendMessageW(tracking.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    size_ = QSize(int(mis.itemWidth), int(mis.itemHeight));
    // Mouse moves then arrive with no button held; this class does not handle them, so Qt passes
    // them on to its parent.
    setMouseTracking(true);
  }

  QSize sizeHint() const override { return size_; }
  QSize minimumSizeHint() const override { return size_; }

 protected:
  // The owner draws through a GDI device context, so the entry is drawn into a bitmap of the
  // widget's size, which is then copied to the widget.
  void paintEvent(QPaintEvent*) override {
    if (width() <= 0 || height() <= 0) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width(), height());
    // Pixels the owner leaves alone show the menu's background.
    if (QImage* image = vgdi::ImageOf(bitmap)) image->fill(palette().color(QPalette::Window));
    HGDIOBJ old = SelectObject(dc, bitmap);

    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = item_.id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = State();
    dis.hwndItem = reinterpret_cast<HWND>(hmenu_);
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, width(), height()};
    dis.itemData = item_.itemData;
    SendMessageW(tracking_.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));

    // The bitmap must be out of the device context before it is deleted, and it is deleted only
    // after its image has been painted.
    SelectObject(dc, old);
    DeleteDC(dc);
    if (QImage* image = vgdi::ImageOf(bitmap)) QPainter(this).drawImage(0, 0, *image);
    DeleteObject(bitmap);
  }
  // A click on the custom widget does not trigger the action by itself, so exec would return null.
  // The action is left in tracking_.clicked for Track, and hiding the menus up the parent chain
  // ends exec. Releases outside the entry, on disabled entries or on separators are ignored.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!rect().contains(e->position().toPoint()) || !action_->isEnabled() || (item_.flags & MF_SEPARATOR)) return;
    tracking_.clicked = action_;
    for (QWidget* w = menu_; w; w = w->parentWidget())
      if (auto* menu = qobject_cast<QMenu*>(w)) menu->hide();
  }
  // State() depends on the pointer, so entering and leaving must repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  // An entry is hot under the pointer or when the keyboard made it active. A checked entry under
  // the pointer gets ODS_CHECKED | ODS_SELECTED; a grayed one gets ODS_GRAYED without
  // ODS_SELECTED.
  UINT State() const {
    UINT state = 0;
    if (item_.flags & MF_GRAYED) state |= ODS_GRAYED;
    if (item_.flags & MF_DISABLED) state |= ODS_DISABLED;
    if (item_.flags & MF_CHECKED) state |= ODS_CHECKED;
    bool hot = underMouse() || menu_->activeAction() == action_;
    if (hot && !(item_.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))) state |= ODS_SELECTED;
    return state;
  }

  Tracking& tracking_;
  QMenu* menu_;
  QAction* action_;
  HMENU hmenu_;
  MenuItem item_;
  QSize size_;
};

// A null icon means the item has no bitmap for its current check state; Fill then falls back to a
// plain check mark.
QIcon CheckIcon(const MenuItem& item) {
  HBITMAP bitmap = (item.flags & MF_CHECKED) ? item.checkedBitmap : item.uncheckedBitmap;
  QImage* image = bitmap ? vgdi::ImageOf(bitmap) : nullptr;
  return image ? QIcon(QPixmap::fromImage(*image)) : QIcon();
}

void Fill(Tracking& tracking, QMenu* qmenu, HMENU hmenu);

// A sub-menu entry: built now, so a scripted choice can reach into it, and built again from
// the model after WM_INITMENUPOPUP when it is about to show.
void AddSubMenu(Tracking& tracking, QMenu* qmenu, const MenuItem& item, int pos) {
  auto* sub = new QMenu(qmenu);
  WatchBarKeys(tracking, sub);
  sub->setTitle(QStringOf(item.text));
  QAction* entry = qmenu->addMenu(sub);
  entry->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
  HMENU hsub = item.subMenu;
  Fill(tracking, sub, hsub);
  // The handle and position are captured by value because item refers into Fill's local copy,
  // which is gone by the time the menu shows.
  QObject::connect(sub, &QMenu::aboutToShow, sub, [&tracking, sub, hsub, pos] {
    if (tracking.notify)
      SendMessageW(tracking.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hsub), MAKELPARAM(WORD(pos), 0));
    Fill(tracking, sub, hsub);
  });
}

void Fill(Tracking& tracking, QMenu* qmenu, HMENU hmenu) {
  // Makes refilling possible: without it, each showing of a sub-menu would append the entries
  // again. A handle with no items to give leaves the menu empty.
  qmenu->clear();
  const std::vector<MenuItem>* items = GetMenuItems(hmenu);
  if (!items) return;
  const std::vector<MenuItem> entries = *items;  // owner messages may edit the model meanwhile
  for (std::size_t pos = 0; pos < entries.size(); ++pos) {
    const MenuItem& item = entries[pos];
    bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    // The order of these tests matters. An owner-drawn item with a sub-menu becomes an ordinary
    // sub-menu entry, while an owner-drawn separator is still painted by the owner but is disabled
    // and carries no id.
    if (item.flags & MF_POPUP) {
      AddSubMenu(tracking, qmenu, item, int(pos));
    } else if (item.flags & MF_OWNERDRAW) {
      auto* action = new QWidgetAction(qmenu);
      action->setDefaultWidget(new OwnerDrawnEntry(tracking, qmenu, action, hmenu, item));
      action->setEnabled(enabled && !(item.flags & MF_SEPARATOR));
      if (!(item.flags & MF_SEPARATOR)) action->setProperty(kCommandProperty, item.id);
      qmenu->addAction(action);
    } else if (item.flags & MF_SEPARATOR) {
      qmenu->addSeparator();
    } else {
      // Qt shows what follows a tab in the shortcut column and takes "&" as the mnemonic.
      QAction* action = qmenu->addAction(QStringOf(item.text));
      action->setProperty(kCommandProperty, item.id);
      action->setEnabled(enabled);
      QIcon icon = CheckIcon(item);
      if (!icon.isNull()) {
        action->setIcon(icon);
      } else if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
    }
  }
}

// Climbs from the action through its menu and the parent menus. Track uses it to refuse an action
// that a chooser took from some other menu.
bool BelongsTo(const QAction* action, const QMenu* root) {
  for (const QObject* o = action; o; o = o->parent())
    if (o == root) return true;
  return false;
}

}  // namespace

void SetMenuChooser(MenuChooser chooser) { g_chooser = std::move(chooser); }

UINT MenuActionId(const QAction* action) {
  if (!action) return 0;
  QVariant id = action->property(kCommandProperty);
  return id.isValid() ? id.toUInt() : 0;
}

// Searches depth first. An entry with a sub-menu is searched but does not match itself, and id 0
// finds nothing. Disabled actions are found too; Track drops those later.
QAction* FindMenuAction(QMenu& menu, UINT id) {
  for (QAction* action : menu.actions()) {
    if (QMenu* sub = action->menu()) {
      if (QAction* found = FindMenuAction(*sub, id)) return found;
    } else if (id != 0 && MenuActionId(action) == id) {
      return action;
    }
  }
  return nullptr;
}

namespace {

// With TPM_RETURNCMD the result is the chosen id, or 0 for none. Otherwise it is TRUE even when
// nothing was chosen, and FALSE means tracking did not start.
BOOL Track(HMENU menu, UINT flags, int x, int y, HWND owner, int* barStep) {
  if (barStep) *barStep = 0;
  if (!IsMenu(menu) || !IsWindow(owner) || g_tracking) return FALSE;
  g_tracking = true;
  // Clears the flag on every way out of the function, including an exception.
  struct Reset {
    ~Reset() { g_tracking = false; }
  } reset;

  Tracking tracking;
  tracking.owner = owner;
  tracking.notify = !(flags & TPM_NONOTIFY);
  tracking.barStep = barStep;
  if (tracking.notify) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));

  UINT id = 0;
  if (GetMenuItemCount(menu) > 0) {  // the handler may have destroyed or emptied it
    // Declared after tracking and so destroyed before it, while the references held by its
    // children are still valid.
    QMenu root;
    tracking.root = &root;
    WatchBarKeys(tracking, &root);
    Fill(tracking, &root, menu);
    // x is the left edge, right edge or centre of the menu, depending on the flags. With x 500 and
    // a width of 120, the menu starts at 500, 380 or 440. The width is known only after Fill.
    QPoint at(x, y);
    if (flags & TPM_RIGHTALIGN)
      at.rx() -= root.sizeHint().width();
    else if (flags & TPM_CENTERALIGN)
      at.rx() -= root.sizeHint().width() / 2;
    QAction* chosen = g_chooser ? g_chooser(root, at) : root.exec(at);
    if (!chosen) chosen = tracking.clicked;
    if (chosen && chosen->isEnabled() && BelongsTo(chosen, &root)) id = MenuActionId(chosen);
  }
  if (flags & TPM_RETURNCMD) return BOOL(id);
  // Posted rather than sent, so the command is handled after tracking has ended and its handler
  // can open another menu. Only the low 16 bits of the id travel in the message.
  if (id) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
  return TRUE;
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return Track(menu, flags, x, y, owner, nullptr);
}

BOOL TrackMenuBarPopup(HMENU menu, int x, int y, HWND owner, int* step) {
  // Without TPM_RETURNCMD and TPM_NONOTIFY, the choice is posted and the owner gets
  // WM_INITMENUPOPUP.
  return Track(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, x, y, owner, step);
}

BOOL CMenu::SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
  return ::SetMenuItemBitmaps(m_hMenu, pos, flags, unchecked ? unchecked->m_hObject : nullptr,
                              checked ? checked->m_hObject : nullptr);
}
