#include "controls/SkinImage.h"

#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/ShellOpen.h"

// The image window procedure: attached to the STATIC window, it paints the image, shows the
// hand, opens the link and releases the object with the window; the rest goes to the object's
// HandleMessage and then to the static's own procedure.
class CSkinImage::ImageWnd : public CWnd {
 public:
  explicit ImageWnd(CSkinImage* owner) : owner_(owner) {}

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        if (owner_->m_pGraphics && owner_->m_pImage) {
          RECT rc;
          GetClientRect(&rc);
          owner_->m_pGraphics->DrawImage(owner_->m_pImage, Gdiplus::Rect(0, 0, rc.right, rc.bottom));
        }
        ::EndPaint(m_hWnd, &ps);
        owner_->HandleMessage(msg, wParam, lParam);  // told it was painted (an animation resumes)
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;
      case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return 1;
      case WM_LBUTTONUP:
        if (!owner_->m_strLink.IsEmpty())
          ::ShellExecuteW(nullptr, u"open", owner_->m_strLink.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
        return CWnd::WindowProc(msg, wParam, lParam);
      case WM_DESTROY:
        owner_->Release();
        return CWnd::WindowProc(msg, wParam, lParam);
      default:
        if (owner_->HandleMessage(msg, wParam, lParam)) return 0;
        return CWnd::WindowProc(msg, wParam, lParam);
    }
  }

 private:
  CSkinImage* owner_;
};

CSkinImage::CSkinImage() {
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

CSkinImage::~CSkinImage() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);  // its procedure releases the rest
  else CSkinImage::Release();
  Gdiplus::GdiplusShutdown(m_gdiplusToken);
}

BOOL CSkinImage::LoadImage(const WCHAR* path) {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  else Release();
  m_pImage = new Gdiplus::Image(path);
  return m_pImage != nullptr;
}

BOOL CSkinImage::Create(HWND parent, int x, int y, int width, int height) {
  if (!m_pImage || !parent || !::IsWindow(parent) || (m_hWnd && ::IsWindow(m_hWnd))) return FALSE;
  HWND h = ::CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"STATIC", u"", m_strLink.IsEmpty() ? kStyle : kLinkStyle, x, y,
                             width, height, parent, 0, nullptr, nullptr);
  if (!h) return FALSE;
  m_hWnd = h;
  m_frameDimensions.assign(m_pImage->GetFrameDimensionsCount(), GUID{});
  if (!m_frameDimensions.empty())
    m_pImage->GetFrameDimensionsList(m_frameDimensions.data(), UINT(m_frameDimensions.size()));
  int w = width > 0 ? width : int(m_pImage->GetWidth());
  int hgt = height > 0 ? height : int(m_pImage->GetHeight());
  ::SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOACTIVATE | SWP_NOZORDER);
  m_pGraphics = Gdiplus::Graphics::FromHWND(h);
  // A window left by an earlier, destroyed image window has gone with it.
  m_imageWnd = std::make_unique<ImageWnd>(this);
  m_imageWnd->SubclassWindow(h);
  ::SetWindowLongPtrW(h, GWLP_USERDATA, LONG_PTR(this));
  return TRUE;
}

BOOL CSkinImage::Release() {
  delete m_pImage;
  m_pImage = nullptr;
  m_frameDimensions.clear();
  delete m_pGraphics;
  m_pGraphics = nullptr;
  m_strLink.Empty();
  m_hWnd = nullptr;
  return TRUE;
}

BOOL CSkinImage::HandleMessage(UINT, WPARAM, LPARAM) { return FALSE; }
