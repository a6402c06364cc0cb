// AccountRecord and the remembered-account list of UserData/User.ini: the [account] section
// and the older per-environment lists it replaced. The login window and CConfig read and
// rewrite it; UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/String.h"

// One remembered account.
struct AccountRecord {
  CString name;
  int check = 0;               // remember-password flag, 0 or 1
  int lang = 0;                // interface language of the last login
  int style = 0;               // skin style of the last login
  std::int64_t lastTime = 0;   // last login, seconds since 1970 (UTC)
  CString encrypted;           // the password as DesEncryptString's hex text, or ""

  bool operator==(const AccountRecord&) const = default;
};

using AccountList = std::vector<AccountRecord>;

// <program folder>UserData/User.ini.
CString GetUserIniPath();

// The most accounts a list holds. A longer one is no trader's list but a damaged or hostile file.
constexpr int kMaxRememberedAccounts = 200;

// One list of the file as it stands: its named records, each with its index in the file.
struct StoredAccount {
  int index = 0;
  AccountRecord record;
};
struct StoredAccountList {
  std::vector<StoredAccount> accounts;  // in index order
  int highest = 0;                      // the highest index with a name key, 0 for none
  // The count is a plain number naming that highest index, which is at most
  // kMaxRememberedAccounts: a reader going by the count alone sees every entry, and a record can
  // be written in place.
  bool tidy = false;
};

// The list of `section` read in one pass over the section: every index with a name key, whatever
// the count says (a count of 0, a negative one, one that is no number or one short of the entries
// loses none; one past them reads those there), so a huge count or index costs nothing. An empty
// name only skips its index. Over kMaxRememberedAccounts named records, the newest that many are
// kept (equal times: the first in the file). A list that is not tidy is logged once per run for
// each list and count.
StoredAccountList ReadStoredAccounts(const CString& file, const CString& section);

// Replaces `list` by the remembered accounts: [account] when the file has a section of exactly
// that name, else the old lists (Demo, then Real). Newest first; equal times keep file order.
void LoadAccountList(AccountList& list);
// Append the records of [account], or of the old list of environment 0 (Real) or 1 (Demo),
// then sort the whole list newest first. Records with an empty name are skipped.
void ReadAccountSection(AccountList& list);
void ReadLegacyAccountList(int env, AccountList& list);
// True when a logged in later than b.
bool CompareAccountsByLastTime(const AccountRecord& a, const AccountRecord& b);

// Removes the first record named `name` (compared without regard to case) and rewrites
// [account]; nothing is written when none matches. Always 1. An emptied list leaves
// [account] with count=0, so the old lists are never moved in again.
int RemoveRememberedAccount(const CString& name);

// Writes "count" and then the records with a name, numbered densely from 1 (keys name, check,
// lang, style, lasttime, encrypt). An empty list leaves the section with count=0.
void WriteAccountSection(const CString& file, const CString& section, const AccountList& list);
// Writes one record under `index` (keys name, lasttime, lang, style, check, encrypt).
void WriteAccountRecord(const CString& file, const AccountRecord& record, const CString& section, int index);
// Writes `list` as a new `section` in one write of the file: each record as WriteAccountRecord
// writes it, numbered from 1, then "count". (Key by key, a list of hundreds of accounts rewrote
// the whole file thousands of times.)
void WriteMovedAccounts(const CString& file, const CString& section, const AccountList& list);
// Replaces the lines of `section` (where it stands, or as a new one) by "count" and then each
// record of `list` as WriteAccountRecord writes it, numbered from 1, in one write of the file.
void ReplaceAccountSection(const CString& file, const CString& section, const AccountList& list);

// True when the file has a section named exactly `section` (case-sensitive; all names seen).
bool AccountExists(const CString& file, const CString& section);
