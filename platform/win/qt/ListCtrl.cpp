/*
 * Implements a Win32-style report list on top of a QTreeWidget whose top-level items are the rows.
 * CListCtrl methods look up their ListViewNative through L and work on the tree directly, without
 * list view messages. ListViewWidget catches painting and mouse events and hands them back to the
 * native window, which draws owner-drawn rows and sends NM_CLICK and NM_DBLCLK to the parent.
 * Column 0 of an item also holds the row's data under Qt::UserRole and its image index under the
 * role after it. Qt works in viewport coordinates and callers in client coordinates, so ToClient
 * and ToViewport stand between them.
 */
#include "platform/win/qt/ListCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

class ListViewNative;

// Handles only what Qt signals do not cover in the form needed here: whole-row drawing, and clicks
// with their position and modifiers.
class ListViewWidget : public QTreeWidget {
 public:
  ListViewWidget(NativeWindow* n, QWidget* parent) : QTreeWidget(parent), native_(n) { setMouseTracking(true); }

 protected:
  void drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  ListViewNative* N() const;
  // Becomes null when the native window is destroyed; the event handlers then fall back to plain
  // Qt behaviour.
  QPointer<NativeWindow> native_;
};

class ListViewNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CListCtrl; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    tree_ = new ListViewWidget(this, parentWidget);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    // The tree has one column from the start, although columns_ is still 0, so rows can be
    // inserted before any InsertColumn.
    tree_->setColumnCount(1);
    tree_->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
    // Keeps the last column at its set width, so the header's length is the sum of the column
    // widths.
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsMovable(false);
    tree_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) tree_->setFrameShape(QFrame::NoFrame);
    return tree_;
  }

  void FontChanged() override {
    if (auto f = vgdi::FontOf(font); f && tree_) tree_->setFont(f->Font());
  }

  QTreeWidget* Tree() const { return tree_; }
  // Counts the tree's initial column even before the first InsertColumn.
  int Columns() const { return std::max(1, columns_); }
  // Null for an index out of range; callers use this as their range check.
  QTreeWidgetItem* Row(int i) const { return i >= 0 && i < tree_->topLevelItemCount() ? tree_->topLevelItem(i) : nullptr; }
  bool OwnerDrawn() const { return (style & LVS_OWNERDRAWFIXED) != 0; }
  // Client coordinates of a viewport point, and back.
  QPoint ToClient(QPoint p) const { return p + tree_->viewport()->pos(); }
  // The viewport's position includes the frame and the header. With a header 20 pixels high and no
  // frame, client point (5, 20) is viewport point (5, 0).
  QPoint ToViewport(QPoint p) const { return p - tree_->viewport()->pos(); }

  // Adds a column at col, or at the end if col is larger than the count, and returns the place
  // used. Only texts are shifted; a row's image and data stay in column 0.
  int InsertColumn(int col, const QString& heading, int format, int width) {
    int count = columns_;
    if (col < 0) return -1;
    col = std::min(col, count);
    // The first inserted column takes over the tree's existing one, so no column is added and row
    // texts stay where they are.
    if (count > 0) {
      tree_->setColumnCount(count + 1);
      // Texts of later columns move one to the right.
      for (int r = 0; r < tree_->topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = tree_->topLevelItem(r);
        // Runs from the right so that no text is overwritten before it is copied. With 3 columns
        // and col 1, text 2 goes to 3, then 1 to 2, and column 1 is emptied.
        for (int c = count; c > col; --c) it->setText(c, it->text(c - 1));
        it->setText(col, QString());
      }
    }
    ++columns_;
    QTreeWidgetItem* header = tree_->headerItem();
    // Headings shift the same way, but columns_ already counts the new column here, hence the
    // start at columns_ - 1.
    for (int c = columns_ - 1; c > col; --c) header->setText(c, header->text(c - 1));
    header->setText(col, heading);
    Qt::Alignment align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    alignments_.insert(alignments_.begin() + col, align | Qt::AlignVCenter);
    // A negative width means that none was given and leaves the column's width alone.
    if (width >= 0) tree_->setColumnWidth(col, width);
    return col;
  }

  // Returns the row's real index, which callers must use from then on: a sort style replaces the
  // requested position. A negative index fails even in a sorted list.
  int InsertRow(int index, const QString& text, int image) {
    int count = tree_->topLevelItemCount();
    if (index < 0) return -1;
    index = std::min(index, count);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
      bool up = style & LVS_SORTASCENDING;
      index = 0;
      while (index < count) {
        int cmp = QString::compare(tree_->topLevelItem(index)->text(0), text, Qt::CaseInsensitive);
        // Stops at the first row that belongs after the new one, so equal texts keep their order
        // of insertion. Ascending, "b" added to "a", "B", "c" gets index 2. If both sort styles
        // are set, ascending wins.
        if (up ? cmp > 0 : cmp < 0) break;
        ++index;
      }
    }
    auto* it = new QTreeWidgetItem;
    it->setText(0, text);
    // The tree owns the item from here on.
    tree_->insertTopLevelItem(index, it);
    SetImage(it, image);
    ApplyAlignment(it);
    return index;
  }

  void ApplyAlignment(QTreeWidgetItem* it) {
    for (int c = 0; c < int(alignments_.size()); ++c) it->setTextAlignment(c, alignments_[std::size_t(c)]);
  }

  void SetImage(QTreeWidgetItem* it, int image) {
    // The index is kept beside the icon so that SetImageList can rebuild the icons from another
    // list. A negative index means no image.
    it->setData(0, Qt::UserRole + 1, image);
    QPixmap pm = image >= 0 ? ImageListPixmap(small_, image) : QPixmap();
    it->setIcon(0, pm.isNull() ? QIcon() : QIcon(pm));
  }

  void DrawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = UINT(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    QTreeWidgetItem* it = tree_->topLevelItem(index.row());
    if (it && it->isSelected()) dis.itemState |= ODS_SELECTED;
    if (it && tree_->currentItem() == it && tree_->hasFocus()) dis.itemState |= ODS_FOCUS;
    if (it) dis.itemData = ULONG_PTR(it->data(0, Qt::UserRole).toULongLong());
    // An owner-drawn row is one image across all columns, at least as wide as the viewport, and
    // moves left with the scroll bar. Scrolled by 30, with a viewport of 200 and columns totalling
    // 300, it starts at x = -30 and is 300 wide.
    int width = std::max(tree_->viewport()->width(), tree_->header()->length());
    QRect row(-tree_->horizontalScrollBar()->value(), option.rect.top(), width, option.rect.height());
    // Drawing code is given client coordinates, while the painter below stays in viewport
    // coordinates.
    QImage drawn = OwnerDrawItem(this, QRect(ToClient(row.topLeft()), row.size()), dis, background_);
    p->drawImage(row.topLeft(), drawn);
  }

  void NotifyClick(UINT code, QMouseEvent* e) {
    QPoint v = e->position().toPoint();
    NMITEMACTIVATE nm;
    QModelIndex idx = tree_->indexAt(v);
    // A click beside the rows is still reported, with item -1 and subitem 0.
    nm.iItem = idx.isValid() ? idx.row() : -1;
    nm.iSubItem = idx.isValid() ? idx.column() : 0;
    nm.ptAction = POINT{ToClient(v).x(), ToClient(v).y()};
    if (e->modifiers() & Qt::AltModifier) nm.uKeyFlags |= LVKF_ALT;
    if (e->modifiers() & Qt::ControlModifier) nm.uKeyFlags |= LVKF_CONTROL;
    if (e->modifiers() & Qt::ShiftModifier) nm.uKeyFlags |= LVKF_SHIFT;
    NotifyParent(&nm.hdr, code);
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
    return NativeWindow::DefProc(msg, wParam, lParam);
  }

  // A CImageList kept as an untyped pointer. It is not owned here, so it must stay alive while it
  // is set.
  void* small_ = nullptr;
  void* normal_ = nullptr;
  DWORD listExStyle = 0;
  // Fills owner-drawn rows; SetBkColor keeps it in step with the tree's palette, which colours the
  // rest.
  COLORREF background_ = GetSysColor(COLOR_WINDOW);
  COLORREF textColor_ = GetSysColor(COLOR_WINDOWTEXT);

 private:
  ListViewWidget* tree_ = nullptr;
  // The number of InsertColumn calls that succeeded. DeleteColumn does not lower it, as it only
  // hides a column.
  int columns_ = 0;
  // One entry for each inserted column, in column order; ApplyAlignment copies them to a row's
  // cells.
  std::vector<Qt::Alignment> alignments_;
};

