// What the login window does besides the form: the version check with its update offer, the
// start-up statistics and the server lists the account service assigns to an account. The login
// window calls these; they are free functions so tests can run them on their own.
#pragma once

#include <string>
#include <vector>

#include "platform/win/String.h"

// "a.b.c" as ((a & 0xFFFF) << 16 | (b & 0xFFFF)) x 100 + c, unsigned 32-bit; a text without a
// point gives 0, "a.b" gives ((a << 16) | b) x 100.
DWORD ParseVersionNumber(const CString& text);
// Whether a service-supplied offer may reach the updater's command line: a version of digits and
// dots only, and an http or https address without blanks or control characters.
bool IsAcceptableUpdateOffer(const CString& version, const CString& url);
// The updater's command line "-first -lang:%d -version:%s -url:%s -restart_exe:%s -comment:%s" as
// one text (for the log) and as the argument vector it splits into (to start it, never a shell).
CString UpdaterCommandLine(int language, const CString& version, const CString& url, const CString& exeName,
                           const CString& comment);
std::vector<std::string> UpdaterArguments(const CString& commandLine);
// The updater program "update" of the program folder, found without regard to case; empty when
// the folder has none.
CString FindUpdaterProgram();

// The package identifier the start-up statistics report.
constexpr const char kStatsPackageName[] = "com.vrm2.desktop";
// The start-up report's body: eight members in their order, the first two with a bare colon, the
// other six with " : ", values JSON-escaped; version "%d%d%d"; the utm values from the query part
// of `regRealUrl` (after its first "?").
std::string BuildStartupStatsBody(const char* packageName, int major, int minor, int third,
                                  const std::string& regRealUrl);

// The account service's server-list reply (UTF-8 XML): 0 AMS_OK with trade and market servers
// (kind 1 has written config/<account>/zksvr.ini, replacing it whole), 1 AMS_NOT_FOUND_USER, 2
// another code, 3 no Result, broken XML, no trade server or an account that cannot name a folder,
// 4 no market server. Codes 1-4 write nothing; kind 0 never writes. Never changes the locale.
int ParseServerListReply(const std::string& utf8, int kind);
