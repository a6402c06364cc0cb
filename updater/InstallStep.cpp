#include "updater/InstallStep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include <openssl/evp.h>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/ProcessList.h"

namespace install_step {

// The installation's own folders in the program folder: its stages, a stage being made, and
// stages a recovery could not trust. No journal path may begin with kOwnPrefix.
constexpr const char* kOwnPrefix = ".update-";
constexpr const char* kStagePrefix = ".update-stage-";
constexpr const char* kMakingPrefix = ".update-making-";
constexpr const char* kAsidePrefix = ".update-set-aside-";
constexpr const char* kJournalName = "journal";
// Format 3 notes the size and SHA-256 of each new copy, so a roll-back can tell the file it put in
// place from anything else. Format 2 (the previous version's) notes neither: it is still read, and
// a roll-back of it removes nothing. Format 1 named the extracted package's folder, which a
// recovery removed: never acted on.
constexpr const char* kJournalHeader = "vrm2-install-journal 3";
constexpr const char* kJournalHeaderWithoutProof = "vrm2-install-journal 2";
constexpr std::size_t kMaxJournalBytes = 64u << 20;

std::mutex g_lock;
InstallObserver& Observer() {
  static auto* o = new InstallObserver;
  return *o;
}

bool Observe(InstallPhase phase, int done) {
  InstallObserver observer;
  {
    std::lock_guard guard(g_lock);
    observer = Observer();
  }
  return !observer || observer(phase, done);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

void SyncFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Copies the bytes of `from` (links followed) into the open `out`, then its mode and times.
bool CopyInto(const std::string& from, int out, bool sync) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (errno == 0 || S_ISDIR(st.st_mode)) errno = EISDIR;
    const int saved = errno;
    close(in);
    errno = saved;
    return false;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      close(in);
      errno = saved;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const int saved = w < 0 ? errno : EIO;
        close(in);
        errno = saved;
        return false;
      }
      done += w;
    }
  }
  close(in);
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0) return false;
  if (sync && fsync(out) != 0) return false;
  return true;
}

// A new file at `to` (which must not exist) with the contents, mode and times of `from`.
bool CopyToNewFile(const std::string& from, const std::string& to, bool sync) {
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return false;
  const bool ok = CopyInto(from, out, sync);
  const int saved = errno;
  if (close(out) != 0 && ok) return false;
  if (!ok) {
    unlink(to.c_str());
    errno = saved;
  }
  return ok;
}

// A folder's regular files and its folders (links are neither), each sorted by name.
void ListFolder(const std::string& path, std::vector<std::string>* files, std::vector<std::string>* folders) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode)) files->push_back(name);
    else if (S_ISDIR(st.st_mode)) folders->push_back(name);
  }
  closedir(dir);
  std::sort(files->begin(), files->end());
  std::sort(folders->begin(), folders->end());
}

CString Quoted(const std::string& path) { return u"\"" + CString::FromUtf8(path) + u"\""; }

void LogFolderEvent(const CString& logFolder, const std::string& source, const std::string& target) {
  WriteUpdateLog(logFolder, u"copy folder, src folder path " + Quoted(source) + u", dest folder path " + Quoted(target));
}

void LogFileEvent(const CString& logFolder, const std::string& source, const std::string& target) {
  WriteUpdateLog(logFolder, u"copy file, src file path " + Quoted(source) + u", dest file path " + Quoted(target));
}

void LogCopyError(const CString& logFolder, int error) {
  CString text;
  text.Format(u"CopyFile error %d", error);
  WriteUpdateLog(logFolder, text);
}

std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// --- the installation's plan and journal

// One change of the commit, in order:
// 'M' a linked folder replaced by a real folder of links (staged as new/m<i>, the link kept as old/m<i>);
// 'D' a missing folder created;
// 'F' a file (staged as new/f<i>, an existing target kept as old/f<i>).
struct Action {
  char kind = 'F';
  int index = 0;
  bool existed = false;
  std::string rel;
  // A file's new copy as staged: its size and SHA-256 (hex). `proven` is false for a journal of
  // the previous format, which noted neither.
  bool proven = false;
  long long size = 0;
  std::string digest{};
};

struct Journal {
  std::vector<Action> actions;
};

