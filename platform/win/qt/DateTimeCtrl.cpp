/*
 * Presents a date or time picker as a Qt date-time edit and answers the picker's window messages
 * from it. MakeWidget builds the edit and keeps it in edit_, which the get, set and format
 * messages use, so it has to run before them.
 */
#include "platform/win/qt/DateTimeCtrl.h"

#include <QDateTimeEdit>

#include "platform/win/qt/ControlWidget.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

class DateTimeNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CDateTimeCtrl; }
  // DTS_TIMEFORMAT (0x0009) shares a bit with DTS_UPDOWN (0x0001), so the whole mask is compared;
  // a date picker with only DTS_UPDOWN gives 1, not 9.
  bool TimeOnly() const { return (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    edit_ = new ControlWidget<QDateTimeEdit>(this, parentWidget);
    // The short formats of the program's locale: 2024/3/5 and 9:05:00.
    edit_->setDisplayFormat(TimeOnly() ? QStringLiteral("H:mm:ss") : QStringLiteral("yyyy/M/d"));
    edit_->setCalendarPopup(!TimeOnly() && !(style & DTS_UPDOWN));
    edit_->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    return edit_;
  }

  void FontChanged() override {
    // The font can be set while edit_ is still null, before MakeWidget.
    if (auto f = vgdi::FontOf(font); f && edit_) edit_->setFont(f->Font());
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case DTM_GETSYSTEMTIME: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!st) return GDT_ERROR;
        QDateTime t = edit_->dateTime();
        *st = SYSTEMTIME{};
        st->wYear = WORD(t.date().year()), st->wMonth = WORD(t.date().month()), st->wDay = WORD(t.date().day());
        // Qt counts Monday as 1 to Sunday as 7, SYSTEMTIME counts Sunday as 0; the remainder turns
        // 7 into 0 and keeps the rest.
        st->wDayOfWeek = WORD(t.date().dayOfWeek() % 7);
        st->wHour = WORD(t.time().hour()), st->wMinute = WORD(t.time().minute()), st->wSecond = WORD(t.time().second());
        return GDT_VALID;
      }
      case DTM_SETSYSTEMTIME: {
        auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (wParam != GDT_VALID || !st) return FALSE;
        QDate d(st->wYear, st->wMonth, st->wDay);
        QTime t(st->wHour, st->wMinute, st->wSecond);
        // An impossible date such as 30 February is refused and the shown value stays.
        if (!d.isValid() || !t.isValid()) return FALSE;
        edit_->setDateTime(QDateTime(d, t));
        return TRUE;
      }
      case DTM_SETFORMATW:
        // Qt writes the AM/PM mark as AP where the picker's formats use tt, so "hh:mm tt" becomes
        // "hh:mm AP".
        if (lParam) edit_->setDisplayFormat(ToQString(reinterpret_cast<const WCHAR*>(lParam)).replace(QStringLiteral("tt"), QStringLiteral("AP")));
        return TRUE;
      default:
        return NativeWindow::DefProc(msg, wParam, lParam);
    }
  }

 private:
  QDateTimeEdit* edit_ = nullptr;
};

}  // namespace

NativeWindow* MakeDateTimeNative() { return new DateTimeNative; }

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"SysDateTimePick32", nullptr, style, rect, parent, id);
}
