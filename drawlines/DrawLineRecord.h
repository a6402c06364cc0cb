// The 144-byte state record of one drawn line, as the chart state streams keep it: type, text
// length, font, begin and end (time, offset, price), the pane whose manager owns the line and its
// first colour; the line's text follows the record. Written and read by the chart windows.
#pragma once

#include <cstdint>
#include <span>

#include "core/ChartStateField.h"
#include "drawlines/DrawLineItem.h"

inline constexpr int kDrawLineRecordBytes = 144;

// The record of `line` in the manager of `pane`; the four reserved bytes are zero.
StateFieldBytes EncodeDrawLineRecord(const DrawLineItem& line, int pane);
// The line of a record (at least 144 bytes) and the pane it names. The text and font are taken
// when the record's text length is not 0; a text that is not a terminated UTF-16 name within
// `trailing` makes it false. The pane is returned as stored: the caller checks it.
bool DecodeDrawLineRecord(const StateFieldBytes& record, std::span<const std::uint8_t> trailing, DrawLineItem* out,
                          int* pane);
