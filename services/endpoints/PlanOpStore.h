// The users' own indicator sets saved through "/sx-api/API/sxPlanOp", kept in an
// SQLite database shared by every sample service instance of the process.
#pragma once

#include <json/json.h>

#include <string>

namespace Quillon {
namespace Services {

// Result of a save: 0 saved, 1 a set of that name exists and optype is not 1,
// -1 store failure (message in error).
int PlanOpSave(const std::string& userid, int optype, const std::string& name, const std::string& market,
               const Json::Value& index, std::string& error);
// The sets of a user in save order: [{"name", "market", "date", "index"}, ...].
Json::Value PlanOpList(const std::string& userid);
// Removes a user's set; true when one was removed.
bool PlanOpDelete(const std::string& userid, const std::string& name, const std::string& market);

}  // namespace Services
}  // namespace Quillon
