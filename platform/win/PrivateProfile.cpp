#include "platform/win/PrivateProfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

std::mutex& ProfileLock() {
  static auto* m = new std::mutex;  // never destroyed: workers may still call during exit
  return *m;
}

bool PrivateProfileEqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::u16string_view TrimView(std::u16string_view s) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsValidUtf8(std::string_view s) {
  std::u16string w = Utf8ToWide(s);
  return w.find(u'\xFFFD') == std::u16string::npos || s.find("\xEF\xBF\xBD") != std::string_view::npos;
}

struct Line {
  std::u16string text;
  enum Kind { Other, Section, Key } kind = Other;
  std::u16string name;   // section or key name
  std::u16string value;  // key value, quotes removed
};

struct IniFile {
  std::vector<Line> lines;
  bool exists = false;
  std::string raw;      // the bytes the lines were made from
  bool parsed = false;  // lines, exists and raw are those of a read

  void Classify(Line& l) {
    std::u16string_view t = TrimView(l.text);
    l.kind = Line::Other;
    if (t.empty() || t[0] == u';' || t[0] == u'#') return;
    if (t[0] == u'[') {
      auto close = t.find(u']');
      l.kind = Line::Section;
      l.name = std::u16string(
          TrimView(t.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1)));
      return;
    }
    auto eq = t.find(u'=');
    if (eq == std::u16string_view::npos) return;
    l.kind = Line::Key;
    l.name = std::u16string(TrimView(t.substr(0, eq)));
    std::u16string_view v = TrimView(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    l.value = v;
  }

  // Reads the file; its lines are made again only when its bytes differ from the last read's (a
  // file written moments ago is read at every call, and most of those reads find it as it was).
  void Load(const std::string& path) {
    std::string read;
    const bool found = ReadWholeFile(CString::FromUtf8(path), read);
    if (parsed && found == exists && read == raw) return;
    lines.clear();
    exists = found;
    raw = std::move(read);
    parsed = true;
    if (!exists) return;
    const std::string& bytes = raw;
    std::u16string text;
    if (bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xFE) {
      for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(std::uint8_t(bytes[i]) | (std::uint8_t(bytes[i + 1]) << 8));
    } else {
      std::string_view v(bytes);
      if (v.starts_with("\xEF\xBB\xBF")) v.remove_prefix(3);
      // Conversions stop at NUL; convert line by line so a stray NUL loses one line at most.
      std::size_t i = 0;
      bool utf8 = IsValidUtf8(v);
      while (i <= v.size()) {
        auto j = v.find('\n', i);
        if (j == std::string_view::npos) j = v.size();
        std::string_view piece = v.substr(i, j - i);
        text += utf8 ? Utf8ToWide(piece) : GbkToWide(piece);
        if (j < v.size()) text += u'\n';
        i = j + 1;
      }
    }
    std::size_t i = 0;
    while (i < text.size()) {
      auto j = text.find(u'\n', i);
      if (j == std::u16string::npos) j = text.size();
      Line l;
      l.text = text.substr(i, j - i);
      if (!l.text.empty() && l.text.back() == u'\r') l.text.pop_back();
      lines.push_back(std::move(l));
      i = j + 1;
    }
    for (auto& l : lines) Classify(l);
  }

  bool Save(const std::string& path) {
    std::u16string text;
    for (const auto& l : lines) {
      text += l.text;
      text += u'\n';
    }
    std::string bytes = WideToUtf8(text);
    return AtomicWriteFile(CString::FromUtf8(path), bytes);
  }

