// Four small functions that describe the client machine: the adapter address (the machine text
// of every trade login record), the adapter address of an IPv4 address, the host name and a
// readable description of the operating system. Plain functions without state, any thread.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// The first network adapter's address as "XX-XX-XX-XX-XX-XX" (upper-case hexadecimal) into
// `buffer` (at least 18 bytes); 0 on success, a non-zero code (buffer untouched) without one.
int GetMacAddressNetbios(char* buffer);
// The adapter address of an IPv4 address text as "XX:XX:XX:XX:XX:XX": 0 on success (length set
// to 17), 1 when the address cannot be resolved, 2 when `*length` is 17 or less (buffer untouched).
int GetMacAddressArp(const char* address, char* buffer, ULONG* length);
// GetMacAddressArp of the host's first IPv4 address; 1 when the host name cannot be read, 2 when
// it has no address (or the buffer is too small).
int GetLocalMacAddress(char* buffer, ULONG* length);
// The host name (8-bit text); `out` unchanged when it cannot be read.
void GetHostNameText(CString& out);

// The version facts the description is built from.
struct OsVersionRecord {
  int platform = 2;            // 0 Win32s, 1 Windows 9x, 2 NT
  int major = 0;
  int minor = 0;
  int build = 0;
  CString servicePackText;     // the version record's service-pack text
  int servicePackMajor = 0;
  int productType = 1;         // 1 workstation, 2 domain controller, 3 server
  int suiteMask = 0;
  int architecture = 0;        // 0 x86, 6 Itanium, 9 64-bit x86
  bool extended = true;        // the extended version call succeeded
  bool serverR2 = false;       // the R2 system metric is set
  bool hotfixQ246009 = false;  // the NT 4 service pack 6a hotfix key is present
  bool productOptionsKey = false;  // the ProductOptions key opens
};
// The description and service-pack texts of a version record (texts kept byte for byte,
// trailing blanks and line ends included). `description` is left as it was in the one case the
// table keeps it (extended call failed and the ProductOptions key opens).
void DescribeOs(const OsVersionRecord& version, CString* description, CString* servicePack);
// DescribeOs of the version this program runs as.
void GetOsDescription(CString& description, CString& servicePack);
