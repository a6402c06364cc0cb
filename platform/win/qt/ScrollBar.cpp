/*
 * Implements the scroll bar control on a QScrollBar, with the program and not the widget deciding
 * the position. User actions become WM_VSCROLL or WM_HSCROLL messages to the parent, and the thumb
 * is set back to the stored position unless the parent changes it. The SCROLLINFO in
 * ScrollBarNative is the master copy, which ScrollInfoChanged pushes into the Qt bar.
 */
#include "platform/win/qt/ScrollBar.h"

#include <QScrollBar>

#include "platform/win/qt/ControlWidget.h"

namespace {

class ScrollBarNative : public NativeWindow {
 public:
  bool IsQtControl() const override { return true; }
  CWnd* MakeWrapper() override { return new CScrollBar; }
  bool Vertical() const { return style & SBS_VERT; }

  QWidget* MakeWidget(QWidget* parentWidget, Qt::WindowFlags) override {
    bar_ = new ControlWidget<QScrollBar>(this, Vertical() ? Qt::Vertical : Qt::Horizontal, parentWidget);
    // Without tracking, the bar's value stays put during a drag, while sliderMoved still reports
    // each thumb position.
    bar_->setTracking(false);
    info_.nMax = 100;
    ScrollInfoChanged(SB_CTL);
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, &guard, [this](int action) { OnAction(action); });
    QObject::connect(bar_, &QAbstractSlider::sliderMoved, &guard, [this](int pos) {
      // Stored before the message goes out, so a parent that asks for the scroll info while
      // handling it reads the full position.
      info_.nTrackPos = pos;
      Notify(SB_THUMBTRACK, pos);
    });
    QObject::connect(bar_, &QAbstractSlider::sliderReleased, &guard, [this] {
      // The parent may destroy this control while handling a message, so the handle is copied and
      // checked before members are used again. The last step puts the thumb back at nPos if the
      // parent did not accept the drag.
      HWND self = hwnd;
      Notify(SB_THUMBPOSITION, info_.nTrackPos);
      if (IsWindow(self)) Notify(SB_ENDSCROLL, 0);
      if (IsWindow(self)) ScrollInfoChanged(SB_CTL);
    });
    return bar_;
  }

  SCROLLINFO* ScrollInfo(int bar) override { return bar == SB_CTL ? &info_ : NativeWindow::ScrollInfo(bar); }

  void ScrollInfoChanged(int bar) override {
    if (bar != SB_CTL || !bar_) return;
    // The last position still shows a full page: range 0 to 100 with page 10 ends at 91. A page
    // larger than the range gives nMin.
    int maxPos = std::max(info_.nMin, info_.nMax - std::max(int(info_.nPage) - 1, 0));
    bar_->setRange(info_.nMin, maxPos);
    bar_->setPageStep(std::max<int>(int(info_.nPage), 1));
    // During a drag the thumb is left under the mouse; the position is applied on release.
    if (!bar_->isSliderDown()) bar_->setValue(info_.nPos), bar_->setSliderPosition(info_.nPos);
    info_.nTrackPos = info_.nPos;
  }

  // Qt emits actionTriggered after moving the slider position but before changing the value, so
  // resetting the position here cancels the bar's own step. This must come before Notify, or it
  // would undo the position the parent sets in answer.
  void OnAction(int action) {
    int code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      default:
        if (!bar_->isSliderDown()) bar_->setSliderPosition(info_.nPos);
        return;  // thumb moves arrive through sliderMoved
    }
    // The bar moves only when the program sets the position in answer.
    bar_->setSliderPosition(info_.nPos);
    Notify(code, 0);
  }

  // The position travels in 16 bits, so 70000 arrives as 4464; nTrackPos keeps the full number.
  void Notify(int code, int pos) {
    if (parent)
      SendMessageW(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), LPARAM(hwnd));
  }

  LRESULT DefProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Ends a press on an arrow or the trough. A thumb drag is excluded because sliderReleased
    // sends its own SB_ENDSCROLL.
    if (msg == WM_LBUTTONUP && bar_ && !bar_->isSliderDown()) {
      PassToQt(msg);
      Notify(SB_ENDSCROLL, 0);
      return 0;
    }
    return NativeWindow::DefProc(msg, wParam, lParam);
  }

 private:
  QScrollBar* bar_ = nullptr;
  SCROLLINFO info_;
};

}  // namespace

NativeWindow* MakeScrollBarNative() { return new ScrollBarNative; }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"ScrollBar", nullptr, style, rect, parent, id);
}

int CScrollBar::GetScrollLimit() const {
  SCROLLINFO si;
  GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
  // Range 0 to 100 with page 10 gives 91; a page of 0 or 1 gives nMax itself.
  return si.nMax - std::max(int(si.nPage) - 1, 0);
}
