// The HTML resources of the web dialogs, built into the program: 586, the latest-notice page, and
// 587, the message centre. The bytes are UTF-8 with a byte-order mark, as the resource is stored;
// the text form drops the mark.
#pragma once

#include <string>

#include "platform/win/String.h"

constexpr UINT kLatestNoticePageResource = 586;
constexpr UINT kMessageCentrePageResource = 587;

// The resource's bytes; "" for an unknown id.
std::string HtmlResourceBytes(UINT id);
// The resource as text.
CString LoadHtmlResource(UINT id);
