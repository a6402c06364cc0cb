// Screen pictures: a part of the screen copied into a bitmap and a bitmap written as a ".bmp"
// file at the display's depth. The main view's screenshot command saves the whole screen with
// them into the "screen" folder beside the program.
#pragma once

#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"

// Copies the screen rectangle (screen coordinates; left and top below 0 count as 0, the right
// and bottom end at the screen's size) into a new bitmap; null for an empty rectangle or when
// the screen cannot be read (a Wayland session may refuse the grab). The caller deletes it.
HBITMAP CaptureScreenRect(const RECT* rect);
// Writes the bitmap as a ".bmp" file (file header, info header, colour table, rows bottom-up,
// each padded to 4 bytes) at the bit count of the display's depth, replacing an existing file;
// FALSE, writing nothing, when the bitmap has no pixels or the file cannot be created.
BOOL SaveBitmapFile(HBITMAP bitmap, const CString& path);
// The bit count a ".bmp" takes for a display depth: 1, 4, 8, 24 or 32.
int BitmapFileBitCount(int displayDepth);
// The ".bmp" bytes of an image at a bit count (what SaveBitmapFile writes).
std::string MakeBitmapFileBytes(const QImage& image, int bitCount);

// The display's depth in bits per pixel; tests pin another (0 restores the display's).
int DisplayDepth();
void SetDisplayDepthOverride(int bits);
// The screen's pixels of a rectangle (Qt's grab of the primary screen); tests replace it with a
// synthetic picture, null restores the real grab.
using ScreenGrabService = std::function<QImage(const QRect& rect)>;
void SetScreenGrabService(ScreenGrabService service);
// The primary screen's size in pixels.
SIZE ScreenSize();

// The screenshot's path: "<folder>/<yyyymmddhhmmss>.bmp" of the UTC date and time.
CString ScreenshotPath(const CString& folder, std::int64_t utcSeconds);
