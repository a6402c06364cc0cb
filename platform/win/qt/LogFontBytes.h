// The 92-byte stored form of a LOGFONTW (five int32, eight bytes, 32 UTF-16 units), written and
// read field by field: the configuration's font blob and the charts' drawn-line records use it.
#pragma once

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/qt/GdiTypes.h"

inline constexpr int kLogFontBytes = 92;

void WriteLogFont(ByteWriter& w, const LOGFONTW& f);
// A short reader leaves the fields it could not read zero.
LOGFONTW ReadLogFont(ByteReader& r);
