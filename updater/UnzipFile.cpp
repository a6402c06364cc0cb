/*
 * Opens a zip archive with libzip, checks every entry up front, then walks the entries one at a
 * time and streams their unpacked bytes to the caller. The constructor either leaves the first
 * entry current or throws. From there GetEntryInfo describes the current entry, OpenEntry,
 * repeated ReadEntry calls and CloseEntry unpack it, and MoveToNextEntry advances. These methods
 * share the current index, the open entry and the count of bytes still owed; when that count
 * reaches zero, FinishEntry has the library verify the CRC.
 */
#include "updater/UnzipFile.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/win/CodePage.h"
#include "updater/ZipException.h"

// Both slash kinds count as separators, whatever the platform. `why` may be null; otherwise it
// receives a string literal on refusal and stays untouched on success.
bool IsSafeEntryName(const CString& name, const char** why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const std::u16string& s = name.Str();
  if (s.empty()) return refuse("empty name");
  if (s[0] == u'/' || s[0] == u'\\') return refuse("absolute name");
  // Any letter followed by a colon is refused, so "C:x" fails as well as "C:\x".
  if (s.size() >= 2 && s[1] == u':' && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z')))
    return refuse("name with a drive letter");
  std::size_t start = 0;
  // The bound is `<=` so that the part after the last separator is looked at too. For "a/..", the
  // first round compares "a" and moves start to 2; the second finds no separator, takes end = 4
  // and refuses "..". Whole components are compared, so "a..b" passes.
  while (start <= s.size()) {
    std::size_t end = s.find_first_of(u"/\\", start);
    if (end == std::u16string::npos) end = s.size();
    if (s.compare(start, end - start, u"..") == 0) return refuse("name with a parent-folder component");
    start = end + 1;
  }
  return true;
}

CString DecodeEntryName(const char* bytes, bool utf8) {
  return CString(utf8 ? Utf8ToWide(bytes) : GbkToWide(bytes));
}

namespace {
// The raw name of entry `index` and whether it is UTF-8. The library reads a name flagged UTF-8 the
// same in raw and in strict mode; an unflagged name is converted from CP437 in strict mode, which
// changes every byte above 0x7F, so a difference means the raw bytes are in the ANSI code page.
bool RawEntryName(zip_t* archive, std::uint64_t index, std::string& raw) {
  const char* bytes = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  // `raw` is left as it was when the library has no name, so callers pass in an empty string.
  if (!bytes) return false;
  raw = bytes;
  const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
  return strict && raw == strict;
}

// Fills a caller's buffer with as much as fits; a null buffer or zero size skips it. The
// terminating zero is written only if there is room: 5 bytes into a buffer of 8 get one at index
// 5, but into a buffer of 5 or fewer none.
void CopyPart(const void* from, std::size_t length, void* to, DWORD size) {
  if (!to || size == 0) return;
  std::size_t n = std::min<std::size_t>(length, size);
  if (n) std::memcpy(to, from, n);
  if (n < size) static_cast<char*>(to)[n] = 0;
}
}  // namespace

CUnzipFile::CUnzipFile(const CString& archivePath) {
  m_strArchivePath = archivePath;
  std::string path = archivePath.ToUtf8();
  zip_error_t error;
  zip_error_init(&error);
  // Read-only and without the library's consistency mode: that mode refuses streamed archives
  // (local headers with zero CRC and sizes); the central directory and the CRC decide instead.
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
  if (source) {
    m_pArchive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // A successful open takes ownership of the source; after a failed one it still belongs to this
    // code and must be freed here.
    if (!m_pArchive) zip_source_free(source);
  }
  if (!m_pArchive) {
    // Both codes are copied out before the error object is released, because the throw leaves the
    // constructor at once.
    int code = zip_error_code_zip(&error);
    int os = zip_error_system_type(&error) == ZIP_ET_SYS ? zip_error_code_system(&error) : 0;
    zip_error_fini(&error);
    ThrowZipError(code, os);
  }
  zip_error_fini(&error);

  zip_int64_t count = zip_get_num_entries(m_pArchive, 0);
  if (count <= 0) ThrowCause(CZipException::badZipFile, CString(), "the archive has no entries");
  entryCount_ = std::uint64_t(count);

  // Every entry is checked before anything is read or written: one bad entry refuses the archive.
  std::uint64_t unpacked = 0;
  for (std::uint64_t i = 0; i < entryCount_; ++i) {
    zip_stat_t st;
    if (zip_stat_index(m_pArchive, i, 0, &st) != 0) ThrowZipError(zip_get_error(m_pArchive));
    std::string raw;
    bool utf8 = RawEntryName(m_pArchive, i, raw);
    // The length is tested on the raw bytes, before decoding, and the error text shows just the
    // first 64 of them.
    if (raw.size() > std::size_t(kZipMaxNameBytes))
      ThrowCause(CZipException::badZipFile, DecodeEntryName(raw.substr(0, 64).c_str(), utf8),
                 "entry name longer than 259 bytes");
    CString name = DecodeEntryName(raw.c_str(), utf8);
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
      ThrowCause(CZipException::badZipFile, name, "compression method other than stored or deflated");
    if (st.encryption_method != ZIP_EM_NONE) ThrowCause(CZipException::badZipFile, name, "encrypted entry");
    const char* why = nullptr;
    if (!IsSafeEntryName(name, &why)) ThrowCause(CZipException::badZipFile, name, why);
    // Each size is below the bound before it is added, so the sum cannot wrap.
    if (st.size > kZipMaxUnpackedBytes || (unpacked += st.size) > kZipMaxUnpackedBytes)
      ThrowCause(CZipException::badZipFile, name, "the archive would unpack to more than 2 GiB");
  }
  current_ = 0;
  currentValid_ = true;
}

CUnzipFile::~CUnzipFile() = default;

CString CUnzipFile::EntryName(std::uint64_t index) const {
  std::string raw;
  bool utf8 = RawEntryName(m_pArchive, index, raw);
  return DecodeEntryName(raw.c_str(), utf8);
}

void CUnzipFile::GetEntryInfo(UnzipEntryInfo* info, char* name, DWORD nameSize, void* extra, DWORD extraSize,
                              char* comment, DWORD commentSize) {
  // Every output is optional, but a current entry is required: after Close this throws.
  if (IsClosed() || !currentValid_) ThrowCause(CZipException::badFuncParam, CString(), "no current entry");
  zip_stat_t st;
  if (zip_stat_index(m_pArchive, current_, 0, &st) != 0) ThrowZipError(zip_get_error(m_pArchive));
  std::uint8_t opsys = 0;
  std::uint32_t attributes = 0;
  zip_file_get_external_attributes(m_pArchive, current_, 0, &opsys, &attributes);
  std::string raw;
  bool utf8 = RawEntryName(m_pArchive, current_, raw);

  // The central extra field as stored: id, length, data per field.
  std::string extraBytes;
  zip_int16_t fields = zip_file_extra_fields_count(m_pArchive, current_, ZIP_FL_CENTRAL);
  for (zip_int16_t f = 0; f < fields; ++f) {
    zip_uint16_t id = 0, length = 0;
    const zip_uint8_t* data = zip_file_extra_field_get(m_pArchive, current_, zip_uint16_t(f), &id, &length,
                                                       ZIP_FL_CENTRAL);
    if (!data && length) continue;
    // Each header is two little-endian 16-bit numbers, low byte first. A field with id 0x1234 and
    // 3 data bytes becomes 34 12 03 00 followed by the data, 7 bytes in all.
    extraBytes += char(id & 0xFF);
    extraBytes += char(id >> 8);
    extraBytes += char(length & 0xFF);
    extraBytes += char(length >> 8);
    if (length) extraBytes.append(reinterpret_cast<const char*>(data), length);
  }
  zip_uint32_t commentLength = 0;
  const char* commentBytes = zip_file_get_comment(m_pArchive, current_, &commentLength, ZIP_FL_ENC_RAW);
  if (!commentBytes) commentLength = 0;

  // The lengths reported are the full ones, not what was copied, so a caller can tell that its
  // buffer was too short.
  if (info) {
    *info = UnzipEntryInfo();
    // The host system goes in the high byte, with the low byte left 0: a value of 3 gives 0x0300.
    info->versionMadeBy = DWORD(opsys) << 8;
    // A plain ASCII name reads the same in raw and strict mode and so counts as UTF-8 in
    // RawEntryName; the flag is reported only when a byte above 0x7F makes the encoding matter.
    info->flags = utf8 && std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; })
                      ? kZipFlagUtf8Name
                      : 0;
    info->method = st.comp_method;
    info->crc32 = st.crc;
    info->compressedSize = st.comp_size;
    info->uncompressedSize = st.size;
    info->nameLength = DWORD(raw.size());
    info->extraLength = DWORD(extraBytes.size());
    info->commentLength = commentLength;
    info->externalAttributes = attributes;
    info->time = std::int64_t(st.mtime);
    std::time_t t = st.mtime;
    std::tm local{};
    if (localtime_r(&t, &local)) {
      // Packs local time into the DOS fields, with seconds in steps of two: 13:45:30 gives 15 + 45
      // * 32 + 13 * 2048 = 28079.
      info->dosTime = DWORD(local.tm_sec / 2) | DWORD(local.tm_min) << 5 | DWORD(local.tm_hour) << 11;
      // Years count from 1980, and earlier ones are held at 0. 5 March 2024 gives 5 + 3 * 32 + 44
      // * 512 = 22629.
      info->dosDate = DWORD(local.tm_mday) | DWORD(local.tm_mon + 1) << 5 | DWORD(std::max(0, local.tm_year - 80)) << 9;
    }
  }
  CopyPart(raw.data(), raw.size(), name, nameSize);
  CopyPart(extraBytes.data(), extraBytes.size(), extra, extraSize);
  CopyPart(commentBytes, commentLength, comment, commentSize);
}

