// SkinPngButton: gives a dialog's PNG push button the dialog look of the user's theme (button
// strip 640 in the light theme, 645 in the dark one, the dialog's font, palette colours). The
// message box, the login window and many other dialogs call it after creating their buttons.
// The dialogs that lay skinned buttons over their template's own place them here too.
#pragma once

#include <initializer_list>

#include "controls/PngButtonEx.h"

// Nothing for a null button or one without a window. Otherwise loads the theme's strip (3 states
// stacked), takes the dialog's font, background palette entry 48 and text colours entry 89.
void SkinPngButton(CWnd* dialog, CPngButtonEx* button);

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
