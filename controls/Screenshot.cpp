/*
 * Ends a screenshot: copies the selection out of the window's memory DC, then closes and deletes
 * the window. The copy comes first because the pixels belong to the window.
 */
#include "controls/Screenshot.h"

CScreenshot::~CScreenshot() { delete m_pWindow; }

HBITMAP CScreenshot::Capture() {
  if (!m_pWindow) return nullptr;
  HBITMAP bitmap = CaptureSelection(m_pWindow);
  // An ordinary message to that window: it closes itself, the program's loop runs on.
  if (HWND h = m_pWindow->GetHwnd()) ::SendMessageW(h, WM_QUIT, 0, 0);
  delete m_pWindow;
  m_pWindow = nullptr;
  return bitmap;
}

HBITMAP CScreenshot::CaptureSelection(IScreenshotWindow* window) {
  if (!window) return nullptr;
  CDC* source = window->GetMemDC();
  const CRect selection = window->GetSelection();
  if (!source || selection.Width() <= 0 || selection.Height() <= 0) return nullptr;
  // Made from the source DC: a fresh memory DC holds a monochrome bitmap and would yield one.
  HBITMAP bitmap = CreateCompatibleBitmap(source->GetSafeHdc(), selection.Width(), selection.Height());
  if (!bitmap) return nullptr;
  HDC copy = CreateCompatibleDC(source->GetSafeHdc());
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, selection.Width(), selection.Height(), source->GetSafeHdc(), selection.left, selection.top,
         SRCCOPY);
  // Deselected so that the caller gets a bitmap no DC holds.
  SelectObject(copy, old);
  DeleteDC(copy);
  return bitmap;
}
