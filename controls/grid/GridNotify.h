// The grid's notifications to its owner window (the owner, else the parent): the WM_NOTIFY
// records and codes, and the private messages it sends. Owners of grids switch on these.
#pragma once

#include "controls/grid/CellRange.h"
#include "controls/grid/GridItem.h"
#include "platform/win/WinMessages.h"

// WM_NOTIFY codes (NMHDR::code holds them as UINT). A negative answer vetoes where stated.
constexpr int GVN_CLICK = -2;
constexpr int GVN_DBLCLICK = -3;
constexpr int GVN_RCLICK = -5;
constexpr int GVN_SELCHANGING = -100;  // before the keyboard, the mouse or select-all changes the selection
constexpr int GVN_SELCHANGED = -101;
constexpr int GVN_ODCACHEHINT = -113;  // virtual mode: the range about to be read, then (-1, -1, -1, -1)
constexpr int GVN_BEGINLABELEDIT = -175;  // a negative answer prevents the edit
constexpr int GVN_ENDLABELEDIT = -176;  // a negative answer puts the old text back
constexpr int GVN_GETDISPINFO = -177;  // virtual mode: fill one cell's GridItem
constexpr int GVN_NUMERICEDIT = -199;  // a negative answer puts the old text back
constexpr int GVN_TOGGLECLICK = 1753;  // a cell's toggle icon was clicked; value = the new toggle state
constexpr int GVN_ROWSPACE = 1754;  // Space on a data row (spaceTellsOwner): the focused cell

// Private messages, sent synchronously to the owner.
constexpr UINT WM_GRID_HEADERDBLCLICK = 2017;  // 0, 0
constexpr UINT WM_GRID_ROWMOVED = 2018;  // from row, to row
constexpr UINT WM_GRID_COLUMNSREORDERED = 2019;  // 0, 0
constexpr UINT WM_GRID_COLUMNSIZED = 2020;  // column, 0
constexpr UINT WM_GRID_HSCROLLINFO = 2022;  // SCROLLINFO address, 0
constexpr UINT WM_GRID_ROWREQUEST = 2023;  // GridRowRequest address, 0
// Sent to the parent while a virtual-row grid is resized: wParam the control id, lParam 0.
constexpr UINT WM_GRID_RESIZING = 0x369;

struct GridNotify {
  NMHDR hdr;
  int row = -1;
  int column = -1;
  int value = 0;
};

struct GridCacheHint {
  NMHDR hdr;
  CCellRange range;
};

// The display request of virtual mode: the owner fills `item` during the call.
struct GridDisplayRequest {
  NMHDR hdr;
  GridItem item;
};

// Answers a display request instead of the owner window when set on the grid.
using GridDisplayCallback = BOOL (*)(GridDisplayRequest* request, LPARAM param);
