// UrlEncodeUtf8: the percent-encoding of every value the web pages, the report pages and the
// login-configuration address put into a query string. Not RFC 3986: only ASCII letters and digits
// pass, white space becomes "+", every other byte (also "-", "_", "." and "~") "%XX".
// Stateless; any thread may call it.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/String.h"

// The text as UTF-8, each byte encoded as above (upper-case hexadecimal); "" for "".
std::string UrlEncodeUtf8(const CString& text);
// The same rule over bytes as they are (no conversion).
std::string UrlEncodeBytes(std::string_view bytes);
