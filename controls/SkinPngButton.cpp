#include "controls/SkinPngButton.h"

#include "controls/ColorManager.h"
#include "core/UserUsageHabit.h"

namespace {
constexpr UINT kLightButtonPng = 640;
constexpr UINT kDarkButtonPng = 645;
constexpr int kLightTheme = 1;
constexpr int kSkinPngButtonBackgroundEntry = 48;
constexpr int kSkinPngButtonTextEntry = 89;
}  // namespace

void SkinPngButton(CWnd* dialog, CPngButtonEx* button) {
  if (!button || !button->m_hWnd) return;
  UINT png = CUserUsageHabit::GetInstance()->m_nTheme == kLightTheme ? kLightButtonPng : kDarkButtonPng;
  button->m_image.SetImage(png, 3, CImageObj::kStacked, u"png");
  if (dialog && dialog->m_hWnd)
    if (CFont* font = dialog->GetFont()) button->m_pFont = font;
  CColorManager* colours = CColorManager::GetInstance();
  button->m_clrBackground = colours->GetColor(kSkinPngButtonBackgroundEntry);
  button->m_clrText = colours->GetColor(kSkinPngButtonTextEntry);
  button->m_clrDisabledText = colours->GetColor(kSkinPngButtonTextEntry);
}
