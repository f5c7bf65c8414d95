// Rights per page group and page: the top menu looks groups up by name and asks
// whether a page may be viewed ("查看").
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// The operation that grants viewing a page.
constexpr const char* kMenuOperationView = "查看";

// A page group or a page (same class). Groups hold their pages in reply order,
// without duplicates (same id and name).
class MenuAuthority {
 public:
  MenuAuthority(const utility::string_t& name, int32_t id) : name_(name), id_(id) {}
  virtual ~MenuAuthority() = default;

  const utility::string_t& GetName() const { return name_; }
  int32_t GetId() const { return id_; }
  const std::map<utility::string_t, int32_t>& GetOperations() const { return operations_; }
  void SetOperation(const utility::string_t& name, int32_t value) { operations_[name] = value; }
  // Non-zero value of the operation; false when it is missing.
  bool Grants(const utility::string_t& operation) const;
  const std::vector<std::shared_ptr<MenuAuthority>>& GetPages() const { return pages_; }
  // Appends the page unless one with the same id and name is there; false then.
  bool AddPage(const std::shared_ptr<MenuAuthority>& page);
  std::shared_ptr<MenuAuthority> FindPage(const utility::string_t& name) const;

 private:
  utility::string_t name_;
  int32_t id_;
  std::map<utility::string_t, int32_t> operations_;
  std::vector<std::shared_ptr<MenuAuthority>> pages_;
};

// The menu rights registry: group nodes by name and by id. Written only by
// DownLoad (groups are found again and gain new pages), never cleared.
class MenuAuthorityManage {
 public:
  static MenuAuthorityManage& GetInstance();

  // GET "/sx-api/API/getLimit_v2?userid=<user>" on the API base and waits; 1 when
  // the chain has run.
  int DownLoad(const utility::string_t& userId);
  // Adds the groups and pages of a reply ("data" array); sets "@@VerdanMenuAttrSet"
  // to "1" when group 10 page 10001 grants viewing.
  void Parse(const Json::Value& root);

  std::shared_ptr<MenuAuthority> FindGroup(const utility::string_t& name) const;
  std::shared_ptr<MenuAuthority> FindGroup(int32_t id) const;
  const std::map<utility::string_t, std::shared_ptr<MenuAuthority>>& GetGroupsByName() const { return byName_; }
  const std::map<int32_t, std::shared_ptr<MenuAuthority>>& GetGroupsById() const { return byId_; }

 private:
  std::map<utility::string_t, std::shared_ptr<MenuAuthority>> byName_;
  std::map<int32_t, std::shared_ptr<MenuAuthority>> byId_;
};

// Group lookup in the module-wide registry; empty for an empty name.
std::shared_ptr<MenuAuthority> FindMenuGroup(const utility::string_t& groupName);
// 1 when the group has a page of exactly that name whose "查看" is non-zero.
int CanViewPage(const std::shared_ptr<MenuAuthority>& group, const utility::string_t& pageName);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