  // Index of the section's header line, or npos.
  std::size_t FindSection(std::u16string_view name) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == Line::Section && PrivateProfileEqualNoCase(lines[i].name, name)) return i;
    return std::size_t(-1);
  }
  // One past the section's last line (the next header or the end).
  std::size_t SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Section) ++i;
    return i;
  }
  std::size_t FindKey(std::size_t header, std::u16string_view key) const {
    for (std::size_t i = header + 1, e = SectionEnd(header); i < e; ++i)
      if (lines[i].kind == Line::Key && PrivateProfileEqualNoCase(lines[i].name, key)) return i;
    return std::size_t(-1);
  }
  void SetText(std::size_t i, std::u16string text) {
    lines[i].text = std::move(text);
    Classify(lines[i]);
  }
  void Insert(std::size_t i, std::u16string text) {
    Line l;
    l.text = std::move(text);
    Classify(l);
    lines.insert(lines.begin() + std::ptrdiff_t(i), std::move(l));
  }
  void Erase(std::size_t from, std::size_t to) {
    lines.erase(lines.begin() + std::ptrdiff_t(from), lines.begin() + std::ptrdiff_t(to));
  }
};

// What identifies one version of a file on disk.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = Nanoseconds(st.st_mtim);
  stamp.changedNs = Nanoseconds(st.st_ctim);
  return stamp;
}

// Files are read once and kept while they stay as they were: the quote thread and the windows
// read settings many times a second. A file changed less than this long before it was read is
// read again at every call: the file system's clock is coarse, so a second change that soon could
// leave the same times and size behind.
constexpr std::int64_t kSettledNs = 2000000000;
constexpr std::size_t kCachedFiles = 64;
constexpr off_t kLargestCachedFile = 1 << 20;

std::uint64_t g_profileFilesRead = 0;  // under the lock

struct CachedIni {
  FileStamp stamp;
  bool keep = false;        // false: read again at the next call (large files are not kept)
  std::int64_t readNs = 0;  // the wall clock (the file system's) when it was read
  IniFile ini;
};

std::unordered_map<std::string, CachedIni>& IniCache() {
  static auto* cache = new std::unordered_map<std::string, CachedIni>;  // with the lock: never destroyed
  return *cache;
}

std::int64_t FileSystemNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

// The lines of the file at `path` (none when it is missing), read again only when it changed on
// disk. Called under the profile lock; the reference lasts until the next call.
const IniFile& LoadIni(const std::string& path, const FileStamp& stamp) {
  auto& cache = IniCache();
  auto it = cache.find(path);
  if (it != cache.end() && it->second.keep && it->second.stamp == stamp &&
      it->second.readNs - std::max(stamp.modifiedNs, stamp.changedNs) >= kSettledNs)
    return it->second.ini;
  if (it == cache.end()) {
    if (cache.size() >= kCachedFiles) cache.clear();
    it = cache.emplace(path, CachedIni{}).first;
  }
  CachedIni& entry = it->second;
  entry.stamp = stamp;
  entry.readNs = FileSystemNowNs();
  entry.ini.Load(path);
  ++g_profileFilesRead;
  entry.keep = stamp.size <= kLargestCachedFile;
  return entry.ini;
}

const IniFile& LoadIni(const std::string& path) { return LoadIni(path, StampOf(path)); }

// The file named by the program: a file that exists as spelled costs one look at the disk per
// read (the quote thread reads the client file for every quote).
const IniFile& LoadNamedIni(const CString& file) {
  std::string path = SpelledPath(file);
  FileStamp stamp = StampOf(path);
  if (!stamp.exists) {
    path = ResolvePath(file);
    stamp = StampOf(path);
  }
  return LoadIni(path, stamp);
}

// After this program wrote the file: the next read takes it from disk.
void ForgetIni(const std::string& path) { IniCache().erase(path); }

constexpr std::size_t npos = std::size_t(-1);

std::u16string OneLine(std::u16string_view v) {
  // A line break inside a value would break the file apart: it becomes a blank.
  std::u16string s(v);
  for (auto& c : s)
    if (c == u'\r' || c == u'\n') c = u' ';
  return s;
}

std::optional<std::u16string> ReadValue(const IniFile& ini, std::u16string_view section, std::u16string_view key) {
  std::size_t h = ini.FindSection(section);
  if (h == npos) return std::nullopt;
  std::size_t k = ini.FindKey(h, key);
  if (k == npos) return std::nullopt;
  return std::u16string(ini.lines[k].value);
}

