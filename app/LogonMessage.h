// What a command tells the user when the logon did not succeed: the logon URL,
// what came back (the service's refusal, the HTTP status, the connection error)
// and what to do next.
#pragma once

#include <string>

namespace Quillon {
namespace ORB {
namespace VERDAN {
class ZEVUVLogon;
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon

namespace verdan_app {

// Lines for standard error, each prefixed "verdan COMMAND: " where it names the
// failure; `result` is what ZEVUVLogon::Logon returned, `home` the home folder
// (ends in '/').
std::string LogonFailureMessage(const std::string& command, const Quillon::ORB::VERDAN::ZEVUVLogon& logon, long result,
                                const std::string& user, const std::string& home);

}  // namespace verdan_app
