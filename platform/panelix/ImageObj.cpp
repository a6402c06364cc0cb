/*
 * Holds one picture made of equally sized state images, side by side or stacked, and draws one of
 * them scaled into a rectangle. Both SetImage forms load a picture and pass it to Take, which
 * checks and keeps it; DrawPng draws nothing while none is held.
 */
#include "platform/panelix/ImageObj.h"

#include "platform/win/LogSink.h"
#include "platform/win/qt/Resources.h"

CImageObj::CImageObj() = default;
CImageObj::~CImageObj() = default;

// Owns the image from the first line, so a rejected one is freed. The old picture is dropped even
// then. Refusing states below 1 keeps GetStateSize from dividing by zero.
BOOL CImageObj::Take(Gdiplus::Image* image, int states, int direction) {
  std::unique_ptr<Gdiplus::Image> owned(image);
  Release();
  if (!owned || owned->GetLastStatus() != Gdiplus::Ok || states < 1) return FALSE;
  image_ = std::move(owned);
  states_ = states;
  direction_ = direction == kStacked ? kStacked : kSideBySide;
  return TRUE;
}

BOOL CImageObj::SetImage(const WCHAR* path, int states, int direction, const WCHAR*) {
  if (!path) {
    Release();
    return FALSE;
  }
  BOOL ok = Take(Gdiplus::Image::FromFile(path), states, direction);
  if (!ok) vlog::Write(2, u"[panelix] image \"%s\" could not be loaded", CString(path));
  return ok;
}

BOOL CImageObj::SetImage(UINT pngId, int states, int direction, const WCHAR*) {
  std::string_view bytes = FindPngResource(pngId);
  if (bytes.empty()) {
    Release();
    vlog::Write(2, u"[panelix] no PNG resource %u", pngId);
    return FALSE;
  }
  return Take(Gdiplus::Image::FromBytes(bytes.data(), bytes.size()), states, direction);
}

void CImageObj::Release() {
  image_.reset();
  states_ = 0;
}

SIZE CImageObj::GetStateSize() const {
  if (!image_) return SIZE{0, 0};
  LONG w = LONG(image_->GetWidth()), h = LONG(image_->GetHeight());
  // Integer division: a side-by-side width of 100 with 3 states gives 33, so state 2 covers
  // columns 66 to 98 and column 99 is not drawn.
  return direction_ == kStacked ? SIZE{w, h / states_} : SIZE{w / states_, h};
}

void CImageObj::DrawPng(CDC* dc, const RECT& rect, int state) {
  if (dc) DrawPng(dc->GetSafeHdc(), rect, state);
}

void CImageObj::DrawPng(HDC dc, const RECT& rect, int state) {
  if (!dc || !image_ || state < 0 || state >= states_) return;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  SIZE part = GetStateSize();
  if (part.cx <= 0 || part.cy <= 0) return;
  int sx = direction_ == kStacked ? 0 : int(part.cx) * state;
  int sy = direction_ == kStacked ? int(part.cy) * state : 0;
  Gdiplus::Graphics g(dc);
  g.DrawImage(image_.get(), Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top), sx, sy,
              int(part.cx), int(part.cy), Gdiplus::UnitPixel);
}
