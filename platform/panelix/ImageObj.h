// CImageObj: a PNG strip of equal state images (normal, pressed, hover, disabled, ...), side by
// side or stacked, loaded from a file or a PNG resource; buttons and chart panes draw one state.
#pragma once

#include <memory>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiPlus.h"

class CImageObj {
 public:
  static constexpr int kSideBySide = 0;
  static constexpr int kStacked = 1;

  CImageObj();
  ~CImageObj();
  CImageObj(const CImageObj&) = delete;
  CImageObj& operator=(const CImageObj&) = delete;

  // Loads the strip from a file (a design path) or a PNG resource id, with `states` images laid
  // side by side (direction 0) or stacked (1); `type` is "png". Replaces what was loaded; FALSE
  // (and the object draws nothing) when the image cannot be read or the count is below 1.
  BOOL SetImage(const WCHAR* path, int states, int direction, const WCHAR* type);
  BOOL SetImage(UINT pngId, int states, int direction, const WCHAR* type);
  // Draws state `state` stretched into the rectangle, alpha honoured; nothing for a state outside
  // the strip, an empty rectangle or an unloaded object.
  void DrawPng(CDC* dc, const RECT& rect, int state);
  void DrawPng(HDC dc, const RECT& rect, int state);
  // Frees the image; the object draws nothing until the next SetImage.
  void Release();

  BOOL IsLoaded() const { return image_ != nullptr; }
  int GetStateCount() const { return states_; }
  int GetDirection() const { return direction_; }
  // One state's size in pixels (0, 0 when nothing is loaded).
  SIZE GetStateSize() const;

 private:
  BOOL Take(Gdiplus::Image* image, int states, int direction);

  std::unique_ptr<Gdiplus::Image> image_;
  int states_ = 0;
  int direction_ = kSideBySide;
};
