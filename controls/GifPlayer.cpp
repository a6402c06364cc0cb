/*
 * Plays a GIF by turning decoder frames into two DIB sections, an 8-bit picture and a 1-bit mask,
 * and blitting them into window rectangles. Loading reads the file into memory and builds the
 * bitmaps. After that, Play and each clock tick decode one frame, copy it into the bitmaps and
 * redraw the targets. Every tick is armed singly, so the animation lasts only as long as a tick
 * arms the next one. Methods that hold lock_ call RedrawTargets, which takes it again, so the lock
 * must admit the same thread twice.
 */
#include "controls/GifPlayer.h"

#include <cerrno>
#include <cstdio>

#include "core/ScopedLock.h"
#include "platform/win/Clock.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/Wnd.h"

namespace {
// Play discards the first frame's own delay, so that frame gives way after this time whatever the
// file says.
constexpr UINT kFirstTickMs = 100;
constexpr UINT kClockResolutionMs = 100;
}  // namespace

CGifPlayer::CGifPlayer() = default;

CGifPlayer::~CGifPlayer() {
  CScopedLock lock(lock_);
  KillClock();
  playing_ = false;
  targets_.clear();
  FreeCanvas();
}

void GifTimerCallback(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  try {
    auto* player = reinterpret_cast<CGifPlayer*>(user);
    // Cleared before the tick runs, so ArmClock does not try to kill a timer that has already
    // fired.
    player->clockTimer_ = 0;  // the one-shot timer has fired
    player->OnFrameTimer();
  } catch (...) {
  }
}

int CGifPlayer::LoadFile(const CString& path) {
  Stop();
  CScopedLock lock(lock_);
  FreeCanvas();
  // The decoder reads straight from the bytes in file_, so it is reset before they are cleared,
  // and file_ must stay unchanged until the next load.
  decoder_ = CGifDecoder();
  file_.clear();
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rbe");
  // The fallback keeps a failed open from returning 0, which means success.
  if (!f) return errno ? errno : ENOENT;
  char chunk[8192];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file_.append(chunk, n);
  const int closed = std::fclose(f);
  if (decoder_.Start(reinterpret_cast<const std::uint8_t*>(file_.data()), file_.size())) MakeCanvas();
  if (canvasReady_) RedrawTargets();
  return closed;
}

void CGifPlayer::Play() {
  CScopedLock lock(lock_);
  // Armed even without a canvas; OnFrameTimer then returns before re-arming, so the clock runs out
  // after one tick.
  ArmClock(kFirstTickMs);
  if (!canvasReady_) return;
  decoder_.Rewind();
  DecodeNext();
  // Set before the redraw, because RedrawTargets paints directly only while this is true.
  playing_ = true;
  RedrawTargets();
}

void CGifPlayer::Stop() {
  CScopedLock lock(lock_);
  KillClock();
  playing_ = false;
  RedrawTargets();
}

void CGifPlayer::OnFrameTimer() {
  // A window timer repeats by itself; stopping it here makes it one-shot like the callback timer,
  // and ArmClock starts it again with the new frame's delay.
  if (owner_) KillTimer(owner_, timerId_);
  CScopedLock lock(lock_);
  if (!canvasReady_) return;
  int value = DecodeNext();
  if (value < 0) {
    decoder_.Rewind();
    value = DecodeNext();
    // The counter's sign marks the first end of the stream; -1 means the file ended after one
    // advanced frame (or a one-frame file ended twice): the animation stops here.
    if (frameCounter_ >= 0) frameCounter_ = -frameCounter_;
    // With three frames the counter is 2 at the end, turns to -2 and the loop goes on for good.
    // With two frames it is 1, turns to -1, and the method leaves without redrawing or re-arming.
    if (frameCounter_ == -1 || value < 0) return;
  }
  // The value is in hundredths of a second: 10 gives 100 ms. DecodeNext returns at least 1 for a
  // frame, so the shortest interval is 10 ms.
  const UINT interval = UINT(10 * value);
  if (frameCounter_ >= 0) ++frameCounter_;
  if (playing_) RedrawTargets();
  if (decoder_.Version() != 87) ArmClock(interval);
}

