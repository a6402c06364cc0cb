// The line layout of DrawText/DrawTextEx (alignment, word breaks, mnemonic
// prefixes, end ellipsis, DT_CALCRECT), measured through ITextMetrics; the DC
// draws the runs it returns, and tests assert on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/qt/GdiTypes.h"
#include "platform/win/qt/TextMetrics.h"

// One line of text to draw; (x, y) is the top-left corner of its cell, in logical units.
struct TextRun {
  int x = 0;
  int y = 0;
  std::u16string text;
  int mnemonic = -1;  // index of the underlined character in `text`, -1 for none
};

struct TextLayoutResult {
  std::vector<TextRun> runs;
  RECT rect{};         // DT_CALCRECT: the rectangle with its right and bottom edges measured
  int height = 0;      // what DrawText returns
  int consumed = 0;    // characters of the input the call consumed (DrawTextEx)
  int lineHeight = 0;
};

struct TextLayoutInput {
  std::u16string_view text;
  RECT rect{};
  UINT format = 0;
  LOGFONTW font;
  int charExtra = 0;
  int leftMargin = 0;
  int rightMargin = 0;
};

// Lays out the text as DrawText does; never draws.
TextLayoutResult LayoutText(const TextLayoutInput& in, ITextMetrics& metrics);

// Text width with `extra` pixels after every character (SetTextCharacterExtra).
int TextWidth(ITextMetrics& metrics, const LOGFONTW& font, std::u16string_view text, int extra);
