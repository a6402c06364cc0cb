// The account box's close marks: a click on an item's mark asks to delete that item and never
// selects it; a click elsewhere on the item selects it.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>

#include "LoginWindowKit.h"

namespace {

// Sends a left press and release straight to the list's viewport, aimed at the given row.
// visualRect answers in viewport coordinates, so the point serves as the event's local position
// and is mapped only for the global one.
void ClickInList(QComboBox* box, int row, bool onMark) {
  QAbstractItemView* view = box->view();
  const QRect item = view->visualRect(box->model()->index(row, 0));
  // Half a mark's width in from the right edge lands in the middle of the mark.
  const QPoint p = onMark ? QPoint(item.right() - CNewComboBox::kCloseMarkWidth / 2, item.center().y())
                          : QPoint(item.left() + 10, item.center().y());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's buttons argument holds what is still down after the event, hence none on release.
    QMouseEvent e(type, QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &e);
  }
}

}  // namespace

TEST_F(LoginWindowTest, TheCloseMarkAsksToDeleteWithoutSelecting) {
  WriteAccounts({{"61000011", 1, "a", 300}, {"61000022", 1, "b", 200}});
  boxAnswer = 2;  // No
  TestLoginDlg& d = Open();
  auto* box = qobject_cast<QComboBox*>(WidgetOfWindow(d.m_comboAccount.m_hWnd));
  ASSERT_NE(box, nullptr);
  d.ShowWindow(SW_SHOW);
  d.m_comboAccount.ShowDropDown(TRUE);
  // Row 1 is not the current item, so a click that wrongly selected would move GetCurSel off 0.
  ClickInList(box, 1, true);
  PumpMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(u"61000022"), -1);
  EXPECT_EQ(d.m_comboAccount.GetCurSel(), 0);
  // The answer was No, so both accounts stay.
  EXPECT_EQ(d.m_comboAccount.GetCount(), 2);
  d.m_comboAccount.ShowDropDown(FALSE);
}

TEST_F(LoginWindowTest, DeleteOneItemRemovesOnlyInRange) {
  TestLoginDlg& d = Open();
  d.m_comboAccount.AddString(u"a");
  d.m_comboAccount.AddString(u"b");
  // With two items only 0 and 1 are valid; 5 and -1 miss on either side.
  d.m_comboAccount.DeleteOneItem(5);
  d.m_comboAccount.DeleteOneItem(-1);
  EXPECT_EQ(d.m_comboAccount.GetCount(), 2);
  d.m_comboAccount.DeleteOneItem(0);
  EXPECT_EQ(Items(d.m_comboAccount), std::vector<CString>{u"b"});
}
