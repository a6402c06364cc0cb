/*
 * Ties the program to a Linux desktop through .desktop files and a local socket. URL registration
 * and auto-start both write through SetKey, which reads a whole file, changes one line and writes
 * it back, so an entry grows key by key. For the single instance, a second start connects to a
 * socket whose path follows from the class name, sends a fixed request and takes the other side as
 * alive only on a reply; the listener thread of the first start turns that request into a posted
 * window message. The listener's descriptor and thread are the only state kept between calls, and
 * StopInstanceListener ends both.
 */
#include "shell/app/DesktopIntegration.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/Log.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/WinMessages.h"
#include "shell/frame/MainFrame.h"

namespace fs = std::filesystem;

namespace {

// Sender and listener share this text: 9 characters go over the socket without the terminating
// zero, and the listener accepts an exact match only.
constexpr const char kActivateRequest[] = "0x5BC,100";
// RegisterUrlProtocol also spells the scheme out in its file name and in the mimeapps.list line,
// so a change here has to be made there too.
constexpr const char16_t* kScheme = u"zkvrm2";

std::string Lower(std::string s) {
  // The cast matters for UTF-8 paths: a negative char passed to tolower is undefined behaviour.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A variable that is set but empty counts as unset, so the paths built from it never start at "/"
// by accident.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string HomeDir() { return EnvOr("HOME", "/tmp"); }
std::string DataHome() { return EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share"); }
std::string ConfigHome() { return EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config"); }

// The lines of a text file (none when it cannot be read).
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets key=value in `group` of an ini-like desktop file, keeping every other line.
bool SetKey(const std::string& path, const std::string& group, const std::string& key, const std::string& value) {
  std::vector<std::string> lines = ReadLines(path);
  const std::string header = "[" + group + "]";
  // lines.size() stands for "group not found yet"; insertAt follows the last non-empty line of the
  // group, where a new key will go.
  std::size_t groupAt = lines.size(), insertAt = lines.size();
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (lines[i] == header) {
      groupAt = i;
      insertAt = i + 1;
      continue;
    }
    if (groupAt == lines.size()) continue;
    // Stopping here keeps an equal key of a later group untouched. With "[G]", "a=1", "", "[H]"
    // insertAt is 2, so a new key lands right under "a=1" and the blank line still separates the
    // groups.
    if (!lines[i].empty() && lines[i][0] == '[') break;  // the next group
    // The "=" belongs to the comparison: "Name" must not match a line such as "Name[de]=...".
    if (lines[i].rfind(key + "=", 0) == 0) {
      lines[i] = key + "=" + value;
      done = true;
    } else if (!lines[i].empty()) {
      insertAt = i + 1;
    }
  }
  // The key was not found. A missing group is first appended at the end, after a blank line if the
  // file has other text; a missing or empty file therefore starts directly with the header.
  if (!done) {
    if (groupAt == lines.size()) {
      if (!lines.empty() && !lines.back().empty()) lines.push_back("");
      lines.push_back(header);
      insertAt = lines.size();
    }
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), key + "=" + value);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  // The folder error is not looked at here: if the folder is missing, the write below fails and
  // reports it.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  return AtomicWriteFile(CString::FromUtf8(path), text);
}

// Takes the first matching line of the file, whatever its group. A missing file, a missing key and
// an empty value all give an empty string.
std::string DesktopValue(const std::string& path, const std::string& key) {
  for (const std::string& l : ReadLines(path))
    if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
  return std::string();
}

std::string ExePath() { return GetExecutablePath().ToUtf8(); }

// An autostart entry names this program when its Exec is the program (letter case ignored).
bool EntryStartsSelf(const std::string& file) {
  std::string exec = DesktopValue(file, "Exec");
  // Cuts out the quoted program path and drops the arguments: "/opt/a" %u has its closing quote at
  // index 7, so 6 characters from index 1 remain, /opt/a.
  if (exec.size() >= 2 && exec.front() == '"') exec = exec.substr(1, exec.find('"', 1) - 1);
  return !exec.empty() && Lower(exec) == Lower(ExePath());
}

// The folder must end with its separator, as the autostart folder functions return it; nothing is
// inserted between folder and name.
std::string EntryFile(const CString& folder, const CString& name) { return (folder + name + u".desktop").ToUtf8(); }

std::atomic<int> g_listenFd{-1};
// Made once and never destroyed: a process that ends without stopping it must not abort.
std::thread* g_listener = nullptr;

}  // namespace

// ---------------------------------------------------------------- URL protocol

BOOL CreateClassesRootKey(const CString& path) {
  if (path.IsEmpty()) return FALSE;
  return MakeFolders(path) ? TRUE : FALSE;
}

BOOL WriteExpandString(const CString& file, const CString& key, const CString& value) {
  return SetKey(file.ToUtf8(), "Desktop Entry", key.ToUtf8(), value.ToUtf8()) ? TRUE : FALSE;
}

int RegisterUrlProtocol(const CString& exePath) {
  if (exePath.IsEmpty()) return 0;
  const std::string folder = DataHome() + "/applications";
  const std::string entry = folder + "/zkvrm2.desktop";
  std::error_code ec;
  // Existence alone decides; the content of the entry is not compared with exePath.
  if (fs::exists(entry, ec)) return 2;
  if (!CreateClassesRootKey(CString::FromUtf8(folder))) return 0;
  const CString file = CString::FromUtf8(entry);
  CString name, exec;
  name.Format(u"%sProtocol", kScheme);
  // The quotes keep a path with spaces together; %%u comes out as %u, the place where the desktop
  // puts the clicked URL.
  exec.Format(u"\"%s\" %%u", exePath);
  const struct {
    const char16_t* key;
    CString value;
  } keys[] = {{u"Type", u"Application"},
              {u"Name", name},
              {u"Exec", exec},
              {u"Icon", MainIconPath()},
              {u"MimeType", CString(u"x-scheme-handler/") + kScheme + u";"},
              {u"NoDisplay", u"true"}};
  // The first pass creates the file with its group header, the later ones add their line below the
  // previous, so the entry keeps the order of this table.
  for (const auto& k : keys)
    if (!WriteExpandString(file, k.key, k.value)) return 0;
  // The user's default handler of the scheme; every other line of the list stays.
  if (!SetKey(ConfigHome() + "/mimeapps.list", "Default Applications", "x-scheme-handler/zkvrm2", "zkvrm2.desktop"))
    return 0;
  return 1;
}

// ---------------------------------------------------------------- single instance

int CountRunningInstances(BOOL fullPath, std::vector<DWORD>* ids, const CString& path, const std::string& procRoot) {
  std::string wanted = path.ToUtf8();
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  // Without any "/" rfind gives npos, and npos + 1 is 0, so a bare file name stays whole.
  if (!fullPath) wanted = wanted.substr(wanted.rfind('/') + 1);
  wanted = Lower(wanted);
  int count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(procRoot, ec)) {
    const std::string pid = entry.path().filename().string();
    // Only all-digit names are processes. Links such as /proc/self have to be passed over, or the
    // calling process would be counted twice.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
    if (linkError) continue;  // another user's process, or gone
    const std::string seen = Lower(fullPath ? exe.string() : exe.filename().string());
    if (seen != wanted) continue;
    ++count;
    if (ids) ids->push_back(DWORD(std::stoul(pid)));
  }
  return count;
}

