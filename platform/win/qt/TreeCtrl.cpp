/*
 * Implements the tree view on top of Qt's QTreeWidget. A CTreeCtrl method looks up the
 * TreeViewNative behind its window handle, checks the item handle against the tree and then works
 * on the QTreeWidgetItem itself, since a handle is simply that item's address. In the other
 * direction, mouse and key events of TreeWidget and Qt's currentItemChanged signal become
 * notifications to the parent. Values the caller attaches to an item, such as its data and image
 * indexes, sit in column 0 under Qt::UserRole and the roles after it.
 */
#include "platform/win/qt/TreeCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

class TreeViewNative;

class TreeWidget : public QTreeWidget {
 public:
  TreeWidget(NativeWindow* n, QWidget* parent) : QTreeWidget(parent), native_(n) { setMouseTracking(true); }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Defined after TreeViewNative, because the downcast needs the complete type. The cast holds
  // because MakeWidget passes its own TreeViewNative to the constructor.
  TreeViewNative* N() const;
  // The QPointer turns null once the native window is destroyed, so the event handlers test N()
  // before they use it.
  QPointer<NativeWindow> native_;
};

// An item of the tree: SortChildren orders items by their texts' characters, in one order in every
// interface language (the toolkit's own order follows its default locale's collation, which
// follows the interface language).
class TreeItem : public QTreeWidgetItem {
 public:
  bool operator<(const QTreeWidgetItem& other) const override { return text(0) < other.text(0); }
};

// Casts without any check, so a handle that comes from a caller must go through
// TreeViewNative::Item instead.
QTreeWidgetItem* I(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM H(QTreeWidgetItem* it) { return reinterpret_cast<HTREEITEM>(it); }

// The window behind a CTreeCtrl. Roles in use on column 0 of an item: UserRole the caller's value,
// +1 the image, +2 the selected image, +3 the bold flag, +4 the weight from SetItemLook. A new
// per-item value needs a role outside these.
class TreeViewNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CTreeCtrl; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    tree_ = new TreeWidget(this, parentWidget);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    // Top-level items get expand marks only with TVS_LINESATROOT plus buttons or lines: 0x0005
    // (buttons, lines at root) shows them, 0x0001 alone does not.
    tree_->setRootIsDecorated((style & TVS_LINESATROOT) && (style & (TVS_HASBUTTONS | TVS_HASLINES)));
    // GetVisibleCount relies on this: it takes the first row's height for that of the others.
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) tree_->setFrameShape(QFrame::NoFrame);
    // With guard as the context object, the connection ends when guard is destroyed, and the
    // lambda's captured this is not used after that.
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, &guard,
                     [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { SelectionMoved(now, before); });
    return tree_;
  }

  void FontChanged() override {
    // The font can be set before MakeWidget has run, while tree_ is still null.
    if (auto f = vgdi::FontOf(font); f && tree_) tree_->setFont(f->Font());
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Remembers what kind of input came last; SelectionMoved reports it if the current item then
    // changes.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) action_ = TVC_BYMOUSE;
    if (msg == WM_KEYDOWN) action_ = TVC_BYKEYBOARD;
    return NativeWindow::DefProc(msg, wParam, lParam);
  }

  // Runs inside Qt's currentItemChanged, so also during the setCurrentItem call in SelectItem.
  // Either item may be null, when there was no current item before or there is none now.
  void SelectionMoved(QTreeWidgetItem* now, QTreeWidgetItem* before) {
    NMTREEVIEWW nm;
    nm.action = action_;
    // The cause counts for one change only; without the reset, a later change made by the program
    // would be reported as the user's.
    action_ = TVC_UNKNOWN;
    Fill(nm.itemOld, before);
    Fill(nm.itemNew, now);
    NotifyParent(&nm.hdr, TVN_SELCHANGED);
  }

  void Fill(TVITEMW& item, QTreeWidgetItem* it) const {
    // The mask tells the parent which fields hold values: handle, param and state, but neither
    // text nor images. For a null item these stay zero.
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    item.hItem = H(it);
    item.lParam = it ? LPARAM(it->data(0, Qt::UserRole).toULongLong()) : 0;
    item.state = it && it->isSelected() ? TVIS_SELECTED : 0;
  }

  // NM_CLICK, NM_DBLCLK or NM_RETURN to the parent.
  void NotifyPlain(UINT code) {
    NMHDR hdr;
    NotifyParent(&hdr, code);
  }

  // The item of a handle, when it belongs to this tree.
  QTreeWidgetItem* Item(HTREEITEM h) const {
    // The handle may belong to an item already deleted, so the pointer is only compared until
    // Contains has found it in the tree. TVI_FIRST, TVI_LAST and TVI_SORT match no item and give
    // null as well.
    QTreeWidgetItem* it = I(h);
    if (!it || h == TVI_ROOT) return nullptr;
    return Contains(it) ? it : nullptr;
  }

  // Visits collapsed branches too, so checking one handle takes time in proportion to the size of
  // the tree.
  bool Contains(QTreeWidgetItem* it) const {
    for (QTreeWidgetItemIterator i(tree_); *i; ++i)
      if (*i == it) return true;
    return false;
  }

  void SetImage(QTreeWidgetItem* it, int image) {
    // The index is stored even when there is no picture for it, so that SetImageList can build the
    // icon again from another list.
    it->setData(0, Qt::UserRole + 1, image);
    QPixmap pm = image >= 0 ? ImageListPixmap(images_, image) : QPixmap();
    it->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
  }

  TreeWidget* tree_ = nullptr;
  // The CImageList given to SetImageList, or null. It is not owned: nothing here deletes it.
  void* images_ = nullptr;
  // A TVC_ value, the cause to report with the next selection change.
  UINT action_ = TVC_UNKNOWN;
};