void CGifPlayer::SetClockWindow(HWND owner, UINT_PTR timerId) {
  CScopedLock lock(lock_);
  // Must precede the assignments, since KillClock uses the old owner and id. A stopped clock is
  // not restarted on the new owner; Play arms it.
  KillClock();
  owner_ = owner;
  timerId_ = timerId;
}

void CGifPlayer::AddTarget(HWND wnd, const RECT& rect) {
  CScopedLock lock(lock_);
  targets_.push_back({wnd, rect});
}

void CGifPlayer::SetTargetRect(HWND wnd, const RECT* rect) {
  if (!rect) return;
  CScopedLock lock(lock_);
  for (Target& t : targets_)
    if (t.wnd == wnd) t.rect = *rect;
}

// Does not look at playing_, so a stopped animation still paints its last decoded frame.
void CGifPlayer::DrawFrame(HWND wnd, HDC dc) {
  CScopedLock lock(lock_);
  for (const Target& t : targets_)
    if (t.wnd == wnd) DrawInto(dc, t.rect);
}

void CGifPlayer::RedrawTargets() {
  CScopedLock lock(lock_);
  for (const Target& t : targets_) {
    // Targets stay listed after their window is destroyed, so dead handles are skipped here.
    if (!IsWindow(t.wnd)) continue;
    if (m_bTransparent) {
      // Transparent drawing combines with the pixels already in the DC, so it goes through the
      // window's own painting instead of drawing over the previous frame.
      InvalidateRect(t.wnd, &t.rect, !playing_);
    } else if (playing_) {
      HDC dc = GetDC(t.wnd);
      DrawInto(dc, t.rect);
      ReleaseDC(t.wnd, dc);
    } else {
      InvalidateRect(t.wnd, &t.rect, TRUE);
    }
  }
}

SIZE CGifPlayer::GetImageSize() const {
  if (!canvasReady_) return SIZE{0, 0};
  return SIZE{decoder_.Width(), decoder_.Height()};
}

void CGifPlayer::ArmClock(UINT ms) {
  if (owner_) {
    SetTimer(owner_, timerId_, ms);
    return;
  }
  // Drops a tick still pending, so at most one callback timer is outstanding.
  if (clockTimer_) timeKillEvent(clockTimer_);
  clockTimer_ = timeSetEvent(ms, kClockResolutionMs, GifTimerCallback, DWORD_PTR(this), TIME_ONESHOT);
}

void CGifPlayer::KillClock() {
  if (owner_) KillTimer(owner_, timerId_);
  if (clockTimer_) timeKillEvent(clockTimer_);
  clockTimer_ = 0;
}

int CGifPlayer::DecodeNext() {
  const DWORD start = GetTickCount();
  const int delay = decoder_.NextFrame();
  CopyToCanvas();
  if (delay < 0) return -1;
  // The unsigned subtraction stays right when the tick count wraps round to zero.
  const int value = delay + int(GetTickCount() - start);
  return value > 0 ? value : 1;
}

