// CZUBaseFile: the common base of the updater's archive classes. It owns the zip library's archive
// handle and the open entry, frees both in its destructor (so an error thrown in the middle of a read
// leaks nothing), and turns the library's error codes into the reader's exceptions.
#pragma once

#include "platform/win/String.h"

struct zip;
struct zip_file;
struct zip_error;

class CZUBaseFile {
 public:
  CZUBaseFile() = default;
  CZUBaseFile(const CZUBaseFile&) = delete;
  CZUBaseFile& operator=(const CZUBaseFile&) = delete;
  virtual ~CZUBaseFile();

  // True when no archive is open.
  bool IsClosed() const { return m_pArchive == nullptr; }

 protected:
  // Throws for the library's error code `zipError` (with the system's errno `osError` for file
  // errors): CFileException for open, read and seek errors, else CZipException with the mapped cause.
  [[noreturn]] void ThrowZipError(int zipError, int osError, const CString& entryName = CString()) const;
  [[noreturn]] void ThrowZipError(const zip_error* error, const CString& entryName = CString()) const;
  // Throws CZipException with `cause`, naming the entry and the reason in its text.
  [[noreturn]] void ThrowCause(int cause, const CString& entryName, const char* reason) const;

  // Frees the open entry without any check.
  void DiscardEntry();
  // Frees the open entry and the archive handle.
  void DiscardArchive();

  zip* m_pArchive = nullptr;
  zip_file* m_pEntry = nullptr;
  CString m_strArchivePath;
};