TreeViewNative* TreeWidget::N() const { return static_cast<TreeViewNative*>(native_.data()); }

void TreeWidget::mouseReleaseEvent(QMouseEvent* e) {
  // Qt handles the release first, so the tree is up to date when the parent gets NM_CLICK or
  // NM_RCLICK.
  QTreeWidget::mouseReleaseEvent(e);
  if (N() && e->button() == Qt::LeftButton) N()->NotifyPlain(NM_CLICK);
  else if (N() && e->button() == Qt::RightButton) N()->NotifyPlain(NM_RCLICK);
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidget::mouseDoubleClickEvent(e);
  if (N() && e->button() == Qt::LeftButton) N()->NotifyPlain(NM_DBLCLK);
}

// Enter reaches the parent as NM_RETURN, as the tree view reports it.
void TreeWidget::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (N()) N()->NotifyPlain(NM_RETURN);
    // The key is not passed on to QTreeWidget, so Enter does not activate the item there as well.
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

// The methods below test the result for null and then return their failure value (FALSE, 0, null
// or CLR_INVALID).
TreeViewNative* TreeCtrlT(HWND h) { return NativeAs<TreeViewNative>(h); }

}  // namespace

// The way in for other files, as TreeViewNative itself is local to this one.
NativeWindow* MakeTreeViewNative() { return new TreeViewNative; }

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysTreeView32", nullptr, style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const WCHAR* text, HTREEITEM parent, HTREEITEM after) {
  // An image index of -1 leaves the item without an icon, see SetImage.
  return InsertItem(text, -1, -1, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const WCHAR* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return nullptr;
  QTreeWidgetItem* p = (parent && parent != TVI_ROOT) ? n->Item(parent) : nullptr;
  // A parent handle that is not in this tree fails here; otherwise the item would end up at the
  // top level.
  if (parent && parent != TVI_ROOT && !p) return nullptr;
  int count = p ? p->childCount() : n->tree_->topLevelItemCount();
  auto childAt = [&](int i) { return p ? p->child(i) : n->tree_->topLevelItem(i); };
  QString q = ToQString(text);
  // The default is the end. It also holds when `after` names an item that is not a child of this
  // parent.
  int at = count;
  if (after == TVI_FIRST) {
    at = 0;
  } else if (after == TVI_SORT) {
    // Passes the siblings that sort before the new text or equal it, ignoring case: "Beta" put
    // among "Alpha", "beta", "Delta" gets index 2, behind "beta". The place is right only if the
    // siblings already are in that order.
    at = 0;
    while (at < count && QString::compare(childAt(at)->text(0), q, Qt::CaseInsensitive) <= 0) ++at;
  } else if (after && after != TVI_LAST) {
    QTreeWidgetItem* a = n->Item(after);
    for (int i = 0; i < count; ++i)
      if (childAt(i) == a) at = i + 1;
  }
  // Must be a TreeItem and not a plain QTreeWidgetItem, or SortChildren would fall back on the
  // toolkit's own order.
  auto* it = new TreeItem;
  it->setText(0, q);
  // An item shows a check box only once it has a check state, so the state is set even though the
  // box starts empty.
  if (n->style & TVS_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  if (p) p->insertChild(at, it);
  else n->tree_->insertTopLevelItem(at, it);
  n->SetImage(it, image);
  it->setData(0, Qt::UserRole + 2, selectedImage);
  return H(it);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  // Stored as a 64-bit number, so that a pointer passed as data survives. Fill hands it to the
  // parent as lParam.
  it->setData(0, Qt::UserRole, QVariant::fromValue(qulonglong(data)));
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  return it ? DWORD_PTR(it->data(0, Qt::UserRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const WCHAR* text) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  it->setText(0, ToQString(text));
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  return it ? FromQString(it->text(0)) : CString();
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  n->SetImage(it, image);
  // Kept so that GetItemImage can return it; the icon comes from `image`.
  it->setData(0, Qt::UserRole + 2, selectedImage);
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  image = it->data(0, Qt::UserRole + 1).toInt();
  selectedImage = it->data(0, Qt::UserRole + 2).toInt();
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  // TVE_TOGGLE opens a closed item and closes an open one. TVE_COLLAPSE gives false here and
  // closes.
  bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
  it->setExpanded(open);
  return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM item) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return FALSE;
  // Null and TVI_ROOT mean the top level, whose items are children of Qt's invisible root item.
  QTreeWidgetItem* it = (item && item != TVI_ROOT) ? n->Item(item) : n->tree_->invisibleRootItem();
  if (!it) return FALSE;
  // Goes by TreeItem's operator<, which minds case: "Zebra" comes before "apple". TVI_SORT in
  // InsertItem ignores case, so the two orders can differ.
  it->sortChildren(0, Qt::AscendingOrder);
  return TRUE;
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return FALSE;
  // Tested before Item, which returns null for TVI_ROOT.
  if (item == TVI_ROOT) return DeleteAllItems();
  QTreeWidgetItem* it = n->Item(item);
  if (!it) return FALSE;
  // The destructor takes the item out of the tree and deletes its children with it, so the handles
  // of the whole branch are invalid afterwards.
  delete it;
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return FALSE;
  n->tree_->clear();
  return TRUE;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return FALSE;
  QTreeWidgetItem* it = item ? n->Item(item) : nullptr;
  // An unknown handle leaves the selection alone; only a null one clears it.
  if (item && !it) return FALSE;
  // Drops a cause left by a click or key that moved nothing, so this change is not reported as the
  // user's.
  n->action_ = TVC_UNKNOWN;
  // Qt signals only a real change: selecting the item that is already current sends no
  // TVN_SELCHANGED.
  n->tree_->setCurrentItem(it);
  // Qt keeps the current item and the selection apart, so having no current item does not by
  // itself clear the highlight.
  if (!it) n->tree_->clearSelection();
  return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return nullptr;
  // itemAt expects viewport coordinates: with the viewport at (1, 1), the point (10, 5) becomes
  // (9, 4).
  QPoint v = QPoint(pt.x, pt.y) - n->tree_->viewport()->pos();
  QTreeWidgetItem* it = n->tree_->itemAt(v);
  if (flags) {
    if (!it) *flags = TVHT_NOWHERE;
    else {
      // The rectangle starts after the indentation. With its left edge at 20, x = 12 is a hit on
      // the indent and x = 25 one on the label.
      QRect r = n->tree_->visualItemRect(it);
      *flags = v.x() < r.left() ? TVHT_ONITEMINDENT : TVHT_ONITEMLABEL;
    }
  }
  return H(it);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return nullptr;
  QTreeWidget* tree = n->tree_;
  // Stays null for no item, TVI_ROOT and unknown handles alike; TVGN_CHILD looks at `item` again
  // to tell them apart.
  QTreeWidgetItem* it = (item && item != TVI_ROOT) ? n->Item(item) : nullptr;
  switch (code) {
    case TVGN_ROOT:
      return H(tree->topLevelItem(0));
    case TVGN_CARET:
      return H(tree->currentItem());
    case TVGN_FIRSTVISIBLE:
      return H(tree->itemAt(QPoint(1, 1)));
    case TVGN_CHILD:
      if (!it) return (item == TVI_ROOT || !item) ? H(tree->topLevelItem(0)) : nullptr;
      return H(it->child(0));
    case TVGN_PARENT:
      return it ? H(it->parent()) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      if (!it) return nullptr;
      // parent() is null for a top-level item, whose siblings hang on the invisible root.
      QTreeWidgetItem* p = it->parent() ? it->parent() : tree->invisibleRootItem();
      int i = p->indexOfChild(it) + (code == TVGN_NEXT ? 1 : -1);
      // Past either end the answer is null: of three siblings, the one at index 2 has no next (3)
      // and the one at index 0 no previous (-1).
      return i >= 0 && i < p->childCount() ? H(p->child(i)) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
      return it ? H(tree->itemBelow(it)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
      return it ? H(tree->itemAbove(it)) : nullptr;
    default:
      return nullptr;
  }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  return it && it->childCount() > 0;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM item) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  return it && it->checkState(0) == Qt::Checked;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM item, BOOL check) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  it->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return 0;
  // Bold is read from its own flag and not from the font, because SetItemLook can also make the
  // text heavy.
  UINT s = (it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0) |
           (it->data(0, Qt::UserRole + 3).toBool() ? TVIS_BOLD : 0);
  // State image 2 is a ticked box and 1 an empty one, so a selected, ticked item gives 0x2002 when
  // nothing else is set.
  if (n->style & TVS_CHECKBOXES) s |= INDEXTOSTATEIMAGEMASK(it->checkState(0) == Qt::Checked ? 2 : 1);
  return s & mask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  // Only the states named in `mask` change; the others keep their value.
  if (mask & TVIS_SELECTED) it->setSelected((state & TVIS_SELECTED) != 0);
  if (mask & TVIS_EXPANDED) it->setExpanded((state & TVIS_EXPANDED) != 0);
  if (mask & TVIS_BOLD) {
    it->setData(0, Qt::UserRole + 3, (state & TVIS_BOLD) != 0);
    QFont f = it->font(0);
    const int weight = it->data(0, Qt::UserRole + 4).toInt();
    // Taking bold away brings back the weight from SetItemLook: after a weight of 600, bold on
    // draws 700 and bold off 600 again. Without such a weight it is 400.
    f.setWeight(QFont::Weight((state & TVIS_BOLD) ? 700 : weight > 0 ? weight : 400));
    it->setFont(0, f);
  }
  // The reverse of GetItemState: 0x2000 >> 12 is 2 and ticks the box, other numbers clear it.
  if (mask & TVIS_STATEIMAGEMASK) it->setCheckState(0, ((state & TVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it || !rc) return FALSE;
  QRect r = n->tree_->visualItemRect(it);
  // An item inside a collapsed branch has no rectangle; rc is then left as it was.
  if (r.isEmpty()) return FALSE;
  // The left edge moves first, because setWidth measures from it: x 40, width 100 in a viewport
  // 300 wide becomes x 0, width 300.
  if (!textOnly) r.setLeft(0), r.setWidth(n->tree_->viewport()->width());
  // Back from viewport to control coordinates, the opposite of the step in HitTest.
  r.translate(n->tree_->viewport()->pos());
  *rc = ToRect(r);
  return TRUE;
}

UINT CTreeCtrl::GetVisibleCount() const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n || !n->tree_->topLevelItem(0)) return 0;
  int h = n->tree_->visualItemRect(n->tree_->topLevelItem(0)).height();
  // Counts whole rows only: a height of 205 with rows of 20 gives 10. It is the room in the view,
  // not the number of items.
  return h > 0 ? UINT(n->tree_->viewport()->height() / h) : 0;
}

