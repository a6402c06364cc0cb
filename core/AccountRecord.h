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

// How many entries of the list in `section` are read: its "count", ending before the first index
// without a name key (an empty name is there: it only skips its index) and at
// kMaxRememberedAccounts. A count that is negative or not a number is read as one past the cap
// (the entries there are read); no count key reads none. A count that promises more than is
// there, or is no number, is logged once per run.
int ReadAccountCount(const CString& file, const CString& section);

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

// True when the file has a section named exactly `section` (case-sensitive; all names seen).
bool AccountExists(const CString& file, const CString& section);
