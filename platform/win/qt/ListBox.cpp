/*
 * Implements a Win32-style list box on top of a QListWidget. CListBox methods send LB_ messages,
 * which ListBoxNative::DefProc carries out on the widget, so texts, item data and selection live
 * in the widget alone. In the other direction, the widget's selection and double-click signals
 * become LBN_ notifications when the style has LBS_NOTIFY. With an owner-draw style,
 * OwnerDrawDelegate passes each row to DrawRow, which has it drawn through OwnerDrawItem and
 * paints the resulting image.
 */
#include "platform/win/qt/ListBox.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

class ListBoxNative;

// Owner-drawn rows: the parent draws each row through WM_DRAWITEM.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(ListBoxNative* n, QObject* parent) : QStyledItemDelegate(parent), native_(n) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Takes the row height from the native window, so LB_SETITEMHEIGHT has to force a new layout
  // before a change shows.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;

 private:
  // Not owned; it must outlive the painting done through this delegate.
  ListBoxNative* native_;
};

class ListBoxNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CListBox; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    list_ = new QListWidget(parentWidget);
    list_->setMouseTracking(true);
    // Qt takes one item's size for all of them, so rows share a height even with
    // LBS_OWNERDRAWVARIABLE.
    list_->setUniformItemSizes(true);
    // Both multiple-selection styles map to the same Qt mode. The style is read here once, when
    // the widget is made.
    list_->setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? QAbstractItemView::ExtendedSelection
                                                                         : QAbstractItemView::SingleSelection);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE)) list_->setFrameShape(QFrame::NoFrame);
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) list_->setItemDelegate(new OwnerDrawDelegate(this, list_));
    // After the selection moved (the current row changes first): a parent that reads the
    // selection in its LBN_SELCHANGE handler sees the new one.
    QObject::connect(list_, &QListWidget::itemSelectionChanged, &guard, [this] {
      // The flag is set while DefProc changes the list, so the parent hears of user choices only.
      if (!programmatic_ && (style & LBS_NOTIFY)) NotifyCommand(LBN_SELCHANGE);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, &guard, [this](QListWidgetItem*) {
      if (style & LBS_NOTIFY) NotifyCommand(LBN_DBLCLK);
    });
    return list_;
  }

  void FontChanged() override {
    // Without a font object the widget keeps the font it has.
    if (auto f = vgdi::FontOf(font); f && list_) list_->setFont(f->Font());
  }

  // 16 pixels apply until LB_SETITEMHEIGHT stores a positive height.
  int ItemHeight() const { return itemHeight_ > 0 ? itemHeight_ : 16; }

  void DrawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = UINT(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    if (option.state & QStyle::State_Selected) dis.itemState |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) dis.itemState |= ODS_FOCUS;
    dis.itemData = ULONG_PTR(index.data(Qt::UserRole).toULongLong());
    // The option's rectangle is in viewport coordinates, while the drawing code gets coordinates
    // of the whole widget. With a one-pixel frame a row at (0, 32) becomes (1, 33). The image is
    // then painted at the untranslated position, because the painter works in the viewport.
    QRect row = option.rect.translated(list_->viewport()->pos());
    p->drawImage(option.rect.topLeft(), OwnerDrawItem(this, row, dis, GetSysColor(COLOR_WINDOW)));
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    int count = list_ ? list_->count() : 0;
    // The signed conversion brings back a -1 that was sent as an unsigned WPARAM.
    int index = int(INT_PTR(wParam));
    // Converted only where a case calls it, because for other messages lParam is a number or a
    // pointer to something else.
    auto str = [&] { return ToQString(reinterpret_cast<const WCHAR*>(lParam)); };
    // Silences LBN_SELCHANGE until the enclosing case ends, whichever return is taken. It clears
    // the flag rather than restoring it, so two of these must not be nested.
    struct Quiet {
      bool& flag;
      explicit Quiet(bool& f) : flag(f) { flag = true; }
      ~Quiet() { flag = false; }
    };
    switch (msg) {
      case LB_ADDSTRING: {
        Quiet q(programmatic_);
        int at = count;
        if (style & LBS_SORT) {
          at = 0;
          while (at < count && QString::compare(list_->item(at)->text(), str(), Qt::CaseInsensitive) <= 0) ++at;
        }
        // With LBS_SORT the scan passes equal texts, so a new one lands after them: adding "b" to
        // "a", "B", "c" gives index 2.
        list_->insertItem(at, str());
        return at;
      }
      case LB_INSERTSTRING: {
        Quiet q(programmatic_);
        // -1 appends. LBS_SORT is not applied here, so the caller's position stands.
        if (index == -1) index = count;
        if (index < 0 || index > count) return LB_ERR;
        list_->insertItem(index, str());
        return index;
      }
      case LB_DELETESTRING: {
        Quiet q(programmatic_);
        if (index < 0 || index >= count) return LB_ERR;
        // takeItem hands ownership to the caller, so the item must be deleted here. The count is
        // then read afresh, as the local one still includes it.
        delete list_->takeItem(index);
        return list_->count();
      }
      case LB_RESETCONTENT: {
        Quiet q(programmatic_);
        list_->clear();
        return 0;
      }
      case LB_GETCOUNT:
        return count;
      case LB_GETCURSEL:
        // Qt keeps the current row apart from the selection; a current row that is not selected
        // counts as no selection.
        return list_->currentRow() < 0 || !list_->currentItem()->isSelected() ? LB_ERR : list_->currentRow();
      case LB_SETCURSEL: {
        Quiet q(programmatic_);
        // Any index out of range clears the selection, but only -1 reports success.
        if (index < 0 || index >= count) {
          list_->setCurrentRow(-1);
          list_->clearSelection();
          return index == -1 ? 0 : LB_ERR;
        }
        list_->setCurrentRow(index);
        return index;
      }
      case LB_GETTEXT: {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        CString s = FromQString(list_->item(index)->text());
        // Copies the terminator too and knows no buffer size, so the caller must provide
        // LB_GETTEXTLEN + 1 characters.
        std::copy(s.GetString(), s.GetString() + s.GetLength() + 1, reinterpret_cast<WCHAR*>(lParam));
        return s.GetLength();
      }
      case LB_GETTEXTLEN:
        return index < 0 || index >= count ? LB_ERR : list_->item(index)->text().size();
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        for (int k = 0; k < count; ++k) {
          // Starts after the given index and wraps round, testing that index last: with 5 rows and
          // index 2 the order is 3, 4, 0, 1, 2. Index -1 starts at row 0. An empty list never gets
          // here, so there is no division by zero.
          int i = (std::max(index, -1) + 1 + k) % count;
          QString t = list_->item(i)->text();
          if (msg == LB_FINDSTRINGEXACT ? QString::compare(t, str(), Qt::CaseInsensitive) == 0
                                        : t.startsWith(str(), Qt::CaseInsensitive))
            return i;
        }
        return LB_ERR;
      case LB_GETITEMDATA:
        return index < 0 || index >= count ? LB_ERR : LRESULT(list_->item(index)->data(Qt::UserRole).toULongLong());
      case LB_SETITEMDATA:
        if (index < 0 || index >= count) return LB_ERR;
        list_->item(index)->setData(Qt::UserRole, QVariant::fromValue(qulonglong(lParam)));
        return 0;
      case LB_SETITEMHEIGHT:
        itemHeight_ = int(LOWORD(std::uintptr_t(lParam)));
        // Makes the view ask sizeHint again, so the new height takes effect.
        list_->doItemsLayout();
        return 0;
      case LB_GETITEMHEIGHT:
        return ItemHeight();
      case LB_GETITEMRECT: {
        if (index < 0 || index >= count || !lParam) return LB_ERR;
        QRect r = list_->visualItemRect(list_->item(index)).translated(list_->viewport()->pos());
        *reinterpret_cast<RECT*>(lParam) = ToRect(r);
        return 0;
      }
      case LB_GETTOPINDEX: {
        QListWidgetItem* top = list_->itemAt(QPoint(1, 1));
        return top ? list_->row(top) : 0;
      }
      case LB_SETTOPINDEX:
        if (index < 0 || index >= count) return LB_ERR;
        list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
        return 0;
      case WM_GETDLGCODE:
        // Asks the dialog to leave arrow keys and characters to the list instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFOCUS:
        if (style & LBS_NOTIFY) NotifyCommand(LBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        if (style & LBS_NOTIFY) NotifyCommand(LBN_KILLFOCUS);
        return 0;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QListWidget* list_ = nullptr;
  bool programmatic_ = false;
  // Zero means that no height has been set.
  int itemHeight_ = 0;
};

void OwnerDrawDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  native_->DrawRow(p, option, index);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), native_->ItemHeight());
}

}  // namespace

NativeWindow* MakeListBoxNative() { return new ListBoxNative; }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"ListBox", nullptr, style, rect, parent, id);
}

// Asks for the length first to size the buffer: "Buy" has length 3 and needs 4 characters for
// LB_GETTEXT, after which the terminator is cut off again. A bad index empties text and returns
// LB_ERR.
int CListBox::GetText(int index, CString& text) const {
  int len = GetTextLen(index);
  if (len < 0) {
    text.Empty();
    return LB_ERR;
  }
  std::u16string buf(std::size_t(len) + 1, u'\0');
  SendMessage(LB_GETTEXT, WPARAM(index), LPARAM(buf.data()));
  buf.resize(std::size_t(len));
  text = CString(std::move(buf));
  return len;
}

// Reaching this base version means that no subclass drew the row; OnChildNotify reads the flag to
// learn that.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) { ownDrawItem_ = false; }

BOOL CListBox::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_DRAWITEM) return CWnd::OnChildNotify(msg, wParam, lParam, result);
  // Set before the call so that an override which does not call the base leaves it true, and the
  // message counts as handled. When the base clears it, FALSE lets the parent draw the row.
  ownDrawItem_ = true;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  return ownDrawItem_;
}
