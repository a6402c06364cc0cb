/*
 * Gives PNG buttons a look of strip, font and palette colours, and puts them in the place of a
 * dialog's template controls. Styling ends in ApplyPngButtonLook, which picks the strip for the
 * theme in force at that moment, so a change of theme needs another call. ReplaceTemplateButton
 * leaves the hidden template control and the skinned button with the same id; the later placing
 * functions therefore pass the skinned window along to be skipped in the search.
 */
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
  PngButtonLook look;
  look.font = dialog && dialog->m_hWnd ? dialog->GetFont() : nullptr;
  look.backgroundEntry = kSkinPngButtonBackgroundEntry;
  look.textEntry = kSkinPngButtonTextEntry;
  look.lightImage = kLightButtonPng;
  look.darkImage = kDarkButtonPng;
  ApplyPngButtonLook(*button, look);
}

void ApplyPngButtonLook(CPngButtonEx& button, const PngButtonLook& look) {
  // Any theme value other than kLightTheme takes the dark strip.
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == kLightTheme;
  button.m_image.SetImage(light ? look.lightImage : look.darkImage, 3, CImageObj::kStacked, u"png");
  if (look.font) button.m_pFont = look.font;
  CColorManager* colours = CColorManager::GetInstance();
  button.m_clrBackground = colours->GetColor(look.backgroundEntry);
  button.m_clrText = colours->GetColor(look.textEntry);
  button.m_clrDisabledText = colours->GetColor(look.textEntry);
}

BOOL CreateThemedPngButton(CPngButtonEx& button, CWnd* parent, const CString& text, const RECT& place, UINT id,
                           UINT message, const PngButtonLook& look) {
  const BOOL made = button.Create(text, place, parent, id, message);
  ApplyPngButtonLook(button, look);
  // The look is set after the window exists, so a repaint is needed to show it.
  if (button.m_hWnd) button.Invalidate();
  return made;
}

BOOL ReplaceTemplateButton(CWnd* dialog, CPngButtonEx& button, const CString& text, UINT id, UINT message,
                           const CString& templateText, const PngButtonLook& look) {
  // The search comes before the skinned button is created, so there is no second window of this id
  // to pass over.
  HWND plain = FindTemplateControl(dialog, id, nullptr);
  CRect place;
  if (plain) {
    ::GetWindowRect(plain, &place);
    // Window rectangles are in screen coordinates but a child is placed in client ones: with the
    // client origin at x = 300, a left edge of 340 becomes 40.
    dialog->ScreenToClient(&place);
  }
  const BOOL made = CreateThemedPngButton(button, dialog, text, place, id, message, look);
  if (plain) {
    ::SetWindowTextW(plain, templateText.GetString());
    ::ShowWindow(plain, SW_HIDE);
  }
  return made;
}

HWND FindTemplateControl(const CWnd* dialog, UINT id, HWND skinned) {
  if (!dialog || !dialog->m_hWnd) return nullptr;
  // Walks direct children only, and the first match in z-order wins.
  for (HWND h = ::GetWindow(dialog->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h != skinned && ::GetDlgCtrlID(h) == int(id)) return h;
  return nullptr;
}

void PlaceOverTemplateControl(CWnd* dialog, UINT id, CPngButtonEx& button) {
  if (!button.m_hWnd) return;
  HWND plain = FindTemplateControl(dialog, id, button.m_hWnd);
  // A null dialog also ends here, because the search returns null for it; the dialog can be used
  // below.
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
