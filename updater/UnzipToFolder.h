// UnzipToFolder: extracts an update package into a folder, each entry with its folders, time and
// permissions. The package driver's only entry into the zip reader; it catches what this throws
// and then installs nothing.
#pragma once

#include "platform/win/String.h"
#include "updater/UnzipFile.h"

// An extracted file that is still open for writing (never a symlink: opened with O_NOFOLLOW).
struct ExtractedFile {
  ExtractedFile() = default;
  ExtractedFile(const ExtractedFile&) = delete;
  ExtractedFile& operator=(const ExtractedFile&) = delete;
  ~ExtractedFile();
  int fd = -1;
  CString path;
};

// Extracts every entry of `archive` into `folder` (created when missing). Returns false only when
// nothing exists at the archive path, true after a complete extraction. Throws CZipException for an
// archive it refuses or cannot read (nothing is written for a refused one) and CFileException for a
// file that cannot be written.
bool UnzipToFolder(const CString& archive, CString folder);

// Creates the folder and every missing ancestor ("/" separates); failures are left to the caller's
// next step to find.
void CreateFolderTree(const CString& path);

// Gives the file the entry's modification time (access time: now), and its permissions: the Unix
// permission bits & 0777 of an entry made on Unix, else 0644 (0444 with the read-only attribute).
// Then closes it. Throws CFileException when any of this fails.
void ApplyEntryTimeAndAttributes(ExtractedFile& file, const UnzipEntryInfo& info);
