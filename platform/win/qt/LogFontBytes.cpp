/*
 * Turns a LOGFONTW into its stored bytes and back; both functions walk the fields in the same
 * order, so a change to one must be matched in the other.
 */
#include "platform/win/qt/LogFontBytes.h"

void WriteLogFont(ByteWriter& w, const LOGFONTW& f) {
  for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight}) w.I32(v);
  for (BYTE v : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily})
    w.U8(v);
  // Units after the terminator are written too, which keeps the record's length fixed.
  for (WCHAR c : f.lfFaceName) w.U16(c);
}

LOGFONTW ReadLogFont(ByteReader& r) {
  LOGFONTW f;
  for (LONG* v : {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight}) *v = r.I32();
  for (BYTE* v : {&f.lfItalic, &f.lfUnderline, &f.lfStrikeOut, &f.lfCharSet, &f.lfOutPrecision,
                  &f.lfClipPrecision, &f.lfQuality, &f.lfPitchAndFamily})
    *v = r.U8();
  for (WCHAR& c : f.lfFaceName) c = r.U16();
  return f;
}
