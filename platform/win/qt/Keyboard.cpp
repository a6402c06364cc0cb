/*
 * Keeps one shared table of which virtual keys are down or toggled, and converts between Qt keys,
 * virtual keys, scan codes, message lParams and key names. A Qt key goes through VirtualKeyOfQtKey
 * to a virtual key; Press and Release record it, and MakeKeyLParam packs its scan code from kScans
 * into a key message's lParam. GetKeyNameTextW goes the other way, from the scan code in an lParam
 * to a name in kNames or a character. GetKeyState reads the shared table, so it reports only what
 * the state methods have recorded before it.
 */
#include "platform/win/qt/Keyboard.h"

#include <Qt>

#include <cstring>

namespace {

// Scan code and extended flag together identify a key: 0x35 without the flag is VK_OEM_2, with it
// VK_DIVIDE. An entry serves both MakeKeyLParam and the character fallback in GetKeyNameTextW.
struct ScanEntry {
  int vk;
  int scan;
  bool extended;
};

// US layout scan codes (set 1) of the keys the program names.
const ScanEntry kScans[] = {
    {VK_ESCAPE, 0x01, false}, {'1', 0x02, false},  {'2', 0x03, false},  {'3', 0x04, false},
    {'4', 0x05, false},       {'5', 0x06, false},  {'6', 0x07, false},  {'7', 0x08, false},
    {'8', 0x09, false},       {'9', 0x0A, false},  {'0', 0x0B, false},  {VK_OEM_MINUS, 0x0C, false},
    {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false}, {VK_TAB, 0x0F, false}, {'Q', 0x10, false},
    {'W', 0x11, false},       {'E', 0x12, false},  {'R', 0x13, false},  {'T', 0x14, false},
    {'Y', 0x15, false},       {'U', 0x16, false},  {'I', 0x17, false},  {'O', 0x18, false},
    {'P', 0x19, false},       {VK_OEM_4, 0x1A, false}, {VK_OEM_6, 0x1B, false}, {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false}, {'A', 0x1E, false}, {'S', 0x1F, false},  {'D', 0x20, false},
    {'F', 0x21, false},       {'G', 0x22, false},  {'H', 0x23, false},  {'J', 0x24, false},
    {'K', 0x25, false},       {'L', 0x26, false},  {VK_OEM_1, 0x27, false}, {VK_OEM_7, 0x28, false},
    {VK_OEM_3, 0x29, false},  {VK_SHIFT, 0x2A, false}, {VK_OEM_5, 0x2B, false}, {'Z', 0x2C, false},
    {'X', 0x2D, false},       {'C', 0x2E, false},  {'V', 0x2F, false},  {'B', 0x30, false},
    {'N', 0x31, false},       {'M', 0x32, false},  {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false},
    {VK_OEM_2, 0x35, false},  {VK_MULTIPLY, 0x37, false}, {VK_MENU, 0x38, false}, {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false}, {VK_F1 + 1, 0x3C, false}, {VK_F1 + 2, 0x3D, false},
    {VK_F1 + 3, 0x3E, false}, {VK_F1 + 4, 0x3F, false}, {VK_F1 + 5, 0x40, false}, {VK_F1 + 6, 0x41, false},
    {VK_F1 + 7, 0x42, false}, {VK_F1 + 8, 0x43, false}, {VK_F1 + 9, 0x44, false}, {VK_NUMLOCK, 0x45, true},
    {VK_SCROLL, 0x46, false}, {VK_NUMPAD0 + 7, 0x47, false}, {VK_NUMPAD0 + 8, 0x48, false},
    {VK_NUMPAD0 + 9, 0x49, false}, {VK_SUBTRACT, 0x4A, false}, {VK_NUMPAD0 + 4, 0x4B, false},
    {VK_NUMPAD0 + 5, 0x4C, false}, {VK_NUMPAD0 + 6, 0x4D, false}, {VK_ADD, 0x4E, false},
    {VK_NUMPAD0 + 1, 0x4F, false}, {VK_NUMPAD0 + 2, 0x50, false}, {VK_NUMPAD0 + 3, 0x51, false},
    {VK_NUMPAD0, 0x52, false}, {VK_DECIMAL, 0x53, false}, {VK_F1 + 10, 0x57, false}, {VK_F12, 0x58, false},
    {VK_DIVIDE, 0x35, true},  {VK_HOME, 0x47, true}, {VK_UP, 0x48, true}, {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},    {VK_RIGHT, 0x4D, true}, {VK_END, 0x4F, true}, {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},    {VK_INSERT, 0x52, true}, {VK_DELETE, 0x53, true}, {VK_LWIN, 0x5B, true},
    {VK_RWIN, 0x5C, true},    {VK_APPS, 0x5D, true}, {VK_PAUSE, 0x45, false}, {VK_SNAPSHOT, 0x37, true},
};

// Found by the pair of scan and extended: 0x47 is NUM 7 without the flag and HOME with it. Pairs
// must stay unique, since the search in GetKeyNameTextW does not stop at the first match and a
// later duplicate would win.
struct KeyName {
  int scan;
  bool extended;
  const char16_t* name;
};

// The names of keys that are not characters (US layout).
const KeyName kNames[] = {
    {0x01, false, u"ESC"},        {0x0E, false, u"BACKSPACE"}, {0x0F, false, u"TAB"},
    {0x1C, false, u"ENTER"},      {0x1D, false, u"CTRL"},      {0x2A, false, u"SHIFT"},
    {0x36, false, u"RIGHT SHIFT"}, {0x37, false, u"NUM *"},    {0x38, false, u"ALT"},
    {0x39, false, u"SPACE"},      {0x3A, false, u"CAPS LOCK"}, {0x3B, false, u"F1"},
    {0x3C, false, u"F2"},         {0x3D, false, u"F3"},        {0x3E, false, u"F4"},
    {0x3F, false, u"F5"},         {0x40, false, u"F6"},        {0x41, false, u"F7"},
    {0x42, false, u"F8"},         {0x43, false, u"F9"},        {0x44, false, u"F10"},
    {0x45, false, u"PAUSE"},      {0x46, false, u"SCROLL LOCK"}, {0x47, false, u"NUM 7"},
    {0x48, false, u"NUM 8"},      {0x49, false, u"NUM 9"},     {0x4A, false, u"NUM -"},
    {0x4B, false, u"NUM 4"},      {0x4C, false, u"NUM 5"},     {0x4D, false, u"NUM 6"},
    {0x4E, false, u"NUM +"},      {0x4F, false, u"NUM 1"},     {0x50, false, u"NUM 2"},
    {0x51, false, u"NUM 3"},      {0x52, false, u"NUM 0"},     {0x53, false, u"NUM DEL"},
    {0x57, false, u"F11"},        {0x58, false, u"F12"},       {0x1C, true, u"NUM ENTER"},
    {0x1D, true, u"RIGHT CTRL"},  {0x35, true, u"NUM /"},      {0x37, true, u"PRNT SCRN"},
    {0x38, true, u"RIGHT ALT"},   {0x45, true, u"NUM LOCK"},   {0x47, true, u"HOME"},
    {0x48, true, u"UP"},          {0x49, true, u"PAGE UP"},    {0x4B, true, u"LEFT"},
    {0x4D, true, u"RIGHT"},       {0x4F, true, u"END"},        {0x50, true, u"DOWN"},
    {0x51, true, u"PAGE DOWN"},   {0x52, true, u"INSERT"},     {0x53, true, u"DELETE"},
    {0x5B, true, u"LEFT WINDOWS"}, {0x5C, true, u"RIGHT WINDOWS"}, {0x5D, true, u"APPLICATION"},
};

// Characters of the punctuation keys, by virtual key.
char16_t CharOfVirtualKey(int vk) {
  // Virtual keys of letters and digits equal their ASCII codes, so they need no table.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return char16_t(vk);
  switch (vk) {
    case VK_OEM_1: return u';';
    case VK_OEM_PLUS: return u'=';
    case VK_OEM_COMMA: return u',';
    case VK_OEM_MINUS: return u'-';
    case VK_OEM_PERIOD: return u'.';
    case VK_OEM_2: return u'/';
    case VK_OEM_3: return u'`';
    case VK_OEM_4: return u'[';
    case VK_OEM_5: return u'\\';
    case VK_OEM_6: return u']';
    case VK_OEM_7: return u'\'';
    default: return 0;
  }
}

// Guards the 256-entry state arrays. It also turns away 0, which VirtualKeyOfQtKey gives for an
// unmapped key, so that result can go straight into the state methods without effect.
bool InRange(int vk) { return vk > 0 && vk < 256; }

}  // namespace

