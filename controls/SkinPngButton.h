// SkinPngButton: gives a dialog's PNG push button the dialog look of the user's theme (button
// strip 640 in the light theme, 645 in the dark one, the dialog's font, palette colours). The
// message box, the login window and many other dialogs call it after creating their buttons.
#pragma once

#include "controls/PngButtonEx.h"

// Nothing for a null button or one without a window. Otherwise loads the theme's strip (3 states
// stacked), takes the dialog's font, background palette entry 48 and text colours entry 89.
void SkinPngButton(CWnd* dialog, CPngButtonEx* button);
