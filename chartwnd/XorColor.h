// XorColor: the colour arithmetic of rubber bands drawn and erased on a chart's window DC; the
// drawn-line tools call it.
#pragma once

#include "platform/win/WinTypes.h"

// The three low bytes of a XOR-ed with those of b; the top byte 0.
constexpr COLORREF XorColor(COLORREF a, COLORREF b) { return (a ^ b) & 0x00FFFFFF; }
