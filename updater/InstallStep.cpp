#include "updater/InstallStep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/ProcessList.h"

namespace install_step {

constexpr const char* kStagePrefix = ".update-stage-";
constexpr const char* kJournalName = "journal";
constexpr const char* kJournalHeader = "vrm2-install-journal 1";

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
};

struct Journal {
  std::string source;
  std::vector<Action> actions;
};

std::string NewPath(const std::string& stage, const Action& a) {
  return stage + "/new/" + (a.kind == 'M' ? "m" : "f") + std::to_string(a.index);
}
std::string OldPath(const std::string& stage, const Action& a) {
  return stage + "/old/" + (a.kind == 'M' ? "m" : "f") + std::to_string(a.index);
}

bool WriteJournal(const std::string& stage, const Journal& journal) {
  std::string text = std::string(kJournalHeader) + "\n" + "S\t" + journal.source + "\n";
  for (const Action& a : journal.actions) {
    if (a.kind == 'D') text += "D\t" + a.rel + "\n";
    else text += std::string(1, a.kind) + "\t" + std::to_string(a.index) + "\t" + (a.existed ? "1" : "0") + "\t" + a.rel + "\n";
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

bool ReadJournal(const std::string& stage, Journal* journal) {
  std::ifstream in(stage + "/" + kJournalName, std::ios::binary);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeader) return false;
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "E") {
      ended = true;
      break;
    }
    if (line.size() < 2 || line[1] != '\t') return false;
    const std::string rest = line.substr(2);
    if (line[0] == 'S') {
      journal->source = rest;
    } else if (line[0] == 'D') {
      journal->actions.push_back({'D', 0, false, rest});
    } else if (line[0] == 'F' || line[0] == 'M') {
      const std::size_t t1 = rest.find('\t');
      const std::size_t t2 = t1 == std::string::npos ? t1 : rest.find('\t', t1 + 1);
      if (t2 == std::string::npos) return false;
      Action a;
      a.kind = line[0];
      a.index = std::atoi(rest.substr(0, t1).c_str());
      a.existed = rest.substr(t1 + 1, t2 - t1 - 1) == "1";
      a.rel = rest.substr(t2 + 1);
      journal->actions.push_back(a);
    } else {
      return false;
    }
  }
  return ended;
}

