// CSkinImage: a GDI+ image shown stretched in a small "STATIC" child window, optionally a link
// that a click opens (through the shell's open service). The login window, the waiting dialog
// and the logo bar keep one as a member; it goes away with its parent window.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/Wnd.h"

class CSkinImage {
 public:
  static constexpr DWORD kStyle = 0x50000007;      // child, visible, frame kind 7
  static constexpr DWORD kLinkStyle = 0x50000107;  // with SS_NOTIFY: it takes the mouse

  CSkinImage();
  virtual ~CSkinImage();
  CSkinImage(const CSkinImage&) = delete;
  CSkinImage& operator=(const CSkinImage&) = delete;

  // Destroys the window (or releases) first, then loads the file; FALSE only when no image
  // object could be made. An unreadable file gives an image that draws nothing.
  BOOL LoadImage(const WCHAR* path);
  // Creates the image window over (x, y) with the size, or the image's own width or height
  // where the given one is 0 or less. FALSE, with nothing changed, without an image, with a
  // dead parent or when the window exists already.
  virtual BOOL Create(HWND parent, int x, int y, int width, int height);
  // Deletes the image and the drawing objects, empties the link and forgets the window. TRUE.
  virtual BOOL Release();
  // Messages of the image window not handled by it; TRUE when handled (the window answers 0).
  // WM_PAINT comes after the window painted the image, as a notice (the answer is ignored).
  virtual BOOL HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  CString m_strLink;  // the address or file a click opens; set before Create
  ULONG_PTR m_gdiplusToken = 0;
  Gdiplus::Image* m_pImage = nullptr;
  Gdiplus::Graphics* m_pGraphics = nullptr;
  std::vector<GUID> m_frameDimensions;

 private:
  class ImageWnd;
  std::unique_ptr<ImageWnd> m_imageWnd;  // the image window procedure on the STATIC window
};