// The cast holds because MakeWidget, the one place that creates this widget, passes a
// ListViewNative. The body stands here since that class must be complete for it.
ListViewNative* ListViewWidget::N() const { return static_cast<ListViewNative*>(native_.data()); }

void ListViewWidget::drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (N() && N()->OwnerDrawn()) N()->DrawRow(p, option, index);
  else QTreeWidget::drawRow(p, option, index);
}

void ListViewWidget::mouseReleaseEvent(QMouseEvent* e) {
  // Qt handles the event first, so a parent that reads the selection in its NM_CLICK handler sees
  // the result of the click.
  QTreeWidget::mouseReleaseEvent(e);
  if (N() && e->button() == Qt::LeftButton) N()->NotifyClick(NM_CLICK, e);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends a release after each of the two presses, so a double click yields NM_CLICK, NM_DBLCLK
  // and NM_CLICK again.
  QTreeWidget::mouseDoubleClickEvent(e);
  if (N() && e->button() == Qt::LeftButton) N()->NotifyClick(NM_DBLCLK, e);
}

ListViewNative* L(HWND h) { return NativeAs<ListViewNative>(h); }

}  // namespace

NativeWindow* MakeListViewNative() { return new ListViewNative; }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int col, const WCHAR* heading, int format, int width, int) {
  ListViewNative* n = L(m_hWnd);
  return n ? n->InsertColumn(col, ToQString(heading), format, width) : -1;
}

