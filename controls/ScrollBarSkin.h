// The process-wide memory DC holding the skinned scroll-bar bitmap and its four colours. The
// trading controller creates it at start from "ScrollBar.bmp"; nothing draws from it yet.
#pragma once

#include "platform/win/qt/DC.h"

struct ScrollBarSkin {
  HDC dc = nullptr;
  int loaded = 0;
  COLORREF colours[4] = {};
};

// Replaces the DC by a new screen-compatible one holding `bitmap` and sets the colours of
// the dark or light skin. Always 1.
int CreateScrollBarSkinDC(int unused, HBITMAP bitmap, BOOL dark);
// 1 when a DC existed and was deleted (the handle is then cleared), 0 when there was none.
int ReleaseScrollBarSkinDC(int unused);
// The current state, for readers and tests.
const ScrollBarSkin& GetScrollBarSkin();
