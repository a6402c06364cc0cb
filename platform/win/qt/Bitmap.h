// CBitmap: device-dependent bitmaps, DIB sections (whose pixels charts write
// directly, blue in the low byte) and bitmaps loaded by resource id or from files.
#pragma once

#include "platform/win/qt/GdiObject.h"

class CDC;

class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;
  // Rows of `bits` are padded to 16 bits, as for the Windows call; bits may be null.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  // A 32-bit colour bitmap of the size; FALSE (and no handle) for an empty size.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  // The generated image of a resource id; FALSE (one log line) for an unknown id.
  BOOL LoadBitmap(UINT id);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  CSize GetBitmapDimension() const;
  operator HBITMAP() const { return m_hObject; }
  static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
};

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32-bit DIBs are premultiplied ARGB rows, always top-down in memory (the program
// asks only for top-down ones); 8-bit DIBs take the colour table behind the header;
// 1-bit ones are masks. `bits` receives the pixel pointer, valid while the bitmap lives.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section = nullptr,
                         DWORD offset = 0);
// Copies rows of the bitmap as 32-bit (or 24-bit) DIB rows, in the order biHeight
// asks for. With null bits and biBitCount 0 it fills in the header only. Returns the
// rows copied, 0 on error.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Sets entries [start, start + count) of the colour table of the palettised DIB selected into
// `dc` (cut to its table); returns the entries set, 0 when the DC holds no palettised bitmap.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);
// Does nothing: drawing reaches the pixels at once.
inline BOOL GdiFlush() { return TRUE; }
