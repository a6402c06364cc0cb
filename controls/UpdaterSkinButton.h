// The updater's builds of the skinned buttons: CUpdaterSkinButton draws image k (at k x the
// image height) in three slices with unscaled caps; CUpdaterSkinButtonEx copies a strip
// without caps straight onto the button with no fill first. Clicks are as in VRM2's buttons.
#pragma once

#include "controls/SkinButton.h"
#include "controls/SkinButtonEx.h"

class CUpdaterSkinButton : public CSkinButton {
 public:
  int m_nImageHeight = 0;  // height of one image of the strip

 protected:
  void OnPaint() override;
};

class CUpdaterSkinButtonEx : public CSkinButtonEx {
 protected:
  void DrawStrip(CDC* dc, const CRect& client, ButtonState state) override;
};
