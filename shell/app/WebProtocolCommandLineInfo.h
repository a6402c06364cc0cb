// CWebProtocolCommandLineInfo: the command-line parser of start-up, which reads a login request
// from a "zkvrm2://rgs" argument (plain or AES-enciphered), and the registration of this program
// as the handler of the "zkvrm2" URL scheme on the user's desktop. Called by CCorvaneApp.
#pragma once

#include "platform/win/qt/WinApp.h"

class CWebProtocolCommandLineInfo : public CCommandLineInfo {
 public:
  // One argument. Only an argument that starts with "zkvrm2://rgs" (exact case, position 0) sets
  // members; the login request then says whether a login name and a password are both known.
  // An enciphered argument that is not whole 16-byte blocks of hex digits is rejected (a log
  // line; members unchanged). Log lines never show the password.
  void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override;

  CString m_strPassword;
  CString m_strLoginName;
  CString m_strLanguage = u"zh_CN";
  CString m_strAccountType = u"real";
  CString m_strToken;
  int m_nLoginRequest = 0;
};

// The text as it may go to the log: every "pwd=" value as "***", and the whole parameter of an
// enciphered "zkvrm2://rgs" argument as "***" (its key ships with the program).
CString MaskCommandLineForLog(const CString& text);

// Registers the program at `exePath` as the user's "zkvrm2" URL handler: the desktop entry
// applications/zkvrm2.desktop of the user's data folder and the default association in the
// user's mimeapps.list (other lines kept). 0 failure (nothing shown), 1 registered now, 2 the
// entry was there already (nothing written; it is never refreshed).
int RegisterUrlProtocol(const CString& exePath);
// Makes every missing level of the folder path; FALSE for an empty path or a level that cannot
// be made.
BOOL CreateClassesRootKey(const CString& folder);
// Writes one key of the "[Desktop Entry]" group of `entryPath` (made when missing, other lines
// kept, atomic rewrite); `value` as it is to be stored.
BOOL WriteExpandString(const CString& entryPath, const CString& key, const CString& value);
