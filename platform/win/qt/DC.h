// CDC and the HDC functions: every painter of the program draws through them onto
// a bitmap, a window's back buffer or a printer, with the GDI pixel rules (end
// points and right/bottom edges left out, one-pixel pens without smoothing,
// bitwise raster operations, colour-keyed and alpha blits).
#pragma once

#include <functional>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiTypes.h"
#include "platform/win/qt/Pen.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/TextLayout.h"

class QPaintDevice;
class IWindowSurface;

// --- DCs
// A memory DC (compatible with any DC; null means the screen). It holds a 1x1
// placeholder bitmap on which nothing is drawn until the program selects its own.
HDC CreateCompatibleDC(HDC dc);
// A DC on a printer or PDF device (IsPrinting answers TRUE). `monochrome` makes
// NUMCOLORS answer 2. The device must outlive the DC.
HDC CreatePrinterDC(QPaintDevice* device, bool monochrome = false);
// A DC on a window's back buffer. Outside painting, releasing a DC that drew
// requests one update of the window; a painting DC (CPaintDC) leaves that to EndPaint.
HDC CreateSurfaceDC(IWindowSurface* surface, bool painting);
// The screen DC for measuring and device caps; copying from it gives nothing.
HDC GetScreenDC();
BOOL DeleteDC(HDC dc);
// Returns the previously selected object of the same kind (null on error). For a
// region, returns the clip region type cast to a handle value, as Windows does.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
// `saved` < 0 restores relative to the top, > 0 a level SaveDC returned.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
// Whether anything was drawn since the last reset: GetBoundsRect answers DCB_SET (the
// rectangle is the drawable area's bounds, not the drawn pixels' own) or DCB_RESET; either
// call resets with DCB_RESET. Accumulation is always on.
constexpr UINT DCB_RESET = 0x0001;
constexpr UINT DCB_ACCUMULATE = 0x0002;
constexpr UINT DCB_SET = DCB_RESET | DCB_ACCUMULATE;
constexpr UINT DCB_ENABLE = 0x0004;
UINT SetBoundsRect(HDC dc, const RECT* rc, UINT flags);
UINT GetBoundsRect(HDC dc, RECT* rc, UINT flags);
BOOL IsPrintingDC(HDC dc);
// The device a printer DC draws on (null for another DC), and whether drawing on it has begun.
QPaintDevice* PrinterDeviceOf(HDC dc);
bool PrinterDrawingBegun(HDC dc);

// --- attributes
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int SetPolyFillMode(HDC dc, int mode);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);

// --- coordinates and clipping
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* p);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* p);
BOOL SetWindowExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL SetViewportExtEx(HDC dc, int cx, int cy, SIZE* old);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
// The region is in device units; null removes the clip. Returns the region type.
int SelectClipRgn(HDC dc, HRGN rgn);
int IntersectClipRect(HDC dc, int l, int t, int r, int b);
int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
// The bounds of the drawable area in logical units; returns the region type.
int GetClipBox(HDC dc, RECT* rc);
// Copies the DC's clip region (device units) into `rgn`: 1, or 0 when the DC has no clip (the
// region is left as it was), -1 on a bad handle.
int GetClipRgn(HDC dc, HRGN rgn);
// Whether any part of the logical rectangle lies within the DC's drawable area.
BOOL RectVisible(HDC dc, const RECT* rc);

// --- primitives
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* p);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int l, int t, int r, int b);
BOOL RoundRect(HDC dc, int l, int t, int r, int b, int w, int h);
BOOL Ellipse(HDC dc, int l, int t, int r, int b);
// Counter-clockwise from the ray through (xs, ys) to the ray through (xe, ye).
BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
int FillRect(HDC dc, const RECT* rc, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rc, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rc);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

// --- blits
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Nearest-pixel stretch: no smoothing, so a one-pixel strip column stays exact.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Source pixels of colour `key` leave the target untouched.
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key);
// Source-over; with AC_SRC_ALPHA the source is premultiplied.
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf);
// Draws 32-bit or 24-bit DIB rows; returns the rows drawn, 0 on error.
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

// --- text
BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rc, const WCHAR* text, UINT count,
                 const INT* dx);
