// GridItem: one cell's attributes as a record: what SetItem applies, what the owner fills
// for a display request in virtual mode and what the in-place editors report at their end.
#pragma once

#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"
#include "platform/win/qt/ImageList.h"

// Which fields of a GridItem are meant.
constexpr UINT GVIF_TEXT = 0x1;
constexpr UINT GVIF_IMAGE = 0x2;
constexpr UINT GVIF_PARAM = 0x4;
constexpr UINT GVIF_STATE = 0x8;
constexpr UINT GVIF_BKCLR = 0x10;
constexpr UINT GVIF_FGCLR = 0x20;
constexpr UINT GVIF_FORMAT = 0x40;
constexpr UINT GVIF_FONT = 0x80;
constexpr UINT GVIF_MARGIN = 0x100;
constexpr UINT GVIF_ALL = 0xFFFFFFFFu;

struct GridItem {
  int row = -1;
  int column = -1;
  UINT mask = 0;
  UINT state = 0;  // GVIS_ bits (GridCellBase.h)
  UINT format = 0;  // DrawText flags
  int image = -1;
  COLORREF backColour = CLR_DEFAULT;
  COLORREF textColour = CLR_DEFAULT;
  LONG data = 0;
  LOGFONTW font;
  int margin = 0;
  CString text;
};
