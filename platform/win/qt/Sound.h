// The sounds of the program: PlaySoundW for the few WAV files under sound/ (deals, pending
// orders, closes) and MessageBeep for refused input. Order dialogs, the trading controller and
// the formula editor's number boxes call them; tests replace the player with a recorder.
#pragma once

#include <functional>

#include "platform/win/qt/WndTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_FILENAME = 0x00020000;

// One call of PlaySoundW or MessageBeep as the service receives it.
struct SoundRequest {
  enum Kind { kPlayFile, kBeep };
  Kind kind = kPlayFile;
  CString path;        // kPlayFile: the design path as given ("sound\deal_build.wav")
  DWORD flags = 0;     // kPlayFile: the SND_ flags
  UINT beepType = 0;   // kBeep: the MB_ICON value
};
// Plays one request; its answer is what PlaySoundW or MessageBeep return.
using SoundService = std::function<BOOL(const SoundRequest&)>;
// Replaces the player (tests record); an empty function restores the real one.
void SetSoundService(SoundService service);

// Plays a WAV file (SND_FILENAME; other sources are not supported) and returns at once, never
// waiting for the sound. FALSE when the file is missing, no player is installed, or, with
// SND_NOSTOP, a sound is still playing; nothing is heard then.
BOOL PlaySoundW(const WCHAR* sound, HMODULE module, DWORD flags);
inline BOOL PlaySound(const WCHAR* sound, HMODULE module, DWORD flags) { return PlaySoundW(sound, module, flags); }
// The desktop's alert sound for a refused action; never blocks.
BOOL MessageBeep(UINT type);
