// RunAdminCommand: the demo broker's admin interface as text, one command a line, for
// vrm2-demo-server's standard input (tests in process call the Broker directly):
//   ignore-logins <seconds>        leave trade logins unanswered for a while (0 answers again)
//   drop <account>                 close the account's trade connection without a word
//   drop-next <account> before|after|hold|silent|off
//                                  drop the connection of the account's next trading request
//                                  before executing it, or after executing it and before answering,
//                                  or before executing it with the request held; silent keeps the
//                                  connection and drops only the request: never executed, never
//                                  answered
//   release-held                   execute the held requests ("ok <count>"); what they open is
//                                  pushed to the account's live session
//   disable <account> / enable <account>
//   force-logout <account> [<reason>]
//   delete-symbol <name>           the symbol and its trade times
//   status-code <code>             pushed to every logged-in message session
//   book <account>                 the account's positions, resting orders and deals, one JSON
//                                  object after "ok " ({"positions":[{id,symbol,side,lots,price,sl,tp}],
//                                  "orders":[{id,symbol,side,type,lots,price}],
//                                  "deals":[{id,position,symbol,side,reason,lots,price}]})
// Called under the broker's lock.
#pragma once

#include <string>

#include "demoserver/Broker.h"

namespace demo {

// Runs one command line; returns "ok" (with a detail) or "error: <why>".
std::string RunAdminCommand(Broker& broker, const std::string& line);

}  // namespace demo