// The size and SHA-256 (64 hex digits) of a regular file, read without following a link; false for
// anything else or a read error.
bool FileDigest(const std::string& path, long long* size, std::string* digest) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  long long total = 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    total += n;
    ok = EVP_DigestUpdate(ctx, buffer, std::size_t(n)) == 1;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, md, &length) == 1;
  EVP_MD_CTX_free(ctx);
  close(fd);
  if (!ok) return false;
  static const char kHex[] = "0123456789abcdef";
  digest->clear();
  for (unsigned int i = 0; i < length; ++i) {
    digest->push_back(kHex[md[i] >> 4]);
    digest->push_back(kHex[md[i] & 15]);
  }
  *size = total;
  return true;
}

// Whether the file at `target` is the new copy the action staged: a regular file of its size and
// digest.
bool IsStagedCopy(const std::string& target, const Action& a) {
  struct stat st;
  if (!a.proven || lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != a.size) return false;
  long long size = 0;
  std::string digest;
  return FileDigest(target, &size, &digest) && size == a.size && digest == a.digest;
}

// The user's own data below the program folder: the user folders (accounts, settings, formulas,
// drawn lines, pages and the local store) and formula and drawn-line files wherever they lie. An
// installation never replaces it and a roll-back never removes or replaces it, whatever a journal
// says.
bool IsUsersData(const std::string& rel) {
  const auto same = [](const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; };
  std::size_t at = 0;
  bool first = true;
  while (at <= rel.size()) {
    std::size_t slash = rel.find('/', at);
    if (slash == std::string::npos) slash = rel.size();
    const std::string part = rel.substr(at, slash - at);
    if (first && same(part, "UserData")) return true;
    for (const char* name : {"formular.dat", "DrawLineData", "FenShi_DrawLineData", "TickDrawLineData"})
      if (same(part, name)) return true;
    first = false;
    at = slash + 1;
  }
  return false;
}

// Renames `from` to `to` only when nothing is at `to`.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename.
  if (Exists(to)) return errno = EEXIST, false;
  return rename(from.c_str(), to.c_str()) == 0;
}

std::string NewPath(const std::string& stage, const Action& a) {
  return stage + "/new/" + (a.kind == 'M' ? "m" : "f") + std::to_string(a.index);
}
std::string OldPath(const std::string& stage, const Action& a) {
  return stage + "/old/" + (a.kind == 'M' ? "m" : "f") + std::to_string(a.index);
}

// The journal names only paths below the program folder and staged entries by number: nothing in
// it can point a recovery at a folder of its choosing.
bool WriteJournal(const std::string& stage, const Journal& journal) {
  std::string text = std::string(kJournalHeader) + "\n";
  for (const Action& a : journal.actions) {
    const std::string head = std::string(1, a.kind) + "\t" + std::to_string(a.index) + "\t" + (a.existed ? "1" : "0");
    if (a.kind == 'D') text += "D\t" + a.rel + "\n";
    else if (a.kind == 'F') text += head + "\t" + std::to_string(a.size) + "\t" + a.digest + "\t" + a.rel + "\n";
    else text += head + "\t" + a.rel + "\n";
  }
  text += "E\n";  // the end: a journal without it was never finished
  const std::string tmp = stage + "/" + kJournalName + ".tmp";
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), (stage + "/" + kJournalName).c_str()) == 0;
  SyncFolder(stage);
  return ok;
}

// A relative path that stays below the program folder and out of the installation's own folders.
bool SafeRelativePath(const std::string& rel) {
  if (rel.empty() || rel[0] == '/' || rel.size() > 4096) return false;
  if (rel.rfind(kOwnPrefix, 0) == 0) return false;
  std::size_t at = 0;
  while (at <= rel.size()) {
    std::size_t slash = rel.find('/', at);
    if (slash == std::string::npos) slash = rel.size();
    const std::string part = rel.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = slash + 1;
  }
  return rel.find_first_of(std::string("\t\n\r\0", 4)) == std::string::npos;
}

bool ParseIndex(const std::string& text, int* index) {
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *index = std::atoi(text.c_str());
  return true;
}

bool ParseSize(const std::string& text, long long* size) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *size = std::atoll(text.c_str());
  return true;
}

