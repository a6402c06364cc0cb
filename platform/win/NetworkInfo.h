// The machine's network facts the program reads: adapters with their hardware and IPv4
// addresses, the host name, host-name resolution and the neighbour (ARP) table. Behind one
// replaceable provider so tests can describe any machine; the live one asks the kernel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetworkAdapter {
  std::string name;
  unsigned index = 0;                   // the kernel's interface index
  bool loopback = false;
  std::vector<std::uint8_t> hardware;   // the link-layer address (empty when the adapter has none)
  std::vector<std::uint32_t> ipv4;      // its IPv4 addresses, network byte order
};

class INetworkInfo {
 public:
  virtual ~INetworkInfo() = default;
  // Every adapter, in index order.
  virtual std::vector<NetworkAdapter> Adapters() = 0;
  // The host name; false when it cannot be read (out unchanged).
  virtual bool HostName(std::string* out) = 0;
  // The first IPv4 address of a host name (network byte order); false when there is none.
  virtual bool ResolveIpv4(const std::string& host, std::uint32_t* out) = 0;
  // The hardware address the neighbour table holds for an IPv4 address; false when none.
  virtual bool NeighbourHardware(std::uint32_t ipv4, std::vector<std::uint8_t>* out) = 0;
};

// The provider in force: the live one unless a test set another (null restores the live one).
INetworkInfo& GetNetworkInfo();
void SetNetworkInfo(INetworkInfo* provider);
