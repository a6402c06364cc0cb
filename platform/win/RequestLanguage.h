// The language the program's web requests ask for: the interface language, sent as the HTTP
// Accept-Language header by the web views and the download and sign-on requests, so that a
// broker's pages and refusals come in the words the trader reads.
#pragma once

#include <string>

// 0 simplified Chinese, 1 traditional Chinese, 2 English; any other value asks for none.
void SetRequestLanguage(int language);
// The header's value for the language set last ("zh-CN", "zh-TW", "en"); empty before one was set.
// Any thread.
std::string RequestAcceptLanguage();
