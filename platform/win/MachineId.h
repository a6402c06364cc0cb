// The machine's identity as the usage statistics report it: the system's machine id
// (/etc/machine-id), read through a path that tests point elsewhere. Qt-free; any thread.
#pragma once

#include <string>

// The first line of the machine-id file, without blanks around it; empty when the file is
// missing, unreadable or empty, or the line is not 1-64 printable ASCII characters.
std::string ReadMachineId();
// Reads from `path` instead (empty: back to /etc/machine-id).
void SetMachineIdPath(const std::string& path);