bool CUnzipFile::MoveToNextEntry() {
  // On the last entry this returns false and leaves it current. With 3 entries, index 2 fails the
  // test because 2 + 1 >= 3. Moving does not close an open entry; the next OpenEntry does.
  if (IsClosed() || !currentValid_ || current_ + 1 >= entryCount_) return false;
  ++current_;
  return true;
}

void CUnzipFile::OpenEntry() {
  if (IsClosed() || !currentValid_) ThrowCause(CZipException::badFuncParam, CString(), "no current entry");
  // The previous entry is closed first, so a failed check of that entry can be thrown from here,
  // before the new one is opened.
  CloseEntry();
  zip_stat_t st;
  if (zip_stat_index(m_pArchive, current_, 0, &st) != 0) ThrowZipError(zip_get_error(m_pArchive));
  m_pEntry = zip_fopen_index(m_pArchive, current_, 0);
  if (!m_pEntry) ThrowZipError(zip_get_error(m_pArchive), EntryName(current_));
  bytesLeft_ = st.size;
  finished_ = false;
}

int CUnzipFile::ReadEntry(void* buffer, DWORD size) {
  if (!m_pEntry) ThrowCause(CZipException::badFuncParam, CString(), "no entry open");
  if (size == 0 || !buffer) return 0;
  // The end of the entry is reported as 0 only after FinishEntry has passed. An empty entry gets
  // here on its first read.
  if (bytesLeft_ == 0) {
    FinishEntry();
    return 0;
  }
  // Capping at 0x7FFFFFFF keeps the count within the int returned. Capping at bytesLeft_ means a
  // read never asks for more than the announced size, which is why FinishEntry has to probe past
  // it.
  std::uint64_t want = std::min<std::uint64_t>(std::min<DWORD>(size, 0x7FFFFFFF), bytesLeft_);
  zip_int64_t n = zip_fread(m_pEntry, buffer, want);
  if (n < 0) ThrowZipError(zip_file_get_error(m_pEntry), EntryName(current_));
  // The CRC alone misses a deflate stream that ends early with the CRC of what it holds.
  if (n == 0) ThrowCause(CZipException::badZipFile, EntryName(current_), "entry shorter than announced");
  bytesLeft_ -= std::uint64_t(n);
  return int(n);
}

