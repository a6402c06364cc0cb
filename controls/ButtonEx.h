// CButtonEx: the simplest owner-drawn push button: a three-state strip drawn in three slices
// (caps unscaled, the middle stretched), or flat colours. It handles no clicks: the owner sets
// pressed. The login progress window uses it for its two buttons.
#pragma once

#include "controls/OwnerDrawButton.h"

class CButtonEx : public COwnerDrawButton {
 public:
  // Creates the window and keeps `notify` for the owner (the button never posts it).
  BOOL Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notify) {
    return COwnerDrawButton::Create(text, rect, parent, id, notify);
  }

 protected:
  void OnPaint() override;
};
