// The button tables of the chart title bar: for each of its three layouts the buttons with
// their picture and text ids. The title bar builds one button per row, last row first.
#pragma once

#include <array>

#include "platform/win/String.h"

struct TitleButtonDef {
  int buttonId;   // what the title bar switches on
  int bitmapId;   // BITMAP resource of the picture
  int textId;     // text-library id of the caption
  int reserved1;  // -1
  int reserved2;  // -1
  CString text;   // empty in the tables
};

extern const std::array<TitleButtonDef, 7> TitleButtonsA;
extern const std::array<TitleButtonDef, 2> TitleButtonsB;
extern const std::array<TitleButtonDef, 7> TitleButtonsC;
