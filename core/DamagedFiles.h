// What the user is told about their own files found damaged while the terminal reads them (the
// settings store kept aside, a watch-list record or a drawn-line file that could not be read whole):
// each reader notes one paragraph, naming where the damaged data is kept, and the login shows the
// notes together, once, when the main window is up. Any thread may note; the login takes them on
// the UI thread.
#pragma once

#include <string>

#include "platform/win/String.h"

// Adds a paragraph for the user (already in the interface language); logged.
void NoteDamagedFile(const CString& paragraph);
// The paragraphs noted so far, one per line, and forgets them; empty when none.
CString TakeDamagedFileNotes();

// A copy of `bytes` beside the user's file `path` (its program-folder path), as "<path>.damaged"
// or, when that is taken, "<path>.damaged<n>": the real path of the copy, empty when none could be
// written (logged).
CString KeepDamagedBytes(const CString& path, const std::string& bytes);
