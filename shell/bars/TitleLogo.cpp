/*
 * Paints the title bar's logo on the title bar's own background. Both skins' pictures are loaded
 * at construction, and each paint picks one by the current style, so a skin change needs a repaint
 * but no reload.
 */
#include "shell/bars/TitleLogo.h"

#include "controls/MemDCLy.h"
#include "core/CommonHelpers.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "shell/bars/TitlBar.h"

namespace {
constexpr int kTitleLogoDarkKind = 4;   // [PIC] main-logo
constexpr int kTitleLogoLightKind = 5;  // [PIC] main-logo-white

std::unique_ptr<Gdiplus::Image> TitleLogoLoad(int kind, const char16_t* fallback) {
  CString path = CClientConfig::GetInstance()->GetPicturePath(kind);
  // An empty configured path falls back to the picture in the program's img folder.
  if (path.IsEmpty()) path = GetAppDirectory() + u"img/" + fallback;
  // Starts as null, so a load that delivers nothing gives an empty pointer.
  Gdiplus::Image* image = nullptr;
  LoadImageFromFile(path.GetString(), &image);
  return std::unique_ptr<Gdiplus::Image>(image);
}
}  // namespace

CTitleLogo::CTitleLogo() {
  m_font.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 134, 0, 0, PROOF_QUALITY, FF_SWISS, u"宋体");
  m_darkLogo = TitleLogoLoad(kTitleLogoDarkKind, u"main-logo.png");
  m_lightLogo = TitleLogoLoad(kTitleLogoLightKind, u"main-logo-white.png");
}

CTitleLogo::~CTitleLogo() = default;

Gdiplus::Image* CTitleLogo::CurrentLogo() const {
  return CConfig::GetInstance()->IsWhiteStyle() ? m_lightLogo.get() : m_darkLogo.get();
}

BOOL CTitleLogo::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Reported as erased without drawing: WM_PAINT fills the whole client area through a memory
      // DC, which avoids flicker.
      if (result) *result = TRUE;
      return TRUE;
    case WM_PAINT: {
      CPaintDC paint(this);
      CRect client;
      GetClientRect(&client);
      CMemDCLy dc(&paint, &client);
      CTitlBar::FillBackground(&dc, client);
      DrawImage(&dc, CurrentLogo(), 5, 2);
      if (result) *result = 0;
      return TRUE;
    }
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
}
