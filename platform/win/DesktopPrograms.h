// The desktop's programs that the terminal starts by their names, found on the PATH: the
// calculators the Tools menu looks for and what takes a web address or a document (the desktop's
// opener, then the browsers the toolkit looks for). The frame's commands and the "open" service
// look for them; test kits put programs of their own under these names first on the PATH.
#pragma once

#include <array>

// In the order they are looked for: the first one found is started.
inline constexpr std::array<const char*, 6> kDesktopCalculators = {"gnome-calculator", "kcalc", "mate-calc",
                                                                   "galculator", "qalculate-gtk", "xcalc"};
inline constexpr const char* kDesktopOpener = "xdg-open";
// Looked for after the opener (and the browser a DEFAULT_BROWSER or BROWSER variable names).
inline constexpr std::array<const char*, 4> kDesktopBrowsers = {"google-chrome", "firefox", "mozilla", "opera"};
