// CKeyboardState: virtual keys and key state as the program reads them (GetKeyState,
// GetKeyNameTextW), and the translation of Qt keys into virtual keys and key lParams.
// The input router feeds it; tests set toggles (Num Lock) and read it back.
#pragma once

#include "platform/win/qt/WndTypes.h"

class CKeyboardState {
 public:
  static CKeyboardState& Instance();
  void SetDown(int vk, bool down);
  bool IsDown(int vk) const;
  void SetToggled(int vk, bool on);
  bool IsToggled(int vk) const;
  // Pressing a lock key flips its toggle.
  void Press(int vk);
  void Release(int vk);
  void Reset();

 private:
  bool down_[256] = {};
  bool toggled_[256] = {};
};

// The virtual key of a Qt key (Qt::Key value and Qt::KeyboardModifiers bits); 0 when none.
int VirtualKeyOfQtKey(int qtKey, unsigned modifiers);
// Scan code and extended flag of a virtual key (US layout), as keyboard lParams carry them.
int ScanCodeOfVirtualKey(int vk, bool* extended);
// A key message's lParam: repeat 1, scan code, extended, context (Alt), previous state, transition.
LPARAM MakeKeyLParam(int vk, bool keyUp, bool wasDown, bool altDown);
// The previous-state bit of a key message's lParam: set on a press that is a held key's repeat.
constexpr LPARAM kKeyPreviousState = 0x40000000;
// Whether holding virtual key `vk` down is its use, so that each of its repeats acts again: the
// arrows (a list's rows, a chart's zoom and step), PageUp and PageDown, BackSpace, Delete and Tab.
// The repeats of every other key carry out nothing (the input router gives no window them), save
// the characters a box types.
bool KeyRepeatIsItsUse(int vk);

// Down: the high bit (negative); toggled (Caps/Num/Scroll Lock): the low bit.
SHORT GetKeyState(int vk);
// The key's name from a key lParam ("ENTER", "PAGE UP", "A", "F1"); returns the length.
int GetKeyNameTextW(LONG lParam, WCHAR* buffer, int size);
inline int GetKeyNameText(LONG lParam, WCHAR* buffer, int size) { return GetKeyNameTextW(lParam, buffer, size); }
