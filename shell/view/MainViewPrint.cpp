// The main view's print and print preview: the page as it shows, in grey, on one landscape page.
#include <QImage>

#include <cmath>

#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"

namespace {

constexpr UINT kMainViewPrintNoPrinter = 4753;
constexpr const char16_t* kMainViewPrintDocument = u"VRM2";

// The view's steps as the print loop calls them.
class MainViewPrintJob : public IPrintable {
 public:
  explicit MainViewPrintJob(CMainView& view) : view_(view) {}
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override { view_.OnBeginPrinting(dc, info); }
  void OnPrint(CDC* dc, CPrintInfo* info) override { view_.OnPrint(dc, info); }
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override { view_.OnEndPrinting(dc, info); }

 private:
  CMainView& view_;
};

// FALSE, after telling the user, when the system has no default printer.
BOOL MainViewCheckDefaultPrinter() {
  CString name;
  if (GetDefaultPrinterName(&name)) return TRUE;
  ShowMessageBox(LoadLangString(kMainViewPrintNoPrinter), 0, nullptr);
  return FALSE;
}

}  // namespace

void CMainView::HideOverlappingWindows() {
  m_hiddenWnds.clear();
  CWnd* frame = GetParent();
  HWND start = frame ? frame->m_hWnd : nullptr;
  for (HWND h = start ? ::GetWindow(start, GW_HWNDPREV) : nullptr; h; h = ::GetWindow(h, GW_HWNDPREV)) {
    const DWORD style = DWORD(::GetWindowLongPtrW(h, GWL_STYLE));
    if (!CWnd::FromHandlePermanent(h) || !(style & WS_POPUP) || !::IsWindowVisible(h)) continue;
    m_hiddenWnds.push_back(h);
    ::ShowWindow(h, SW_HIDE);
  }
  if (!m_hiddenWnds.empty()) UpdateWindow();
}

void CMainView::ShowHiddenWindows() {
  // The list stays until the next snapshot empties it.
  for (HWND h : m_hiddenWnds)
    if (::IsWindow(h)) ::ShowWindow(h, SW_SHOWNORMAL);
}

void CMainView::CaptureViewForPrint() {
  HideOverlappingWindows();
  m_printSnapshot.DeleteObject();
  GetClientRect(&m_rcSnapshot);
  // The page with every window on it, as it shows now.
  QImage picture = RenderWindow(m_hWnd);
  if (picture.isNull()) picture = QImage(std::max(1, m_rcSnapshot.Width()), std::max(1, m_rcSnapshot.Height()),
                                         QImage::Format_RGB32);
  m_printSnapshot.Attach(vgdi::BitmapFromImage(picture.convertToFormat(QImage::Format_RGB32)));
}

void CMainView::SlideFloatingToolbarAway() {
  // The full-screen strip goes up out of sight before the page is pictured.
  if (m_wndFloatingToolbar.m_hWnd) m_wndFloatingToolbar.Slide(FALSE);
}

void CMainView::OnFilePrint() {
  if (!MainViewCheckDefaultPrinter()) return;
  SlideFloatingToolbarAway();
  CaptureViewForPrint();
  MainViewPrintJob job(*this);
  // No page printed: the user cancelled the print dialog (or there was no printer to print on).
  if (PrintWithDialog(job, this, kMainViewPrintDocument) == 0) ShowHiddenWindows();
}

void CMainView::OnFilePrintDirect() {
  if (!MainViewCheckDefaultPrinter()) return;
  SlideFloatingToolbarAway();
  CaptureViewForPrint();
  MainViewPrintJob job(*this);
  if (PrintDirect(job, kMainViewPrintDocument) == 0) ShowHiddenWindows();
}

void CMainView::OnFilePrintPreview() {
  if (!MainViewCheckDefaultPrinter()) return;
  SlideFloatingToolbarAway();
  CaptureViewForPrint();
  MainViewPrintJob job(*this);
  PreviewDocument(job, this, kMainViewPrintDocument);
  ShowHiddenWindows();
  OnEndPrintPreview();
}