std::string InstanceSocketPath(const CString& className) {
  // The fallback folder carries the user id, for example /tmp/vrm2-1000, so two users do not share
  // a socket. Both starts must see the same environment and class name to meet at one path.
  const std::string folder = EnvOr("XDG_RUNTIME_DIR", "/tmp/vrm2-" + std::to_string(::getuid()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder + "/" + className.ToUtf8() + ".sock";
}

namespace {

int Connect(const std::string& path) {
  sockaddr_un addr{};
  // The ">=" leaves room for the terminating zero that the memcpy below copies along.
  if (path.size() >= sizeof(addr.sun_path)) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A socket file without a listening process refuses the connection, which is how a leftover of a
  // killed instance shows up as -1. On success the caller owns the descriptor.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ActivateRunningInstance(const CString& className) {
  // This process holds the listener: it is the running instance (tests start several apps).
  if (g_listener) return false;
  const int fd = Connect(InstanceSocketPath(className));
  if (fd < 0) return false;
  // Limits the wait for the answer to 2 seconds, so a hung instance cannot block this start for
  // good.
  timeval wait{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  // MSG_NOSIGNAL turns a peer that has already closed into a plain error instead of a SIGPIPE that
  // would end the process.
  const bool sent = ::send(fd, kActivateRequest, sizeof(kActivateRequest) - 1, MSG_NOSIGNAL) > 0;
  char answer[8] = {};
  // Only a live listener answers.
  const bool live = sent && ::recv(fd, answer, sizeof(answer), 0) > 0;
  ::close(fd);
  return live;
}

bool StartInstanceListener(const CString& className, HWND frame) {
  // A previous listener is joined first; otherwise g_listener would be overwritten while its
  // thread still runs.
  StopInstanceListener();
  const std::string path = InstanceSocketPath(className);
  sockaddr_un addr{};
  if (path.size() >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());  // left by a killed instance: replaced, not obeyed
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return false;
  }
  // Stored before the thread starts, so a stop can reach the descriptor at once. The thread works
  // on its own copies of fd and frame.
  g_listenFd = fd;
  g_listener = new std::thread([fd, frame] {
    for (;;) {
      // Clients are served one after another; a silent one holds up the next for at most the
      // 2-second receive timeout.
      const int client = ::accept(fd, nullptr, nullptr);
      if (client < 0) return;  // closed by StopInstanceListener
      timeval wait{2, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
      char buf[32] = {};
      const ssize_t n = ::recv(client, buf, sizeof(buf) - 1, 0);
      // Posting does not wait for the window's thread, so the reply goes out even while that
      // thread is busy. Other text gets no reply: the connection just closes and the sender reads
      // 0 bytes.
      if (n > 0 && std::string(buf, std::size_t(n)) == kActivateRequest) {
        ::PostMessageW(frame, WM_ACTIVE_SHOW, 100, 0);
        ::send(client, "ok", 2, MSG_NOSIGNAL);
      }
      ::close(client);
    }
  });
  return true;
}

// The order counts: shutdown wakes the thread blocked in accept, and only then can join return. It
// must not be called from the listener thread, which would join itself. A repeated call finds -1
// and null and does nothing.
void StopInstanceListener() {
  const int fd = g_listenFd.exchange(-1);
  if (fd >= 0) {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
  if (g_listener) {
    g_listener->join();
    delete g_listener;
    g_listener = nullptr;
  }
}

// ---------------------------------------------------------------- auto-start

CString SystemAutostartFolder() {
  std::string dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
  // Keeps the first folder of the list: "/etc/xdg:/opt/xdg" gives "/etc/xdg"; without a colon the
  // whole text stays.
  dirs = dirs.substr(0, dirs.find(':'));
  return CString::FromUtf8(dirs + "/autostart/");
}

CString UserAutostartFolder() { return CString::FromUtf8(ConfigHome() + "/autostart/"); }

// The process may do what the design needed the debug privilege for: nothing to enable.
BOOL EnableDebugPrivilege() { return TRUE; }

CString GetRunKeyPath() { return SystemAutostartFolder(); }

// Asks only whether the entry file exists, not which program it starts; EnsureRunValue checks
// that.
BOOL HasRunValue(const CString& name) {
  std::error_code ec;
  return fs::is_regular_file(EntryFile(GetRunKeyPath(), name), ec) ? TRUE : FALSE;
}

BOOL CreateShortcut(const CString& target, const CString& folder, const CString& file) {
  CString exec;
  exec.Format(u"\"%s\"", target);
  // The display name is the file name without its last extension.
  const CString name = CString::FromUtf8(fs::path(file.ToUtf8()).stem().string());
  const struct {
    const char16_t* key;
    CString value;
  } keys[] = {{u"Type", u"Application"}, {u"Name", name}, {u"Exec", exec}, {u"Path", folder}, {u"Icon", MainIconPath()}};
  for (const auto& k : keys)
    if (!WriteExpandString(file, k.key, k.value)) return FALSE;
  return TRUE;
}

BOOL ResolveShortcutTarget(const CString& file, CString& target) {
  std::string exec = DesktopValue(file.ToUtf8(), "Exec");
  if (exec.empty()) return FALSE;
  // An unquoted Exec ends at its first space: /usr/bin/app --tray gives /usr/bin/app. `target` is
  // left alone when the result is FALSE.
  if (exec.front() == '"') exec = exec.substr(1, exec.find('"', 1) - 1);
  else exec = exec.substr(0, exec.find(' '));
  target = CString::FromUtf8(exec);
  return TRUE;
}

BOOL EnsureRunValue(const CString& name) {
  const std::string file = EntryFile(GetRunKeyPath(), name);
  if (EntryStartsSelf(file)) return TRUE;
  const CString folder = CString::FromUtf8(fs::path(ExePath()).parent_path().string());
  // An entry that names something else, or that cannot be read, is rewritten whole.
  std::error_code ec;
  // This check has to come before the write, because SetKey would create the missing folder
  // itself. FALSE sends InitAutoRunAndShortcuts on to CreateStartupShortcut.
  if (!fs::is_directory(GetRunKeyPath().ToUtf8(), ec)) return FALSE;
  const std::string temp = file + ".new";
  // SetKey keeps the lines it finds, so a leftover temporary file would leak old keys into the new
  // entry.
  fs::remove(temp, ec);
  if (!CreateShortcut(GetExecutablePath(), folder, CString::FromUtf8(temp))) return FALSE;
  // Both names lie in one folder, so the rename replaces the old entry in one step and a reader
  // never sees it half written.
  fs::rename(temp, file, ec);
  return ec ? FALSE : TRUE;
}

BOOL DeleteRunValue(const CString& name) {
  std::error_code ec;
  // An entry that was not there also gives FALSE, just like a failed removal.
  return fs::remove(EntryFile(GetRunKeyPath(), name), ec) ? TRUE : FALSE;
}

BOOL CreateStartupShortcut(const CString& name) {
  const CString folder = CString::FromUtf8(fs::path(ExePath()).parent_path().string());
  std::error_code ec;
  const std::string system = EntryFile(SystemAutostartFolder(), name);
  // The result is dropped on purpose of the next check: the entry file being there decides,
  // whether written now or earlier. If it is not, the user's folder is tried.
  if (fs::is_directory(SystemAutostartFolder().ToUtf8(), ec)) CreateShortcut(GetExecutablePath(), folder, CString::FromUtf8(system));
  if (fs::is_regular_file(system, ec)) return TRUE;
  const std::string user = EntryFile(UserAutostartFolder(), name);
  if (fs::is_regular_file(user, ec)) return TRUE;
  MakeFolders(UserAutostartFolder());
  CreateShortcut(GetExecutablePath(), folder, CString::FromUtf8(user));
  return fs::is_regular_file(user, ec) ? TRUE : FALSE;
}

BOOL DeleteStartupShortcuts(const CString& name) {
  std::error_code ec;
  fs::remove(EntryFile(SystemAutostartFolder(), name), ec);
  // Runs even when the system-wide removal failed, as it does for a user without rights there.
  fs::remove(EntryFile(UserAutostartFolder(), name), ec);
  return FALSE;
}

// Compares targets, not names, so an entry under another file name is found too. A folder that
// cannot be opened yields no entries and so FALSE.
BOOL FindStartupShortcutToSelf() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SystemAutostartFolder().ToUtf8(), ec)) {
    if (entry.path().extension() != ".desktop" || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    CString target;
    if (ResolveShortcutTarget(CString::FromUtf8(entry.path().string()), target) &&
        Lower(target.ToUtf8()) == Lower(ExePath()))
      return TRUE;
  }
  return FALSE;
}

void InitAutoRunAndShortcuts() {
  CConfig::GetInstance();
  if (!IsAutoRun()) return;
  EnableDebugPrivilege();
  CString name;
  GetAutoRunName(name);
  // The user's entry is only the fallback for a system-wide folder that is missing or not
  // writable.
  if (!EnsureRunValue(name)) CreateStartupShortcut(name);
}
