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

HWND FindTemplateControl(const CWnd* dialog, UINT id, HWND skinned) {
  if (!dialog || !dialog->m_hWnd) return nullptr;
  for (HWND h = ::GetWindow(dialog->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h != skinned && ::GetDlgCtrlID(h) == int(id)) return h;
  return nullptr;
}

void PlaceOverTemplateControl(CWnd* dialog, UINT id, CPngButtonEx& button) {
  if (!button.m_hWnd) return;
  HWND plain = FindTemplateControl(dialog, id, button.m_hWnd);
  if (!plain) return;
  CRect rc;
  ::GetWindowRect(plain, &rc);
  dialog->ScreenToClient(&rc);
  button.MoveWindow(&rc);
}

void PlaceOverTemplateControls(CWnd* dialog, std::initializer_list<SkinnedTemplateButton> buttons) {
  for (const SkinnedTemplateButton& b : buttons)
    if (b.button) PlaceOverTemplateControl(dialog, b.id, *b.button);
}
