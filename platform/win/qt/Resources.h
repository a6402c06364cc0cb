// The resource registry: images by id (bitmaps, PNGs, icons) that the art
// generator compiled into the program, and images loaded from files below the
// program folder. Lookups by id never touch the disk, so they work whatever
// VRM2_HOME points at.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/win/qt/GdiTypes.h"

namespace vart {
struct ArtEntry;
}
// A table searched before the program's own (a program with images of its own under ids the
// terminal also uses); null restores the program's table alone.
void SetArtOverlay(const vart::ArtEntry* entries, std::size_t count);

struct ArtInfo {
  UINT id = 0;
  int width = 0;
  int height = 0;
  int states = 1;
  bool vertical = false;  // states stacked from top to bottom
};

// FALSE when no image has this id.
bool GetArtInfo(UINT id, ArtInfo* info);
// A new bitmap of the id (bitmaps 32-bit opaque; PNGs and icons premultiplied
// alpha); null and one log line for an unknown id.
HBITMAP LoadBitmapResource(UINT id);
HICON LoadIconResource(UINT id);
BOOL DestroyIcon(HICON icon);

struct ICONINFO {
  BOOL fIcon = TRUE;
  DWORD xHotspot = 0;
  DWORD yHotspot = 0;
  HBITMAP hbmMask = nullptr;   // 1-bit AND mask: 1 where the icon is transparent
  HBITMAP hbmColor = nullptr;  // the colour image
};
// The icon's hot spot (the art's own or a cursor file's, else the centre; fIcon FALSE for a
// cursor) and two new bitmaps the caller deletes;
// FALSE for a handle that is no image.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// The encoded PNG of the id, as a resource stream gives it; empty when unknown.
std::string_view FindPngResource(UINT id);

// LoadImage with LR_LOADFROMFILE: `name` is a design path (relative names lie below
// the program folder). Bitmaps come back opaque 32-bit, icons and cursors with
// alpha. Null (one log line) when the file is missing or not an image. Without
// LR_LOADFROMFILE `name` carries a resource id (MAKEINTRESOURCE).
HGDIOBJ LoadImageW(void* instance, const WCHAR* name, UINT type, int cx, int cy, UINT flags);
inline const WCHAR* MAKEINTRESOURCEW(UINT id) { return reinterpret_cast<const WCHAR*>(std::uintptr_t(id)); }
