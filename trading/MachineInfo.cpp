/*
 * Describes the client machine from the network layer and the system's version record. The adapter
 * functions look up six hardware bytes and format them as text; GetLocalMacAddress resolves the
 * host name first and passes the address on to GetMacAddressArp. GetOsDescription fills an
 * OsVersionRecord and DescribeOs turns it into text, joining a base name and an edition. Results
 * go into the caller's buffers and strings, and nothing is kept between calls.
 */
#include "trading/MachineInfo.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/StringConvert.h"
#include "platform/win/NetworkInfo.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

constexpr int kNoAdapter = 0x23;  // the adapter-number error of the original NetBIOS call

// Reads b[0] to b[5], so callers must make sure of six bytes first. Six pairs and five separators
// make 17 characters, 18 with the terminator.
std::string FormatHardware(const std::vector<std::uint8_t>& b, char separator) {
  char text[18];
  std::snprintf(text, sizeof text, "%02X%c%02X%c%02X%c%02X%c%02X%c%02X", b[0], separator, b[1], separator, b[2],
                separator, b[3], separator, b[4], separator, b[5]);
  return text;
}

bool IsUsableHardware(const std::vector<std::uint8_t>& hw) {
  return hw.size() == 6 && std::any_of(hw.begin(), hw.end(), [](std::uint8_t v) { return v != 0; });
}

}  // namespace

// Takes the first adapter that is not loopback and has six bytes that are not all zero. It writes
// 18 bytes without knowing the buffer's size.
int GetMacAddressNetbios(char* buffer) {
  for (const NetworkAdapter& adapter : GetNetworkInfo().Adapters()) {
    if (adapter.loopback || !IsUsableHardware(adapter.hardware)) continue;
    std::string text = FormatHardware(adapter.hardware, '-');
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
  }
  return kNoAdapter;
}

int GetMacAddressArp(const char* address, char* buffer, ULONG* length) {
  in_addr ip{};
  // inet_pton returns 1 only for a well-formed dotted address; a host name ends here with 1.
  if (!address || inet_pton(AF_INET, address, &ip) != 1) return 1;
  INetworkInfo& net = GetNetworkInfo();
  std::vector<std::uint8_t> hardware;
  // A local address answers with its own adapter; any other with the neighbour table's entry.
  for (const NetworkAdapter& adapter : net.Adapters())
    if (std::find(adapter.ipv4.begin(), adapter.ipv4.end(), ip.s_addr) != adapter.ipv4.end())
      hardware = adapter.hardware;
  // The neighbour table is asked only when no local adapter supplied bytes.
  if (hardware.empty() && !net.NeighbourHardware(ip.s_addr, &hardware)) return 1;
  if (hardware.size() != 6) return 1;
  std::string text = FormatHardware(hardware, ':');
  // The length must cover the terminator: 17 is refused, 18 is enough. Success then stores 17, so
  // a caller that reuses the variable must set it again before the next call.
  if (!length || 17 >= *length) return 2;
  std::memcpy(buffer, text.c_str(), 18);
  *length = 17;
  return 0;
}

int GetLocalMacAddress(char* buffer, ULONG* length) {
  INetworkInfo& net = GetNetworkInfo();
  std::string host;
  if (!net.HostName(&host)) return 1;
  std::uint32_t ip = 0;
  if (!net.ResolveIpv4(host, &ip)) return 2;
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  // The value is taken over unconverted, and inet_ntop reads it in network byte order.
  a.s_addr = ip;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return GetMacAddressArp(text, buffer, length);
}

void GetHostNameText(CString& out) {
  std::string host;
  if (GetNetworkInfo().HostName(&host)) out = StdStringToCString(host);
}

