// The frame's skin: the style the frame shows (its skin file and ini name) and the three theme
// colours of that style that the bars and the dock host paint with. The skin files of the
// skin table do not exist on this platform: each known ini name stands for one of our own
// styles, a row of three colours; the theme skins ("black", "white") follow the palette.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct FrameSkin {
  CString path;       // the skin file, "<skin folder>/<file name>"
  CString ini;        // the skin's ini name inside that file
  CString styleName;  // the ini name without its extension
  bool found = false;  // whether the skin file exists
  bool styled = false;  // whether the style has colours of its own (a row of the style table)
  COLORREF colours[3] = {0, 0, 0};
};

// Records the skin entry the frame was constructed with; true when its file exists. A missing
// skin leaves the default look.
bool LoadFrameSkin(const CString& path, const CString& ini);
// A skin chosen while the program runs: true when its ini names one of our styles (the table's
// rows or the two theme skins), which then becomes the current one. Any other name cannot be
// applied: false, and the previous look stays.
bool ApplyFrameStyle(const CString& path, const CString& ini);
const FrameSkin& GetFrameSkin();
// The current skin's three theme colours: title bar, tool bar, view background (the style's own
// row, else palette entries 8, 11 and 0).
COLORREF GetFrameThemeColour(int index);
