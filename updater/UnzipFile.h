// CUnzipFile: reads an update package (a zip archive) entry by entry through the zip library, and
// refuses at opening an archive the updater must not extract: no entries, a method other than stored
// or deflated, an encrypted entry, or an unsafe entry name. Used by UnzipToFolder.
#pragma once

#include <cstdint>

#include "platform/win/String.h"
#include "updater/ZUBaseFile.h"

// What the central directory says of one entry.
struct UnzipEntryInfo {
  DWORD versionMadeBy = 0;  // the creating system in the high byte (3 = Unix)
  DWORD versionNeeded = 0;  // not reported by the library: 0
  DWORD flags = 0;          // 0x800 when the name is UTF-8; other bits are not reported
  DWORD method = 0;         // 0 stored, 8 deflated
  DWORD dosDate = 0;
  DWORD dosTime = 0;
  DWORD crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  DWORD nameLength = 0;
  DWORD extraLength = 0;
  DWORD commentLength = 0;
  DWORD diskNumberStart = 0;
  DWORD internalAttributes = 0;
  DWORD externalAttributes = 0;
  std::int64_t time = 0;  // the DOS date and time taken as local time, seconds since 1970
};

// The flag bit that marks a UTF-8 entry name.
constexpr DWORD kZipFlagUtf8Name = 0x800;
// The longest entry name accepted, in bytes.
constexpr int kZipMaxNameBytes = 259;
// The most an archive may unpack to, by the sizes its entries announce: far more than any update
// package, and a bound on what a hostile archive can write to the disk (an entry never writes more
// than it announced).
constexpr std::uint64_t kZipMaxUnpackedBytes = std::uint64_t(2) << 30;

// True when `name` (an entry's name as text) may be joined to an extraction folder: not empty, not
// starting with "/" or "\", no drive letter, no ".." component ("/" and "\" both separate). When
// not, `why` receives the reason.
bool IsSafeEntryName(const CString& name, const char** why = nullptr);

// An entry's name as text: UTF-8 when `utf8`, else GBK (the ANSI code page).
CString DecodeEntryName(const char* bytes, bool utf8);

class CUnzipFile : public CZUBaseFile {
 public:
  // Opens the archive and makes the first entry current. Throws CFileException when the file
  // cannot be opened or read, CZipException (cause 11) for an archive it refuses, before anything
  // is read from an entry.
  explicit CUnzipFile(const CString& archivePath);
  ~CUnzipFile() override;

  // The current entry's information; copies as much of its name (raw bytes), extra field and
  // comment as each buffer takes, with a terminating zero when it fits. A null buffer skips that part.
  void GetEntryInfo(UnzipEntryInfo* info, char* name, DWORD nameSize, void* extra, DWORD extraSize,
                    char* comment, DWORD commentSize);
  // Makes the next entry current; false after the last one or when no entry is current.
  bool MoveToNextEntry();
  // Prepares reading the current entry's data (closing an entry still open first).
  void OpenEntry();
  // Up to `size` bytes of the open entry; 0 at its end. Throws CZipException 12 for a CRC mismatch
  // (on the read after the entry's last byte), 11 when the data is shorter or longer than announced.
  int ReadEntry(void* buffer, DWORD size);
  // Closes an open entry (checking its CRC when all of it was read), then the archive. Does
  // nothing when already closed.
  void Close();

  std::uint64_t GetEntryCount() const { return entryCount_; }

 private:
  void CloseEntry();
  // Reads past the end of a fully read entry, so the library checks its CRC.
  void FinishEntry();
  CString EntryName(std::uint64_t index) const;

  std::uint64_t entryCount_ = 0;
  std::uint64_t current_ = 0;
  bool currentValid_ = false;
  std::uint64_t bytesLeft_ = 0;  // of the open entry
  bool finished_ = false;        // the open entry's end was read
};
