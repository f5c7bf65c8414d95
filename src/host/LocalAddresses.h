// The host's list of local network addresses (__local_ipaddress__ and
// __local_netaddress__ of SysKit.h).
#pragma once

namespace Quillon {
namespace Host {

// Fills the two SysKit lists from the machine's interfaces: up to 8 IPv4
// addresses in interface order (loopback last), each with the hardware address of
// its interface (zeros when it has none). Unused entries are cleared. Returns the
// number of addresses found.
int LoadLocalAddresses();

}  // namespace Host
}  // namespace Quillon
