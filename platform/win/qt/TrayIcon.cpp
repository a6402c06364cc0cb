/*
 * Keeps a record per window and id for the tray icons and, where the desktop has a tray, a
 * QSystemTrayIcon in each record. Shell_NotifyIconW hands a call to the installed service if there
 * is one, otherwise to TrayIconReal, which adds, changes or removes the record. Clicks take the
 * opposite way: Qt's activated signal looks the record up again and posts its callback message to
 * the window.
 */
#include "platform/win/qt/TrayIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <utility>

#include "platform/win/qt/GdiObject.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/Resources.h"

namespace {

// An empty function means that no replacement is installed and TrayIconReal does the work.
TrayIconService& TrayIconInstalled() {
  static TrayIconService service;
  return service;
}

// The icons shown, by window and id. A record is kept even when the desktop has no tray.
struct TrayIconEntry {
  std::unique_ptr<QSystemTrayIcon> icon;  // null without a tray
  UINT callback = 0;
};
std::map<std::pair<HWND, UINT>, TrayIconEntry>& TrayIcons() {
  // Never destroyed: an icon left at exit must not be deleted after the application object.
  static auto* icons = new std::map<std::pair<HWND, UINT>, TrayIconEntry>;
  return *icons;
}

// Whether the desktop shows tray icons. Offscreen (tests, the end-to-end runs) there is no desktop
// to ask.
bool TrayIconDesktopHasTray() {
  if (QGuiApplication::platformName() == QStringLiteral("offscreen")) return false;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

// A null handle or a failed GetIconInfo gives an empty icon. GetIconInfo makes new bitmaps that
// the caller must delete, which can be done here because the pixmap has its own copy of the
// pixels.
QIcon TrayIconImage(HICON handle) {
  ICONINFO info;
  if (!handle || !GetIconInfo(handle, &info)) return {};
  QIcon out;
  if (const QImage* image = vgdi::ImageOf(info.hbmColor)) out = QIcon(QPixmap::fromImage(*image));
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return out;
}

void TrayIconApply(TrayIconEntry& entry, const NOTIFYICONDATAW& data) {
  // Comes before the check for an icon, so the record follows the callback even without a tray.
  // Fields whose flag is not set keep their earlier value.
  if (data.uFlags & NIF_MESSAGE) entry.callback = data.uCallbackMessage;
  if (!entry.icon) return;
  if (data.uFlags & NIF_ICON) entry.icon->setIcon(TrayIconImage(data.hIcon));
  if (data.uFlags & NIF_TIP) entry.icon->setToolTip(QString::fromUtf16(data.szTip));
}

BOOL TrayIconReal(DWORD message, const NOTIFYICONDATAW& data) {
  auto& icons = TrayIcons();
  const auto key = std::make_pair(data.hWnd, data.uID);
  auto it = icons.find(key);
  switch (message) {
    case NIM_ADD: {
      // A second NIM_ADD for the same window and id fails and leaves the first icon as it was.
      if (it != icons.end()) return FALSE;
      TrayIconEntry& entry = icons[key];
      if (TrayIconDesktopHasTray()) {
        entry.icon = std::make_unique<QSystemTrayIcon>();
        HWND window = data.hWnd;
        const UINT id = data.uID;
        // Captures the key and not the entry, so a click uses the callback set by the latest
        // NIM_MODIFY and is dropped when the record is gone or has no callback.
        QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, [window, id](QSystemTrayIcon::ActivationReason why) {
          auto found = TrayIcons().find(std::make_pair(window, id));
          if (found == TrayIcons().end() || !found->second.callback) return;
          // Only the context-menu reason counts as the right button; a double or middle click
          // arrives as WM_LBUTTONUP, like a plain click.
          const LPARAM mouse = why == QSystemTrayIcon::Context ? WM_RBUTTONUP : WM_LBUTTONUP;
          PostMessageW(window, found->second.callback, WPARAM(id), mouse);
        });
      }
      TrayIconApply(entry, data);
      // Shown after TrayIconApply, so the icon appears with its picture and tip already set.
      if (entry.icon) entry.icon->show();
      return TRUE;
    }
    case NIM_MODIFY:
      if (it == icons.end()) return FALSE;
      TrayIconApply(it->second, data);
      return TRUE;
    case NIM_DELETE:
      if (it == icons.end()) return FALSE;
      if (it->second.icon) it->second.icon->hide();
      // Erasing the record also deletes the QSystemTrayIcon it owns.
      icons.erase(it);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void SetTrayIconService(TrayIconService service) { TrayIconInstalled() = std::move(service); }

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (!data) return FALSE;
  // The tip is later read up to its terminating zero, so a full buffer is cut to 127 characters.
  // This writes to the caller's structure.
  data->szTip[127] = 0;
  if (TrayIconInstalled()) return TrayIconInstalled()(message, *data);
  return TrayIconReal(message, *data);
}

// Looks only at the real service's records; calls taken by a replacement service leave no trace
// here.
bool HasTrayIcon(HWND window, UINT id) { return TrayIcons().count(std::make_pair(window, id)) != 0; }

namespace {
// Empty asks the desktop, while a set value, false included, is the answer itself. TrayIconReal
// doesn't consult it when adding an icon.
std::optional<bool> g_trayAnswerForTest;
}  // namespace

bool DesktopShowsTrayIcons() { return g_trayAnswerForTest ? *g_trayAnswerForTest : TrayIconDesktopHasTray(); }

void SetDesktopShowsTrayIconsForTest(std::optional<bool> answer) { g_trayAnswerForTest = answer; }
