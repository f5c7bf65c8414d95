// The plan service of the report editor: named plans (securities and indicators
// with their parameter values) per user, kept in an SQLite database shared by
// every sample service instance of the process.
//
//   POST /ehr-interface/sxAPI/listPlan   {"userid"}               -> {"code":0,"result":[{"planName","updateTime"}]}
//   POST /ehr-interface/sxAPI/selectOne  {"userid","planName"}    -> {"code":0,"result":{"name","plan":"<JSON text>"}}
//   POST /ehr-interface/sxAPI/savePlan   {"userid","name","plan"} -> {"code":0}  (a plan of that name is replaced)
//   POST /ehr-interface/sxAPI/deletePlan {"userid","planName"}    -> {"code":0}
// Failures answer {"code": n, "message": text}: 1 no such plan, 2 bad request,
// 3 store failure.
#include <mutex>

#include "services/Router.h"
#include "host/JsonText.h"
#include "services/SqliteStore.h"

namespace Quillon {
namespace Services {

namespace {

// Process-wide store for the report_plans table, unique on (userid, name). savePlan's upsert names
// that same key as its conflict target.
SqliteStore& ThePlanDb() {
  // lives until exit: services may answer during static teardown
  static SqliteStore* s = new SqliteStore(
      "CREATE TABLE report_plans (seq INTEGER PRIMARY KEY AUTOINCREMENT, userid TEXT NOT NULL, "
      "name TEXT NOT NULL, updated TEXT NOT NULL, plan TEXT NOT NULL, UNIQUE(userid, name))");
  return *s;
}

// A missing or non-string member reads as empty, and every handler rejects an empty value with
// code 2.
std::string TextMember(const Json::Value& body, const char* key) {
  const Json::Value& v = body[key];
  return v.isString() ? v.asString() : std::string();
}

// Returns void, so handlers can end with return Fail(...) in a single step.
void Fail(ServiceReply& rp, int code, const std::string& message) {
  rp.json["code"] = code;
  rp.json["message"] = message;
}

// Runs fn with the open database, or answers a store failure.
template <class Fn>
void WithDb(ServiceReply& rp, Fn fn) {
  // The mutex stays locked for the whole of fn. Each statement fn builds is finalised under it, so
  // sqlite3_errmsg and sqlite3_changes inside fn only see that handler's statement.
  SqliteStore& s = ThePlanDb();
  std::lock_guard<std::mutex> lock(s.mutex);
  // If the store failed to open, the reply is code 3 with its recorded error, and fn never runs.
  if (!s.db || !s.error.empty()) return Fail(rp, 3, "store failure: " + s.error);
  fn(s.db);
}

}  // namespace

}  // namespace Services
}  // namespace Quillon

using Quillon::Services::Endpoint;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

