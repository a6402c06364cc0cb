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
