/*
 * Turns Windows-style file names into native UTF-8 paths and checks names that are to become path
 * components. SpelledPath does the textual part, slashes and program folder; ResolvePath starts
 * from its result and consults the disk to match components whose case differs. No result is kept,
 * so the same name can resolve differently once files appear or vanish. IsValidAccountName works
 * on the text alone.
 */
#include "platform/win/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win/Process.h"

namespace {

bool Exists(const std::string& p) {
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // missing.
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Folds only ASCII letters; the bytes of other UTF-8 characters must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The entry of `dir` named `name` without regard to case (first in name order), or "".
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return std::string();
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && EqualNoCase(n, name)) hits.push_back(n);
  }
  ::closedir(d);
  if (hits.empty()) return std::string();
  // readdir gives no fixed order; sorting makes the choice between "DEMO" and "Demo" repeatable.
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

}  // namespace

CString GetProgramFolder() {
  std::string folder;
  if (const char* home = std::getenv("VRM2_HOME"); home && *home) {
    folder = home;
  } else {
    std::string exe = GetExecutablePath().ToUtf8();
    auto slash = exe.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
  }
  // An executable directly under the root, such as "/app", leaves the folder empty here, and this
  // turns it into "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return CString::FromUtf8(folder);
}

std::string SpelledPath(const CString& designPath) {
  std::string p = designPath.ToUtf8();
  std::replace(p.begin(), p.end(), '\\', '/');
  if (!p.empty() && p[0] != '/') p = GetProgramFolder().ToUtf8() + p;
  return p;
}

std::string ResolvePath(const CString& designPath) {
  std::string p = SpelledPath(designPath);
  if (p.empty()) return p;
  if (Exists(p)) return p;

  // Walk the components, matching missing ones without regard to case.
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= p.size()) {
    auto j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) parts.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  bool trailingSlash = p.back() == '/';
  std::string cur;
  bool matching = true;
  for (const auto& part : parts) {
    std::string next = cur + "/" + part;
    // An exact spelling wins over other cases. With only "demo" on disk, "/x/Demo/a.ini" continues
    // as "/x/demo"; if a.ini has no match there, its spelling is kept.
    if (matching && part != "." && part != ".." && !Exists(next)) {
      std::string hit = FindNoCase(cur, part);
      if (!hit.empty()) next = cur + "/" + hit;
      else matching = false;  // below a missing entry nothing can match
    }
    cur = next;
  }
  if (cur.empty()) cur = "/";
  if (trailingSlash && cur.back() != '/') cur += '/';
  return cur;
}

CString ResolvePathW(const CString& designPath) { return CString::FromUtf8(ResolvePath(designPath)); }

bool IsValidAccountName(const CString& name, CString* why) {
  auto refuse = [&](const char16_t* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.IsEmpty()) return refuse(u"the name is empty");
  if (name == u"." || name == u"..") return refuse(u"the name is \".\" or \"..\"");
  for (char16_t c : name.Str()) {
    if (c == u'/' || c == u'\\') return refuse(u"the name holds \"/\" or \"\\\"");
    if (c < 0x20 || c == 0x7F) return refuse(u"the name holds a control character");
  }
  // Refuses two dots anywhere, so "a..b" fails too.
  if (name.Find(u"..") >= 0) return refuse(u"the name holds \"..\"");
  return true;
}
