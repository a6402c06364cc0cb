/*
 * Builds the text of a crash record ahead of time and leaves the fatal-signal handler only file
 * and signal calls. Texts and options live in one mutex-guarded state. Install, and each accepted
 * option change after it, renders them into fixed global buffers, the only program data the
 * handler reads. Options set before Install wait in the state and enter the first rendering. With
 * a call recorder set, accepted calls still update the state but return before path, buffers or
 * handlers are touched.
 */
#include "platform/faultcast/Faultcast.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/win/Paths.h"
#include "platform/win/Process.h"

namespace Faultcast {
namespace {

constexpr std::size_t kMaxField = 127;  // the caller's 128-character buffers

struct State {
  std::mutex lock;
  CallRecorder recorder;
  CString mailbox;
  CString subject;
  CString caption;
  CString product;
  int miniDump = 0;
  // Empty until Install has run without a recorder; the option setters use that to tell whether
  // there are buffers to render again.
  std::string path;
};

State& Get() {
  static auto* s = new State;  // a crash may come during static destruction
  return *s;
}

// What the signal handler writes: prepared ahead, because a handler may not allocate.
char g_record[4096];
std::size_t g_recordLength = 0;
char g_path[4096];
bool g_armed = false;

// Null becomes an empty string, and 130 characters become the first 127.
CString Clip(const WCHAR* text) {
  CString s(text ? text : u"");
  return s.GetLength() > int(kMaxField) ? s.Left(int(kMaxField)) : s;
}

// The caller holds s.lock. Text beyond the 4096-byte buffer is cut off, while the path gives up
// one byte for its terminator.
void PrepareRecordLocked(State& s) {
  std::string text = s.caption.ToUtf8() + "\n";
  text += "product: " + s.product.ToUtf8() + "\n";
  text += "subject: " + s.subject.ToUtf8() + "\n";
  text += "mailbox: " + s.mailbox.ToUtf8() + "\n";
  text += "minidump: " + std::to_string(s.miniDump) + "\n";
  text += "pid: " + std::to_string(GetCurrentProcessId()) + "\n";
  g_recordLength = std::min(text.size(), sizeof g_record);
  std::memcpy(g_record, text.data(), g_recordLength);
  std::size_t n = std::min(s.path.size(), sizeof g_path - 1);
  std::memcpy(g_path, s.path.data(), n);
  g_path[n] = 0;
}

// Async-signal-safe decimal text of a small number.
std::size_t FormatNumber(int value, char* out) {
  char digits[16];
  std::size_t n = 0;
  unsigned v = value < 0 ? 0u : unsigned(value);
  // Digits come out lowest first, so 134 is stored as 4, 3, 1 and reversed below. Testing at the
  // end lets 0 still yield one digit.
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v && n < sizeof digits);
  for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

void OnFatalSignal(int sig) {
  int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t ignored = ::write(fd, g_record, g_recordLength);
    char line[32] = "signal: ";
    // The label fills 8 bytes; for signal 11 the number adds 2 and the newline makes n 11.
    std::size_t n = 8 + FormatNumber(sig, line + 8);
    line[n++] = '\n';
    ignored = ::write(fd, line, n);
    (void)ignored;
    ::close(fd);
  }
  // SA_RESETHAND restored the default action: raising again ends the process as the signal does.
  ::raise(sig);
}

bool ArmHandlers() {
  // Static, because the system goes on using this memory after the function returns.
  static std::vector<char> altStack(1 << 16);
  stack_t ss{};
  ss.ss_sp = altStack.data();
  ss.ss_size = altStack.size();
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  bool ok = true;
  // sigaction stands before "&& ok", so one failure does not keep the remaining signals from being
  // armed.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ok = ::sigaction(sig, &sa, nullptr) == 0 && ok;
  return ok;
}

// Runs the recorder under s.lock, so a recorder must not call back into Faultcast.
bool Record(State& s, const std::string& call) {
  if (!s.recorder) return false;
  s.recorder(call);
  return true;
}

}  // namespace

BOOL Install(CrashCallback callback, const WCHAR* mailbox, const WCHAR* subject) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  s.mailbox = Clip(mailbox);
  s.subject = Clip(subject);
  if (Record(s, "Install(" + std::string(callback ? "callback" : "null") + ", " + s.mailbox.ToUtf8() + ", " +
                    s.subject.ToUtf8() + ")"))
    return TRUE;
  const std::string logDir = ResolvePath(u"log");
  std::error_code ec;
  std::filesystem::create_directories(logDir, ec);
  s.path = logDir + "/crash-" + std::to_string(GetCurrentProcessId()) + ".txt";
  // Must precede ArmHandlers: from then on a signal may read the buffers.
  PrepareRecordLocked(s);
  g_armed = ArmHandlers();
  return g_armed ? TRUE : FALSE;
}

BOOL SetReportOptions(int option, const WCHAR* text) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  if (option != kOptionCaption && option != kOptionProduct) return FALSE;
  (option == kOptionCaption ? s.caption : s.product) = Clip(text);
  if (Record(s, "SetReportOptions(" + std::to_string(option) + ", " + Clip(text).ToUtf8() + ")")) return TRUE;
  if (!s.path.empty()) PrepareRecordLocked(s);
  return TRUE;
}

BOOL SetReportOptions(int option, int value) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  if (option != kOptionMiniDump) return FALSE;
  s.miniDump = value;
  if (Record(s, "SetReportOptions(" + std::to_string(option) + ", " + std::to_string(value) + ")")) return TRUE;
  if (!s.path.empty()) PrepareRecordLocked(s);
  return TRUE;
}

std::string CrashRecordPath() {
  State& s = Get();
  std::lock_guard guard(s.lock);
  return s.path;
}

void SetCallRecorder(CallRecorder recorder) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  s.recorder = std::move(recorder);
}

}  // namespace Faultcast
