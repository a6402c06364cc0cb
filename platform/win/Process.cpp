#include "platform/win/Process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

DWORD GetCurrentProcessId() { return DWORD(getpid()); }
DWORD GetCurrentThreadId() { return DWORD(syscall(SYS_gettid)); }

CString GetExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return CString();
  return CString::FromUtf8(std::string_view(buf, std::size_t(n)));
}

DWORD GetModuleFileNameW(void*, WCHAR* buf, DWORD size) {
  if (!buf || size == 0) return 0;
  CString path = GetExecutablePath();
  DWORD n = std::min<DWORD>(DWORD(path.GetLength()), size - 1);
  std::copy_n(path.GetString(), n, buf);
  buf[n] = 0;
  return n;
}

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

extern char** environ;

namespace {
std::mutex g_serviceLock;
// The programs StartProgram started that have not ended yet. Never destroyed: a reaper may still
// be waiting while the process exits.
struct StartedPrograms {
  std::mutex lock;
  std::set<int> running;
};
StartedPrograms& Started() {
  static auto* s = new StartedPrograms;
  return *s;
}
// A thread of its own waits for the program to end and reaps it, so no zombie stays behind while
// this process runs; nobody else waits for the programs started here.
void ReapWhenEnded(pid_t pid) {
  {
    std::lock_guard lock(Started().lock);
    Started().running.insert(int(pid));
  }
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard lock(Started().lock);
      Started().running.erase(int(pid));
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program runs, and is reaped with this process.
    std::lock_guard lock(Started().lock);
    Started().running.erase(int(pid));
  }
}
ProcessExitService& ExitService() {
  static auto* s = new ProcessExitService;
  return *s;
}
ProcessStartService& StartService() {
  static auto* s = new ProcessStartService;
  return *s;
}
}  // namespace

void TerminateCurrentProcess(int code) {
  ProcessExitService service;
  {
    std::lock_guard lock(g_serviceLock);
    service = ExitService();
  }
  if (service) return service(code);
  _exit(code);
}

void SetProcessExitService(ProcessExitService service) {
  std::lock_guard lock(g_serviceLock);
  ExitService() = std::move(service);
}

int StartProgram(const std::string& program, const std::vector<std::string>& args) {
  ProcessStartService service;
  {
    std::lock_guard lock(g_serviceLock);
    service = StartService();
  }
  if (service) return service(program, args);
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program gets the standard descriptors and no other: whatever this process holds open (its
  // connections to the broker, its files), the started program can neither read nor keep it.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  pid_t pid = -1;
  const bool started = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                       posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return -1;
  ReapWhenEnded(pid);
  return int(pid);
}

void MakeDescriptorsCloseOnExec() {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // A kernel without that request: one descriptor after the other.
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return;
  const int own = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != own) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
  ::closedir(d);
}

bool ProgramRunning(int pid) {
  std::lock_guard lock(Started().lock);
  return Started().running.count(pid) != 0;
}

void SetProcessStartService(ProcessStartService service) {
  std::lock_guard lock(g_serviceLock);
  StartService() = std::move(service);
}

std::vector<CString> SplitCommandLine(const CString& line) {
  std::vector<CString> args;
  const std::u16string& text = line.Str();
  std::size_t at = 0;
  const std::size_t n = text.size();
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  for (;;) {
    while (at < n && blank(text[at])) ++at;
    if (at >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (at < n && (quoted || !blank(text[at]))) {
      if (text[at] == u'\\') {
        std::size_t slashes = 0;
        while (at < n && text[at] == u'\\') ++slashes, ++at;
        if (at < n && text[at] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2) {
            arg.push_back(u'"');
            ++at;
          }
          // An even run leaves the quote to the branch below.
        } else {
          arg.append(slashes, u'\\');
        }
        continue;
      }
      if (text[at] == u'"') {
        if (quoted && at + 1 < n && text[at + 1] == u'"') {
          arg.push_back(u'"');
          at += 2;
          continue;
        }
        quoted = !quoted;
        ++at;
        continue;
      }
      arg.push_back(text[at++]);
    }
    args.emplace_back(std::move(arg));
  }
  return args;
}
