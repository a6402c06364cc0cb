// CDragShowWnd: the translucent preview of a grid row that follows the cursor while the row is
// dragged. The grid creates, arms and moves it; the quote board's handler decides the drop.
#pragma once

#include <memory>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Wnd.h"

class CDragShowWnd : public CWnd {
 public:
  // The translucence of the drag image while it follows the cursor.
  static constexpr BYTE kAlpha = 178;

  CDragShowWnd();
  ~CDragShowWnd() override;

  using CWnd::Create;
  // The hidden layered pop-up (double-click class, arrow cursor, button-face background) of
  // 500 x 36 owned by `parent`, at alpha 178. FALSE when it cannot be made.
  BOOL Create(CWnd* parent);
  // Copies `source` of `dc` into the window's image (client-sized) and repaints without
  // erasing; FALSE without a DC, keeping the old image.
  BOOL SetImage(CDC* dc, const RECT& source);
  // Remembers the rectangle and places the window there, topmost and hidden.
  void SetImageRect(const RECT& rect);
  // FALSE while not armed or still within 5 px of the press; once started the window follows
  // the cursor (less the press offset) and the last point moves on by more than 3 px.
  BOOL DragMove(int x, int y);
  // Hides the window and disarms it.
  void EndDrag();
  CDC* GetImageDC() const { return imageDC_.get(); }

  // Written by the grid when a press arms the drag (screen coordinates).
  int offsetX = 0;
  int offsetY = 0;
  BOOL started = FALSE;
  BOOL armed = FALSE;
  int startX = 0;
  int startY = 0;
  int lastX = 0;
  int lastY = 0;
  BOOL justStarted = FALSE;
  CRect imageRect;

 protected:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ReleaseImage();

  std::unique_ptr<CDC> imageDC_;
  std::unique_ptr<CBitmap> imageBitmap_;
  CBitmap* oldBitmap_ = nullptr;
};
