// One company suggestion of the search box (the record itself lives with the
// company-id holder, which takes a chosen suggestion), shared between the search
// operation's list and the box.
#pragma once

#include <json/json.h>

#include <memory>

#include "navigation/GrobalCompanyID.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

using CompanyItemPtr = std::shared_ptr<CompanyItem>;

// A suggestion from one element of the reply's "response" array: "fullname" (text),
// "company_id" (integer, or a text holding one) and "is_roadshow" (a text; "0"
// means no roadshow). Null when a member is missing, null or of another type.
CompanyItemPtr MakeCompanyItem(const Json::Value& element);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