void CUnzipFile::FinishEntry() {
  if (finished_) return;
  // The library checks the CRC only when a read reaches the data's end.
  char probe = 0;
  // One more byte is requested: 0 means the data ended where announced and the CRC matched, a
  // negative result is the library's error, and 1 means there is excess data.
  zip_int64_t n = zip_fread(m_pEntry, &probe, 1);
  if (n < 0) ThrowZipError(zip_file_get_error(m_pEntry), EntryName(current_));
  if (n > 0) ThrowCause(CZipException::badZipFile, EntryName(current_), "entry longer than announced");
  finished_ = true;
}

void CUnzipFile::CloseEntry() {
  if (!m_pEntry) return;
  // Only an entry whose announced bytes were all read is checked, even if the caller never made
  // the last read that returns 0. One abandoned midway is closed without a CRC check.
  if (bytesLeft_ == 0 && !finished_) {
    try {
      FinishEntry();
    } catch (...) {
      // The entry is released before the error travels on, so a failed check does not leave it
      // open.
      DiscardEntry();
      throw;
    }
  }
  DiscardEntry();
}

// Can be called again, as a closed archive returns at once. The archive is released even when
// closing the entry throws, and that error still reaches the caller.
void CUnzipFile::Close() {
  if (IsClosed()) return;
  try {
    CloseEntry();
  } catch (...) {
    DiscardArchive();
    currentValid_ = false;
    throw;
  }
  DiscardArchive();
  currentValid_ = false;
}
