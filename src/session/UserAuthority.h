// Rights per menu entry: which markers the server grants or withholds for each
// entry of the user's menu. The left frame asks IsMenuEntryAllowed before it opens
// a workspace entry and shows GetUnrestrictUrl instead when it is refused.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <set>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Marker that refuses a menu entry.
constexpr const char* kUserAuthorityDenied = "无权限";

class UserAuthority {
 public:
  explicit UserAuthority(const utility::string_t& name) : name_(name) {}
  virtual ~UserAuthority() = default;

  const utility::string_t& GetName() const { return name_; }
  const std::set<utility::string_t>& GetValues() const { return values_; }
  void AddValue(const utility::string_t& value) { values_.insert(value); }
  bool HasValue(const utility::string_t& value) const { return values_.count(value) != 0; }

 private:
  utility::string_t name_;
  std::set<utility::string_t> values_;
};

// The user rights registry: menu entry name -> rights. Written only by DownLoad
// (a later entry of the same name replaces the earlier one), read afterwards on the
// UI thread; never cleared.
class UserAuthorityManage {
 public:
  // The module-wide registry, built on first use.
  static UserAuthorityManage& GetInstance();

  // POST "sx-api/API/sxGetAuthority" {"user", "session"} on the API base and waits
  // for the chain; 1 when the chain has run.
  int DownLoad(const utility::string_t& user, const utility::string_t& session);
  // Adds the entries of a reply ("menu" array) to the registry.
  void Parse(const Json::Value& root);

  std::shared_ptr<UserAuthority> Find(const utility::string_t& name) const;
  const std::map<utility::string_t, std::shared_ptr<UserAuthority>>& GetItems() const { return items_; }

 private:
  std::map<utility::string_t, std::shared_ptr<UserAuthority>> items_;
};

// 1 when the registry has no entry of that name or the entry does not hold "无权限".
int IsMenuEntryAllowed(const utility::string_t& menuName);
// "http://<web domain>/unrestrict/index.html": the page shown for a refused entry.
utility::string_t GetUnrestrictUrl();

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