bool IsDigest(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Reads and checks the journal; false, with the reason in `why`, for one that cannot be trusted.
bool ReadJournal(const std::string& stage, Journal* journal, std::string* why) {
  const auto refuse = [why](const std::string& reason) {
    *why = reason;
    return false;
  };
  const std::string path = stage + "/" + kJournalName;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refuse("it cannot be read");
  if (st.st_size > off_t(kMaxJournalBytes)) return refuse("it is too large");
  std::string bytes;
  if (!ReadNativeFile(path, bytes)) return refuse("it cannot be read");
  if (bytes.size() > kMaxJournalBytes) return refuse("it is too large");
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line)) return refuse("it is empty");
  const bool withProof = line == kJournalHeader;
  if (!withProof && line != kJournalHeaderWithoutProof)
    return refuse(line.rfind("vrm2-install-journal ", 0) == 0 ? "it is of another format" : "it has no journal header");
  std::set<std::pair<char, int>> indexes;
  std::set<std::string> files;
  while (std::getline(in, line)) {
    if (line == "E") return true;
    if (line.size() < 2 || line[1] != '\t') return refuse("a line is not a change");
    // The fields before the path, split at tabs (a path holds none).
    std::vector<std::string> fields;
    std::string rest = line.substr(2);
    const auto field = [&rest, &fields]() {
      const std::size_t tab = rest.find('\t');
      if (tab == std::string::npos) return false;
      fields.push_back(rest.substr(0, tab));
      rest.erase(0, tab + 1);
      return true;
    };
    Action a;
    a.kind = line[0];
    if (a.kind == 'D') {
      a.rel = rest;
    } else if (a.kind == 'F' || a.kind == 'M') {
      const int count = a.kind == 'F' && withProof ? 4 : 2;
      for (int i = 0; i < count; ++i)
        if (!field()) return refuse("a change is cut short");
      if (!ParseIndex(fields[0], &a.index)) return refuse("a change is cut short");
      if (fields[1] != "0" && fields[1] != "1") return refuse("a change is cut short");
      a.existed = fields[1] == "1";
      if (count == 4) {
        if (!ParseSize(fields[2], &a.size) || !IsDigest(fields[3])) return refuse("a change is cut short");
        a.digest = fields[3];
        a.proven = true;
      }
      a.rel = rest;
      if (!indexes.insert({a.kind, a.index}).second) return refuse("a staged entry is named twice");
      if (a.kind == 'F' && !files.insert(a.rel).second) return refuse("a file is named twice");
    } else if (a.kind == 'S') {
      return refuse("it names a folder outside its stage");
    } else {
      return refuse("a line is not a change");
    }
    if (!SafeRelativePath(a.rel)) return refuse("a path leaves the program folder");
    journal->actions.push_back(a);
  }
  return refuse("it has no end");
}

