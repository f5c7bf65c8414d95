/*
 * Holds the fixed list of sample logon users and looks one up by exact name.
 */
#include "services/endpoints/LogonUsers.h"

namespace Quillon {
namespace Services {

const std::vector<SampleUser>& SampleUsers() {
  // Built once on first call, so the pointers FindSampleUser returns stay valid for the life of
  // the program. Padded ids and blank permissions are kept as written.
  static const std::vector<SampleUser> users = {
      {"analyst01",
       "verdan",
       "U10001",
       "research",
       {"report", "analysis", "navigation"},
       false,
       "ns_analyst01",
       "ns-Verdan-2024"},
      {"analyst02", "北海#2024", " U10002 ", "research", {" report ", "", "   ", "analysis"}, false, "", ""},
      {"admin", "admin-verdan", "U00001", "default", {"report", "analysis", "navigation", "admin"}, false, "", ""},
      {"trial01", "trial", "T20001", "trial", {"report"}, false, "", ""},
      {"disabled01", "verdan", "U19999", "research", {}, true, "", ""},
  };
  return users;
}

// Linear scan in list order; the first exact match wins.
const SampleUser* FindSampleUser(const std::string& user) {
  for (const auto& u : SampleUsers())
    if (u.user == user) return &u;
  return nullptr;
}

}  // namespace Services
}  // namespace Quillon
