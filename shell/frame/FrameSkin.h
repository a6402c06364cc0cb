// The frame's skin: the style the frame loaded at construction (its skin file and ini name) and
// the three theme colours of the current skin that the appearance work applies to the bars.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct FrameSkin {
  CString path;       // the skin file, "<skin folder>/<file name>"
  CString ini;        // the skin's ini name inside that file
  CString styleName;  // the ini name without its extension
  bool found = false;  // whether the skin file exists
};

// Records the skin entry the frame was constructed with; true when its file exists. A missing
// skin leaves the default look.
bool LoadFrameSkin(const CString& path, const CString& ini);
const FrameSkin& GetFrameSkin();
// The current skin's three theme colours: title bar, tool bar, view background (palette entries
// 8, 11 and 0).
COLORREF GetFrameThemeColour(int index);