// The stage's two folders are there as real folders: without them nothing can be undone.
bool StageThere(const std::string& stage) {
  struct stat st;
  for (const char* sub : {"/new", "/old"})
    if (lstat((stage + sub).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return true;
}

// Every folder on the way from the program folder to `rel` is a real folder (or missing): an
// action never reaches through a link to something outside the program folder.
bool NoLinkOnTheWay(const std::string& des, const std::string& rel) {
  for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
    struct stat st;
    if (lstat((des + "/" + rel.substr(0, slash)).c_str(), &st) != 0) return true;
    if (!S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

// Whether the folder holds nothing but symbolic links: a folder of links this installation made,
// with every file it put there already taken back.
bool HoldsOnlyLinks(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool only = true;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) only = false;
  }
  closedir(dir);
  return only;
}

// Undoes every action of the journal whose effect is in place, last first. The file system says
// how far each got: a staged name that is gone was renamed into place. A file in place is taken
// back only when it is provably the copy this installation put there (the journal's size and
// digest match it); an old copy goes back only over that copy, or where nothing is. The user's own
// data is never removed or replaced, and a journal without digests never removes a file.
// Whatever cannot be accounted for stays as it is and is logged. Stops when the stage folder is
// gone. True when everything was undone.
bool RollBack(const std::string& des, const std::string& stage, const Journal& journal) {
  const CString logFolder = CString::FromUtf8(des);
  bool complete = true;
  std::vector<std::string> kept;  // targets left in place: the folders above them stay too
  const auto keep = [&](const Action& a, const char* why) {
    complete = false;
    kept.push_back(a.rel);
    WriteUpdateLog(logFolder, u"roll back: " + Quoted(a.rel) + u" left as it is, " + CString::FromUtf8(why));
  };
  for (auto it = journal.actions.rbegin(); it != journal.actions.rend(); ++it) {
    const Action& a = *it;
    if (!StageThere(stage)) {
      WriteUpdateLog(logFolder, u"roll back stopped: the stage folder " + Quoted(stage) + u" is gone");
      return false;
    }
    if (!SafeRelativePath(a.rel) || !NoLinkOnTheWay(des, a.rel)) {
      keep(a, "a link on its way");
      continue;
    }
    const std::string target = des + "/" + a.rel;
    if (a.kind == 'D') {
      if (!IsUsersData(a.rel)) rmdir(target.c_str());  // only an empty folder goes
      continue;
    }
    const std::string newPath = NewPath(stage, a);
    const std::string oldPath = OldPath(stage, a);
    if (Exists(newPath)) {
      // Never put in place. Its old copy, when the commit moved it aside, goes back where nothing
      // is; where a file is, the old one was linked into the stage and never left.
      if (a.existed && Exists(oldPath) && !Exists(target) && !RenameNoReplace(oldPath, target))
        keep(a, "its old copy cannot go back");
      continue;
    }
    if (IsUsersData(a.rel)) {
      keep(a, "it is the user's own data");
      continue;
    }
    if (a.kind == 'M') {
      const bool holdsKept = std::any_of(kept.begin(), kept.end(), [&](const std::string& k) {
        return k.size() > a.rel.size() && k.compare(0, a.rel.size() + 1, a.rel + "/") == 0;
      });
      if (holdsKept) {
        keep(a, "it holds what could not be undone");
      } else if (!Exists(oldPath)) {
        keep(a, "its link is not in the stage");
      } else if (!HoldsOnlyLinks(target)) {
        keep(a, "it holds what this installation did not put there");
      } else if (rename(target.c_str(), newPath.c_str()) != 0 || rename(oldPath.c_str(), target.c_str()) != 0) {
        keep(a, "its link cannot go back");
      }
      continue;
    }
    if (!a.proven) {
      // The previous format: an old copy may go back (nothing is lost, the name keeps a file), but
      // without a digest no file is removed.
      if (!a.existed) keep(a, "the journal cannot show that this installation put it there");
      else if (!Exists(oldPath)) keep(a, "its old copy is not in the stage");
      else if (rename(oldPath.c_str(), target.c_str()) != 0) keep(a, "its old copy cannot go back");
      continue;
    }
    if (!IsStagedCopy(target, a)) {
      keep(a, "it is not the copy this installation put there");
    } else if (!a.existed) {
      unlink(target.c_str());  // the new file, where there was none
    } else if (!Exists(oldPath)) {
      keep(a, "its old copy is not in the stage");
    } else if (rename(oldPath.c_str(), target.c_str()) != 0) {
      keep(a, "its old copy cannot go back");
    }
  }
  return complete;
}

// How far a commit got: none of its files in place, all of them, or a mix no commit leaves (the
// files go in one by one, in the journal's order).
enum class CommitState { NotDone, Done, Inconsistent };
CommitState CommitReached(const std::string& stage, const Journal& journal) {
  bool last = false, seenLast = false;
  for (auto it = journal.actions.rbegin(); it != journal.actions.rend(); ++it) {
    if (it->kind != 'F') continue;
    const bool inPlace = !Exists(NewPath(stage, *it));
    if (!seenLast) {
      seenLast = true;
      last = inPlace;
    } else if (last && !inPlace) {
      return CommitState::Inconsistent;
    }
  }
  return last ? CommitState::Done : CommitState::NotDone;
}

void DropStage(const std::string& stage) {
  unlink((stage + "/" + kJournalName).c_str());
  SyncFolder(stage);
  VandrelRemoveTree(stage);
}

// The commit was complete: the stage and the terminal's cache of the old version go.
void FinishStage(const std::string& des, const std::string& stage) {
  DropStage(stage);
  VandrelRemoveTree(des + "/KData");
}

// Moves a stage out of the recovery's way, whole, for a person to look at: one whose journal it
// cannot trust, or one it could not undo whole. `what` says which, for the log.
void SetStageAside(const std::string& des, const std::string& stage, const CString& what) {
  const std::string suffix = stage.substr(stage.rfind(kStagePrefix) + std::string(kStagePrefix).size());
  std::string aside = des + "/" + kAsidePrefix + suffix;
  for (int n = 2; Exists(aside) && n < 100; ++n) aside = des + "/" + kAsidePrefix + suffix + "-" + std::to_string(n);
  const bool moved = !Exists(aside) && rename(stage.c_str(), aside.c_str()) == 0;
  WriteUpdateLog(CString::FromUtf8(des), what + u": " + (moved ? u"set aside as " + Quoted(aside) : CString(u"left where it is")));
}

CString Untrusted(const std::string& stage, const std::string& why) {
  return u"install journal in " + Quoted(stage) + u" not trusted (" + CString::FromUtf8(why) + u"), nothing done";
}

CString NotUndone(const std::string& stage) { return u"the installation in " + Quoted(stage) + u" could not be undone whole"; }

// An open folder with its exclusive lock; -1 when the folder cannot be opened or another process
// holds the lock (`busy` then says which).
int LockFolder(const std::string& path, bool wait, bool* busy) {
  if (busy) *busy = false;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR) continue;
    if (busy) *busy = errno == EWOULDBLOCK;
    close(fd);
    return -1;
  }
  return fd;
}

