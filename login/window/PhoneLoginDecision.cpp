/*
 * Turns the answer of a phone lookup into one action for the login window, without touching the
 * window or any stored state. TakePhoneLookup copies the record into interface texts, then
 * DecidePhoneLogin looks at the result code first, at the account classification next and at the
 * status last. Every login, and the environment choice that leads to one, passes through
 * PhoneLogIn, which turns an unusable account name into a tip.
 */
#include "login/window/PhoneLoginDecision.h"

#include "core/LangPublic.h"
#include "core/StringConvert.h"
#include "login/websvc/AccountErrorText.h"
#include "platform/win/Paths.h"

namespace {

constexpr UINT kPhoneTextManyAccounts = 64678;  // Lexora
constexpr UINT kPhoneTextNoAccount = 26060;     // Lexora
constexpr UINT kPhoneTextLookupFailed = 7042;   // Lexora
constexpr UINT kPhoneTextManyDemo = 64654;      // Lexora
constexpr UINT kPhoneTextAccountRefused = 33991;

PhoneLoginAction PhoneTip(const CString& text, int kind) {
  PhoneLoginAction a;
  a.step = PhoneLoginAction::kTip;
  a.text = text;
  a.tipKind = kind;
  return a;
}

PhoneLoginAction PhoneNotice(UINT textId) {
  PhoneLoginAction a;
  a.step = PhoneLoginAction::kNoticeBox;
  a.textId = textId;
  return a;
}

// With verifyLoginFirst TRUE the prompt kind is 1 and names the real candidate; with FALSE it is 2
// and names the demo candidate. Both candidates are handed over in either case.
PhoneLoginAction PhoneConfirm(const PhoneLookupFields& f, BOOL verifyLoginFirst, bool okEndsHere) {
  PhoneLoginAction a;
  a.step = PhoneLoginAction::kConfirmPassword;
  a.confirmLogin = f.realAccount;
  a.confirmAccount = f.demoAccount;
  // The prompt names the account whose password the bind checks: the login name (the real
  // candidate) when the dialog binds it first, else the account (the demo candidate).
  a.promptKind = verifyLoginFirst ? 1 : 2;
  a.verifyLoginFirst = verifyLoginFirst;
  a.reportLoginAccount = TRUE;
  a.okEndsHere = okEndsHere;
  return a;
}

// A login whose account names the user's folder and store: only a safe name goes on.
PhoneLoginAction PhoneLogIn(PhoneLoginAction a) {
  // The user account is checked only when its store will be opened; the login account is checked
  // every time. A refusal replaces the whole action, so no password or account remains in it.
  if (!IsValidAccountName(a.loginAccount) || (a.openStore && !IsValidAccountName(a.userAccount)))
    return PhoneTip(LoadLangString(kPhoneTextAccountRefused), 1);
  return a;
}

PhoneLoginAction DecideByStatus(const PhoneLookupFields& f, int real) {
  switch (f.status) {
    case kPhoneStatusNoAccount:
      return PhoneTip(FormatString(u"%s %s", LoadTextRes(kPhoneTextNoAccount), f.errorCode), 0);
    case kPhoneStatusManyAccounts:
      return PhoneNotice(kPhoneTextManyAccounts);
    case kPhoneStatusLookupFailed:
      return PhoneTip(LoadTextRes(kPhoneTextLookupFailed), 0);
    case kPhoneStatusManyDemo:
      return PhoneTip(LoadTextRes(kPhoneTextManyDemo), 0);
    case kPhoneStatusConfirmPassword:
      // A password that already matched needs no confirmation and goes on to the login below.
      // Otherwise okEndsHere is false, so the window ends its busy state whatever the dialog
      // answers.
      if (!f.matchPassword) return PhoneConfirm(f, TRUE, false);
      break;
    default:
      break;
  }
  PhoneLoginAction a;
  a.step = PhoneLoginAction::kLogIn;
  a.real = real;
  a.userAccount = f.account;
  a.loginAccount = f.account;
  a.password = f.password;
  a.byPhone = f.byPhone;
  a.loginMode = 0;
  // Only a login by phone opens the store first: byPhone 1 gives true, 0 gives false.
  a.openStore = f.byPhone != 0;
  return PhoneLogIn(a);
}

}  // namespace

// The fields own their texts, so the decision does not need the record any more once this returns.
PhoneLookupFields TakePhoneLookup(const PhoneLoginResult& r, const CString& phone) {
  PhoneLookupFields f;
  f.envReal = r.envReal;
  f.byPhone = r.byPhone;
  f.status = r.status;
  f.result = r.result;
  f.classification = r.classification;
  f.matchPassword = r.matchPassword;
  f.realMatchPassword = r.realMatchPassword;
  f.demoMatchPassword = r.demoMatchPassword;
  f.account = StdStringToCString(r.account);
  f.password = StdStringToCString(r.password);
  f.errorCode = StdStringToCString(r.errorCode);
  f.errorMessage = CString::FromUtf8(r.errorMessage);
  f.realAccount = StdStringToCString(r.realAccount);
  f.demoAccount = StdStringToCString(r.demoAccount);
  f.phone = phone;
  return f;
}

PhoneLoginAction DecidePhoneLogin(const PhoneLookupFields& f) {
  if (f.result != 0) {
    if (!f.errorCode.IsEmpty()) {
      PhoneLoginAction a;
      a.step = PhoneLoginAction::kErrorBox;
      a.text = GetAccountErrorText(CStringToStdString(f.errorCode), CStringToStdString(f.errorMessage));
      // An error code without a text does not end here: the flow falls through to the environment
      // choice, as if no code had come.
      if (!a.text.IsEmpty()) return a;
    }
    // The service could not tell: the user chooses the environment of a login by phone.
    PhoneLoginAction a;
    a.step = PhoneLoginAction::kChooseEnvironment;
    a.userAccount = f.account;
    // The phone number is the login name here, so it is what the name check tests. openStore stays
    // false, so an empty f.account does not cause a refusal.
    a.loginAccount = f.phone;
    a.password = f.password;
    a.byPhone = 1;
    a.loginMode = 1;
    a = PhoneLogIn(a);
    return a;
  }
  // One match is not enough: real 1 with demo 0 still leads to the confirmation or the notice
  // below.
  const bool bothMatch = f.realMatchPassword && f.demoMatchPassword;
  switch (f.classification) {
    case kAccountsListedRealAndDemo:
    case kAccountsOwnDemoListedReal:
    case kAccountsOwnRealListedDemo:
      if (bothMatch) return DecideByStatus(f, f.envReal);
      // Only the own real account with a listed demo one passes FALSE, so there the demo account's
      // password is asked for; the other two cases ask for the real one's.
      return PhoneConfirm(f, f.classification == kAccountsOwnRealListedDemo ? FALSE : TRUE, true);
    case kAccountsOwnRealAndDemo:
    case kAccountsOwnRealAndDemoManyDemo:
      // The user owns both accounts and the password fits both, so real is chosen whatever
      // environment the lookup reported.
      if (bothMatch) return DecideByStatus(f, 1);
      return PhoneNotice(kPhoneTextManyAccounts);
    case kAccountsListedRealManyDemo:
    case kAccountsOwnDemoListedRealManyDemo:
    case kAccountsOwnRealManyDemo:
      // With several demo accounts the notice appears even when both passwords match.
      return PhoneNotice(kPhoneTextManyAccounts);
    default:
      return DecideByStatus(f, f.envReal);
  }
}
