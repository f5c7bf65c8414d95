/*
 * Holds the process-wide listed and roadshow company ids, both starting at configured initial
 * values and guarded by one mutex. SetCompanyID chooses which id to set from a query map or from a
 * company item. When a query carries only a symbol, SetListedID asks the company API for the id
 * and sets the listed id later, from the reply.
 */
#include "navigation/GrobalCompanyID.h"

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Returns a pointer into the map, or null when the key is absent, so callers test presence and
// read the value in one step.
const utility::string_t* Find(const GrobalCompanyID::QueryMap& query, const char* key) {
  auto it = query.find(key);
  return it == query.end() ? nullptr : &it->second;
}

}  // namespace

GrobalCompanyID::GrobalCompanyID()
    : roadshowId_(Config::kInitialRoadshowCompanyId), listedId_(Config::kInitialListedCompanyId) {}

GrobalCompanyID& GrobalCompanyID::GetInstance() {
  static GrobalCompanyID instance;
  return instance;
}

utility::string_t GrobalCompanyID::GetListedID() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return listedId_;
}

utility::string_t GrobalCompanyID::GetRoadshowID() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return roadshowId_;
}

// Puts both ids back to the values the constructor starts with.
void GrobalCompanyID::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  roadshowId_ = Config::kInitialRoadshowCompanyId;
  listedId_ = Config::kInitialListedCompanyId;
}

void GrobalCompanyID::SetListed(const utility::string_t& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  listedId_ = id;
}

void GrobalCompanyID::SetRoadshow(const utility::string_t& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  roadshowId_ = id;
}

// A "cid" key decides everything when present; "symbol" is read only without "cid", and a map with
// neither changes nothing.
void GrobalCompanyID::SetCompanyID(const QueryMap& query) {
  if (const utility::string_t* cid = Find(query, "cid")) {
    // "nan" in any letter case is logged and ignored, leaving both ids as they were.
    if (Text::EqualsNoCase(*cid, "nan")) {
      TavChartLog::LogWarning("[GrobalCompanyID::SetCompanyID] id = %s error", cid->c_str());
      return;
    }
    if (const utility::string_t* rawName = Find(query, "name")) {
      utility::string_t name;
      // The name is URL-decoded once; when decoding fails, the raw text is used.
      if (!UrlDecodeOnce(*rawName, name)) name = *rawName;
      // The search starts at index 1, so a leading '[' does not count: "ABC[x]" sets the roadshow
      // id, while "[x]" sets the listed id.
      if (name.find('[', 1) != utility::string_t::npos) {
        SetRoadshow(*cid);
        TavChartLog::LogNormal("[GrobalCompanyID::SetCompanyID] set roadshow company id = %s. name is %s", cid->c_str(),
                               name.c_str());
      } else {
        SetListed(*cid);
        TavChartLog::LogNormal("[GrobalCompanyID::SetCompanyID] set listed company id = %s. name is %s", cid->c_str(),
                               name.c_str());
      }
    } else {
      // Without a name, the cid is taken as a listed company id.
      SetListed(*cid);
      TavChartLog::LogNormal("[GrobalCompanyID::SetCompanyID] set listed company id = %s. name is empty", cid->c_str());
    }
    return;
  }
  // Returns at once; the listed id changes only when the reply arrives.
  if (const utility::string_t* symbol = Find(query, "symbol")) SetListedID(*symbol);
}

void GrobalCompanyID::SetCompanyID(const CompanyItem& company) {
  utility::string_t id = std::to_string(company.companyId);
  if (company.roadshow) {
    SetRoadshow(id);
    TavChartLog::LogNormal("[GrobalCompanyID::SetCompanyID] set roadshow company id = %s. company name %s", id.c_str(),
                           company.fullName.c_str());
  } else {
    SetListed(id);
    TavChartLog::LogNormal("[GrobalCompanyID::SetCompanyID] set listed company id = %s. company name %s", id.c_str(),
                           company.fullName.c_str());
  }
}

void GrobalCompanyID::SetListedID(const utility::string_t& code, std::function<void()> done) {
  Net::Request r;
  r.tag = "[SetListedID::SetListedIDTask]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = Config::kCompanyQueryPath;
  r.method = Net::Method::Get;
  // The code is one value of the search: escaped, it cannot add parameters.
  r.queryText = Text::Format(Config::kCompanyQueryListed, UrlEncodeComponent(code).c_str());
  // Only response.companys[0].company_id is used; any other reply shape, a null or non-convertible
  // id, or an empty text leaves the listed id unchanged. A numeric id is accepted because it
  // converts to a string.
  r.onJson = [this](const Json::Value& reply) {
    if (!reply.isObject() || !reply["response"].isObject()) return;
    const Json::Value& companys = reply["response"]["companys"];
    if (!companys.isArray() || companys.empty() || !companys[0].isObject()) return;
    const Json::Value& id = companys[0]["company_id"];
    if (id.isNull() || !id.isConvertibleTo(Json::stringValue)) return;
    utility::string_t text = CONVERT_WIDE(id.asString());
    if (!text.empty()) SetListed(text);
  };
  // done runs from the outcome callback, which ignores the outcome, so it gives no sign of whether
  // the id was set.
  Net::SendAsync(r, [done](const Net::Outcome&) {
    if (done) done();
  });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
