// CCursorService: the one place the pointer's position, confinement and shape live.
// Input events report the position; GetCursorPos reads it; SetCursorPos records every
// position the program set (and moves the real pointer on X11); tests set and read both.
#pragma once

#include <vector>

#include "platform/win/qt/WndTypes.h"

class CCursorService {
 public:
  static CCursorService& Instance();

  // What GetCursorPos answers (the last input position, or what a test or SetCursorPos set).
  POINT Position() const { return pos_; }
  void SetPosition(POINT p) { pos_ = Clamp(p); }
  // SetCursorPos: clamped, recorded, and moved for real where the platform allows it.
  void MoveTo(POINT p);
  const std::vector<POINT>& Moves() const { return moves_; }

  // ClipCursor: delivered points are clamped to the rectangle (right and bottom excluded).
  void SetClip(const RECT* rc);
  bool Clip(RECT* rc) const;
  POINT Clamp(POINT p) const;

  // The shape set last (SetCursor) and the shape of a handle's cursor.
  HCURSOR Current() const { return current_; }
  HCURSOR SetCurrent(HCURSOR c);

  // Tests: forget positions, clip, moves and shape.
  void Reset();

 private:
  POINT pos_{};
  std::vector<POINT> moves_;
  bool clipped_ = false;
  RECT clip_{};
  HCURSOR current_ = nullptr;
};

BOOL GetCursorPos(POINT* p);
BOOL SetCursorPos(int x, int y);
// Confines delivered points to the rectangle; null ends it.
BOOL ClipCursor(const RECT* rc);
BOOL GetClipCursor(RECT* rc);
// Sets the pointer shape of the window under the pointer; returns the previous shape.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// A standard cursor by IDC_ id (instance ignored); the same handle on every call.
HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name);
inline HCURSOR LoadCursor(HINSTANCE instance, const WCHAR* name) { return LoadCursorW(instance, name); }
// A cursor from a ".cur" file (a design path below the program folder); null when unreadable.
HCURSOR LoadCursorFromFileW(const WCHAR* path);
// The hot spot of a cursor loaded from a file; false for any other handle.
bool GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot);
inline HCURSOR LoadCursorFromFile(const WCHAR* path) { return LoadCursorFromFileW(path); }
BOOL DestroyCursor(HCURSOR cursor);
// Mouse buttons: the down bit of VK_LBUTTON/RBUTTON/MBUTTON as input reported them.
SHORT GetAsyncKeyState(int vk);
