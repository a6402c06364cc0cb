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
