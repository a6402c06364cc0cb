// The texts shown for failed account requests: a transfer failure, a web-service error code and an
// account error code, in the interface language. Built by Logic's workers (transfer texts) and by
// the login window, binding dialogs and trading controller for their message boxes.
#pragma once

#include <string>

#include "platform/win/String.h"

// Lexora 26264 followed by "(", the transfer result plus 3000, and ")", as ANSI text; a reply
// refused as too large (CHttpClient::kReplyTooLarge) names the unreadable reply (26057) instead.
std::string FormatNetworkErrorText(int transferResult);

// A code holding "1026": Lexora 64648 with the code in brackets; "NOT JSON FORMAT DATA": Lexora
// 26057 with "(-1001)"; otherwise the message, a blank and the code. Code and message are ANSI.
CString GetWebServiceErrorText(const std::string& code, const std::string& message);

// The text of an account error code (RA0001-RA0005, RA0007) with the code in brackets; code "0"
// with a message gives the message; anything else Lexora 26057. Code and message are ANSI.
CString GetAccountErrorText(const std::string& code, const std::string& message);
