// XorTextBlit: a text drawn XOR-ed over the pixels under it, so that drawing it a second time
// takes it away again: the line-tool engines' labels and texts and the K-line order lines' ids.
#pragma once

#include "platform/win/String.h"
#include "platform/win/qt/DC.h"

class CFont;

// Writes the text in `colour` on black into a memory image and XORs that onto `dc` with its
// top-left corner at (x, y), only inside `clip` (right and bottom exclusive). `font` null keeps
// the memory DC's. Returns the text's extent in the font (zero for an empty text; nothing drawn).
SIZE XorTextBlit(CDC* dc, int x, int y, const CString& text, CFont* font, COLORREF colour, const RECT& clip);