DWORD CopyList(const std::vector<std::u16string>& names, WCHAR* buf, DWORD size) {
  if (!buf || size == 0) return 0;
  if (size == 1) {
    buf[0] = 0;
    return 0;
  }
  DWORD pos = 0;
  for (const auto& n : names) {
    if (pos + n.size() + 1 > size - 1) {
      // Cut: copy what fits, end with two NULs, report size - 2 as Windows does.
      DWORD room = size - 1 - pos;
      DWORD take = room > 0 ? room - 1 : 0;
      std::copy_n(n.begin(), std::min<std::size_t>(take, n.size()), buf + pos);
      buf[size - 2] = 0;
      buf[size - 1] = 0;
      return size - 2;
    }
    std::copy(n.begin(), n.end(), buf + pos);
    pos += DWORD(n.size());
    buf[pos++] = 0;
  }
  buf[pos] = 0;
  return pos;
}

int ParseProfileInt(std::u16string_view v) {
  std::size_t i = 0;
  while (i < v.size() && (v[i] == u' ' || v[i] == u'\t')) ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == u'-' || v[i] == u'+')) neg = v[i++] == u'-';
  std::uint32_t n = 0;
  while (i < v.size() && v[i] >= u'0' && v[i] <= u'9') n = n * 10 + std::uint32_t(v[i++] - u'0');
  return int(neg ? std::uint32_t(0) - n : n);
}

std::u16string Narrow(const char* s) { return s ? GbkToWide(s) : std::u16string(); }

}  // namespace

DWORD GetPrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* def, WCHAR* buf, DWORD size,
                               const WCHAR* file) {
  if (!buf || size == 0) return 0;
  std::lock_guard<std::mutex> guard(ProfileLock());
  static const IniFile kNoFile;
  const IniFile& ini = file ? LoadNamedIni(file) : kNoFile;
  if (!section || !key) {
    std::vector<std::u16string> names;
    if (!section) {
      for (const auto& l : ini.lines)
        if (l.kind == Line::Section) names.emplace_back(l.name);
    } else if (std::size_t h = ini.FindSection(section); h != npos) {
      for (std::size_t i = h + 1, e = ini.SectionEnd(h); i < e; ++i)
        if (ini.lines[i].kind == Line::Key) names.emplace_back(ini.lines[i].name);
    }
    return CopyList(names, buf, size);
  }
  std::u16string value;
  if (auto v = ReadValue(ini, section, key)) value = *v;
  else value = std::u16string(TrimView(def ? def : u""));
  DWORD n = std::min<DWORD>(DWORD(value.size()), size - 1);
  std::copy_n(value.begin(), n, buf);
  buf[n] = 0;
  return n;
}

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buf, DWORD size,
                               const char* file) {
  if (!buf || size == 0) return 0;
  std::u16string s = Narrow(section), k = Narrow(key), d = Narrow(def), f = Narrow(file);
  std::vector<WCHAR> wide(size);
  GetPrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, d.c_str(), wide.data(), size,
                           f.c_str());
  std::string bytes = WideToGbk(std::u16string_view(wide.data()));
  DWORD n = std::min<DWORD>(DWORD(bytes.size()), size - 1);
  std::copy_n(bytes.begin(), n, buf);
  buf[n] = 0;
  return n;
}

UINT GetPrivateProfileIntW(const WCHAR* section, const WCHAR* key, int def, const WCHAR* file) {
  if (!section || !key) return UINT(def);
  if (!file) return UINT(def);
  std::lock_guard<std::mutex> guard(ProfileLock());
  auto v = ReadValue(LoadNamedIni(file), section, key);
  return v ? UINT(ParseProfileInt(*v)) : UINT(def);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int def, const char* file) {
  if (!section || !key) return UINT(def);
  std::u16string s = Narrow(section), k = Narrow(key), f = Narrow(file);
  return GetPrivateProfileIntW(s.c_str(), k.c_str(), def, f.c_str());
}

