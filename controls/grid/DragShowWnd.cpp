/*
 * Carries a picture of the dragged row in a translucent pop-up. The window is sized by
 * SetImageRect and filled by SetImage, which takes its bitmap size from the window, so the
 * rectangle should be set first. The owner arms the drag by writing the public fields; DragMove
 * then waits for a real movement before it shows and moves the window, and EndDrag hides it.
 * WM_PAINT only copies the stored picture.
 */
#include "controls/grid/DragShowWnd.h"

#include <cstdint>
#include <cstdlib>

#include "controls/MemDCLy.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"

CDragShowWnd::CDragShowWnd() = default;

BOOL CDragShowWnd::Create(CWnd* parent) {
  const WCHAR* dragClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW),
                                               reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1)));
  if (!CreateEx(WS_EX_LAYERED, dragClass, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                CRect(0, 0, 500, 36), parent, 0))
    return FALSE;
  // A layered window stays invisible until its attributes are set, so this has to come before the
  // first show.
  SetLayeredWindowAttributes(m_hWnd, 0, kAlpha, LWA_ALPHA);
  return TRUE;
}

CDragShowWnd::~CDragShowWnd() {
  ReleaseImage();
  if (m_hWnd) DestroyWindow();
}

void CDragShowWnd::ReleaseImage() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
  // before the bitmap and then the DC are freed.
  if (imageDC_ && oldBitmap_) imageDC_->SelectObject(oldBitmap_);
  oldBitmap_ = nullptr;
  imageBitmap_.reset();
  imageDC_.reset();
}

BOOL CDragShowWnd::SetImage(CDC* dc, const RECT& source) {
  if (!dc || !dc->m_hDC) return FALSE;
  ReleaseImage();
  CRect client(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&client);
  imageDC_ = std::make_unique<CDC>();
  imageDC_->CreateCompatibleDC(dc);
  imageBitmap_ = std::make_unique<CBitmap>();
  // The bitmap has the client size, so whatever part of the source is larger is cut off.
  imageBitmap_->CreateCompatibleBitmap(dc, client.Width(), client.Height());
  oldBitmap_ = imageDC_->SelectObject(imageBitmap_.get());
  const CRect src(source);
  imageDC_->BitBlt(0, 0, src.Width(), src.Height(), dc, src.left, src.top, SRCCOPY);
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

void CDragShowWnd::SetImageRect(const RECT& rect) {
  imageRect = rect;
  if (m_hWnd)
    SetWindowPos(&wndTopMost, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE);
}

BOOL CDragShowWnd::DragMove(int x, int y) {
  if (!armed) return FALSE;
  if (!started) {
    // Movement on either axis is enough: from a press at x 100, 105 is still a click and 106
    // starts the drag.
    if (std::abs(x - startX) <= 5 && std::abs(y - startY) <= 5) return FALSE;
    started = TRUE;
    // The call that starts the drag returns before moving the window, so the owner sees
    // justStarted once; the next call clears it and shows the preview.
    justStarted = TRUE;
    return TRUE;
  }
  justStarted = FALSE;
  if (m_hWnd)
    SetWindowPos(&wndTopMost, x - offsetX, y - offsetY, imageRect.Width(), imageRect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Small steps leave the last point where it was, so slow movement adds up until it passes 3 px.
  // The answer is TRUE either way.
  if (std::abs(x - lastX) <= 3 && std::abs(y - lastY) <= 3) return TRUE;
  lastX = x;
  lastY = y;
  return TRUE;
}

void CDragShowWnd::EndDrag() {
  // The picture is kept; the next SetImage or the destructor frees it.
  if (m_hWnd) ShowWindow(SW_HIDE);
  armed = FALSE;
  started = FALSE;
  justStarted = FALSE;
}

BOOL CDragShowWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_PAINT) return CWnd::OnWndMsg(msg, wParam, lParam, result);
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // With no picture yet nothing is copied, but the CPaintDC above has still validated the window,
  // so WM_PAINT does not keep coming back.
  if (imageDC_) {
    CMemDCLy mem(&dc, &client);
    mem.BitBlt(0, 0, client.Width(), client.Height(), imageDC_.get(), 0, 0, SRCCOPY);
  }
  *result = 0;
  return TRUE;
}
