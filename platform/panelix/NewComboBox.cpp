/*
 * Adds a clickable close mark to each row of a Qt combo box's popup list. AttachCloseMarks
 * installs one hook object that is both the list's item delegate, for drawing, and an event filter
 * on its viewport, for clicks. Both sides take the mark's place from CloseMarkRect, so the drawn
 * mark and the clickable area agree. A release on the mark runs through OnItemCloseMark to the
 * owner's callback; the row itself stays until DeleteOneItem is called.
 */
#include "platform/panelix/NewComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "platform/win/Paths.h"

namespace {

// QRect::right() is left + width - 1, hence the + 1: an item 200 wide at x 0 has right 199, and
// its mark covers x 182 to 199.
QRect CloseMarkRect(const QRect& item) {
  return QRect(item.right() - CNewComboBox::kCloseMarkWidth + 1, item.top(), CNewComboBox::kCloseMarkWidth, item.height());
}

// Paints each list item with its close mark and turns a click on the mark into the callback.
class CloseMarkHook : public QStyledItemDelegate {
 public:
  CloseMarkHook(CNewComboBox* owner, QComboBox* box) : QStyledItemDelegate(box->view()), owner_(owner), box_(box) {
    box->view()->setItemDelegate(this);
    // Mouse events of an item view arrive at its viewport, not at the view itself.
    box->view()->viewport()->installEventFilter(this);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QRect mark = CloseMarkRect(option.rect);
    QPixmap picture;
    // The path is read at each paint, so one set after attaching still takes effect.
    if (!owner_->m_strClosePng.IsEmpty())
      picture.load(QString::fromStdString(ResolvePath(owner_->m_strClosePng)));
    if (!picture.isNull()) {
      painter->drawPixmap(mark.center() - QPoint(picture.width() / 2, picture.height() / 2), picture);
    } else {
      painter->save();
      painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
      const QRect x = QRect(0, 0, 7, 7).translated(mark.center() - QPoint(3, 3));
      painter->drawLine(x.topLeft(), x.bottomRight());
      painter->drawLine(x.topRight(), x.bottomLeft());
      painter->restore();
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
      return QStyledItemDelegate::eventFilter(watched, e);
    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint p = me->position().toPoint();
    const QModelIndex index = box_->view()->indexAt(p);
    if (!index.isValid() || !CloseMarkRect(box_->view()->visualRect(index)).contains(p))
      return QStyledItemDelegate::eventFilter(watched, e);
    // The mark swallows the whole click, so the item is never chosen by it.
    if (e->type() == QEvent::MouseButtonRelease) owner_->OnItemCloseMark(index.row());
    return true;
  }

 private:
  CNewComboBox* owner_;
  QComboBox* box_;
};

}  // namespace

CNewComboBox::CNewComboBox() = default;
CNewComboBox::~CNewComboBox() = default;  // the hook belongs to the list and goes with it

void CNewComboBox::SetBmp(UINT bitmapId) { m_nBackgroundBitmap = bitmapId; }
void CNewComboBox::SetCustomArrowPng(const CString& path) { m_strArrowPng = path; }
void CNewComboBox::SetItemClosePng(const CString& path) { m_strClosePng = path; }
void CNewComboBox::SetDeleteItemCallback(DeleteItemCallback callback) { m_onDelete = std::move(callback); }

void CNewComboBox::DeleteOneItem(int index) {
  if (index >= 0 && index < GetCount()) DeleteString(UINT(index));
}

void CNewComboBox::AttachCloseMarks() {
  if (m_pHook) return;
  auto* box = qobject_cast<QComboBox*>(WidgetOfWindow(m_hWnd));
  // The hook stays null here, so a later call can still attach.
  if (!box) return;
  m_pHook = new CloseMarkHook(this, box);
}

void CNewComboBox::OnItemCloseMark(int index) {
  // Calling an empty std::function would throw.
  if (m_onDelete) m_onDelete(index);
}
