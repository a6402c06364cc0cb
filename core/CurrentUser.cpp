/*
 * Holds the one login record and passes a login on to the registered trade starter.
 */
#include "core/CurrentUser.h"

#include "core/LangPublic.h"
#include "core/StringConvert.h"
#include "core/TradeStarter.h"
#include "platform/win/qt/WinApp.h"

CCurrentUser* CCurrentUser::GetInstance() {
  static CCurrentUser* user = new CCurrentUser;  // never freed: the order dialogs read it until exit
  return user;
}

HWND CCurrentUser::StartLinkSrv(HWND loginWindow, const CString& accountText, const CString& password, HWND mainWindow,
                                int start) {
  // Written before the starter is fetched, so the record already names this login when the starter
  // runs, and keeps it when null is returned.
  hWnd = loginWindow;
  message = kLinkStateMessage;
  account = accountText;
  if (!mainWindow) {
    CWnd* main = AfxGetMainWnd();
    mainWindow = main ? main->GetSafeHwnd() : nullptr;
  }
  TradeStarter starter = GetTradeStarter();
  if (!starter) return nullptr;
  const int language = CLangPublic::GetInstance()->GetLanguage();
  // companyKey goes as the record holds it; an unset language becomes 0.
  return starter(mainWindow, CStringToStdString(accountText), CStringToStdString(password),
                 language == CLangPublic::kNoLanguage ? 0 : language, start ? TRUE : FALSE, companyKey);
}
