// The client machine's description: adapter address texts, the host name and the operating
// system's description table.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "platform/win/CodePage.h"
#include "platform/win/NetworkInfo.h"
#include "trading/MachineInfo.h"

namespace {

// Returns the address in network byte order, or 0 for text that does not parse, since the
// structure starts zeroed.
std::uint32_t Ip(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

// Answers from plain fields that a test fills in. An empty host, a zero hostIp or an address other
// than neighbourIp makes the matching call fail, and a failing call leaves its output untouched.
class FakeNetwork : public INetworkInfo {
 public:
  std::vector<NetworkAdapter> Adapters() override { return adapters; }
  bool HostName(std::string* out) override {
    if (host.empty()) return false;
    *out = host;
    return true;
  }
  bool ResolveIpv4(const std::string& name, std::uint32_t* out) override {
    if (name != host || !hostIp) return false;
    *out = hostIp;
    return true;
  }
  bool NeighbourHardware(std::uint32_t ip, std::vector<std::uint8_t>* out) override {
    if (ip != neighbourIp) return false;
    *out = neighbour;
    return true;
  }
  std::vector<NetworkAdapter> adapters;
  std::string host;
  std::uint32_t hostIp = 0;
  std::uint32_t neighbourIp = 0;
  std::vector<std::uint8_t> neighbour;
};

// Installs the fake for the length of one test and takes it out again in TearDown, before net is
// destroyed, so the installed pointer does not outlive it.
class MachineInfoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNetworkInfo(&net); }
  void TearDown() override { SetNetworkInfo(nullptr); }
  FakeNetwork net;
  const std::vector<std::uint8_t> address{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
};

TEST_F(MachineInfoTest, AdapterAddressTexts) {
  // The expected text is that of eth0: the loopback entry with its zero address and the tunnel
  // without a hardware address are both passed over.
  net.adapters = {{"lo", 1, true, {0, 0, 0, 0, 0, 0}, {Ip("127.0.0.1")}},
                  {"tun0", 2, false, {}, {Ip("10.8.0.2")}},
                  {"eth0", 3, false, address, {Ip("192.168.5.20")}}};
  char buffer[32];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetMacAddressNetbios(buffer), 0);
  EXPECT_STREQ(buffer, "00-1A-2B-3C-4D-5E");

  // The length goes in as the buffer size and comes back as the text length. Six pairs and five
  // separators make 17 characters, and the terminator makes 18: a size of 17 gives result 2 and
  // changes nothing, while 18 and 64 both succeed and come back as 17.
  const struct {
    ULONG length;
    int result;
    const char* text;  // null: the buffer is left alone
    ULONG lengthAfter;
  } rows[] = {{17, 2, nullptr, 17}, {18, 0, "00:1A:2B:3C:4D:5E", 17}, {64, 0, "00:1A:2B:3C:4D:5E", 17}};
  for (const auto& row : rows) {
    // The fill makes an untouched buffer recognisable, and the zero in the last byte keeps it a
    // terminated string whatever the call does.
    std::memset(buffer, '#', sizeof buffer);
    buffer[31] = 0;
    ULONG length = row.length;
    EXPECT_EQ(GetMacAddressArp("192.168.5.20", buffer, &length), row.result) << row.length;
    EXPECT_EQ(length, row.lengthAfter);
    if (row.text) EXPECT_STREQ(buffer, row.text);
    else EXPECT_EQ(buffer[0], '#');
  }

  // Another address goes to the neighbour table; an unknown one does not resolve.
  net.neighbourIp = Ip("192.168.5.1");
  net.neighbour = {0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03};
  // The length is set back to 18 before these calls, because a successful call lowers it to 17,
  // which would be too short for the next one.
  ULONG length = 18;
  EXPECT_EQ(GetMacAddressArp("192.168.5.1", buffer, &length), 0);
  EXPECT_STREQ(buffer, "AA:BB:CC:01:02:03");
  length = 18;
  EXPECT_EQ(GetMacAddressArp("192.168.5.99", buffer, &length), 1);
  EXPECT_EQ(GetMacAddressArp("not an address", buffer, &length), 1);

  // The local address is found in steps: host name, then its IPv4 address, then the hardware
  // address of the adapter that has it. Taking the steps away from the end shows their codes: a
  // name that does not resolve gives 2, and a missing name gives 1.
  net.host = "desk";
  net.hostIp = Ip("192.168.5.20");
  length = 18;
  EXPECT_EQ(GetLocalMacAddress(buffer, &length), 0);
  EXPECT_STREQ(buffer, "00:1A:2B:3C:4D:5E");
  net.hostIp = 0;
  EXPECT_EQ(GetLocalMacAddress(buffer, &length), 2);
  net.host.clear();
  EXPECT_EQ(GetLocalMacAddress(buffer, &length), 1);
}

