/*
 * Reads the cache files of the Real and Demo folders, parses them into header fields and sections
 * of bars, and deletes those with bars that are too old. ClearFiles drives the work: ListFiles
 * gathers the names, ReadFile parses one file and judges its age, and a true verdict leads to
 * deletion. SetBaseDir has to come first, because the paths are built from that folder. The object
 * holds the content of one file at a time.
 */
#include "marketdata/KDataDecode.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/Log.h"
#include "platform/win/ByteReader.h"
#include "platform/win/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

KDataDecode::DeleteFunction g_delete = nullptr;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void KDataDecode::SetDeleteFunction(DeleteFunction fn) { g_delete = fn; }

void KDataDecode::SetBaseDir(const CString& folder) { m_strBaseDir = folder; }

CString KDataDecode::FolderOf(bool real) const { return m_strBaseDir + (real ? u"/Real/" : u"/Demo/"); }

bool KDataDecode::ReadFile(bool real, const CString& name) {
  const CString path = FolderOf(real) + name;
  const std::string native = ResolvePath(path);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(native.c_str(), "rbe"));
  struct stat st;
  // Checked on the open handle, so the type and size belong to the very file that is read below.
  if (!file || ::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    WriteLog(1, u"KDataDecode: read file error. code=%d, file=%s", errno, path);
    return false;
  }
  const std::uint64_t size = std::uint64_t(st.st_size);
  if (size > kMaxFileBytes) {
    WriteLog(1, u"KDataDecode: new error, size=%lld, file=%s", (long long)size, path);
    return false;
  }
  std::string bytes(std::size_t(size), '\0');
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    WriteLog(1, u"KDataDecode: read file error. code=%d, file=%s", errno, path);
    return false;
  }
  file.reset();

  *this = [&] {
    // Drops everything of the last file except the base folder. This happens only after a complete
    // read, so a failed one leaves the previous file's fields in place.
    KDataDecode fresh;
    fresh.m_strBaseDir = m_strBaseDir;
    return fresh;
  }();
  ByteReader r(bytes);
  // A file shorter than the 52 header bytes leaves m_sectionCount at 0, so no section is read and
  // the file is judged not old.
  if (r.Need(kHeaderBytes)) {
    r.Bytes(m_header0, 8);
    m_value8 = r.U32(), m_value12 = r.U32(), m_value16 = r.U32();
    r.Bytes(m_header20, 12);
    m_value32 = r.U32(), m_value36 = r.U32();
    m_sectionCount = r.U16();
    r.Bytes(m_header42, 10);
  }

  const std::uint64_t now = std::uint64_t(vclock::NowUtcMs() / 1000);
  bool old = false;
  // Every header and record is read only where it lies inside the file: a count that promises
  // more stops at the last whole section or record.
  for (int index = 0; index < int(m_sectionCount) && r.Need(kSectionHeaderBytes); ++index) {
    Section s;
    s.firstKey = s.firstKeyCopy = r.I32();
    s.secondKey = r.I32();
    r.Skip(4);
    s.byteValue = r.U8();
    r.Skip(1);
    s.shortValue = r.I16();
    s.recordCount = r.I32();
    WriteLog(1, u"KDataDecode: section index=%d, num=%d, file=%s", index, s.recordCount, name);
    // A record is 4 bytes of time, six floats (24) and 8 skipped bytes, 36 in all. A zero or
    // negative count yields no bars.
    for (std::int32_t k = 0; k < s.recordCount && r.Need(kRecordBytes); ++k) {
      KLineBar bar;
      const std::uint32_t t = r.U32();
      bar.time = t;
      bar.open = r.F32(), bar.high = r.F32(), bar.low = r.F32(), bar.close = r.F32();
      bar.volume = r.F32(), bar.amount = r.F32();
      r.Skip(8);
      bar.intVolume = -1;
      bar.liveBuilt = 0;
      s.bars.push_back(bar);
      // The test t <= now comes first because the subtraction is unsigned: a bar dated in the
      // future would otherwise wrap to a huge age. An age of 15552000 seconds (180 days) is old,
      // 15551999 is not. Only the first old bar is logged, but parsing goes on so the sections are
      // complete.
      if (!old && t <= now && now - t > kOldAgeSeconds) {
        WriteLog(1, u"KDataDecode: find old data, real=%d, ntime=%d, filename=%s", real ? 1 : 0, int(t), name);
        old = true;
      }
    }
    m_sections.push_back(std::move(s));
  }
  return old;
}

void KDataDecode::ListFiles(bool real, std::vector<CString>& out) const {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW((FolderOf(real) + u"K_*.*").GetString(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // Folders cannot be parsed, and a link could lead out of the cache folders.
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    out.push_back(CString(data.cFileName));
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

void KDataDecode::ClearFiles() {
  for (bool real : {true, false}) {
    // The names are collected before anything is deleted, so the folder does not change under a
    // running search.
    std::vector<CString> names;
    ListFiles(real, names);
    for (const CString& name : names) {
      // False also covers files that could not be read or are too large; those are kept.
      if (!ReadFile(real, name)) continue;
      const CString path = FolderOf(real) + name;
      OutputDebugStringW((CString(real ? u"delete kdata real file: " : u"delete kdata demo file: ") + path + u"\r\n")
                             .GetString());
      const BOOL deleted = (g_delete ? g_delete : &DeleteFileW)(path.GetString());
      WriteLog(1, real ? u"KDataDecode: clear real file %s. filename=%s" : u"KDataDecode: clear demo file %s. filename=%s",
               deleted ? u"OK" : u"Fail", name);
    }
  }
}
