/*
 * Turns PlaySoundW and MessageBeep into a SoundRequest and sends it through Play, which gives it
 * to the replacement service if one is set, and otherwise beeps or starts a command-line player.
 * g_lock guards both the service and the process number of the last player.
 */
#include "platform/win/qt/Sound.h"

#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <mutex>

#include "platform/win/Paths.h"
#include "platform/win/Process.h"

namespace {

std::mutex g_lock;
SoundService g_service;
int g_lastPlayer = -1;  // the player process of the last sound

// The command-line WAV player of the desktop's sound system, if one is installed.
const char* FindPlayer() {
  for (const char* p : {"/usr/bin/aplay", "/bin/aplay", "/usr/bin/paplay", "/usr/bin/pw-play"})
    if (::access(p, X_OK) == 0) return p;
  return nullptr;
}

// Whether the last player still runs (StartProgram reaps it once it ends).
bool PlayerRunning() { return g_lastPlayer > 0 && ProgramRunning(g_lastPlayer); }

BOOL PlayFile(const SoundRequest& r) {
  if (!(r.flags & SND_FILENAME) || r.path.IsEmpty()) return FALSE;
  const std::string path = ResolvePath(r.path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return FALSE;
  const char* player = FindPlayer();
  if (!player) return FALSE;
  // Held from the check of the last player until the new one is stored, so two threads using
  // SND_NOSTOP cannot both find silence and start a sound.
  std::lock_guard lock(g_lock);
  if (PlayerRunning() && (r.flags & SND_NOSTOP)) return FALSE;
  std::vector<std::string> args;
  if (std::string(player).ends_with("aplay")) args.push_back("-q");
  args.push_back(path);
  const int pid = StartProgram(player, args);
  if (pid <= 0) return FALSE;
  g_lastPlayer = pid;
  return TRUE;
}

BOOL Play(const SoundRequest& r) {
  SoundService service;
  {
    // The service is copied under the lock and called outside it: std::mutex is not recursive,
    // PlayFile takes g_lock again, and a service may itself call SetSoundService.
    std::lock_guard lock(g_lock);
    service = g_service;
  }
  if (service) return service(r);
  if (r.kind == SoundRequest::kBeep) {
    QApplication::beep();
    return TRUE;
  }
  return PlayFile(r);
}

}  // namespace

void SetSoundService(SoundService service) {
  std::lock_guard lock(g_lock);
  g_service = std::move(service);
}

BOOL PlaySoundW(const WCHAR* sound, HMODULE, DWORD flags) {
  SoundRequest r;
  r.kind = SoundRequest::kPlayFile;
  r.path = sound ? CString(sound) : CString();
  r.flags = flags;
  return Play(r);
}

BOOL MessageBeep(UINT type) {
  SoundRequest r;
  r.kind = SoundRequest::kBeep;
  r.beepType = type;
  return Play(r);
}