// Built on the first call; every caller then shares the same state, which lasts until it is
// changed or Reset.
CKeyboardState& CKeyboardState::Instance() {
  static CKeyboardState state;
  return state;
}

// Unlike Press, this leaves a lock key's toggle alone.
void CKeyboardState::SetDown(int vk, bool down) {
  if (InRange(vk)) down_[vk] = down;
}
bool CKeyboardState::IsDown(int vk) const { return InRange(vk) && down_[vk]; }
void CKeyboardState::SetToggled(int vk, bool on) {
  if (InRange(vk)) toggled_[vk] = on;
}
bool CKeyboardState::IsToggled(int vk) const { return InRange(vk) && toggled_[vk]; }

void CKeyboardState::Press(int vk) {
  if (!InRange(vk)) return;
  // Has to run before down_ is set: the toggle flips only on the change from up to down. Two
  // presses of VK_CAPITAL with no release between them, as when the key is held, flip it once.
  if (!down_[vk] && (vk == VK_NUMLOCK || vk == VK_CAPITAL || vk == VK_SCROLL)) toggled_[vk] = !toggled_[vk];
  down_[vk] = true;
}

void CKeyboardState::Release(int vk) { SetDown(vk, false); }

// Lock toggles are cleared too, so a caller that needs Num Lock on must set it again afterwards.
void CKeyboardState::Reset() {
  std::memset(down_, 0, sizeof(down_));
  std::memset(toggled_, 0, sizeof(toggled_));
}

