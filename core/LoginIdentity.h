// ILoginIdentity: the user name and password of the current login as the account web-service
// client keeps them. The login registers its client at start-up; CConfig::SaveAccounts asks it.
#pragma once

#include "platform/win/String.h"

class ILoginIdentity {
 public:
  virtual ~ILoginIdentity() = default;
  virtual void GetUserName(CString& name) = 0;
  // The password as typed (plain text); CConfig stores it only enciphered.
  virtual void GetPassword(CString& password) = 0;
};

// Registers the identity (null unregisters); the caller keeps it alive while registered.
void SetLoginIdentity(ILoginIdentity* identity);
ILoginIdentity* GetLoginIdentity();
