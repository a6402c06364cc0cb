// BrokerWords: the demo broker answers in the language it is asked in. A request asks with its
// Accept-Language header (the terminal sends its interface language on every request) or, without
// one, with the language its address or parameter names ("zh_CN", "zh_TW", "en"); a request that
// names none is answered in English. The words of the broker's pages and refusals come from one
// table in the three languages.
#pragma once

#include <string>

#include "demoserver/HttpService.h"

namespace demo {

enum BrokerLanguage { kSimplifiedChinese = 0, kTraditionalChinese = 1, kEnglish = 2 };

// 0, 1 or 2 for a language name ("zh_CN", "zh-TW", "zh-Hant", "en_US", ...); -1 for any other.
int LanguageOfName(const std::string& name);
// The language of the request's Accept-Language header (its first tag the broker speaks), else of
// `named` (the request's own locale or lang parameter), else English.
int AskedLanguage(const HttpRequest& request, const std::string& named);
// The word of the table whose English is `english`, in `language`; the English itself for a word
// the table does not hold.
std::string BrokerWord(const std::string& english, int language);

}  // namespace demo
