// The sample users of the logon service: passwords, groups, permissions and the
// remembered ("northsea") credentials the service hands back.
#pragma once

#include <string>
#include <vector>

namespace Quillon {
namespace Services {

struct SampleUser {
  std::string user;
  std::string password;
  std::string userid;  // the id the service answers (blank-padded for some users)
  std::string group;
  std::vector<std::string> permissions;
  bool disabled = false;
  std::string northseaUser;  // empty: no remembered credentials
  std::string northseaPassword;
};

const std::vector<SampleUser>& SampleUsers();
// Exact name match; null when unknown.
const SampleUser* FindSampleUser(const std::string& user);

}  // namespace Services
}  // namespace Quillon
