/*
 * Builds a company suggestion from one JSON element, taking the id as a JSON integer or as decimal
 * text that fits in 32 bits.
 */
#include "frame/CompanyItem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

bool ToCompanyId(const Json::Value& v, int32_t& out) {
  if (v.isInt()) {
    out = v.asInt();
    return true;
  }
  // Empty text is refused here, since strtoll would read it as 0 with nothing left over.
  if (!v.isString() || v.asString().empty()) return false;
  const std::string s = v.asString();
  char* end = nullptr;
  errno = 0;
  long long n = strtoll(s.c_str(), &end, 10);
  // Refuses trailing characters such as "12x", overflow, and values outside int32 such as
  // "3000000000".
  if (errno || !end || *end || n < INT32_MIN || n > INT32_MAX) return false;
  out = (int32_t)n;
  return true;
}

}  // namespace

CompanyItemPtr MakeCompanyItem(const Json::Value& element) {
  if (!element.isObject()) return nullptr;
  const Json::Value& name = element["fullname"];
  const Json::Value& roadshow = element["is_roadshow"];
  auto item = std::make_shared<CompanyItem>();
  if (!name.isString() || !roadshow.isString() || !ToCompanyId(element["company_id"], item->companyId)) return nullptr;
  item->fullName = name.asString();
  // Any text but "0", such as "1", marks a roadshow.
  item->roadshow = roadshow.asString() != "0";
  return item;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