UINT CTreeCtrl::GetCount() const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return 0;
  UINT count = 0;
  // Counts items at every level, those in collapsed branches included.
  for (QTreeWidgetItemIterator i(n->tree_); *i; ++i) ++count;
  return count;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  n->tree_->scrollToItem(it);
  return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n || which != TVSIL_NORMAL) return nullptr;
  auto* old = static_cast<CImageList*>(n->images_);
  n->images_ = list;
  // Icons are copies made from the old list, so each item's is built again from its stored index.
  for (QTreeWidgetItemIterator i(n->tree_); *i; ++i) n->SetImage(*i, (*i)->data(0, Qt::UserRole + 1).toInt());
  return old;
}

int CTreeCtrl::SetItemHeight(SHORT height) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return 0;
  // Replaces the widget's whole style sheet, so any other rule for this tree has to go into the
  // same string.
  n->tree_->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
  return height;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF color) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return CLR_INVALID;
  QPalette pal = n->tree_->palette();
  COLORREF old = RGB(pal.color(QPalette::Base).red(), pal.color(QPalette::Base).green(), pal.color(QPalette::Base).blue());
  pal.setColor(QPalette::Base, vgdi::QColorOf(color));
  n->tree_->setPalette(pal);
  return old;
}

BOOL CTreeCtrl::SetItemLook(HTREEITEM item, COLORREF color, int weight) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return FALSE;
  // An empty value removes the item's own colour, and the palette's text colour applies again.
  // GetItemTextColor makes the same test.
  if (color == CLR_INVALID) it->setData(0, Qt::ForegroundRole, QVariant());
  else it->setForeground(0, QBrush(vgdi::QColorOf(color)));
  it->setData(0, Qt::UserRole + 4, weight);
  // Starts from the tree's font, so that weight 0 gives the tree's weight. The bold flag still
  // wins: 600 on a bold item draws 700, and the stored 600 returns when SetItemState takes bold
  // away.
  QFont f = n->tree_->font();
  const bool bold = it->data(0, Qt::UserRole + 3).toBool();
  f.setWeight(QFont::Weight(bold ? 700 : weight > 0 ? weight : f.weight()));
  it->setFont(0, f);
  return TRUE;
}

COLORREF CTreeCtrl::GetItemTextColor(HTREEITEM item) const {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  QTreeWidgetItem* it = n ? n->Item(item) : nullptr;
  if (!it) return CLR_INVALID;
  const QColor c = it->data(0, Qt::ForegroundRole).isValid() ? it->foreground(0).color()
                                                               : n->tree_->palette().color(QPalette::Text);
  return RGB(c.red(), c.green(), c.blue());
}

COLORREF CTreeCtrl::SetTextColor(COLORREF color) {
  TreeViewNative* n = TreeCtrlT(m_hWnd);
  if (!n) return CLR_INVALID;
  QPalette pal = n->tree_->palette();
  COLORREF old = RGB(pal.color(QPalette::Text).red(), pal.color(QPalette::Text).green(), pal.color(QPalette::Text).blue());
  pal.setColor(QPalette::Text, vgdi::QColorOf(color));
  n->tree_->setPalette(pal);
  return old;
}