void CMainView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
  CClientDC screen(this);
  m_nScreenDpiX = std::max(1, screen.GetDeviceCaps(LOGPIXELSX));
  m_nScreenDpiY = std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
  m_nPrinterDpiX = dc ? dc->GetDeviceCaps(LOGPIXELSX) : m_nScreenDpiX;
  m_nPrinterDpiY = dc ? dc->GetDeviceCaps(LOGPIXELSY) : m_nScreenDpiY;
  m_fPrintScaleX = float(m_nPrinterDpiX) / float(m_nScreenDpiX);
  m_fPrintScaleY = float(m_nPrinterDpiY) / float(m_nScreenDpiY);
  if (!info) return;
  PrintDeviceMode& mode = info->m_devMode;
  mode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
  mode.dmOrientation = DMORIENT_LANDSCAPE;
  if (info->m_bPreview) {
    // A sheet as large as the page on the screen, in tenths of a millimetre.
    mode.dmPaperSize = DMPAPER_USER;
    mode.dmPaperLength = short(std::trunc(double(m_rcSnapshot.Width()) / m_nScreenDpiX * 254.0));
    mode.dmPaperWidth = short(std::trunc(double(m_rcSnapshot.Height()) / m_nScreenDpiY * 254.0));
    info->SetMaxPage(1);
    info->m_nNumPreviewPages = 1;
  }
  if (dc) ResetPrinterDC(dc, mode);
}

QImage CMainView::PrintColours(const QImage& snapshot, const COLORREF* scheme, int count) {
  QImage out = snapshot.convertToFormat(QImage::Format_RGB32);
  auto entry = [&](int i) { return i < count ? scheme[i] : COLORREF(0xFFFFFFFF); };
  const COLORREF white[] = {entry(24), entry(0), entry(26), entry(38)};
  const COLORREF black[] = {entry(7), entry(6), entry(36), entry(29)};
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // The pixel (blue in its low byte) as a colour value (red in its low byte).
      int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
      const COLORREF c = COLORREF(r | (g << 8) | (b << 16));
      if (std::find(std::begin(white), std::end(white), c) != std::end(white)) {
        r = g = b = 255;
      } else if ((r > 127 && g > 127 && b > 127) || std::find(std::begin(black), std::end(black), c) != std::end(black)) {
        r = g = b = 0;
      }
      const int grey = (r + g + b) / 3;
      row[x] = qRgb(grey, grey, grey);
    }
  }
  return out;
}

void CMainView::OnPrint(CDC* dc, CPrintInfo*) {
  const QImage* snapshot = m_printSnapshot.GetSafeHandle() ? vgdi::ImageOf(HBITMAP(m_printSnapshot.GetSafeHandle())) : nullptr;
  if (!dc || !snapshot || snapshot->isNull()) return;
  // The pixels as 32-bit values whatever the snapshot's own depth.
  const auto& colours = CConfig::GetInstance()->GetCurrentColourScheme().colours;
  const QImage grey = PrintColours(*snapshot, colours.data(), int(colours.size()));
  const int w = grey.width(), h = grey.height();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ::StretchDIBits(dc->m_hDC, 0, 0, int(std::trunc(w * m_fPrintScaleX)), int(std::trunc(h * m_fPrintScaleY)), 0, 0, w, h,
                  grey.constBits(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void CMainView::OnEndPrinting(CDC*, CPrintInfo*) {
  m_printSnapshot.DeleteObject();
  ShowHiddenWindows();
}

void CMainView::OnEndPrintPreview() {
  // The frame's drawing palette keeps the visibility its window has now.
  if (CMainFrame* frame = GetMainFrame()) {
    CToolBar* palette = frame->GetDrawToolBar();
    if (palette && palette->m_hWnd) frame->ShowControlBar(palette, palette->IsWindowVisible(), TRUE);
  }
}
