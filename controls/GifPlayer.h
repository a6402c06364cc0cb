// CGifPlayer: plays an animated GIF into rectangles of windows on a clock (the K-line window's
// loading animation). It decodes frames onto an off-screen canvas and paints the current frame
// into its targets; the owner paints it on WM_PAINT with DrawFrame.
#pragma once

#include <string>
#include <vector>

#include "controls/GifDecoder.h"
#include "core/MyCriticalSection.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/DC.h"

class CGifPlayer {
 public:
  CGifPlayer();
  // Stops the clock; frees the canvas, the file and the targets.
  virtual ~CGifPlayer();
  CGifPlayer(const CGifPlayer&) = delete;
  CGifPlayer& operator=(const CGifPlayer&) = delete;

  // Stops, frees the previous file and reads `path` (a design path) whole; redraws the targets
  // when it decoded into a canvas. 0, or the error of opening the file. A file that is no GIF
  // leaves no canvas: nothing draws and the clock does nothing.
  int LoadFile(const CString& path);
  // Arms the clock for 100 ms and, with a canvas, shows the first frame and plays.
  void Play();
  // Kills the clock, stops playing and redraws the targets.
  void Stop();
  // One tick of the clock: the next frame, or the first again at the end of the stream (the
  // loop rule), then the clock re-armed with the frame's interval (never for GIF87a).
  void OnFrameTimer();

  // The clock: WM_TIMER `timerId` on `owner`, whose handler calls OnFrameTimer; with a null
  // owner the layer's one-shot callback timer on the UI thread.
  void SetClockWindow(HWND owner, UINT_PTR timerId);
  // Appends a target rectangle of a window (client coordinates).
  void AddTarget(HWND wnd, const RECT& rect);
  // Moves every target of the window to `rect`.
  void SetTargetRect(HWND wnd, const RECT* rect);
  // Paints the current frame into `dc` at every target rectangle of the window (WM_PAINT).
  void DrawFrame(HWND wnd, HDC dc);
  // Invalidates the targets, or draws into them at once while playing without transparency.
  void RedrawTargets();
  // The logical screen size; {0, 0} without a canvas.
  SIZE GetImageSize() const;

  // Draw through the mask instead of copying the canvas.
  BOOL m_bTransparent = FALSE;
  // Stretch the frame to the target rectangle instead of drawing it at its own size.
  BOOL m_bStretch = FALSE;

  bool HasCanvas() const { return canvasReady_; }
  bool IsPlaying() const { return playing_; }
  // Counts the frames the clock advanced before the first end of the stream; negative after it.
  int GetFrameCounter() const { return frameCounter_; }
  // The canvas (8-bit) and the mask (1-bit, white where a frame wrote) as DIB sections; null
  // without a canvas. For painters and tests.
  HBITMAP GetCanvasBitmap() const { return canvasReady_ ? HBITMAP(canvas_.m_hObject) : nullptr; }
  HBITMAP GetMaskBitmap() const { return canvasReady_ ? HBITMAP(mask_.m_hObject) : nullptr; }

 private:
  friend void GifTimerCallback(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);
  struct Target {
    HWND wnd;
    RECT rect;
  };
  void ArmClock(UINT ms);
  void KillClock();
  // The next frame's interval unit: delay + milliseconds the decode took (at least 1); -1 at the end.
  int DecodeNext();
  void MakeCanvas();
  void FreeCanvas();
  void CopyToCanvas();
  void DrawInto(HDC dc, const RECT& rect);

  CMyCriticalSection lock_;
  CGifDecoder decoder_;
  std::string file_;
  std::vector<Target> targets_;
  HWND owner_ = nullptr;
  UINT_PTR timerId_ = 0;
  UINT clockTimer_ = 0;
  bool playing_ = false;
  int frameCounter_ = 0;

  bool canvasReady_ = false;
  CBitmap canvas_;
  CBitmap mask_;
  CDC canvasDC_;
  CDC maskDC_;
  CBitmap* oldCanvas_ = nullptr;
  CBitmap* oldMask_ = nullptr;
  std::uint8_t* canvasBits_ = nullptr;
  std::uint8_t* maskBits_ = nullptr;
};

// The one-shot clock's callback: `user` is the player. Exceptions inside are swallowed.
void GifTimerCallback(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
