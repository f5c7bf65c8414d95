// The users' competitor groups (the terminal's self-selected blocks):
// [{"byname": name, "list": [{"seccode", "secname"}]}], in the user's order.
// Until a user edits them on the group page they are seeded from the sample market
// (three to five groups of the large caps of the industries their names say); the
// edited groups are kept while the services run.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>

namespace Quillon {
namespace Services {

class SampleData;

Json::Value CompetitorGroupsOf(const SampleData& data, const std::string& user);
// Runs `edit` on the user's groups, under the store's lock so that edits do not
// overwrite each other; keeps the result when `edit` returns true.
void EditCompetitorGroups(const SampleData& data, const std::string& user,
                          const std::function<bool(Json::Value& groups)>& edit);

}  // namespace Services
}  // namespace Quillon