BOOL WritePrivateProfileStringW(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  if (!section) return TRUE;  // a flush request: every write reaches the file at once
  if (!file) return FALSE;
  std::lock_guard<std::mutex> guard(ProfileLock());
  std::string path = ResolvePath(file);
  IniFile ini = LoadIni(path);
  ForgetIni(path);
  std::size_t h = ini.FindSection(section);
  if (!key) {
    if (h == npos) return TRUE;
    ini.Erase(h, ini.SectionEnd(h));
    return ini.Save(path);
  }
  if (!value) {
    if (h == npos) return TRUE;
    std::size_t k = ini.FindKey(h, key);
    if (k == npos) return TRUE;
    ini.Erase(k, k + 1);
    return ini.Save(path);
  }
  std::u16string line = OneLine(TrimView(key)) + u"=" + OneLine(value);
  if (h == npos) {
    ini.Insert(ini.lines.size(), u"[" + OneLine(TrimView(section)) + u"]");
    ini.Insert(ini.lines.size(), line);
  } else if (std::size_t k = ini.FindKey(h, key); k != npos) {
    ini.SetText(k, ini.lines[k].name + u"=" + OneLine(value));  // the stored spelling of the key stays
  } else {
    // After the section's last non-blank line.
    std::size_t at = ini.SectionEnd(h);
    while (at > h + 1 && TrimView(ini.lines[at - 1].text).empty()) --at;
    ini.Insert(at, line);
  }
  return ini.Save(path);
}

BOOL WritePrivateProfileSectionW(const WCHAR* section, const WCHAR* data, const WCHAR* file) {
  if (!section || !file) return FALSE;
  std::lock_guard<std::mutex> guard(ProfileLock());
  std::string path = ResolvePath(file);
  IniFile ini = LoadIni(path);
  ForgetIni(path);
  std::size_t h = ini.FindSection(section);
  if (!data) {
    if (h == npos) return TRUE;
    ini.Erase(h, ini.SectionEnd(h));
    return ini.Save(path);
  }
  std::vector<std::u16string> entries;
  for (const WCHAR* p = data; *p; p += std::char_traits<char16_t>::length(p) + 1) entries.push_back(OneLine(p));
  if (h == npos) {
    ini.Insert(ini.lines.size(), u"[" + OneLine(TrimView(section)) + u"]");
    h = ini.lines.size() - 1;
  } else {
    ini.Erase(h + 1, ini.SectionEnd(h));
  }
  for (std::size_t i = 0; i < entries.size(); ++i) ini.Insert(h + 1 + i, entries[i]);
  return ini.Save(path);
}

std::uint64_t ProfileFilesRead() {
  std::lock_guard<std::mutex> guard(ProfileLock());
  return g_profileFilesRead;
}

DWORD GetPrivateProfileSectionNamesW(WCHAR* buf, DWORD size, const WCHAR* file) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, size, file);
}

CString GetProfileStringValue(const CString& section, const CString& key, const CString& def, const CString& file) {
  std::lock_guard<std::mutex> guard(ProfileLock());
  if (auto v = ReadValue(LoadNamedIni(file), section.Str(), key.Str())) return CString(*v);
  return def;
}

std::vector<CString> GetProfileSectionNames(const CString& file) {
  std::lock_guard<std::mutex> guard(ProfileLock());
  const IniFile& ini = LoadNamedIni(file);
  std::vector<CString> names;
  for (const auto& l : ini.lines)
    if (l.kind == Line::Section) names.emplace_back(std::u16string(l.name));
  return names;
}

std::vector<std::pair<CString, CString>> GetProfileSectionEntries(const CString& section, const CString& file) {
  std::lock_guard<std::mutex> guard(ProfileLock());
  const IniFile& ini = LoadNamedIni(file);
  std::vector<std::pair<CString, CString>> entries;
  const std::size_t h = ini.FindSection(section.Str());
  if (h == npos) return entries;
  for (std::size_t i = h + 1, e = ini.SectionEnd(h); i < e; ++i)
    if (ini.lines[i].kind == Line::Key) entries.emplace_back(CString(ini.lines[i].name), CString(ini.lines[i].value));
  return entries;
}
