/*
 * Packs a drawn line into a fixed-size state record and unpacks it again; both functions walk the
 * fields in the same order, so a change to one must be made in the other.
 */
#include "drawlines/DrawLineRecord.h"

#include "chartbase/ChartStateStream.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "platform/win/qt/LogFontBytes.h"

StateFieldBytes EncodeDrawLineRecord(const DrawLineItem& line, int pane) {
  ByteWriter w;
  w.I32(line.type);
  // The byte count includes the two-byte terminator: three characters give 8, an empty text 2.
  w.I32(line.text.GetLength() * 2 + 2);
  WriteLogFont(w, line.font);
  w.I32(line.beginTime);
  w.F64(line.beginOffset);
  w.F32(line.beginPrice);
  w.I32(line.endTime);
  w.F64(line.endOffset);
  w.F32(line.endPrice);
  w.I32(pane);
  w.U32(line.colours[0]);
  w.Zeros(4);
  return w.Take();
}

bool DecodeDrawLineRecord(const StateFieldBytes& record, std::span<const std::uint8_t> trailing, DrawLineItem* out,
                          int* pane) {
  if (record.size() < std::size_t(kDrawLineRecordBytes) || !out) return false;
  ByteReader r(record);
  DrawLineItem line;
  line.type = r.I32();
  const int textBytes = r.I32();
  const LOGFONTW font = ReadLogFont(r);
  // A stored length of 0 leaves the line's default text and font, though the font bytes are
  // already consumed.
  if (textBytes != 0) {
    if (!ReadStateName(trailing, textBytes, &line.text)) return false;
    line.font = font;
  }
  line.beginTime = r.I32();
  line.beginOffset = r.F64();
  line.beginPrice = r.F32();
  line.endTime = r.I32();
  line.endOffset = r.F64();
  line.endPrice = r.F32();
  const int storedPane = r.I32();
  line.colours[0] = r.U32();
  if (pane) *pane = storedPane;
  *out = line;
  return true;
}
