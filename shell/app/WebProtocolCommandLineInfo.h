// CWebProtocolCommandLineInfo: the terminal's command line. A web page starts the program with
// "zkvrm2://rgs/?login_name=...&pwd=..." (plain or AES-enciphered hex); the parser fills the login
// request that start-up hands to the login window's automatic login.
#pragma once

#include <string>

#include "platform/win/String.h"
#include "platform/win/qt/WinApp.h"

class CWebProtocolCommandLineInfo : public CCommandLineInfo {
 public:
  static constexpr const char16_t* kPrefix = u"zkvrm2://rgs";
  static constexpr const char kParamKey[] = "KPRWZEQN7061LBHY";

  // One argument as the framework passes it (flag: it began with "-" or "/", which was stripped;
  // last: the final argument). Arguments without the prefix change nothing. Never passes the
  // argument on to the framework's own parser.
  void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override;

  CString m_strPassword;
  CString m_strLoginName;
  CString m_strLanguage = u"zh_CN";
  CString m_strAccountType = u"real";
  CString m_strToken;
  int m_nLoginRequest = 0;
};

// The enciphered form's text: hex of AES-128-ECB under the parameter key, a valid PKCS#7 pad
// and trailing line feeds removed. False for an odd number of digits, a character that is not a
// hex digit or a length that is not whole 16-byte blocks.
bool DecipherWebParam(const std::string& hex, std::string* text);
// The argument as it may appear in the log: the value of "pwd=" written as "***".
CString MaskPasswordForLog(const CString& text);