// A relative path that stays below the program folder.
bool SafeRelativePath(const std::string& rel) {
  if (rel.empty() || rel[0] == '/') return false;
  std::size_t at = 0;
  while (at <= rel.size()) {
    std::size_t slash = rel.find('/', at);
    if (slash == std::string::npos) slash = rel.size();
    const std::string part = rel.substr(at, slash - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = slash + 1;
  }
  return rel.find_first_of("\t\n\r") == std::string::npos;
}

// Undoes every action of the journal whose effect is in place, last first. The file system says
// how far each got: a staged name that is gone was renamed into place.
void RollBack(const std::string& des, const std::string& stage, const Journal& journal) {
  for (auto it = journal.actions.rbegin(); it != journal.actions.rend(); ++it) {
    const Action& a = *it;
    if (!SafeRelativePath(a.rel)) continue;
    const std::string target = des + "/" + a.rel;
    if (a.kind == 'D') {
      rmdir(target.c_str());
      continue;
    }
    const std::string newPath = NewPath(stage, a);
    const std::string oldPath = OldPath(stage, a);
    if (!Exists(newPath)) {
      // The new entry is in place: it goes (a folder of links holds nothing of ours any more).
      if (a.kind == 'M') VandrelRemoveTree(target);
      else unlink(target.c_str());
    }
    if (a.existed && Exists(oldPath)) rename(oldPath.c_str(), target.c_str());
  }
}

// The last file of the commit is in place: the commit was complete.
bool CommitComplete(const std::string& stage, const Journal& journal) {
  for (auto it = journal.actions.rbegin(); it != journal.actions.rend(); ++it)
    if (it->kind == 'F') return !Exists(NewPath(stage, *it));
  return true;
}

void FinishInstall(const std::string& des, const std::string& stage, const std::string& source) {
  unlink((stage + "/" + kJournalName).c_str());
  SyncFolder(stage);
  VandrelRemoveTree(stage);
  if (!source.empty()) VandrelRemoveTree(source);
  VandrelRemoveTree(des + "/KData");
}

void DropStage(const std::string& stage) {
  unlink((stage + "/" + kJournalName).c_str());
  SyncFolder(stage);
  VandrelRemoveTree(stage);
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
  std::vector<std::string> files;  // relative paths, in staging order
  int error = 0;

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
      const int index = int(files.size());
      errno = 0;
      bool ok = SafeRelativePath(fileRel) || (errno = EINVAL, false);
      ok = ok && CopyToNewFile(from + "/" + name, stage + "/new/f" + std::to_string(index), true);
      if (ok) files.push_back(fileRel);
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
    for (const std::string& rel : files) {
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

  // Renames everything into place; 0, or 1 for a failure, 2 for a cancel.
  int Commit() {
    if (!Observe(InstallPhase::Committed, 0)) return errno = EIO, 1;
    int done = 0;
    for (const Action& a : journal.actions) {
      if (Cancelled(cancel)) return 2;
      const std::string target = des + "/" + a.rel;
      if (a.kind == 'D') {
        struct stat st;
        const std::string from = source + "/" + a.rel;
        if (mkdir(target.c_str(), stat(from.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755) != 0) return 1;
        continue;
      }
      if (a.existed && rename(target.c_str(), OldPath(stage, a).c_str()) != 0 && errno != ENOENT) return 1;
      if (rename(NewPath(stage, a).c_str(), target.c_str()) != 0) return 1;
      if (a.kind == 'F' && !Observe(InstallPhase::Committed, ++done)) return errno = EIO, 1;
    }
    return 0;
  }

  // A failed step: its error number kept for the caller and logged.
  InstallOutcome Failed(int number) {
    error = number ? number : EIO;
    LogCopyError(logFolder, error);
    return InstallOutcome::CopyFailed;
  }

  InstallOutcome Run() {
    std::string made = des + "/" + kStagePrefix + "XXXXXX";
    if (!mkdtemp(made.data())) return Failed(errno);
    stage = made;
    mkdir((stage + "/new").c_str(), 0700);
    mkdir((stage + "/old").c_str(), 0700);
    SyncFolder(des);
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
      Action a{'F', int(i), Exists(des + "/" + files[i]), files[i]};
      if (files[i] == restartExe) last.push_back(a);
      else journal.actions.push_back(a);
    }
    journal.actions.insert(journal.actions.end(), last.begin(), last.end());
    journal.source = source;
    SyncFolder(stage + "/new");
    if (!WriteJournal(stage, journal)) {
      const int number = errno;
      DropStage(stage);
      return Failed(number);
    }
    if (const int r = Commit()) {
      const int number = errno;
      RollBack(des, stage, journal);
      DropStage(stage);
      return r == 2 ? InstallOutcome::Cancelled : Failed(number);
    }
    FinishInstall(des, stage, source);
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
  const int fd = mkstemp(temp.data());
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
                                    const std::atomic<bool>* cancel, int* error) {
  install_step::Installer installer;
  installer.des = install_step::Trimmed(des.ToUtf8());
  installer.source = install_step::Trimmed(source.ToUtf8());
  installer.restartExe = restartExe.ToUtf8();
  installer.logFolder = CString::FromUtf8(installer.des);
  installer.cancel = cancel;
  const InstallOutcome outcome = installer.Run();
  if (error && outcome == InstallOutcome::CopyFailed) *error = installer.error ? installer.error : EIO;
  return outcome;
}

void RecoverInterruptedInstall(const CString& des) {
  using namespace install_step;
  const std::string folder = Trimmed(des.ToUtf8());
  if (folder.empty()) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stages;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    struct stat st;
    if (name.rfind(kStagePrefix, 0) == 0 && fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
      stages.push_back(folder + "/" + name);
  }
  closedir(dir);
  for (const std::string& stage : stages) {
    Journal journal;
    if (!Exists(stage + "/" + kJournalName)) {
      DropStage(stage);  // staging never reached the commit: nothing in the folder changed
      continue;
    }
    if (!ReadJournal(stage, &journal)) continue;  // not ours to judge: left as it is
    if (CommitComplete(stage, journal)) {
      FinishInstall(folder, stage, journal.source);
    } else {
      RollBack(folder, stage, journal);
      DropStage(stage);
    }
  }
}

EndProgramResult EndRunningProgram(const CString& exePath) {
  using namespace install_step;
  DIR* proc = opendir("/proc");
  if (!proc) return EndProgramResult::CannotList;
  closedir(proc);
  // The path as given and as it resolves: a program started through a link runs as its target.
  std::set<std::string> paths{exePath.ToUtf8()};
  char real[PATH_MAX];
  if (realpath(exePath.ToUtf8().c_str(), real)) paths.insert(real);
  std::vector<pid_t> ended;
  for (const RunningProcess& p : ListRunningProcesses()) {
    if (pid_t(p.pid) == getpid() || !paths.count(p.exePath.ToUtf8())) continue;
    if (kill(pid_t(p.pid), SIGKILL) == 0) ended.push_back(pid_t(p.pid));
  }
  // Gone means no /proc entry, or one of a process that has ended and waits for its parent.
  const auto alive = [](pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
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
