// CFloatingToolbar: the bar that slides in over the top of the screen in full-screen mode. For
// now the hidden window the main view owns; its cells and sliding come with full-screen mode.
#pragma once

#include "platform/win/qt/Wnd.h"

class CFloatingToolbar : public CWnd {
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 50;

  ~CFloatingToolbar() override;
  // Creates the hidden pop-up (700 x 50 at 0, 0) owned by `parent`'s top-level window. FALSE
  // when it could not be created.
  BOOL Create(CWnd* parent);
  // When visible: centres it between `left` and `right`, keeping its top and height.
  void CenterIn(int left, int right);

  static constexpr UINT_PTR kTimerSlide = 100;  // 20 ms steps of the slide
  int m_nSlide = 0;                              // the slide's current step value
};
