#include "core/CurrentUser.h"

CCurrentUser* CCurrentUser::GetInstance() {
  static CCurrentUser* user = new CCurrentUser;  // never freed: the order dialogs read it until exit
  return user;
}
