/*
 * Fills the host's global local-address tables from getifaddrs. It takes up to 8 IPv4 addresses,
 * non-loopback interfaces before loopback ones, each with the 6-byte hardware address of its
 * interface where one is found. It returns the number of slots filled.
 */
#include "host/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/SysKit.h"

namespace Quillon {
namespace Host {

int LoadLocalAddresses() {
  // Both tables are zeroed first, so a failed getifaddrs leaves them empty and returns 0.
  memset(__local_ipaddress__, 0, sizeof __local_ipaddress__);
  memset(__local_netaddress__, 0, sizeof __local_netaddress__);
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  std::map<std::string, std::vector<unsigned char>> hardware;
  struct Entry {
    std::string name, ip;
    bool loopback;
  };
  std::vector<Entry> entries;
  for (struct ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || !i->ifa_name) continue;
    if (i->ifa_addr->sa_family == AF_PACKET) {
      auto* ll = reinterpret_cast<struct sockaddr_ll*>(i->ifa_addr);
      // Hardware addresses are kept by interface name, so an IPv4 entry seen later with the same
      // name can pick up its hardware address.
      if (ll->sll_halen == 6) hardware[i->ifa_name].assign(ll->sll_addr, ll->sll_addr + 6);
    } else if (i->ifa_addr->sa_family == AF_INET) {
      char text[INET_ADDRSTRLEN] = {};
      auto* in = reinterpret_cast<struct sockaddr_in*>(i->ifa_addr);
      if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
      entries.push_back({i->ifa_name, text, (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
  }
  freeifaddrs(list);
  int n = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& e : entries) {
      if (e.loopback != (pass == 1) || n >= 8) continue;
      // Copying at most size-1 bytes keeps the last byte from the memset at zero, so the text is
      // always terminated.
      strncpy(__local_ipaddress__[n], e.ip.c_str(), sizeof __local_ipaddress__[n] - 1);
      auto hw = hardware.find(e.name);
      if (hw != hardware.end()) memcpy(__local_netaddress__[n], hw->second.data(), 6);
      ++n;
    }
  }
  return n;
}

}  // namespace Host
}  // namespace Quillon