int CListCtrl::InsertColumn(int col, const LVCOLUMNW* column) {
  if (!column) return -1;
  // Fields not named in the mask are not read; they become an empty heading, left alignment and a
  // width of -1, which leaves the width alone.
  return InsertColumn(col, (column->mask & LVCF_TEXT) ? column->pszText : u"",
                      (column->mask & LVCF_FMT) ? column->fmt : LVCFMT_LEFT, (column->mask & LVCF_WIDTH) ? column->cx : -1);
}

BOOL CListCtrl::DeleteColumn(int col) {
  ListViewNative* n = L(m_hWnd);
  if (!n || col < 0 || col >= n->Tree()->columnCount()) return FALSE;
  // Hiding instead of removing keeps the indices of later columns: after column 1 is deleted,
  // column 2 is still addressed as 2.
  n->Tree()->setColumnHidden(col, true);
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int col, int cx) {
  ListViewNative* n = L(m_hWnd);
  if (!n || col < 0) return FALSE;
  // Negative values are treated as width 0.
  n->Tree()->setColumnWidth(col, std::max(cx, 0));
  return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const {
  ListViewNative* n = L(m_hWnd);
  return n ? n->Tree()->columnWidth(col) : 0;
}

int CListCtrl::InsertItem(int item, const WCHAR* text, int image) {
  ListViewNative* n = L(m_hWnd);
  return n ? n->InsertRow(item, ToQString(text), image) : -1;
}

int CListCtrl::InsertItem(const LVITEMW* item) {
  if (!item) return -1;
  int i = InsertItem(item->iItem, (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : u"",
                     (item->mask & LVIF_IMAGE) ? item->iImage : -1);
  // Data and state go to the returned index, not to iItem, because a sorted list may have put the
  // row elsewhere.
  if (i >= 0 && (item->mask & LVIF_PARAM)) SetItemData(i, DWORD_PTR(item->lParam));
  if (i >= 0 && (item->mask & LVIF_STATE)) SetItemState(i, item->state, item->stateMask);
  return i;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const WCHAR* text) {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  if (!it || subItem < 0 || subItem >= n->Tree()->columnCount()) return FALSE;
  // The row keeps its place even in a sorted list; only InsertRow looks for a sorted position.
  it->setText(subItem, ToQString(text));
  n->ApplyAlignment(it);
  return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  return it ? FromQString(it->text(subItem)) : CString();
}

int CListCtrl::GetItemText(int item, int subItem, WCHAR* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  CString s = GetItemText(item, subItem);
  // Cuts the text to leave room for the terminator: "Volume" in a buffer of 4 becomes "Vol", and 3
  // is returned.
  int len = std::min(size - 1, s.GetLength());
  std::copy(s.GetString(), s.GetString() + len, buffer);
  buffer[len] = 0;
  return len;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  if (!it) return FALSE;
  it->setData(0, Qt::UserRole, QVariant::fromValue(qulonglong(data)));
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  // A result of 0 can mean no such row, no data set, or stored data of 0.
  return it ? DWORD_PTR(it->data(0, Qt::UserRole).toULongLong()) : 0;
}

BOOL CListCtrl::DeleteItem(int item) {
  ListViewNative* n = L(m_hWnd);
  if (!n || !n->Row(item)) return FALSE;
  // takeTopLevelItem gives up ownership, so the item is deleted here. Later rows move up by one; a
  // loop that deletes several should run from the last to the first.
  delete n->Tree()->takeTopLevelItem(item);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  ListViewNative* n = L(m_hWnd);
  if (!n) return FALSE;
  n->Tree()->clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const {
  ListViewNative* n = L(m_hWnd);
  return n ? n->Tree()->topLevelItemCount() : 0;
}

// Looks at rows after start, so -1 begins at row 0 and passing the previous result continues the
// search. If both flags are given a row must satisfy both; with neither, the next row is returned.
int CListCtrl::GetNextItem(int start, UINT flags) const {
  ListViewNative* n = L(m_hWnd);
  if (!n) return -1;
  int count = n->Tree()->topLevelItemCount();
  for (int i = std::max(start + 1, 0); i < count; ++i) {
    QTreeWidgetItem* it = n->Tree()->topLevelItem(i);
    if ((flags & LVNI_SELECTED) && !it->isSelected()) continue;
    if ((flags & LVNI_FOCUSED) && n->Tree()->currentItem() != it) continue;
    return i;
  }
  return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  // A position is the row index plus one, which keeps row 0 apart from the null that means the
  // end.
  return i < 0 ? nullptr : reinterpret_cast<POSITION>(std::intptr_t(i + 1));
}

// Returns the row pos stands for and moves pos to the next selected one. With rows 0 and 3
// selected, pos runs 1, 4, null and the results are 0 and 3. As pos is only a row number, deleting
// rows during the walk makes it point at a different row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = int(reinterpret_cast<std::intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(std::intptr_t(next + 1));
  return i;
}

UINT CListCtrl::GetSelectedCount() const {
  ListViewNative* n = L(m_hWnd);
  return n ? UINT(n->Tree()->selectedItems().size()) : 0;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return FALSE;
  auto apply = [&](QTreeWidgetItem* it) {
    if (mask & LVIS_SELECTED) it->setSelected((state & LVIS_SELECTED) != 0);
    // The focus can be moved to a row but not taken away. NoUpdate is needed because
    // setCurrentItem would otherwise change the selection as well.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
      n->Tree()->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
  };
  // Item -1 stands for every row.
  if (item == -1) {
    for (int i = 0; i < n->Tree()->topLevelItemCount(); ++i) apply(n->Tree()->topLevelItem(i));
    return TRUE;
  }
  QTreeWidgetItem* it = n->Row(item);
  if (!it) return FALSE;
  apply(it);
  return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  if (!it) return 0;
  UINT s = (it->isSelected() ? LVIS_SELECTED : 0) | (n->Tree()->currentItem() == it ? LVIS_FOCUSED : 0);
  return s & mask;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL) {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  if (!it) return FALSE;
  n->Tree()->scrollToItem(it);
  return TRUE;
}

BOOL CListCtrl::SetBkColor(COLORREF color) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return FALSE;
  // Needed beside the palette because owner-drawn rows are filled from this value, not by Qt.
  n->background_ = color;
  QPalette pal = n->Tree()->palette();
  pal.setColor(QPalette::Base, vgdi::QColorOf(color));
  n->Tree()->setPalette(pal);
  return TRUE;
}

COLORREF CListCtrl::GetBkColor() const {
  ListViewNative* n = L(m_hWnd);
  return n ? n->background_ : 0;
}

// The text has no background of its own: a valid colour changes the whole list's, and CLR_INVALID
// leaves it as it is.
BOOL CListCtrl::SetTextBkColor(COLORREF color) { return color == CLR_INVALID ? TRUE : SetBkColor(color); }

BOOL CListCtrl::SetTextColor(COLORREF color) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return FALSE;
  n->textColor_ = color;
  QPalette pal = n->Tree()->palette();
  pal.setColor(QPalette::Text, vgdi::QColorOf(color));
  n->Tree()->setPalette(pal);
  return TRUE;
}

