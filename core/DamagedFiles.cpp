/*
 * Gathers damage notices in one locked string until they are taken, and separately copies damaged
 * bytes to a free name.
 */
#include "core/DamagedFiles.h"

#include <mutex>
#include <string>

#include "core/Log.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

std::mutex& NotesLock() {
  static auto* m = new std::mutex;  // never destroyed: a worker may note during the exit
  return *m;
}
CString g_notes;

}  // namespace

void NoteDamagedFile(const CString& paragraph) {
  if (paragraph.IsEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(NotesLock());
    if (!g_notes.IsEmpty()) g_notes += u"\n";
    g_notes += paragraph;
  }
  // Logged outside the block, so the lock is not held meanwhile.
  WriteLog(1, u"[damaged] %s", paragraph);
}

CString TakeDamagedFileNotes() {
  // One lock covers copy and clear, so no note slips between them and is lost.
  std::lock_guard<std::mutex> lock(NotesLock());
  CString notes = g_notes;
  g_notes.Empty();
  return notes;
}

CString KeepDamagedBytes(const CString& path, const std::string& bytes) {
  // n = 1 gives ".damaged", then ".damaged2" up to ".damaged99"; a failed write ends the search.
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
