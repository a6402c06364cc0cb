// ControlWidget: the Qt widget of a standard control, with the layer's paint hook (colours
// asked from the parent with WM_CTLCOLOR, a program's own WM_PAINT). Internal to the layer.
#pragma once

#include <QPaintEvent>
#include <QPointer>

#include <utility>

#include "platform/win/qt/NativeWindow.h"

template <class Base>
class ControlWidget : public Base {
 public:
  template <class... A>
  explicit ControlWidget(NativeWindow* native, A&&... args) : Base(std::forward<A>(args)...), native_(native) {
    this->setMouseTracking(true);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!native_ || !native_->PaintControl(this)) Base::paintEvent(e);
  }
  QPointer<NativeWindow> native_;
};