// VK_HOME, VK_END, VK_SPACE and VK_RETURN take the default, as letters and digits do.
bool KeyRepeatIsItsUse(int vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_BACK:
    case VK_DELETE:
    case VK_TAB:
      return true;
    default:
      return false;
  }
}

// Runs of consecutive codes are mapped by offset, the rest by the switch. Qt names the character
// typed, so both characters of one US key must lead to the same virtual key: Key_Semicolon and
// Key_Colon each give VK_OEM_1.
int VirtualKeyOfQtKey(int key, unsigned modifiers) {
  bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  // Only the keypad modifier tells the two sets of digits apart: Key_7 gives VK_NUMPAD0 + 7 with
  // it and '7' without.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab, while Windows has one Tab key and reads Shift
    // separately.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Space: return VK_SPACE;
    // Off the keypad an asterisk is Shift+8 on a US keyboard, hence the '8' key. Plus is likewise
    // the shifted equals key.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digits are their digit keys.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

// A null extended is allowed; otherwise it is written on both paths, so the caller need not set it
// first. Codes not in kScans, such as VK_LSHIFT, give 0 and false.
int ScanCodeOfVirtualKey(int vk, bool* extended) {
  for (const ScanEntry& e : kScans) {
    if (e.vk == vk) {
      if (extended) *extended = e.extended;
      return e.scan;
    }
  }
  if (extended) *extended = false;
  return 0;
}

LPARAM MakeKeyLParam(int vk, bool keyUp, bool wasDown, bool altDown) {
  bool extended = false;
  int scan = ScanCodeOfVirtualKey(vk, &extended);
  // The low word is the repeat count, fixed at 1. VK_UP has scan 0x48 and is extended, so its
  // first press gives 0x01480001, and its release with wasDown set gives 0xC1480001.
  std::uint32_t l = 1u | (std::uint32_t(scan & 0xFF) << 16);
  if (extended) l |= 1u << 24;
  if (altDown) l |= 1u << 29;
  if (wasDown) l |= 1u << 30;
  if (keyUp) l |= 1u << 31;
  // The signed 32-bit step extends bit 31 into the upper half of a 64-bit LPARAM, so a key-up
  // value is negative there too.
  return LPARAM(std::int32_t(l));
}

SHORT GetKeyState(int vk) {
  const CKeyboardState& k = CKeyboardState::Instance();
  int generic = vk;
  // Left and right modifiers are answered from the generic key, the code VirtualKeyOfQtKey
  // produces, so VK_LSHIFT and VK_RSHIFT report the same state.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) generic = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) generic = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) generic = VK_MENU;
  // Down alone is 0x8000, or -32768 as a SHORT, which lets callers test for a negative value. Down
  // and toggled together is 0x8001.
  std::uint16_t v = (k.IsDown(generic) ? 0x8000 : 0) | (k.IsToggled(generic) ? 1 : 0);
  return SHORT(v);
}

int GetKeyNameTextW(LONG lParam, WCHAR* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int scan = (lParam >> 16) & 0xFF;
  bool extended = (lParam >> 24) & 1;
  const char16_t* name = nullptr;
  // Holds a one-character name. The name pointer may refer to it, so it must live until the copy
  // at the end.
  char16_t single[2] = {0, 0};
  for (const KeyName& k : kNames)
    if (k.scan == scan && k.extended == extended) name = k.name;
  if (!name) {
    for (const ScanEntry& e : kScans) {
      // Only keys without the extended flag can be named by their character: scan 0x1E finds the
      // entry for 'A' and yields "A".
      if (e.scan == scan && !e.extended && !extended && CharOfVirtualKey(e.vk)) {
        single[0] = CharOfVirtualKey(e.vk);
        name = single;
        break;
      }
    }
  }
  // An unknown key still leaves a terminated, empty string in the buffer.
  if (!name) {
    buffer[0] = 0;
    return 0;
  }
  // At most size - 1 characters are copied, leaving room for the terminator: ENTER in a buffer of
  // 4 becomes ENT, and 3 is returned.
  int n = 0;
  while (name[n] && n < size - 1) buffer[n] = name[n], ++n;
  buffer[n] = 0;
  return n;
}
