// CTitleLogo: the broker's logo at the left of the title bar, in the dark or the light skin's
// picture. The title bar creates it and places it over its logo area.
#pragma once

#include <memory>

#include "platform/win/qt/Font.h"
#include "platform/win/qt/Wnd.h"

namespace Gdiplus {
class Image;
}

class CTitleLogo : public CWnd {
 public:
  // Loads both logos: [PIC] main-logo / main-logo-white, or img/main-logo.png and
  // img/main-logo-white.png beside the program when the entry is empty. A missing file draws nothing.
  CTitleLogo();
  ~CTitleLogo() override;

  // The logo painted now (the light one under the white style); null when its file is missing.
  Gdiplus::Image* CurrentLogo() const;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CFont m_font;
  std::unique_ptr<Gdiplus::Image> m_darkLogo, m_lightLogo;
};