TEST_F(MachineInfoTest, OnlyALoopbackAdapterGivesNoAddress) {
  net.adapters = {{"lo", 1, true, {0, 0, 0, 0, 0, 0}, {Ip("127.0.0.1")}}};
  char buffer[18] = "untouched";
  EXPECT_NE(GetMacAddressNetbios(buffer), 0);
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(MachineInfoTest, HostName) {
  CString name = u"kept";
  GetHostNameText(name);
  EXPECT_EQ(name, CString(u"kept")) << "a failed call leaves the text";
  net.host = "trader-pc";
  GetHostNameText(name);
  EXPECT_EQ(name, CString(u"trader-pc"));
}

// No fake is installed here, so the machine's own network answers. It may have no usable adapter,
// hence the length is checked only on success, whereas the system description is expected to be
// the same fixed text on whatever machine runs the test.
TEST(MachineInfoLive, TheBuildMachineAnswersWithoutCrashing) {
  char buffer[18] = {};
  int code = GetMacAddressNetbios(buffer);
  if (code == 0) { EXPECT_EQ(std::strlen(buffer), 17u); }
  CString host;
  GetHostNameText(host);
  CString description, servicePack;
  GetOsDescription(description, servicePack);
  EXPECT_EQ(description, CString(u"Microsoft Windows 7 Professional"));
  EXPECT_EQ(servicePack, CString(u"Service Pack 1"));
}

TEST(MachineInfoOs, DescriptionTable) {
  struct Row {
    const char* name;
    OsVersionRecord v;
    const char16_t* description;
    const char16_t* servicePack;
  };
  // Fills the fields that vary between rows; the flags set separately below keep their defaults
  // here. The build number is the same throughout and shows up only in the "nt4 sp6a" text.
  auto make = [](int platform, int major, int minor, int type, int suite, int arch, int sp, const char16_t* spText) {
    OsVersionRecord v;
    v.platform = platform;
    v.major = major;
    v.minor = minor;
    v.productType = type;
    v.suiteMask = suite;
    v.architecture = arch;
    v.servicePackMajor = sp;
    v.servicePackText = spText;
    v.build = 1381;
    return v;
  };
  // The hotfix flag turns service pack 6 into 6a, and that line then stands in the description in
  // place of the product name.
  OsVersionRecord nt4 = make(2, 4, 0, 1, 0, 0, 6, u"service pack 6");
  nt4.hotfixQ246009 = true;
  // With extended off, the productOptionsKey flag decides the outcome: without it the product name
  // alone is written, and with it both texts stay as they were.
  OsVersionRecord failed = make(2, 5, 1, 1, 0, 0, 0, u"");
  failed.extended = false;
  OsVersionRecord failedKept = failed;
  failedKept.productOptionsKey = true;
  OsVersionRecord r2 = make(2, 5, 2, 3, 0, 0, 2, u"");
  r2.serverR2 = true;
  // Several fields choose a text together. Version 5.2 with architecture 9 is Server 2003 x64 for
  // product type 3 but XP x64 for type 1, and under 6.2 the suite bit 0x200 changes "Professional"
  // to "Home Edition". The service pack text is made from the number, so 0 still gives "Service
  // Pack 0".
  const Row rows[] = {
      {"7 pro", make(2, 6, 1, 1, 0, 0, 1, u"Service Pack 1"), u"Microsoft Windows 7 Professional", u"Service Pack 1"},
      {"6.2 pro", make(2, 6, 2, 1, 0, 0, 0, u""), u"Professional", u"Service Pack 0"},
      {"6.2 home", make(2, 6, 2, 1, 0x200, 0, 0, u""), u"Home Edition", u"Service Pack 0"},
      {"2003 ent x64", make(2, 5, 2, 3, 0x2, 9, 0, u""), u"Microsoft Windows Server 2003, Enterprise x64 Edition ",
       u"Service Pack 0"},
      {"2003 r2", r2, u"Microsoft Windows Server 2003 \"R2\" Standard Edition ", u"Service Pack 2"},
      {"xp x64", make(2, 5, 2, 1, 0, 9, 1, u""), u"Microsoft Windows XP Professional x64 Edition ", u"Service Pack 1"},
      {"2003 itanium", make(2, 5, 2, 3, 0, 6, 0, u""), u"Microsoft Windows Server 2003, ", u"Service Pack 0"},
      {"vista", make(2, 6, 0, 1, 0, 0, 0, u""), u"Windows Vista Professional", u"Service Pack 0"},
      {"longhorn", make(2, 6, 0, 3, 0x80, 0, 0, u""), u"Windows Server \"Longhorn\" Server 4.0 ", u"Service Pack 0"},
      {"2000 dc", make(2, 5, 0, 2, 0x80, 0, 4, u""), u"Microsoft Windows 2000 Datacenter Server ", u"Service Pack 4"},
      {"nt4 ws", make(2, 4, 0, 1, 0, 0, 5, u""), u"Microsoft Windows NT Workstation 4.0", u"Service Pack 5"},
      {"nt4 sp6a", nt4, u"Service Pack 6a (Build 1381)\n", u"Service Pack 6"},
      {"95 osr2", make(1, 4, 0, 1, 0, 0, 0, u" C"), u"Microsoft Windows 95 OSR2 ", u"before"},
      {"98 se", make(1, 4, 10, 1, 0, 0, 0, u" A"), u"Microsoft Windows 98 SE ", u"before"},
      {"me", make(1, 4, 90, 1, 0, 0, 0, u""), u"Microsoft Windows Millennium Edition\n", u"before"},
      {"win32s", make(0, 3, 1, 1, 0, 0, 0, u""), u"Microsoft Win32s\n", u"before"},
      {"10", make(2, 10, 0, 1, 0, 0, 0, u""), u"Microsoft Windows 10 Professional", u"Service Pack 0"},
      {"xp failed", failed, u"Microsoft Windows XP ", u"before"},
      {"xp failed, key opens", failedKept, u"before", u"before"},
  };
  for (const Row& row : rows) {
    // Both outputs start with a marker, because platforms 0 and 1 must leave the service pack text
    // alone.
    CString description = u"before", servicePack = u"before";
    DescribeOs(row.v, &description, &servicePack);
    EXPECT_EQ(description, CString(row.description)) << row.name;
    EXPECT_EQ(servicePack, CString(row.servicePack)) << row.name;
  }
}

}  // namespace