// Stages a real folder holding a link to every entry of the folder `linked` resolves to.
bool StageFolderOfLinks(const std::string& linked, const std::string& staged) {
  char real[PATH_MAX];
  if (!realpath(linked.c_str(), real)) return false;
  struct stat st;
  if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return errno = ENOTDIR, false;
  if (mkdir(staged.c_str(), st.st_mode & 07777) != 0) return false;
  DIR* dir = opendir(real);
  if (!dir) return false;
  bool ok = true;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (symlink((std::string(real) + "/" + name).c_str(), (staged + "/" + name).c_str()) != 0) ok = false;
  }
  closedir(dir);
  return ok;
}

struct Installer {
  std::string des, source, restartExe, stage;
  CString logFolder;
  const std::atomic<bool>* cancel = nullptr;
  Journal journal;
  struct StagedFile {
    std::string rel;
    long long size = 0;
    std::string digest{};
  };
  std::vector<StagedFile> files;  // in staging order
  int error = 0;
  int lock = -1;  // the stage's lock, held from its creation to the end

  ~Installer() {
    if (lock >= 0) close(lock);
  }

  // Stages the folder `rel` of the source (files first, then subfolders), logging each file.
  // 0 on success, else 1 for a failure or 2 for a cancel.
  int StageFolder(const std::string& rel) {
    const std::string from = rel.empty() ? source : source + "/" + rel;
    const std::string to = rel.empty() ? des : des + "/" + rel;
    LogFolderEvent(logFolder, from, to);
    std::vector<std::string> names, folders;
    ListFolder(from, &names, &folders);
    for (const std::string& name : names) {
      if (Cancelled(cancel)) return 2;
      const std::string fileRel = rel.empty() ? name : rel + "/" + name;
      LogFileEvent(logFolder, from + "/" + name, to + "/" + name);
      if (IsUsersData(fileRel)) {
        WriteUpdateLog(logFolder, u"left out: " + Quoted(fileRel) + u" is the user's own data");
        continue;
      }
      const int index = int(files.size());
      const std::string staged = stage + "/new/f" + std::to_string(index);
      StagedFile file{fileRel};
      errno = 0;
      bool ok = SafeRelativePath(fileRel) || (errno = EINVAL, false);
      ok = ok && CopyToNewFile(from + "/" + name, staged, true);
      ok = ok && (FileDigest(staged, &file.size, &file.digest) || (errno = errno ? errno : EIO, false));
      if (ok) files.push_back(file);
      if (ok && !Observe(InstallPhase::Staged, int(files.size()))) ok = false, errno = EIO;
      if (!ok) {
        error = errno ? errno : EIO;
        LogCopyError(logFolder, error);
        return 1;
      }
    }
    for (const std::string& name : folders)
      if (const int r = StageFolder(rel.empty() ? name : rel + "/" + name)) return r;
    return 0;
  }