// Returns the text height (with DT_VCENTER/DT_BOTTOM the offset to its bottom);
// DT_CALCRECT measures only. count -1 means up to the NUL.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rc, UINT format);
int DrawTextExW(HDC dc, const WCHAR* text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm);
// Test seam: sees every text run a DC draws (null removes it).
using TextRunHook = std::function<void(HDC, const TextRun&)>;
void SetTextRunHook(TextRunHook hook);
// Test seam: sees every DrawText/DrawTextEx call that draws (not DT_CALCRECT) as the DC
// received it: the text, rectangle, format, selected font and text colour (null removes it).
struct DrawTextCall {
  std::u16string text;
  RECT rect{};
  UINT format = 0;
  LOGFONTW font;
  COLORREF textColor = 0;
  int bkMode = 0;
};
using DrawTextHook = std::function<void(HDC, const DrawTextCall&)>;
void SetDrawTextHook(DrawTextHook hook);

// --- printing
struct DOCINFOW {
  int cbSize = sizeof(DOCINFOW);
  const WCHAR* lpszDocName = nullptr;
  const WCHAR* lpszOutput = nullptr;
  const WCHAR* lpszDatatype = nullptr;
  DWORD fwType = 0;
};
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

class CDC {
 public:
  CDC() = default;
  // Deletes the DC this object created or attached.
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  HDC m_hAttribDC = nullptr;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  // The CDC that owns `dc`, or a wrapper that lives as long as the DC.
  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
  BOOL CreatePrinterDC(QPaintDevice* device, bool monochrome = false) {
    return Attach(::CreatePrinterDC(device, monochrome));
  }
  BOOL DeleteDC();
  BOOL IsPrinting() const { return ::IsPrintingDC(m_hDC); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

  CPen* SelectObject(CPen* pen) { return CPen::FromHandle(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)); }
  CBrush* SelectObject(CBrush* b) { return CBrush::FromHandle(::SelectObject(m_hDC, b ? b->m_hObject : nullptr)); }
  CFont* SelectObject(CFont* f) { return CFont::FromHandle(::SelectObject(m_hDC, f ? f->m_hObject : nullptr)); }
  CBitmap* SelectObject(CBitmap* b) {
    return CBitmap::FromHandle(::SelectObject(m_hDC, b ? b->m_hObject : nullptr));
  }
  CGdiObject* SelectObject(CGdiObject* o) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, o ? o->m_hObject : nullptr));
  }
  int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
  CGdiObject* SelectStockObject(int which) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, GetStockObject(which)));
  }
  CBitmap* GetCurrentBitmap() const { return CBitmap::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
  CFont* GetCurrentFont() const { return CFont::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)); }
  CPen* GetCurrentPen() const { return CPen::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN)); }
  CBrush* GetCurrentBrush() const { return CBrush::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }
  int GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }
  UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
  int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
  CPoint SetBrushOrg(int x, int y) {
    POINT old{};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
  }

  int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  CPoint SetViewportOrg(int x, int y) {
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy) {
    POINT old{};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
  }
  CPoint GetViewportOrg() const {
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
  }
  CPoint SetWindowOrg(int x, int y) {
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint OffsetWindowOrg(int dx, int dy) {
    POINT old{};
    ::OffsetWindowOrgEx(m_hDC, dx, dy, &old);
    return old;
  }
  CPoint GetWindowOrg() const {
    POINT p{};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
  }
  CSize SetWindowExt(int cx, int cy) {
    SIZE old{};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return old;
  }
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize SetViewportExt(int cx, int cy) {
    SIZE old{};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return old;
  }
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  void LPtoDP(POINT* p, int count = 1) const { ::LPtoDP(m_hDC, p, count); }
  void LPtoDP(RECT* rc) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rc), 2); }
  void DPtoLP(POINT* p, int count = 1) const { ::DPtoLP(m_hDC, p, count); }
  void DPtoLP(RECT* rc) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rc), 2); }
  int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? rgn->m_hObject : nullptr); }
  int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
  int IntersectClipRect(const RECT* rc) { return ::IntersectClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
  int ExcludeClipRect(const RECT* rc) { return ::ExcludeClipRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  int GetClipBox(RECT* rc) const { return ::GetClipBox(m_hDC, rc); }
  BOOL RectVisible(const RECT* rc) const { return ::RectVisible(m_hDC, rc); }

  CPoint MoveTo(int x, int y) {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
  }
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  CPoint GetCurrentPosition() const {
    POINT p{};
    ::GetCurrentPositionEx(m_hDC, &p);
    return p;
  }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return ::LineTo(m_hDC, p.x, p.y); }
  BOOL Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
  BOOL Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(const RECT* rc) { return ::Rectangle(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
  BOOL RoundRect(const RECT* rc, POINT p) {
    return ::RoundRect(m_hDC, rc->left, rc->top, rc->right, rc->bottom, p.x, p.y);
  }
  BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
  BOOL Ellipse(const RECT* rc) { return ::Ellipse(m_hDC, rc->left, rc->top, rc->right, rc->bottom); }
  BOOL Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ::Arc(m_hDC, l, t, r, b, xs, ys, xe, ye);
  }
  BOOL Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ::Pie(m_hDC, l, t, r, b, xs, ys, xe, ye);
  }
  void FillRect(const RECT* rc, CBrush* b) { ::FillRect(m_hDC, rc, b ? b->m_hObject : nullptr); }
  // Fills with the colour and leaves the background colour set to it.
  void FillSolidRect(const RECT* rc, COLORREF c);
  void FillSolidRect(int x, int y, int w, int h, COLORREF c);
  void FrameRect(const RECT* rc, CBrush* b) { ::FrameRect(m_hDC, rc, b ? b->m_hObject : nullptr); }
  void InvertRect(const RECT* rc) { ::InvertRect(m_hDC, rc); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  BOOL FillRgn(CRgn* rgn, CBrush* b) { return ::FillRgn(m_hDC, rgn ? rgn->m_hObject : nullptr, b ? b->m_hObject : nullptr); }
  BOOL FrameRgn(CRgn* rgn, CBrush* b, int w, int h) {
    return ::FrameRgn(m_hDC, rgn ? rgn->m_hObject : nullptr, b ? b->m_hObject : nullptr, w, h);
  }
  void Draw3dRect(const RECT* rc, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF SetPixel(POINT p, COLORREF c) { return ::SetPixel(m_hDC, p.x, p.y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIconEx(m_hDC, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key) {
    return ::TransparentBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, key);
  }
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
    return ::AlphaBlend(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, bf);
  }

  BOOL TextOut(int x, int y, const CString& s) { return ::TextOutW(m_hDC, x, y, s.GetString(), s.GetLength()); }
  BOOL TextOut(int x, int y, const WCHAR* s, int n) { return ::TextOutW(m_hDC, x, y, s, n); }
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rc, const CString& s, const INT* dx = nullptr) {
    return ::ExtTextOutW(m_hDC, x, y, options, rc, s.GetString(), UINT(s.GetLength()), dx);
  }
  int DrawText(const CString& s, RECT* rc, UINT format) {
    return ::DrawTextW(m_hDC, s.GetString(), s.GetLength(), rc, format);
  }
  int DrawText(const WCHAR* s, int n, RECT* rc, UINT format) { return ::DrawTextW(m_hDC, s, n, rc, format); }
  int DrawTextEx(const CString& s, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
    return ::DrawTextExW(m_hDC, s.GetString(), s.GetLength(), rc, format, params);
  }
  int DrawTextEx(WCHAR* s, int n, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
    return ::DrawTextExW(m_hDC, s, n, rc, format, params);
  }
  CSize GetTextExtent(const CString& s) const {
    SIZE sz{};
    ::GetTextExtentPoint32W(m_hDC, s.GetString(), s.GetLength(), &sz);
    return sz;
  }
  CSize GetTextExtent(const WCHAR* s, int n) const {
    SIZE sz{};
    ::GetTextExtentPoint32W(m_hDC, s, n, &sz);
    return sz;
  }
  CSize GetOutputTextExtent(const CString& s) const { return GetTextExtent(s); }
  BOOL GetTextMetrics(TEXTMETRICW* tm) const { return ::GetTextMetricsW(m_hDC, tm); }

  int StartDoc(const DOCINFOW* info) { return ::StartDocW(m_hDC, info); }
  int StartPage() { return ::StartPage(m_hDC); }
  int EndPage() { return ::EndPage(m_hDC); }
  int EndDoc() { return ::EndDoc(m_hDC); }
  int AbortDoc() { return ::AbortDoc(m_hDC); }
};
