// DesktopFakes: programs of a test's own under the names of the desktop's programs the terminal
// starts (its calculators, the opener, the browsers), for the folder a terminal the test starts
// finds first on its PATH: what the terminal starts is the test's fake, whatever the machine has
// installed. The real-display kit and the end-to-end harness give every terminal these.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/DesktopPrograms.h"

namespace desktopfakes {

// Writes the program `name` into `folder`: each run appends its arguments, one line, to
// <folder>/<name>.calls. Returns the program's path.
inline std::string WriteProgram(const std::string& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << path << ".calls'\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The same program, which also reports what it was given: its process id (a line "pid N"), then
// each descriptor it holds ("N target", from its /proc entry), then "end", appended to
// <folder>/<name>.fds. It lists them as the shell its script ends in, which holds only what the
// program was given (the script's own file is gone with the exec, the listing's folder is closed
// before each entry is looked at).
inline std::string WriteDescriptorReporter(const std::string& folder, const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << path << ".calls'\n"
                      << "exec /bin/sh -c 'exec >>\"$0.fds\"; echo \"pid $$\"; for f in /proc/$$/fd/*; do "
                      << "[ -L \"$f\" ] && { printf \"%s \" \"${f##*/}\"; readlink \"$f\"; }; done; echo end' '"
                      << path << "'\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// Calls `each` with the name of every desktop program the terminal may start.
template <typename Each>
void ForEachName(Each each) {
  for (const char* name : kDesktopCalculators) each(std::string(name));
  each(std::string(kDesktopOpener));
  for (const char* name : kDesktopBrowsers) each(std::string(name));
}

// Every desktop program the terminal may start, as fakes in `folder`; `skip` leaves one out.
template <typename Skip>
void WriteAll(const std::string& folder, Skip skip) {
  ForEachName([&](const std::string& name) {
    if (!skip(name)) WriteProgram(folder, name);
  });
}
inline void WriteAll(const std::string& folder) {
  WriteAll(folder, [](const std::string&) { return false; });
}

}  // namespace desktopfakes