  // The folder changes the files need (top-down), staging the folders of links.
  bool PlanFolders() {
    std::set<std::string> planned;
    std::set<std::string> materialised;
    int next = 0;
    for (const StagedFile& file : files) {
      const std::string& rel = file.rel;
      for (std::size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1)) {
        const std::string folder = rel.substr(0, slash);
        if (!planned.insert(folder).second) continue;
        const std::string full = des + "/" + folder;
        const std::size_t up = folder.rfind('/');
        const bool underLinkedFolder = up != std::string::npos && materialised.count(folder.substr(0, up));
        struct stat st;
        if (lstat(full.c_str(), &st) != 0) {
          journal.actions.push_back({'D', 0, false, folder});
        } else if (S_ISLNK(st.st_mode) || underLinkedFolder) {
          Action a{'M', next++, true, folder};
          if (!StageFolderOfLinks(full, NewPath(stage, a))) return false;
          materialised.insert(folder);
          journal.actions.push_back(a);
        }
      }
    }
    return true;
  }

  // Renames everything into place; 0, or 1 for a failure, 2 for a cancel. Stops when the stage
  // folder is gone: an old file is only ever moved into it.
  int Commit() {
    if (!Observe(InstallPhase::Committed, 0)) return errno = EIO, 1;
    int done = 0;
    for (const Action& a : journal.actions) {
      if (Cancelled(cancel)) return 2;
      if (!StageThere(stage)) {
        WriteUpdateLog(logFolder, u"commit stopped: the stage folder " + Quoted(stage) + u" is gone");
        return errno = ENOENT, 1;
      }
      const std::string target = des + "/" + a.rel;
      if (a.kind == 'D') {
        struct stat st;
        const std::string from = source + "/" + a.rel;
        if (mkdir(target.c_str(), stat(from.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755) != 0) return 1;
        continue;
      }
      // A file's old copy is linked into the stage and the new one renamed over it, so the name
      // holds a file throughout (a terminal started meanwhile finds its executable). A folder of
      // links, or a file system without hard links, moves the old one aside first.
      // A target that went since the plan has nothing to keep; any other failure stops the commit.
      if (a.existed && !KeepOldCopy(a, target)) return 1;
      if (rename(NewPath(stage, a).c_str(), target.c_str()) != 0) return 1;
      if (a.kind == 'F' && !Observe(InstallPhase::Committed, ++done)) return errno = EIO, 1;
    }
    return 0;
  }

  // Puts the target's present file (or link, or folder of links) into the stage as its old copy.
  bool KeepOldCopy(const Action& a, const std::string& target) {
    const std::string old = OldPath(stage, a);
    if (a.kind == 'F') {
      if (linkat(AT_FDCWD, target.c_str(), AT_FDCWD, old.c_str(), 0) == 0) return true;
      if (errno == ENOENT && !Exists(target)) return true;
      if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    }
    return rename(target.c_str(), old.c_str()) == 0 || (errno == ENOENT && !Exists(target));
  }

  // Makes the stage folder: created under a name no recovery looks at, locked, then renamed to its
  // stage name, so no recovery ever finds it without its lock.
  bool MakeStage() {
    std::string made = des + "/" + kMakingPrefix + "XXXXXX";
    if (!mkdtemp(made.data())) return false;
    lock = LockFolder(made, true, nullptr);
    bool ok = lock >= 0 && mkdir((made + "/new").c_str(), 0700) == 0 && mkdir((made + "/old").c_str(), 0700) == 0;
    const std::string named = des + "/" + kStagePrefix + made.substr(made.size() - 6);
    if (ok && renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) != 0) {
      // A file system without the no-replace rename: the random name is as good.
      ok = (errno == EINVAL || errno == ENOSYS) && !Exists(named) && rename(made.c_str(), named.c_str()) == 0;
    }
    if (!ok) {
      const int saved = errno;
      VandrelRemoveTree(made);
      errno = saved;
      return false;
    }
    stage = named;
    SyncFolder(des);
    return true;
  }

  // A failed step: its error number kept for the caller and logged.
  InstallOutcome Failed(int number) {
    error = number ? number : EIO;
    LogCopyError(logFolder, error);
    return InstallOutcome::CopyFailed;
  }

  InstallOutcome Run(bool* folderChanged) {
    *folderChanged = false;
    if (!MakeStage()) return Failed(errno);
    if (const int r = StageFolder("")) {
      DropStage(stage);
      return r == 2 ? InstallOutcome::Cancelled : InstallOutcome::CopyFailed;
    }
    if (!PlanFolders()) {
      const int number = errno;
      DropStage(stage);
      return Failed(number);
    }
    // The files, the terminal's executable last, so a recovery run by it never loses it.
    std::vector<Action> last;
    for (std::size_t i = 0; i < files.size(); ++i) {
      Action a{'F', int(i), Exists(des + "/" + files[i].rel), files[i].rel, true, files[i].size, files[i].digest};
      if (files[i].rel == restartExe) last.push_back(a);
      else journal.actions.push_back(a);
    }
    journal.actions.insert(journal.actions.end(), last.begin(), last.end());
    SyncFolder(stage + "/new");
    if (!WriteJournal(stage, journal)) {
      const int number = errno;
      DropStage(stage);
      return Failed(number);
    }
    if (const int r = Commit()) {
      const int number = errno;
      if (RollBack(des, stage, journal)) {
        DropStage(stage);
      } else {
        *folderChanged = true;  // what could not be undone stays, and the stage with what it holds
        SetStageAside(des, stage, NotUndone(stage));
      }
      return r == 2 ? InstallOutcome::Cancelled : Failed(number);
    }
    *folderChanged = true;
    FinishStage(des, stage);
    if (!source.empty()) VandrelRemoveTree(source);
    return InstallOutcome::Installed;
  }
};

}  // namespace install_step

