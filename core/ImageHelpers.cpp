/*
 * Loads pictures from a file or a PNG resource and draws them on a device context, at a point or
 * stretched into a rectangle. Both loaders clear the output pointer before they look for the
 * picture, so one that is not found leaves null.
 */
#include "core/ImageHelpers.h"

#include <filesystem>

#include "platform/win/Paths.h"
#include "platform/win/qt/Resources.h"

bool LoadImageFromFile(const WCHAR* path, Gdiplus::Image** image) {
  if (!image) return false;
  *image = nullptr;
  if (!path) return false;
  std::error_code ec;
  // The error-code overload reads an unreachable path as false instead of throwing.
  if (!std::filesystem::is_regular_file(ResolvePath(CString(path)), ec)) return false;
  *image = Gdiplus::Image::FromFile(path);
  return true;
}

bool LoadPngResource(UINT id, Gdiplus::Image** image) {
  if (!image) return false;
  *image = nullptr;
  // The image keeps its own copy of the bytes, so no stream has to outlive the call.
  std::string_view bytes = FindPngResource(id);
  if (bytes.empty()) return false;
  *image = Gdiplus::Image::FromBytes(bytes.data(), bytes.size());
  return true;
}

void DrawImage(CDC* dc, Gdiplus::Image* image, int x, int y) {
  if (!dc || !image) return;
  Gdiplus::Graphics g(dc->GetSafeHdc());
  g.DrawImage(image, x, y);
}

void DrawImageStretched(CDC* dc, Gdiplus::Image* image, int left, int top, int right, int bottom) {
  if (!dc || !image) return;
  Gdiplus::Graphics g(dc->GetSafeHdc());
  // Width and height are differences, so `right` and `bottom` lie just outside: left 10 and right
  // 110 give a width of 100. The whole picture is scaled to fit.
  g.DrawImage(image, Gdiplus::Rect(left, top, right - left, bottom - top), 0, 0, int(image->GetWidth()),
              int(image->GetHeight()), Gdiplus::UnitPixel);
}
