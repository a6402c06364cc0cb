/*
 * Turns image ids and image files into GDI handles and answers questions about them. An id goes
 * through Find, which searches the overlay table before the built-in one; Decode then unpacks the
 * PNG and vgdi wraps it as a handle. Icon hot spots are kept apart from the pixels, in a
 * mutex-guarded map keyed by handle: LoadIconResource fills it, GetIconInfo reads it and
 * DestroyIcon clears it. Images from files take their own path through LoadImageW.
 */
#include "platform/win/qt/Resources.h"

#include "platform/win/qt/CursorService.h"

#include <QImage>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/ArtRegistry.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/GdiObject.h"
#include "platform/win/qt/GdiObjectData.h"

namespace {

// SetArtOverlay stores the pointer and copies no entries, so the caller's table must stay alive
// while it is installed.
std::atomic<const vart::ArtEntry*> g_overlay{nullptr};
std::atomic<std::size_t> g_overlayCount{0};

// The first entry with the id and a non-null png wins. An overlay entry whose png is null is
// passed over, so the built-in image of that id still shows through.
const vart::ArtEntry* Find(UINT id) {
  const vart::ArtEntry* overlay = g_overlay.load();
  const std::size_t overlayCount = g_overlayCount.load();
  for (std::size_t i = 0; overlay && i < overlayCount; ++i)
    if (overlay[i].id == id && overlay[i].png) return &overlay[i];
  for (std::size_t i = 0; i < vart::kEntryCount; ++i)
    if (vart::kEntries[i].id == id && vart::kEntries[i].png) return &vart::kEntries[i];
  return nullptr;
}

// The entry's kind picks the pixel format, not the loader that was called: LoadBitmapResource on
// an entry of another kind still gives an image with alpha.
QImage Decode(const vart::ArtEntry& e) {
  QImage img;
  img.loadFromData(e.png, int(e.size), "PNG");
  // Alpha is premultiplied once at load, as blits and AlphaBlend expect it.
  if (std::string_view(e.kind) == "bitmap") return img.convertToFormat(QImage::Format_RGB32);
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

HBITMAP Load(UINT id, const char16_t* what) {
  const vart::ArtEntry* e = Find(id);
  if (!e) {
    vlog::Write(1, u"resource: no %s with id %u", what, id);
    return nullptr;
  }
  return vgdi::BitmapFromImage(Decode(*e));
}

// The hot spots of the icons loaded from the art (others have theirs at the centre).
struct HotSpots {
  std::mutex mutex;
  std::map<HICON, POINT> byIcon;
};
HotSpots& IconHotSpots() {
  static HotSpots* spots = new HotSpots;  // icons may be destroyed during exit
  return *spots;
}

}  // namespace

void SetArtOverlay(const vart::ArtEntry* entries, std::size_t count) {
  // Find reads the pointer before the count, so the new pointer is stored last: a lookup that sees
  // it also sees the count that belongs to it.
  g_overlay = nullptr;
  g_overlayCount = entries ? count : 0;
  g_overlay = entries;
}

bool GetArtInfo(UINT id, ArtInfo* info) {
  const vart::ArtEntry* e = Find(id);
  if (!e) return false;
  if (info) *info = ArtInfo{e->id, e->width, e->height, e->states, e->vertical};
  return true;
}

HBITMAP LoadBitmapResource(UINT id) { return Load(id, u"bitmap"); }
HICON LoadIconResource(UINT id) {
  HICON icon = Load(id, u"icon");
  const vart::ArtEntry* e = Find(id);
  // A negative hotX means the art has no hot spot; nothing is stored and GetIconInfo falls back to
  // the centre.
  if (icon && e->hotX >= 0) {
    HotSpots& spots = IconHotSpots();
    std::lock_guard<std::mutex> lock(spots.mutex);
    spots.byIcon[icon] = POINT{e->hotX, e->hotY};
  }
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  {
    HotSpots& spots = IconHotSpots();
    std::lock_guard<std::mutex> lock(spots.mutex);
    // Erased before the handle is freed, so that a later icon given the same handle value cannot
    // inherit this hot spot.
    spots.byIcon.erase(icon);
  }
  return DeleteObject(icon);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  QImage* image = vgdi::ImageOf(icon);
  if (!image || image->isNull() || !info) return FALSE;
  // The centre by whole-number division, so a 33 by 32 icon starts with 16, 16. A stored hot spot
  // replaces it below.
  POINT hot{image->width() / 2, image->height() / 2};
  {
    HotSpots& spots = IconHotSpots();
    std::lock_guard<std::mutex> lock(spots.mutex);
    if (auto it = spots.byIcon.find(icon); it != spots.byIcon.end()) hot = it->second;
  }
  const bool cursor = GetCursorHotSpot(icon, &hot);
  QImage colour = image->convertToFormat(QImage::Format_RGB32);
  QImage mask(image->size(), QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x) mask.setPixel(x, y, qAlpha(image->pixel(x, y)) == 0 ? 1u : 0u);
  info->fIcon = cursor ? FALSE : TRUE;
  info->xHotspot = DWORD(hot.x);
  info->yHotspot = DWORD(hot.y);
  info->hbmColor = vgdi::BitmapFromImage(std::move(colour));
  info->hbmMask = vgdi::BitmapFromImage(std::move(mask));
  return TRUE;
}

// The view points into the table entry and copies nothing, so it is valid only as long as that
// table.
std::string_view FindPngResource(UINT id) {
  const vart::ArtEntry* e = Find(id);
  return e ? std::string_view(reinterpret_cast<const char*>(e->png), e->size) : std::string_view();
}

HGDIOBJ LoadImageW(void*, const WCHAR* name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (!(flags & LR_LOADFROMFILE)) {
    UINT id = UINT(reinterpret_cast<std::uintptr_t>(name));
    return type == IMAGE_BITMAP ? LoadBitmapResource(id) : LoadIconResource(id);
  }
  std::string path = ResolvePath(CString(name));
  QImage img(QString::fromStdString(path));
  if (img.isNull()) {
    vlog::Write(1, u"resource: cannot load image file %s", name);
    return nullptr;
  }
  // Scaling needs both sizes positive; with either at 0 the file keeps its own size. Proportions
  // are not kept: a 16 by 32 file asked for as 32 by 32 is stretched sideways.
  if (cx > 0 && cy > 0 && (cx != img.width() || cy != img.height()))
    img = img.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  img = img.convertToFormat(type == IMAGE_BITMAP ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  return vgdi::BitmapFromImage(std::move(img));
}
