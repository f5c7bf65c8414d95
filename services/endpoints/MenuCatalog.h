// The sample frame menus of the edition services: one tree per menu group, the
// workspace files its kind-1 items name, and their content (a function of the seed
// and of the file's revision, SampleData::FileRevision).
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "services/SampleData.h"

namespace Quillon {
namespace Services {

struct MenuNode {
  std::string name;
  int type = 0;
  // Kind 1: file key below "/sx-api/files/workspace/"; kind 2: page path below the
  // web host; kinds 3 and 4: workspace (module type) name.
  std::string target;
  std::vector<MenuNode> children;
};

constexpr const char* kWorkspaceFilePrefix = "/sx-api/files/workspace/";

// The menu of a group ("trial" gets the short menu, every other group the full one).
const std::vector<MenuNode>& MenuForGroup(const std::string& group);
// Every workspace file key of every menu.
std::vector<std::string> AllWorkspaceFileKeys();
bool IsWorkspaceFileKey(const std::string& key);
// Content of a workspace file at its current revision, and its md5.
std::string WorkspaceFileContent(const SampleData& data, const std::string& key);
// The menu document: {"domain", "group", "menu"}; file URLs and page URLs are built
// on "http://<host>" where host is the address the request came to.
Json::Value MenuDocument(const SampleData& data, const std::string& group, const std::string& host);

}  // namespace Services
}  // namespace Quillon
