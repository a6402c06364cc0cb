// The notification-area icon: Shell_NotifyIconW over QSystemTrayIcon. A click on the icon comes
// back to the icon's window as its callback message (wParam the icon id, lParam WM_LBUTTONUP or
// WM_RBUTTONUP). A desktop without a tray (the offscreen platform among them) keeps the record
// and shows nothing; nothing waits for the tray. Tests replace the service with a recorder.
#pragma once

#include <functional>
#include <optional>

#include "platform/win/qt/GdiTypes.h"
#include "platform/win/qt/WndTypes.h"

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAW {
  DWORD cbSize = 952;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  WCHAR szTip[128] = {};  // at most 127 characters and the terminating zero
};

// Carries out one call; its answer is Shell_NotifyIconW's.
using TrayIconService = std::function<BOOL(DWORD message, const NOTIFYICONDATAW& data)>;
// Replaces the service (tests record); an empty function restores the real one.
void SetTrayIconService(TrayIconService service);

// NIM_ADD (FALSE when the window and id have an icon already), NIM_MODIFY and NIM_DELETE (FALSE
// when there is none). The icon handle is copied; the caller keeps its own.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

// Whether the real service holds an icon of the window and id (shown or, without a tray, kept).
bool HasTrayIcon(HWND window, UINT id);
// Whether the desktop shows tray icons (a window hidden to the tray can be brought back from it).
// False offscreen. Tests set the answer (an empty optional asks the desktop again).
bool DesktopShowsTrayIcons();
void SetDesktopShowsTrayIconsForTest(std::optional<bool> answer);
