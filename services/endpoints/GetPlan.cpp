// POST "/sx-api/API/getPlan" {"userid"}: the user's own indicator sets saved
// through "/sx-api/API/sxPlanOp", in save order.
// Reply {"code": 0, "myindex": [{"name", "market", "date", "index"}, ...]};
// code 2 and no "myindex" when the user id is missing or empty.
#include "services/Router.h"
#include "services/endpoints/PlanOpStore.h"

VERDAN_SERVICE_ENDPOINT(GetPlanEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/getPlan";
  e.requiredFields = {"userid"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                 Quillon::Services::ServiceContext&) {
    const Json::Value& userid = rq.json["userid"];
    if (!userid.isString() || userid.asString().empty()) {
      rp.json["code"] = 2;
      rp.json["message"] = "bad request: userid is needed";
      return;
    }
    rp.json["code"] = 0;
    rp.json["myindex"] = Quillon::Services::PlanOpList(userid.asString());
  };
  return e;
}