void CGifPlayer::MakeCanvas() {
  FreeCanvas();
  const int w = decoder_.Width(), h = decoder_.Height();
  // Top-down DIBs: row 0 is the top of the image, as the decoder writes it.
  struct {
    // BITMAPINFO declares a single colour entry; this struct gives the header the full table that
    // must follow it directly.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biWidth = w;
  info.header.biHeight = -h;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 256;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  // Saved now because the second CreateDIBSection reuses `bits`.
  canvasBits_ = static_cast<std::uint8_t*>(bits);
  info.header.biBitCount = 1;
  info.header.biClrUsed = 2;
  info.colours[0] = RGBQUAD{0, 0, 0, 0};
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  HBITMAP mask = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  maskBits_ = static_cast<std::uint8_t*>(bits);
  // Both bitmaps or neither: the handles are not attached to members yet, so whichever was made is
  // deleted here.
  if (!canvas || !mask || !canvasBits_ || !maskBits_) {
    if (canvas) DeleteObject(canvas);
    if (mask) DeleteObject(mask);
    canvasBits_ = maskBits_ = nullptr;
    return;
  }
  canvas_.Attach(canvas);
  mask_.Attach(mask);
  canvasDC_.CreateCompatibleDC(nullptr);
  maskDC_.CreateCompatibleDC(nullptr);
  oldCanvas_ = canvasDC_.SelectObject(&canvas_);
  oldMask_ = maskDC_.SelectObject(&mask_);
  // Must be set before CopyToCanvas, which does nothing while it is false.
  canvasReady_ = true;
  CopyToCanvas();
}

void CGifPlayer::FreeCanvas() {
  if (canvasDC_.m_hDC) {
    // GDI does not delete a bitmap that is selected into a DC, so the old one goes back in first
    // and the bitmaps are deleted after both DCs.
    canvasDC_.SelectObject(oldCanvas_);
    canvasDC_.DeleteDC();
  }
  if (maskDC_.m_hDC) {
    maskDC_.SelectObject(oldMask_);
    maskDC_.DeleteDC();
  }
  canvas_.DeleteObject();
  mask_.DeleteObject();
  oldCanvas_ = oldMask_ = nullptr;
  canvasBits_ = maskBits_ = nullptr;
  canvasReady_ = false;
}

void CGifPlayer::CopyToCanvas() {
  if (!canvasReady_) return;
  const int w = decoder_.Width(), h = decoder_.Height();
  // DIB rows are padded to four bytes, the decoder's are not, hence the copy row by row. A width
  // of 10 gives 12 bytes per canvas row and 4 per mask row.
  const int canvasStride = ((w * 8 + 31) / 32) * 4;
  const int maskStride = ((w + 31) / 32) * 4;
  const auto& pixels = decoder_.Canvas();
  const auto& written = decoder_.Mask();
  for (int y = 0; y < h; ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(w);
    std::copy_n(pixels.begin() + std::ptrdiff_t(row), w, canvasBits_ + std::size_t(y) * std::size_t(canvasStride));
    std::uint8_t* out = maskBits_ + std::size_t(y) * std::size_t(maskStride);
    // The loop below only sets bits, so those of the previous frame have to be cleared first.
    std::fill_n(out, maskStride, std::uint8_t(0));
    for (int x = 0; x < w; ++x)
      if (written[row + std::size_t(x)]) out[x / 8] |= std::uint8_t(0x80u >> (x % 8));
  }
  RGBQUAD table[256];
  const auto& colours = decoder_.ColourTable();
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{colours[i].blue, colours[i].green, colours[i].red, 0};
  // Sent with every frame because a frame may bring its own colours. It acts on the bitmap
  // selected into the DC, so canvas_ must be selected there.
  SetDIBColorTable(canvasDC_.m_hDC, 0, 256, table);
}

void CGifPlayer::DrawInto(HDC dc, const RECT& rect) {
  if (!canvasReady_ || !dc) return;
  const int w = decoder_.Width(), h = decoder_.Height();
  if (m_bTransparent) {
    // The mask whitens the written pixels, then the canvas ANDs its colours into them; the
    // transparent index is white in the canvas, so unwritten pixels keep the background.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, rect.left, rect.top, w, h, maskDC_.m_hDC, 0, 0, SRCPAINT);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBk);
    BitBlt(dc, rect.left, rect.top, w, h, canvasDC_.m_hDC, 0, 0, SRCAND);
  } else if (m_bStretch) {
    StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, canvasDC_.m_hDC, 0, 0, w, h,
               SRCCOPY);
  } else {
    // Only the rectangle's top left corner counts here: the frame keeps its own size even where
    // the rectangle is smaller.
    BitBlt(dc, rect.left, rect.top, w, h, canvasDC_.m_hDC, 0, 0, SRCCOPY);
  }
}
