/*
 * Frees libzip handles and turns libzip error codes into exceptions. The destructor goes through
 * DiscardArchive, which closes the entry before the archive it was opened from; both pointers are
 * nulled, so repeated calls do nothing. The zip_error overload splits the library's error into a
 * zip and a system code and hands both to the integer overload, which picks the exception.
 */
#include "updater/ZUBaseFile.h"

#include <zip.h>

#include "platform/win/FileException.h"
#include "updater/ZipException.h"

CZUBaseFile::~CZUBaseFile() { DiscardArchive(); }

void CZUBaseFile::DiscardEntry() {
  if (m_pEntry) zip_fclose(m_pEntry);
  m_pEntry = nullptr;
}

void CZUBaseFile::DiscardArchive() {
  DiscardEntry();
  // zip_discard closes the archive without writing any changes back.
  if (m_pArchive) zip_discard(m_pArchive);
  m_pArchive = nullptr;
}

void CZUBaseFile::ThrowZipError(int zipError, int osError, const CString& entryName) const {
  int cause = CZipException::generic;
  switch (zipError) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
      throw CFileException(CFileException::OsErrorToCause(osError), osError, m_strArchivePath);
    case ZIP_ER_NOENT:
      throw CFileException(CFileException::fileNotFound, osError, m_strArchivePath);
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_MULTIDISK:
    case ZIP_ER_EOF:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      cause = CZipException::badZipFile;
      break;
    case ZIP_ER_CRC: cause = CZipException::badCrc; break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: cause = CZipException::dataError; break;
    case ZIP_ER_MEMORY: cause = CZipException::memError; break;
    default: break;
  }
  zip_error_t error;
  zip_error_init_with_code(&error, zipError);
  // Copied into a string because zip_error_fini may free the text that zip_error_strerror
  // returned.
  std::string reason = zip_error_strerror(&error);
  zip_error_fini(&error);
  throw CZipException(cause, m_strArchivePath, entryName, reason.c_str());
}

void CZUBaseFile::ThrowZipError(const zip_error* error, const CString& entryName) const {
  // The system code is an errno only for ZIP_ET_SYS; for zlib errors it is a zlib code, so 0 is
  // passed instead.
  int osError = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
  ThrowZipError(zip_error_code_zip(error), osError, entryName);
}

void CZUBaseFile::ThrowCause(int cause, const CString& entryName, const char* reason) const {
  throw CZipException(cause, m_strArchivePath, entryName, reason);
}