COLORREF CListCtrl::GetTextColor() const {
  ListViewNative* n = L(m_hWnd);
  return n ? n->textColor_ : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return nullptr;
  // A reference, so that the assignment below changes the native window's own pointer.
  void*& slot = which == LVSIL_SMALL ? n->small_ : n->normal_;
  auto* old = static_cast<CImageList*>(slot);
  slot = list;
  // Icons were made from the previous small list and have to be built again. SetImage reads
  // small_, so the new list must already be in place.
  if (which == LVSIL_SMALL) {
    for (int i = 0; i < n->Tree()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = n->Tree()->topLevelItem(i);
      n->SetImage(it, it->data(0, Qt::UserRole + 1).toInt());
    }
  }
  // Neither list is deleted here; the previous one goes back to the caller.
  return old;
}

CImageList* CListCtrl::GetImageList(int which) const {
  ListViewNative* n = L(m_hWnd);
  return n ? static_cast<CImageList*>(which == LVSIL_SMALL ? n->small_ : n->normal_) : nullptr;
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return 0;
  DWORD old = n->listExStyle;
  n->listExStyle = exStyle;
  return old;
}

DWORD CListCtrl::GetExtendedStyle() const {
  ListViewNative* n = L(m_hWnd);
  return n ? n->listExStyle : 0;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rc, UINT code) const {
  CRect r;
  if (!GetSubItemRect(item, 0, int(code), r)) return FALSE;
  ListViewNative* n = L(m_hWnd);
  // The bounds codes widen the cell of column 0 to the length of the header; other codes return
  // that cell alone. The native window exists here, since GetSubItemRect has succeeded.
  if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) r.right = r.left + n->Tree()->header()->length();
  *rc = r;
  return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int, CRect& rc) const {
  ListViewNative* n = L(m_hWnd);
  QTreeWidgetItem* it = n ? n->Row(item) : nullptr;
  if (!it || subItem < 0 || subItem >= n->Columns()) return FALSE;  // no such column
  // The item gives the vertical extent and the header the horizontal one. The section position
  // allows for scrolling: with widths 80 and 60 and a scroll of 30, column 1 starts at x = 50.
  QRect r = n->Tree()->visualItemRect(it);
  int x = n->Tree()->header()->sectionViewportPosition(subItem);
  r = QRect(QPoint(x, r.top()), QSize(n->Tree()->columnWidth(subItem), r.height()));
  r.moveTopLeft(n->ToClient(r.topLeft()));
  rc = CRect(ToRect(r));
  return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = pt;
  int i = HitTest(&info);
  if (flags) *flags = info.flags;
  return i;
}

