// SkinPngButton: gives a dialog's PNG push button the dialog look of the user's theme (button
// strip 640 in the light theme, 645 in the dark one, the dialog's font, palette colours). The
// message box, the login window and many other dialogs call it after creating their buttons.
// The dialogs with their own fonts and palette entries create their buttons here with a look, and
// the dialogs that lay skinned buttons over their template's own place them here too.
#pragma once

#include <initializer_list>

#include "controls/PngButtonEx.h"

// Nothing for a null button or one without a window. Otherwise loads the theme's strip (3 states
// stacked), takes the dialog's font, background palette entry 48 and text colours entry 89.
void SkinPngButton(CWnd* dialog, CPngButtonEx* button);

// How a dialog's PNG button looks: the strips of the light and the dark theme (3 states stacked),
// the font (null keeps the button's own) and the palette entries of its background and text (the
// disabled text too).
struct PngButtonLook {
  CFont* font = nullptr;
  int backgroundEntry = 48;
  int textEntry = 89;
  UINT lightImage = 640;
  UINT darkImage = 645;
};
// Gives the button the look in the theme in force.
void ApplyPngButtonLook(CPngButtonEx& button, const PngButtonLook& look);
// Creates the button (clicks post `message` with `id` to `parent`) at `place` with the look.
// FALSE when the window cannot be created.
BOOL CreateThemedPngButton(CPngButtonEx& button, CWnd* parent, const CString& text, const RECT& place, UINT id,
                           UINT message, const PngButtonLook& look);
// Creates the button in the place of the template's button of the same id, which keeps
// `templateText` and is hidden. FALSE when the window cannot be created.
BOOL ReplaceTemplateButton(CWnd* dialog, CPngButtonEx& button, const CString& text, UINT id, UINT message,
                           const CString& templateText, const PngButtonLook& look);

// The dialog's own control of that id from its template, passing over `skinned` (the skinned
// button that took the same id); null when there is none.
HWND FindTemplateControl(const CWnd* dialog, UINT id, HWND skinned);

// A skinned button and the id of the template control it stands in for.
struct SkinnedTemplateButton {
  UINT id;
  CPngButtonEx* button;
};

// Moves each skinned button onto the rectangle of its template control, so the layout stays the
// template's. A button without a window, or whose template has no control of that id, stays put.
void PlaceOverTemplateControl(CWnd* dialog, UINT id, CPngButtonEx& button);
void PlaceOverTemplateControls(CWnd* dialog, std::initializer_list<SkinnedTemplateButton> buttons);
