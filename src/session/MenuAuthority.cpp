/*
 * Holds the menu rights that the server returns for a user, as groups of pages, each page carrying
 * named operations with integer values. DownLoad sends a GET request and hands the JSON reply to
 * Parse, which adds groups to both maps and pages to their group. FindMenuGroup and CanViewPage
 * are the lookups the menu uses. DownloadMenuAuthority runs the download inside
 * RunAuthorityDownload, which turns an exception into the result 0.
 */
#include "session/MenuAuthority.h"

#include <exception>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "module/Config.h"
#include "net/NetRequest.h"
#include "session/Authority.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
// The page whose view right turns on the menu attribute set.
constexpr int32_t kAttrSetGroupId = 10;
constexpr int32_t kAttrSetPageId = 10001;
}  // namespace

// An operation stored with the value 0 grants nothing, just like a missing one.
bool MenuAuthority::Grants(const utility::string_t& operation) const {
  auto it = operations_.find(operation);
  return it != operations_.end() && it->second != 0;
}

bool MenuAuthority::AddPage(const std::shared_ptr<MenuAuthority>& page) {
  // A linear scan. A page with the same name but a different id still counts as new and is
  // appended.
  for (const auto& p : pages_)
    if (p->GetId() == page->GetId() && p->GetName() == page->GetName()) return false;
  pages_.push_back(page);
  return true;
}

std::shared_ptr<MenuAuthority> MenuAuthority::FindPage(const utility::string_t& name) const {
  // Returns the first page of that name, in the order the pages were added.
  for (const auto& p : pages_)
    if (p->GetName() == name) return p;
  return nullptr;
}

MenuAuthorityManage& MenuAuthorityManage::GetInstance() {
  // One registry for the whole module, built on its first call.
  static MenuAuthorityManage registry;
  return registry;
}

int MenuAuthorityManage::DownLoad(const utility::string_t& userId) {
  Net::Request r;
  r.replySize = Net::ReplySize::Small;  // a rights list: a few KB
  r.tag = "[MenuAuthorityManage::DownLoad]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = Config::kGetLimitPath;
  r.method = Net::Method::Get;
  r.query.emplace_back("userid", userId);
  // The registry changes only when the request layer calls onJson with a reply.
  r.onJson = [this](const Json::Value& root) { Parse(root); };
  Net::SendAndWait(r);
  // Returns 1 whatever the reply was, so a 1 means the request has run, not that any rights
  // arrived.
  return 1;
}

void MenuAuthorityManage::Parse(const Json::Value& root) {
  if (!root.isObject() || !root.isMember("data") || !root["data"].isArray()) return;
  for (const Json::Value& block : root["data"]) {
    if (!block.isObject() || !block.isMember("authority") || !block["authority"].isArray()) continue;
    for (const Json::Value& entry : block["authority"]) {
      if (!entry.isObject()) continue;
      // A pid or pageid that is missing or not an integer becomes 0.
      int32_t pid = entry["pid"].isInt() ? entry["pid"].asInt() : 0;
      int32_t pageId = entry["pageid"].isInt() ? entry["pageid"].asInt() : 0;
      utility::string_t groupName = entry["pname"].isString() ? entry["pname"].asString() : utility::string_t();
      utility::string_t pageName = entry["name"].isString() ? entry["name"].asString() : utility::string_t();
      // An entry with no group name or no page name is dropped.
      if (groupName.empty() || pageName.empty()) continue;

      std::shared_ptr<MenuAuthority> group = FindGroup(groupName);
      if (!group) {
        group = std::make_shared<MenuAuthority>(groupName, pid);
        // byName_ is assigned, but emplace leaves byId_ unchanged when the pid is already taken.
        // Two group names that share one pid therefore resolve by id to the group registered
        // first.
        byName_[groupName] = group;
        byId_.emplace(pid, group);
      }
      auto page = std::make_shared<MenuAuthority>(pageName, pageId);
      const Json::Value& operation = entry["operation"];
      if (operation.isObject() && operation["watch"].isArray()) {
        for (const Json::Value& op : operation["watch"]) {
          if (!op.isObject() || !op["name"].isString() || op["name"].asString().empty()) continue;
          // An operation value that is not an integer is stored as 0, which grants nothing.
          page->SetOperation(op["name"].asString(), op["value"].isInt() ? op["value"].asInt() : 0);
        }
      }
      // On a repeated download each page already held with the same id and name is rejected. The
      // page keeps the operations it was first given.
      group->AddPage(page);
    }
  }
  // Runs once after all blocks, using the id map. The variable is only ever set to "1" here and
  // never cleared.
  std::shared_ptr<MenuAuthority> group = FindGroup(kAttrSetGroupId);
  if (group) {
    for (const auto& page : group->GetPages()) {
      if (page->GetId() == kAttrSetPageId && page->Grants(kMenuOperationView)) {
        g_ORBEnvirormentVariables.AddVariables(Config::kEnvMenuAttrSet, "1");
        break;
      }
    }
  }
}

std::shared_ptr<MenuAuthority> MenuAuthorityManage::FindGroup(const utility::string_t& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<MenuAuthority> MenuAuthorityManage::FindGroup(int32_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

std::shared_ptr<MenuAuthority> FindMenuGroup(const utility::string_t& groupName) {
  if (groupName.empty()) return nullptr;
  return MenuAuthorityManage::GetInstance().FindGroup(groupName);
}

int CanViewPage(const std::shared_ptr<MenuAuthority>& group, const utility::string_t& pageName) {
  if (!group || pageName.empty()) return 0;
  for (const auto& page : group->GetPages())
    if (page->GetName() == pageName && page->Grants(kMenuOperationView)) return 1;
  return 0;
}

int DownloadMenuAuthority(const utility::string_t& userId) {
  // The lambda captures by reference, which holds because DownLoad waits for the exchange before
  // it returns.
  return RunAuthorityDownload("[MenuAuthorityManage::DownLoad]",
                              [&] { return MenuAuthorityManage::GetInstance().DownLoad(userId); });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
