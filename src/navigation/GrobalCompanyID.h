// The two company ids the edition's web pages are opened for: the current listed
// company ("@@CID") and the current roadshow company ("@@RSID").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// One company suggestion of the search box.
struct CompanyItem {
  utility::string_t fullName;
  int32_t companyId = 0;
  bool roadshow = false;  // "is_roadshow" was a text other than "0"
};

class GrobalCompanyID {
 public:
  using QueryMap = std::map<utility::string_t, utility::string_t>;

  static GrobalCompanyID& GetInstance();

  // From a web page's query: "cid" (with an optional URL-encoded "name" telling a
  // roadshow company by a "[" after its first character), else "symbol" (looked
  // up with SetListedID). A "cid" of "nan" in any case is rejected.
  void SetCompanyID(const QueryMap& query);
  // From a company suggestion of the search box.
  void SetCompanyID(const CompanyItem& company);
  // Looks the listed company of a security code up and makes it the listed id
  // when the service knows one. Returns at once; `done` (optional) runs on a
  // worker when the lookup has ended.
  void SetListedID(const utility::string_t& code, std::function<void()> done = {});

  utility::string_t GetListedID() const;
  utility::string_t GetRoadshowID() const;
  // Back to the initial ids (a new session).
  void Reset();

 private:
  GrobalCompanyID();
  void SetListed(const utility::string_t& id);
  void SetRoadshow(const utility::string_t& id);

  mutable std::mutex mutex_;  // guards both ids (set by look-ups on workers)
  utility::string_t roadshowId_;
  utility::string_t listedId_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
