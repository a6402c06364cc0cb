#include "core/DamagedFiles.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/Log.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

std::mutex& NotesLock() {
  static auto* m = new std::mutex;  // never destroyed: a worker may note during the exit
  return *m;
}
CString g_notes;
std::function<void()> g_listener;

}  // namespace

void NoteDamagedFile(const CString& paragraph) {
  if (paragraph.IsEmpty()) return;
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(NotesLock());
    if (!g_notes.IsEmpty()) g_notes += u"\n";
    g_notes += paragraph;
    listener = g_listener;
  }
  WriteLog(1, u"[damaged] %s", paragraph);
  if (listener) listener();
}

CString TakeDamagedFileNotes() {
  std::lock_guard<std::mutex> lock(NotesLock());
  CString notes = g_notes;
  g_notes.Empty();
  return notes;
}

void SetDamagedFileListener(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(NotesLock());
  g_listener = std::move(listener);
}

CString KeepDamagedBytes(const CString& path, const std::string& bytes) {
  for (int n = 1; n < 100; ++n) {
    const CString keep = n == 1 ? path + u".damaged" : FormatString(u"%s.damaged%d", path, n);
    if (FileExists(keep)) continue;
    if (!AtomicWriteFile(keep, bytes)) break;
    WriteLog(1, u"[damaged] %s kept as %s", path, keep);
    return CString::FromUtf8(ResolvePath(keep));
  }
  WriteLog(1, u"[damaged] cannot keep a copy of %s", path);
  return CString();
}