void WriteUpdateLog(const CString& folder, const CString& text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString line;
  line.Format(u"%02d:%02d:%02d: ", int(now.wHour), int(now.wMinute), int(now.wSecond));
  line += text.GetLength() > 1023 ? text.Left(1023) : text;
  const std::string bytes = WideToGbk(line.Str()) + "\r\n";
  const std::string path = install_step::Trimmed(folder.ToUtf8()) + "/Update2.log";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  flock(fd, LOCK_EX);
  const ssize_t written = write(fd, bytes.data(), bytes.size());
  (void)written;  // a line that cannot be written is lost, as a log line may be
  close(fd);
}

bool CopyOneFile(const CString& source, const CString& target) {
  const std::string to = install_step::Trimmed(target.ToUtf8());
  std::string temp = to + ".upd-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = install_step::CopyInto(source.ToUtf8(), fd, false);
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok && rename(temp.c_str(), to.c_str()) != 0) ok = false, saved = errno;
  if (!ok) {
    unlink(temp.c_str());
    errno = saved;
  }
  return ok;
}

BOOL CopyFolderTree(const CString& logFolder, const CString& source, const CString& target) {
  using namespace install_step;
  const std::string from = Trimmed(source.ToUtf8());
  const std::string to = Trimmed(target.ToUtf8());
  LogFolderEvent(logFolder, from, to);
  mkdir(to.c_str(), 0755);
  std::vector<std::string> files, folders;
  ListFolder(from, &files, &folders);
  for (const std::string& name : files) {
    LogFileEvent(logFolder, from + "/" + name, to + "/" + name);
    if (!CopyOneFile(CString::FromUtf8(from + "/" + name), CString::FromUtf8(to + "/" + name))) {
      LogCopyError(logFolder, errno);
      return FALSE;
    }
  }
  for (const std::string& name : folders)
    if (!CopyFolderTree(logFolder, CString::FromUtf8(from + "/" + name), CString::FromUtf8(to + "/" + name)))
      return FALSE;
  return TRUE;
}

void DeleteFolderTree(const CString& folder) {
  if (folder.IsEmpty()) return;
  VandrelRemoveTree(folder.ToUtf8());
}

void SetInstallObserver(InstallObserver observer) {
  std::lock_guard guard(install_step::g_lock);
  install_step::Observer() = std::move(observer);
}

InstallOutcome InstallExtractedTree(const CString& des, const CString& source, const CString& restartExe,
                                    const std::atomic<bool>* cancel, int* error, bool* folderChanged) {
  install_step::Installer installer;
  installer.des = install_step::Trimmed(des.ToUtf8());
  installer.source = install_step::Trimmed(source.ToUtf8());
  installer.restartExe = restartExe.ToUtf8();
  installer.logFolder = CString::FromUtf8(installer.des);
  installer.cancel = cancel;
  bool changed = false;
  const InstallOutcome outcome = installer.Run(&changed);
  if (error && outcome == InstallOutcome::CopyFailed) *error = installer.error ? installer.error : EIO;
  if (folderChanged) *folderChanged = changed;
  return outcome;
}