// Takes a client point and fills in info. A hit in any cell is reported as LVHT_ONITEMLABEL; a
// miss gives item -1, subitem 0 and LVHT_NOWHERE.
int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  ListViewNative* n = L(m_hWnd);
  if (!n || !info) return -1;
  QModelIndex idx = n->Tree()->indexAt(n->ToViewport(QPoint(info->pt.x, info->pt.y)));
  info->iItem = idx.isValid() ? idx.row() : -1;
  info->iSubItem = idx.isValid() ? idx.column() : 0;
  info->flags = idx.isValid() ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  return info->iItem;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const { return HitTest(info); }

int CListCtrl::GetTopIndex() const {
  ListViewNative* n = L(m_hWnd);
  if (!n) return 0;
  // The top row is the one under a point just inside the viewport's corner; an empty list gives 0.
  QModelIndex idx = n->Tree()->indexAt(QPoint(1, 1));
  return idx.isValid() ? idx.row() : 0;
}

int CListCtrl::GetCountPerPage() const {
  ListViewNative* n = L(m_hWnd);
  if (!n || n->Tree()->topLevelItemCount() == 0) return 0;
  // Row 0 stands for all rows, as the tree uses uniform heights. Only whole rows count: a viewport
  // of 100 with rows of 18 gives 5.
  int h = n->Tree()->visualItemRect(n->Tree()->topLevelItem(0)).height();
  return h > 0 ? n->Tree()->viewport()->height() / h : 0;
}

BOOL CListCtrl::RedrawItems(int, int) {
  ListViewNative* n = L(m_hWnd);
  if (!n) return FALSE;
  // Schedules a repaint of the whole viewport, whatever range is passed.
  n->Tree()->viewport()->update();
  return TRUE;
}

// Tells OnChildNotify that no subclass drew the row.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) { ownDrawItem_ = false; }

BOOL CListCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_DRAWITEM) return CWnd::OnChildNotify(msg, wParam, lParam, result);
  // Assumes that an override will draw; the base DrawItem clears the flag, and the FALSE returned
  // then leaves the row to the parent. An override that draws must therefore not call the base.
  ownDrawItem_ = true;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return ownDrawItem_;
}
