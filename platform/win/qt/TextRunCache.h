// The laid-out glyphs of the texts the DCs draw, kept per font and text. Shaping a text costs
// more than drawing its glyphs, and the windows draw the same few texts over and over (prices,
// column titles, axis labels): a grid repaint shapes each text once, not on every repaint.
#pragma once

#include <QFont>
#include <QStaticText>

#include <cstddef>
#include <string_view>

#include "platform/win/qt/GdiTypes.h"

namespace vgdi {

// A text laid out in a font: drawn with QPainter::drawStaticText at the top-left of the text's
// cell with `font` set on the painter (the static text is laid out again for any other font), it
// gives the same pixels as QPainter::drawText at the font's ascent.
struct TextRunRef {
  const QFont& font;  // the Qt font of the LOGFONTW with the character extra as letter spacing
  const QStaticText& run;
};

// The most runs a thread's table keeps, of every font together (about half a kilobyte each, the
// glyphs with them): a screenful of texts is far fewer, and a table past it is emptied.
inline constexpr std::size_t kTextRunsKept = 8192;

// The laid-out run of `text` in `font` (the Qt font of `lf`) with `charExtra` pixels after every
// character. The references stay valid until the next call on the same thread. UI use: each
// thread keeps its own table.
TextRunRef CachedTextRun(const LOGFONTW& lf, const QFont& font, int charExtra, std::u16string_view text);

// How many runs were laid out (a miss of the table) on this thread, since it started.
std::size_t TextRunsLaidOut();
// How many runs this thread's table holds now.
std::size_t TextRunsHeld();

}  // namespace vgdi
