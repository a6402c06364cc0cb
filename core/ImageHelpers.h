// Pictures through GDI+: load an image from a file or from a "PNG" resource of the program and
// draw it at its own size or stretched. The message box, the login window and the logo bar use
// them; the images they return belong to the caller, who deletes them.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiPlus.h"

// TRUE with a new image when the file exists (even when it is not an image: the image's status
// then says so and drawing it does nothing); FALSE with a null image when the file is missing.
bool LoadImageFromFile(const WCHAR* path, Gdiplus::Image** image);
// TRUE with a new image of the program's PNG resource; FALSE with a null image for an unknown id.
bool LoadPngResource(UINT id, Gdiplus::Image** image);
// The image at (x, y) at its own width and height; nothing for a null image or DC.
void DrawImage(CDC* dc, Gdiplus::Image* image, int x, int y);
// The whole image scaled into (left, top, right, bottom); nothing for a null image or DC.
void DrawImageStretched(CDC* dc, Gdiplus::Image* image, int left, int top, int right, int bottom);