VERDAN_SERVICE_ENDPOINT(PlanListEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/sxAPI/listPlan";
  e.requiredFields = {"userid"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    using namespace Quillon::Services;
    const std::string userid = TextMember(rq.json, "userid");
    if (userid.empty()) return Fail(rp, 2, "bad request: userid is needed");
    WithDb(rp, [&](sqlite3* db) {
      // seq order is creation order. Replacing a plan keeps its row, and so keeps its place in the
      // list.
      SqliteStatement st(db, "SELECT name, updated FROM report_plans WHERE userid = ?1 ORDER BY seq");
      if (!st.ok()) return Fail(rp, 3, sqlite3_errmsg(db));
      st.Bind(1, userid);
      Json::Value result(Json::arrayValue);
      // A user with no plans gets code 0 and an empty result array.
      while (st.Step() == SQLITE_ROW) {
        Json::Value plan(Json::objectValue);
        plan["planName"] = st.Column(0);
        plan["updateTime"] = st.Column(1);
        result.append(plan);
      }
      rp.json["code"] = 0;
      rp.json["result"] = result;
    });
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(PlanSelectOneEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/sxAPI/selectOne";
  e.requiredFields = {"userid", "planName"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    using namespace Quillon::Services;
    const std::string userid = TextMember(rq.json, "userid");
    const std::string name = TextMember(rq.json, "planName");
    if (userid.empty() || name.empty()) return Fail(rp, 2, "bad request: userid and planName are needed");
    WithDb(rp, [&](sqlite3* db) {
      SqliteStatement st(db, "SELECT plan FROM report_plans WHERE userid = ?1 AND name = ?2");
      if (!st.ok()) return Fail(rp, 3, sqlite3_errmsg(db));
      st.Bind(1, userid);
      st.Bind(2, name);
      // When no row is found, the reply is code 1, with the same not-found text that deletePlan
      // uses.
      if (st.Step() != SQLITE_ROW) return Fail(rp, 1, "方案不存在");
      rp.json["code"] = 0;
      rp.json["result"]["name"] = name;
      // The plan goes back as the stored JSON text, not as an object, so the caller has to parse
      // it.
      rp.json["result"]["plan"] = st.Column(0);
    });
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(PlanSaveEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/sxAPI/savePlan";
  e.requiredFields = {"userid", "name", "plan"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    using namespace Quillon::Services;
    const std::string userid = TextMember(rq.json, "userid");
    const std::string name = TextMember(rq.json, "name");
    const Json::Value& plan = rq.json["plan"];
    // Only the shape is checked: plan must be an object whose scode and index are arrays. Any
    // other members are stored as sent.
    if (userid.empty() || name.empty() || !plan.isObject() || !plan["scode"].isArray() || !plan["index"].isArray())
      return Fail(rp, 2, "bad request: userid, name and a plan with scode and index arrays are needed");
    // The plan is serialised before WithDb takes the lock, so this work stays outside the mutex.
    const std::string planText = Quillon::JsonText::Compact(plan);
    WithDb(rp, [&](sqlite3* db) {
      // Upsert: an existing (userid, name) row keeps its seq and gets the new time and text. For
      // example, saving A, then B, then A again lists A before B, with A's updateTime taken from
      // the last save.
      SqliteStatement st(db,
                         "INSERT INTO report_plans (userid, name, updated, plan) VALUES (?1, ?2, ?3, ?4) "
                         "ON CONFLICT(userid, name) DO UPDATE SET updated = ?3, plan = ?4");
      if (!st.ok()) return Fail(rp, 3, sqlite3_errmsg(db));
      st.Bind(1, userid);
      st.Bind(2, name);
      // Timestamp with second precision, which listPlan returns as updateTime.
      st.Bind(3, LocalTimeText("%Y-%m-%d %H:%M:%S"));
      st.Bind(4, planText);
      if (st.Step() != SQLITE_DONE) return Fail(rp, 3, sqlite3_errmsg(db));
      rp.json["code"] = 0;
    });
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(PlanDeleteEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/sxAPI/deletePlan";
  e.requiredFields = {"userid", "planName"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    using namespace Quillon::Services;
    const std::string userid = TextMember(rq.json, "userid");
    const std::string name = TextMember(rq.json, "planName");
    if (userid.empty() || name.empty()) return Fail(rp, 2, "bad request: userid and planName are needed");
    WithDb(rp, [&](sqlite3* db) {
      SqliteStatement st(db, "DELETE FROM report_plans WHERE userid = ?1 AND name = ?2");
      if (!st.ok()) return Fail(rp, 3, sqlite3_errmsg(db));
      st.Bind(1, userid);
      st.Bind(2, name);
      if (st.Step() != SQLITE_DONE) return Fail(rp, 3, sqlite3_errmsg(db));
      // Deleting a missing plan also ends with SQLITE_DONE, so zero changed rows is what produces
      // code 1.
      if (sqlite3_changes(db) == 0) return Fail(rp, 1, "方案不存在");
      rp.json["code"] = 0;
    });
  };
  return e;
}
