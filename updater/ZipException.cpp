/*
 * Builds the one-line message of a zip error and keeps its cause, archive and entry as fields.
 */
#include "updater/ZipException.h"

#include <string>

namespace {
// Cause 12 with reason "crc", entry a.txt and archive p.zip gives "zip error 12: crc [a.txt] in
// p.zip"; a null reason or an empty name drops its part.
std::string Describe(int cause, const CString& archive, const CString& entry, const char* reason) {
  std::string text = "zip error " + std::to_string(cause);
  if (reason) text += std::string(": ") + reason;
  if (!entry.IsEmpty()) text += " [" + entry.ToUtf8() + "]";
  if (!archive.IsEmpty()) text += " in " + archive.ToUtf8();
  return text;
}
}  // namespace

CZipException::CZipException(int cause, const CString& archivePath, const CString& entryName, const char* reason)
    : CException(Describe(cause, archivePath, entryName, reason)),
      m_szFileName(archivePath),
      m_iCause(cause),
      m_szEntryName(entryName) {}