void RecoverInterruptedInstall(const CString& des) {
  using namespace install_step;
  const std::string folder = Trimmed(des.ToUtf8());
  if (folder.empty()) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stages, making;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st;
    if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (name.rfind(kStagePrefix, 0) == 0) stages.push_back(folder + "/" + name);
    // A stage killed while it was being made holds two empty folders; one made just now is
    // another installer's, about to take its lock.
    else if (name.rfind(kMakingPrefix, 0) == 0 && st.st_mtime < time(nullptr) - 600) making.push_back(folder + "/" + name);
  }
  closedir(dir);
  const CString logFolder = CString::FromUtf8(folder);
  for (const std::string& stage : making) {
    const int lock = LockFolder(stage, false, nullptr);
    if (lock < 0) continue;
    rmdir((stage + "/new").c_str());
    rmdir((stage + "/old").c_str());
    rmdir(stage.c_str());  // never more than empty folders
    close(lock);
  }
  for (const std::string& stage : stages) {
    // A stage whose lock is held belongs to an installation that is running: it is left alone.
    bool busy = false;
    const int lock = LockFolder(stage, false, &busy);
    if (lock < 0) {
      if (busy) WriteUpdateLog(logFolder, u"recovery: " + Quoted(stage) + u" is in use by a running installation, left alone");
      continue;
    }
    Journal journal;
    std::string why;
    if (!Exists(stage + "/" + kJournalName)) {
      DropStage(stage);  // staging never reached the commit: nothing in the folder changed
    } else if (!StageThere(stage)) {
      SetStageAside(folder, stage, Untrusted(stage, "its stage folders are missing"));
    } else if (!ReadJournal(stage, &journal, &why)) {
      SetStageAside(folder, stage, Untrusted(stage, why));
    } else {
      switch (CommitReached(stage, journal)) {
        case CommitState::Done:
          FinishStage(folder, stage);
          WriteUpdateLog(logFolder, u"recovery: the installation in " + Quoted(stage) + u" was complete, finished");
          break;
        case CommitState::NotDone:
          if (RollBack(folder, stage, journal)) {
            DropStage(stage);
            WriteUpdateLog(logFolder, u"recovery: the installation in " + Quoted(stage) + u" was undone");
          } else {
            SetStageAside(folder, stage, NotUndone(stage));
          }
          break;
        case CommitState::Inconsistent:
          SetStageAside(folder, stage, Untrusted(stage, "its files are in place out of order"));
          break;
      }
    }
    close(lock);
  }
}

namespace install_step {

// The canonical form of a folder's path; empty when it cannot be resolved.
std::string RealPathOf(const std::string& path) {
  char real[PATH_MAX];
  return !path.empty() && realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The program folder a running process works on: its VRM2_HOME when set, else its executable's
// folder; canonical, empty when it cannot be read.
std::string ProgramFolderOf(DWORD pid) {
  std::string environment;
  ReadNativeFile("/proc/" + std::to_string(pid) + "/environ", environment);
  std::istringstream in(environment);
  std::string entry;
  while (std::getline(in, entry, '\0'))
    if (entry.rfind("VRM2_HOME=", 0) == 0 && entry.size() > 10) return RealPathOf(entry.substr(10));
  char exe[PATH_MAX];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) return {};
  const std::string path(exe, std::size_t(n));
  return RealPathOf(path.substr(0, path.rfind('/')));
}

}  // namespace install_step

EndProgramResult EndRunningProgram(const CString& exePath) {
  using namespace install_step;
  DIR* proc = opendir("/proc");
  if (!proc) return EndProgramResult::CannotList;
  closedir(proc);
  // The path as given, and as it resolves: a program started through a link runs as its target.
  // That target may be shared (a demo folder links a build's programs): a process running it
  // belongs to this folder only when it runs on it (its VRM2_HOME names the folder), so the
  // terminals of other folders linked to the same build keep running.
  const std::string given = exePath.ToUtf8();
  char real[PATH_MAX];
  const std::string resolved = realpath(given.c_str(), real) ? std::string(real) : std::string();
  const std::string folder = RealPathOf(given.substr(0, given.rfind('/') == std::string::npos ? 0 : given.rfind('/')));
  std::vector<pid_t> ended;
  for (const RunningProcess& p : ListRunningProcesses()) {
    if (pid_t(p.pid) == getpid()) continue;
    const std::string running = p.exePath.ToUtf8();
    const bool ours = running == given ||
                      (!resolved.empty() && running == resolved && !folder.empty() && ProgramFolderOf(p.pid) == folder);
    if (ours && kill(pid_t(p.pid), SIGKILL) == 0) ended.push_back(pid_t(p.pid));
  }
  // Gone means no /proc entry, or one of a process that has ended and waits for its parent.
  const auto alive = [](pid_t pid) {
    std::string text;
    if (!ReadNativeFile("/proc/" + std::to_string(pid) + "/stat", text) || text.empty()) return false;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
  };
  for (pid_t pid : ended) {
    // Bounded: a process that outlives SIGKILL for 5 s is stuck in the kernel.
    for (int i = 0; i < 250 && alive(pid); ++i) usleep(20000);
    if (alive(pid)) return EndProgramResult::StillRunning;
  }
  return EndProgramResult::Ended;
}
