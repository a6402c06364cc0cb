/*
 * Answers questions about the machine's network from the kernel, the resolver and /proc, unless a
 * caller has installed another provider. GetNetworkInfo chooses between the installed provider and
 * the live one at each call. The live one keeps no state, so every answer is read afresh. IPv4
 * addresses stay in network byte order throughout, so one method's result can be passed to another
 * unconverted.
 */
#include "platform/win/NetworkInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/win/Files.h"

namespace {

class LiveNetworkInfo : public INetworkInfo {
 public:
  std::vector<NetworkAdapter> Adapters() override {
    // getifaddrs lists an adapter once per address, so entries sharing a name are merged: one
    // AF_PACKET and two AF_INET entries for eth0 become one adapter with two IPv4 addresses.
    std::map<std::string, NetworkAdapter> byName;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_name) continue;
      NetworkAdapter& adapter = byName[a->ifa_name];
      adapter.name = a->ifa_name;
      adapter.index = if_nametoindex(a->ifa_name);
      adapter.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
      if (!a->ifa_addr) continue;
      if (a->ifa_addr->sa_family == AF_PACKET) {
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        // The reported length may exceed the bytes sll_addr holds, so longer addresses are cut.
        std::size_t n = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
        adapter.hardware.assign(ll->sll_addr, ll->sll_addr + n);
      } else if (a->ifa_addr->sa_family == AF_INET) {
        adapter.ipv4.push_back(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
      }
    }
    freeifaddrs(list);
    std::vector<NetworkAdapter> out;
    for (auto& [name, adapter] : byName) out.push_back(adapter);
    std::sort(out.begin(), out.end(), [](const NetworkAdapter& x, const NetworkAdapter& y) { return x.index < y.index; });
    return out;
  }

  bool HostName(std::string* out) override {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return false;
    *out = name;
    return true;
  }

  bool ResolveIpv4(const std::string& host, std::uint32_t* out) override {
    addrinfo hints{};
    // Asking for IPv4 only is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    *out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
  }

  bool NeighbourHardware(std::uint32_t ipv4, std::vector<std::uint8_t>* out) override {
    // /proc/net/arp: "IP address  HW type  Flags  HW address  Mask  Device", one header line.
    std::string table;
    if (!ReadNativeFile("/proc/net/arp", table)) return false;
    std::istringstream arp(table);
    std::string line;
    std::getline(arp, line);
    while (std::getline(arp, line)) {
      std::istringstream fields(line);
      std::string ip, type, flags, hw;
      if (!(fields >> ip >> type >> flags >> hw)) continue;
      in_addr a{};
      if (inet_pton(AF_INET, ip.c_str(), &a) != 1 || a.s_addr != ipv4) continue;
      unsigned b[6];
      if (std::sscanf(hw.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) return false;
      out->assign(b, b + 6);
      // An all-zero address marks an entry without a resolved neighbour, so it counts as none,
      // though out is already overwritten.
      return std::any_of(out->begin(), out->end(), [](std::uint8_t v) { return v != 0; });
    }
    return false;
  }
};

// Not owned: an installed provider must outlive its use here.
INetworkInfo* g_provider = nullptr;

}  // namespace

INetworkInfo& GetNetworkInfo() {
  static LiveNetworkInfo live;
  return g_provider ? *g_provider : live;
}

void SetNetworkInfo(INetworkInfo* provider) { g_provider = provider; }
