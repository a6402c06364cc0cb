// The login window's next step after a phone lookup: one pure decision from the lookup's answer
// (its fields taken out of the record once) to an action the window carries out: an error box,
// the environment choice, the password confirmation, a notice box, a tip or the login itself.
#pragma once

#include "login/websvc/LogicResults.h"
#include "platform/win/String.h"

// The fields of a PhoneLoginResult the window reads, as texts of the interface.
struct PhoneLookupFields {
  int envReal = 0;
  int byPhone = 0;
  int status = 0;
  int result = 0;
  int classification = 0;
  BYTE matchPassword = 0;
  BYTE realMatchPassword = 0;
  BYTE demoMatchPassword = 0;
  CString account;
  CString password;
  CString errorCode;
  CString errorMessage;  // from UTF-8; the other texts from the ANSI code page
  CString realAccount;
  CString demoAccount;
  CString phone;  // the login user's phone (Logic::GetMobilePhone), not part of the record
};
PhoneLookupFields TakePhoneLookup(const PhoneLoginResult& record, const CString& phone);

struct PhoneLoginAction {
  enum Step {
    kErrorBox,          // `text` in a box
    kChooseEnvironment, // the real/demo question, then the login of `loginAccount` as a phone login
    kConfirmPassword,   // the confirmation dialog
    kNoticeBox,         // Lexora `textId` with the exclamation icon
    kTip,               // `text` in the tip line, of `tipKind`
    kLogIn,             // the login of `loginAccount`
  };
  Step step = kTip;
  CString text;
  UINT textId = 0;
  int tipKind = 0;
  // kChooseEnvironment and kLogIn
  int real = 0;
  CString userAccount;   // Logic::SetLoginUser's account
  CString loginAccount;  // _startlogin's account, the user's folder and store
  CString password;
  int byPhone = 0;
  int loginMode = 0;         // Logic::SetLoginMode's mode, with the phone as its text
  bool openStore = false;    // the user's store opened under the account first
  // kConfirmPassword
  CString confirmLogin;    // login name (the real candidate)
  CString confirmAccount;  // account (the demo candidate)
  int promptKind = 0;      // CDlgConfirmPwd::SetPromptMode: 1 names the login name, 2 the account
  BOOL verifyLoginFirst = FALSE;
  BOOL reportLoginAccount = TRUE;
  // True: IDOK ends the handling (the dialog's posted result logs in); false: whatever the
  // dialog answers, busy ends with an empty tip.
  bool okEndsHere = true;
};

// The environment of the choice is decided by the window (the user's answer): kChooseEnvironment
// leaves `real` 0. An account that may not name a folder becomes a tip (text 33991, kind 1).
PhoneLoginAction DecidePhoneLogin(const PhoneLookupFields& fields);
