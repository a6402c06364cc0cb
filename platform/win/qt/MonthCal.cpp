/*
 * Hosts a QCalendarWidget as the window class SysMonthCal32 and answers the two date messages from
 * it. CMonthCalCtrl::Create names that class, so the class registry makes the window through
 * MakeMonthCalNative, and GetCurSel and SetCurSel then arrive in DefProc with a SYSTEMTIME pointer
 * in lParam.
 */
#include "platform/win/qt/MonthCal.h"

#include <QCalendarWidget>

#include "platform/win/qt/NativeWindow.h"

namespace {

class MonthCalNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CMonthCalCtrl; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    cal_ = new QCalendarWidget(parentWidget);
    cal_->setMouseTracking(true);
    cal_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return cal_;
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case MCM_GETCURSEL: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!st) return FALSE;
        QDate d = cal_->selectedDate();
        *st = SYSTEMTIME{};
        st->wYear = WORD(d.year()), st->wMonth = WORD(d.month()), st->wDay = WORD(d.day());
        // Qt numbers Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6, so Sunday becomes 7
        // % 7 = 0.
        st->wDayOfWeek = WORD(d.dayOfWeek() % 7);
        return TRUE;
      }
      case MCM_SETCURSEL: {
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // A null pointer gives an invalid QDate and so fails the same test as 30 February.
        QDate d = st ? QDate(st->wYear, st->wMonth, st->wDay) : QDate();
        if (!d.isValid()) return FALSE;
        cal_->setSelectedDate(d);
        return TRUE;
      }
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QCalendarWidget* cal_ = nullptr;
};

}  // namespace

NativeWindow* MakeMonthCalNative() { return new MonthCalNative; }

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysMonthCal32", nullptr, style, rect, parent, id);
}
