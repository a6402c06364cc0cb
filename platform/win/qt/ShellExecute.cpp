/*
 * Opens web addresses and existing local files, through a replaceable service or else through the
 * desktop. ShellExecuteW sorts the target into web or local, refuses the rest with a log line, and
 * turns the outcome into a Win32-style result.
 */
#include "platform/win/qt/ShellExecute.h"

#include <QDesktopServices>
#include <QUrl>

#include <filesystem>

#include "platform/win/LogSink.h"
#include "platform/win/Paths.h"

namespace {
// Created at first use, so a service can be set even during static initialisation.
OpenService& Service() {
  static OpenService service;
  return service;
}

bool IsWebAddress(const CString& target) {
  // MakeLower changes the string it is called on, so it works on a copy.
  const CString lower = CString(target).MakeLower();
  return lower.Find(u"http://") == 0 || lower.Find(u"https://") == 0;
}
}  // namespace

void SetOpenService(OpenService service) { Service() = std::move(service); }

HINSTANCE ShellExecuteW(HWND, const WCHAR* verb, const WCHAR* file, const WCHAR*, const WCHAR*, int) {
  const CString target(file ? file : u"");
  const bool web = IsWebAddress(target);
  const bool local = !web && !target.IsEmpty() && std::filesystem::exists(ResolvePath(target));
  if ((verb && CString(verb) != u"open") || (!web && !local)) {
    vlog::Write(2, u"ShellExecute: refused to open <%s>", target);
    return reinterpret_cast<HINSTANCE>(2);
  }
  bool opened = false;
  if (Service()) {
    // The service gets the target as the caller wrote it, not the resolved path.
    opened = Service()(target);
  } else {
    const QString text = QString::fromStdU16String(std::u16string(target.GetString()));
    opened = QDesktopServices::openUrl(web ? QUrl(text) : QUrl::fromLocalFile(QString::fromStdString(ResolvePath(target))));
  }
  // By the Win32 convention a value above 32 means success.
  return reinterpret_cast<HINSTANCE>(opened ? 42 : 2);
}
