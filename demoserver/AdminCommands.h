// RunAdminCommand: the demo broker's admin interface as text, one command a line, for
// vrm2-demo-server's standard input (tests in process call the Broker directly):
//   ignore-logins <seconds>        leave trade logins unanswered for a while (0 answers again)
//   drop <account>                 close the account's trade connection without a word
//   drop-next <account> before|after|off
//                                  drop the connection of the account's next trading request
//                                  before executing it, or after executing it and before answering
//   disable <account> / enable <account>
//   force-logout <account> [<reason>]
//   delete-symbol <name>           the symbol and its trade times
//   status-code <code>             pushed to every logged-in message session
// Called under the broker's lock.
#pragma once

#include <string>

#include "demoserver/Broker.h"

namespace demo {

// Runs one command line; returns "ok" (with a detail) or "error: <why>".
std::string RunAdminCommand(Broker& broker, const std::string& line);

}  // namespace demo
