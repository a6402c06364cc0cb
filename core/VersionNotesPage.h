// The version notes page updateInfo.html, which the terminal writes from the version reply and the
// updater writes again when it is missing: one layout, two writers that differ only in how the
// style block is indented and how the version is escaped.
#pragma once

#include <functional>

#include "platform/win/String.h"

// The 77-line page (CR LF after each line). `styleIndent(n)` gives the indentation of style line n
// (14-66); `version` goes in as given (the caller escapes it), `comment` as the HTML it is.
CString BuildVersionNotesPage(const CString& version, const CString& comment,
                              const std::function<CString(int line)>& styleIndent);
