/*
 * Finds the XDG folders from the environment and converts program paths to and from the Exec line
 * of a desktop entry. Two layers of escaping are involved: the Exec quoting inside, the string
 * escapes of a stored value outside. FormatExecLine adds them in that order and ParseExecLine
 * takes them off in reverse, so a change to one needs the matching change in the other.
 * ReadDesktopEntry leaves values as stored, and ReadDesktopEntryProgram joins it with the parser.
 */
#include "platform/win/DesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win/Files.h"

namespace {

// A desktop entry larger than this is no entry of ours and is not read.
constexpr std::size_t kMaxEntryBytes = 256 * 1024;

// A relative value counts as unset, so callers fall back to their default for both.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::string(home) : std::string("/");
}

// Stops at one character, so the root "/" stays "/" and does not become empty.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // Text of blanks alone ends here; substr would throw for a start of npos.
  if (b == std::string::npos) return std::string();
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Undoes the string escapes (\s \n \t \r \\); any other backslash pair stays as it is for the
// Exec rules to read.
std::string UnescapeString(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the very end has no partner and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\', out += c; break;
    }
  }
  return out;
}

}  // namespace

CString GetXdgDataHome() {
  std::string v = AbsoluteEnv("XDG_DATA_HOME");
  return CString::FromUtf8(WithoutTrailingSlash(v.empty() ? HomeFolder() + "/.local/share" : v));
}

CString GetXdgConfigHome() {
  std::string v = AbsoluteEnv("XDG_CONFIG_HOME");
  return CString::FromUtf8(WithoutTrailingSlash(v.empty() ? HomeFolder() + "/.config" : v));
}

CString GetXdgSystemConfigDir() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs ? dirs : "";
  std::size_t start = 0;
  // For "etc:/opt/xdg/:/x" the relative "etc" is skipped, start moves to 4 and "/opt/xdg" is
  // returned. The last entry has no colon, so the list's end stands in for it and start then
  // passes the size, which ends the loop.
  while (start <= list.size()) {
    std::size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    const std::string one = list.substr(start, colon - start);
    if (!one.empty() && one[0] == '/') return CString::FromUtf8(WithoutTrailingSlash(one));
    start = colon + 1;
  }
  return u"/etc/xdg";
}

CString GetXdgRuntimeDir() {
  std::string v = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!v.empty()) return CString::FromUtf8(WithoutTrailingSlash(v));
  // Without a session's runtime folder: a private folder of this user below the temporary one,
  // trusted only when it is a real folder that this user alone can enter.
  std::string tmp = AbsoluteEnv("TMPDIR");
  const std::string folder = WithoutTrailingSlash(tmp.empty() ? "/tmp" : tmp) + "/vrm2-runtime-" +
                             std::to_string(unsigned(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  // The mkdir result is not looked at, since the folder normally exists already; this check
  // decides instead. lstat does not follow a link, so a link under that name is no folder here. A
  // mode of 0750 leaves 050 after the mask and gives the empty result.
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077))
    return CString();
  return CString::FromUtf8(folder);
}

CString EscapeDesktopString(const CString& text) {
  std::string out;
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all above 0x7F and
  // never equal one of these cases.
  for (char c : text.ToUtf8()) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c; break;
    }
  }
  return CString::FromUtf8(out);
}

// The path /opt/a$b is first quoted as "/opt/a\$b"; the string escape then doubles the backslash,
// which stores "/opt/a\\$b". A percent sign is doubled so that it is not read as the start of a
// field code.
CString FormatExecLine(const CString& program, const CString& fieldCode) {
  std::string quoted = "\"";
  for (char c : program.ToUtf8()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  CString line = EscapeDesktopString(CString::FromUtf8(quoted));
  // Added outside the quotes and after the escaping, so its percent sign stays single and is still
  // read as a field code.
  if (!fieldCode.IsEmpty()) line += CString(u" ") + fieldCode;
  return line;
}

// Walks the text once with two flags: quoted, and inArg for an argument already begun. Quotes only
// switch the mode and do not end an argument, so a"b c"d gives the one argument ab cd. The stored
// value "/opt/My App" %u gives /opt/My App and %u, as a single percent sign is kept.
bool ParseExecLine(const CString& stored, std::vector<CString>& args) {
  args.clear();
  const std::string s = UnescapeString(stored.ToUtf8());
  std::string current;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\') {
        if (i + 1 == s.size()) return false;
        current += s[++i];
      } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
        current += '%', ++i;
      } else {
        current += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(CString::FromUtf8(current)), current.clear(), inArg = false;
      continue;
    }
    // Set before the quote is examined, so that "" still yields an empty argument.
    inArg = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      current += '%', ++i;
    } else {
      current += c;
    }
  }
  if (quoted) return false;
  if (inArg) args.push_back(CString::FromUtf8(current));
  return !args.empty();
}

bool ReadDesktopEntry(const CString& path, std::map<CString, CString>& keys) {
  keys.clear();
  struct stat st;
  // Only a regular file is opened: a pipe of that name would block the reader.
  if (::stat(path.ToUtf8().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::size_t(st.st_size) > kMaxEntryBytes)
    return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  bool inGroup = false, seen = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t.front() == '[') {
      // Any other group header switches collecting off again, so keys of later groups, such as
      // actions, do not mix with the main ones.
      inGroup = t == "[Desktop Entry]";
      seen = seen || inGroup;
      continue;
    }
    if (!inGroup) continue;
    // Splits at the first equals sign only: Exec=env A=b has the value "env A=b".
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const CString key = CString::FromUtf8(Trim(t.substr(0, eq)));
    // The first value of a repeated key wins.
    if (!keys.count(key)) keys[key] = CString::FromUtf8(Trim(t.substr(eq + 1)));
  }
  return seen;
}

bool ReadDesktopEntryProgram(const CString& path, CString& program) {
  std::map<CString, CString> keys;
  std::vector<CString> args;
  // The tests run in this order because each needs the one before. On failure program keeps its
  // old value, and a successful parse guarantees at least one argument for front().
  if (!ReadDesktopEntry(path, keys) || !keys.count(u"Exec") || !ParseExecLine(keys[u"Exec"], args)) return false;
  program = args.front();
  return true;
}