namespace {

constexpr int kWorkstation = 1;
constexpr int kSuiteEnterprise = 0x2;
constexpr int kSuiteDatacenter = 0x80;
constexpr int kSuitePersonal = 0x200;
constexpr int kSuiteBlade = 0x400;
constexpr int kArchItanium = 6;
constexpr int kArchAmd64 = 9;

CString BaseText(const OsVersionRecord& v) {
  // Gives 0 past the end of the text, so short or empty service-pack texts match no letter. Index
  // 1 is the second character: " C" on Windows 95 yields OSR2.
  auto spChar = [&](int i) { return v.servicePackText.GetLength() > i ? v.servicePackText[i] : char16_t(0); };
  switch (v.platform) {
    case 0:
      return u"Microsoft Win32s\n";
    case 1:
      if (v.major == 4 && v.minor == 0) {
        CString text = u"Microsoft Windows 95 ";
        if (spChar(1) == u'C' || spChar(1) == u'B') text += u"OSR2 ";
        return text;
      }
      if (v.major == 4 && v.minor == 10) {
        CString text = u"Microsoft Windows 98 ";
        if (spChar(1) == u'A' || spChar(1) == u'B') text += u"SE ";
        return text;
      }
      if (v.major == 4 && v.minor == 90) return u"Microsoft Windows Millennium Edition\n";
      return CString();
    case 2:
      if (v.major >= 7) return u"Microsoft Windows 10 ";
      if (v.major == 6 && v.minor == 1) return u"Microsoft Windows 7 ";
      if (v.major == 6 && v.minor == 0)
        return v.productType == kWorkstation ? CString(u"Windows Vista ") : CString(u"Windows Server \"Longhorn\" ");
      // Catches the remaining 6.x versions, so 6.2 gives an empty text; the tests for 6.1 and 6.0
      // must stay above it.
      if (v.major == 6) return CString();
      if (v.major == 5 && v.minor == 2) {
        // The R2 flag is tested first and wins over the workstation test for the x64 edition of
        // XP, which shares version 5.2.
        if (v.serverR2) return u"Microsoft Windows Server 2003 \"R2\" ";
        if (v.productType == kWorkstation && v.architecture == kArchAmd64)
          return u"Microsoft Windows XP Professional x64 Edition ";
        return u"Microsoft Windows Server 2003, ";
      }
      if (v.major == 5 && v.minor == 1) return u"Microsoft Windows XP ";
      if (v.major == 5 && v.minor == 0) return u"Microsoft Windows 2000 ";
      if (v.major <= 4) return u"Microsoft Windows NT ";
      return CString();
    default:
      return CString();
  }
}

// Returns the part that follows the base name. Where both suite bits are tested, datacenter comes
// before enterprise, so on 5.2 x86 a server mask of 0x82 gives "Datacenter Edition ".
CString EditionText(const OsVersionRecord& v) {
  bool enterprise = (v.suiteMask & kSuiteEnterprise) != 0;
  bool datacenter = (v.suiteMask & kSuiteDatacenter) != 0;
  if (v.productType == kWorkstation) {
    // A 64-bit workstation gets no edition, so the base name stands alone.
    if (v.architecture == kArchAmd64) return CString();
    if (v.major == 4) return u"Workstation 4.0";
    if (v.suiteMask & kSuitePersonal) return u"Home Edition";
    return u"Professional";
  }
  if (v.productType != 2 && v.productType != 3) return CString();
  if (v.major != 5) return enterprise ? CString(u"Server 4.0, Enterprise Edition ") : CString(u"Server 4.0 ");
  if (v.minor == 2) {
    if (v.architecture == kArchItanium) {
      if (datacenter) return u"Datacenter Edition for Itanium-based Systems";
      if (enterprise) return u"Enterprise Edition for Itanium-based Systems";
      return CString();
    }
    if (v.architecture == kArchAmd64) {
      if (datacenter) return u"Datacenter x64 Edition ";
      if (enterprise) return u"Enterprise x64 Edition ";
      return u"Standard x64 Edition ";
    }
    if (datacenter) return u"Datacenter Edition ";
    if (enterprise) return u"Enterprise Edition ";
    if (v.suiteMask & kSuiteBlade) return u"Web Edition ";
    return u"Standard Edition ";
  }
  if (v.minor == 1) return enterprise ? CString(u"Server 4.0, Enterprise Edition ") : CString(u"Server 4.0 ");
  if (datacenter) return u"Datacenter Server ";
  if (enterprise) return u"Advanced Server ";
  return u"Server ";
}

}  // namespace

// Only an extended record of platform 2 gets an edition and a service-pack text; the other paths
// return early and leave `servicePack` as the caller passed it.
void DescribeOs(const OsVersionRecord& v, CString* description, CString* servicePack) {
  CString base = BaseText(v);
  if (v.platform != 2) {
    *description = base;
    return;
  }
  if (!v.extended) {
    if (!v.productOptionsKey) *description = base;
    return;
  }
  servicePack->Format(u"Service Pack %d", v.servicePackMajor);
  *description = base + EditionText(v);
  // Replaces the whole description, base name included, rather than adding to it.
  if (v.major == 4 && v.servicePackText.CompareNoCase(u"Service Pack 6") == 0 && v.hotfixQ246009)
    description->Format(u"Service Pack 6a (Build %d)\n", v.build);
}

void GetOsDescription(CString& description, CString& servicePack) {
  // The version record the layer answers carries no product type or suite: a workstation.
  OSVERSIONINFOW info;
  OsVersionRecord v;
  if (!GetVersionExW(&info)) {
    // The other fields keep their defaults: platform 2 with major 0 gives "Microsoft Windows NT ",
    // and no service pack is written.
    v.extended = false;
  } else {
    v.platform = int(info.dwPlatformId);
    v.major = int(info.dwMajorVersion);
    v.minor = int(info.dwMinorVersion);
    v.build = int(info.dwBuildNumber);
    v.servicePackText = CString(info.szCSDVersion);
    // Builds the number from the digits in the text: "Service Pack 3" gives 3, a text without
    // digits 0.
    int sp = 0;
    for (int i = 0; i < v.servicePackText.GetLength(); ++i)
      if (v.servicePackText[i] >= u'0' && v.servicePackText[i] <= u'9') sp = sp * 10 + (v.servicePackText[i] - u'0');
    v.servicePackMajor = sp;
    // Architecture and suite stay 0, so version 10.0 reads "Microsoft Windows 10 Professional".
    v.productType = kWorkstation;
  }
  DescribeOs(v, &description, &servicePack);
}
