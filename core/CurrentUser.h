// CCurrentUser: the account of the current login, which names the UserData/<account>/ folders
// of the formula files, and the values the trading side leaves for the order dialogs.
#pragma once

#include <cstdint>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class CCurrentUser {
 public:
  // The one record, created on first use and kept for the run.
  static CCurrentUser* GetInstance();

  CString& GetAccount(CString& out) const { return out = account; }

  // The message the trading side reports the login's progress with (to `hWnd`).
  static constexpr UINT kLinkStateMessage = 0x46B;
  // Starts the trading side for a login: records the login window, 0x46B and the account, and
  // calls the registered trade starter with the account and password as ANSI text, `mainWindow`
  // (the application's main window when null), the interface language, `start` and the company
  // key. Returns the trading controller's window; null without a starter.
  HWND StartLinkSrv(HWND loginWindow, const CString& account, const CString& password, HWND mainWindow, int start);

  // Where the trading side posts short notices: PostMessageW(hWnd, message, 0 or 1, a new
  // copy of the text that the receiver frees). Filled at login.
  HWND hWnd = nullptr;
  UINT message = 0;
  CString account;
  std::uint8_t submitDelay = 0;  // seconds; the order dialogs wait delay x 1000 ms
  CString loginName;             // the name typed at login
  CString companyKey;            // the environment name the trading side connects with ("" at first)
  int orderFlag = 1;             // read by the order dialogs
  int orderValue = -1;           // read by the order dialogs
};
