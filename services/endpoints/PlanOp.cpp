// POST "/sx-api/API/sxPlanOp": saves a named indicator set of a user
// {"userid", "optype": 1 overwrite / 2 new / 3 delete, "name", "market", "index"}.
// Reply {"code": 0, "message"}; code 1 when a new set's name is taken (or a
// set to delete is missing), 2 for a bad request, 3 when the store fails.
#include <memory>
#include <mutex>

#include "services/Router.h"
#include "host/JsonText.h"
#include "services/SqliteStore.h"
#include "services/endpoints/PlanOpStore.h"

namespace Quillon {
namespace Services {

namespace {

// Process-wide store for the plans table. UNIQUE(userid, name, market) is the key that makes an
// optype 2 save fail when a set of that name exists, and it is also the conflict target of the
// optype 1 upsert.
SqliteStore& TheStore() {
  // lives until exit: services may answer during static teardown
  static SqliteStore* s = new SqliteStore(
      "CREATE TABLE plans (seq INTEGER PRIMARY KEY AUTOINCREMENT, userid TEXT NOT NULL, name TEXT NOT NULL, "
      "market TEXT NOT NULL, date TEXT NOT NULL, indexjson TEXT NOT NULL, UNIQUE(userid, name, market))");
  return *s;
}

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

}  // namespace

int PlanOpSave(const std::string& userid, int optype, const std::string& name, const std::string& market,
               const Json::Value& index, std::string& error) {
  SqliteStore& s = TheStore();
  // The lock is taken before the statement is built. The statement is therefore destroyed while
  // the lock is still held, and sqlite3_errmsg reads this call's error rather than another
  // thread's.
  std::lock_guard<std::mutex> lock(s.mutex);
  // If the store failed to open or set up, its recorded error is passed back. The handler turns -1
  // into code 3.
  if (!s.db || !s.error.empty()) {
    error = s.error;
    return -1;
  }
  // optype 1 is an upsert on the unique key: an existing (userid, name, market) row keeps its seq,
  // and with it its place in PlanOpList's order, while only date and indexjson change. Any other
  // optype is a plain insert, which hits the constraint when the set already exists. For example,
  // saving ("u", "A", "sh") twice with optype 2 returns 0 and then 1.
  const char* sql = optype == 1
                        ? "INSERT INTO plans (userid, name, market, date, indexjson) VALUES (?1, ?2, ?3, ?4, ?5) "
                          "ON CONFLICT(userid, name, market) DO UPDATE SET date = ?4, indexjson = ?5"
                        : "INSERT INTO plans (userid, name, market, date, indexjson) VALUES (?1, ?2, ?3, ?4, ?5)";
  SqliteStatement st(s.db, sql);
  if (!st.ok()) {
    error = sqlite3_errmsg(s.db);
    return -1;
  }
  st.Bind(1, userid);
  st.Bind(2, name);
  st.Bind(3, market);
  // The date has day precision, so two saves of one set on the same day leave the same date.
  st.Bind(4, LocalTimeText("%Y-%m-%d"));
  // The index is stored as compact JSON text, and PlanOpList parses it back.
  st.Bind(5, Compact(index));
  int rc = st.Step();
  if (rc == SQLITE_DONE) return 0;
  // A constraint failure is read as an existing key; the handler answers code 1.
  if (rc == SQLITE_CONSTRAINT) return 1;
  error = sqlite3_errmsg(s.db);
  return -1;
}

Json::Value PlanOpList(const std::string& userid) {
  Json::Value out(Json::arrayValue);
  SqliteStore& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.db) return out;
  // Rows come back in seq order, which is the order sets were first created. An overwrite does not
  // move a set.
  SqliteStatement st(s.db, "SELECT name, market, date, indexjson FROM plans WHERE userid = ?1 ORDER BY seq");
  if (!st.ok()) return out;
  st.Bind(1, userid);
  while (st.Step() == SQLITE_ROW) {
    Json::Value set(Json::objectValue);
    set["name"] = st.Column(0);
    set["market"] = st.Column(1);
    set["date"] = st.Column(2);
    Json::Value index;
    Json::CharReaderBuilder rb;
    std::string text = st.Column(3), errs;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    // A row whose text does not parse is still listed, with an empty index array, rather than
    // being dropped.
    if (!reader->parse(text.data(), text.data() + text.size(), &index, &errs)) index = Json::Value(Json::arrayValue);
    set["index"] = index;
    out.append(set);
  }
  return out;
}

bool PlanOpDelete(const std::string& userid, const std::string& name, const std::string& market) {
  SqliteStore& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.db) return false;
  SqliteStatement st(s.db, "DELETE FROM plans WHERE userid = ?1 AND name = ?2 AND market = ?3");
  if (!st.ok()) return false;
  st.Bind(1, userid);
  st.Bind(2, name);
  st.Bind(3, market);
  // A DELETE that matches nothing still ends with SQLITE_DONE. sqlite3_changes, read under the
  // same lock, is what tells a removed set from a missing one.
  return st.Step() == SQLITE_DONE && sqlite3_changes(s.db) > 0;
}

}  // namespace Services
}  // namespace Quillon

VERDAN_SERVICE_ENDPOINT(PlanOpEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/sxPlanOp";
  e.requiredFields = {"userid", "optype", "name"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                 Quillon::Services::ServiceContext&) {
    const Json::Value& j = rq.json;
    // Non-string members read as empty. An empty market is allowed and is its own key value, so
    // sets named "A" under "sh" and under "" are different sets.
    std::string userid = j["userid"].isString() ? j["userid"].asString() : std::string();
    std::string name = j["name"].isString() ? j["name"].asString() : std::string();
    std::string market = j["market"].isString() ? j["market"].asString() : std::string();
    int optype = j["optype"].isNumeric() ? j["optype"].asInt() : 0;
    // An index array is needed only for saves; a delete needs just userid, name and market.
    if (userid.empty() || name.empty() || (optype != 1 && optype != 2 && optype != 3) ||
        (optype != 3 && !j["index"].isArray())) {
      rp.json["code"] = 2;
      rp.json["message"] = "bad request: userid, name, optype 1-3 and an index array are needed";
      return;
    }
    if (optype == 3) {
      bool removed = Quillon::Services::PlanOpDelete(userid, name, market);
      rp.json["code"] = removed ? 0 : 1;
      rp.json["message"] = removed ? "deleted" : "no such plan";
      return;
    }
    std::string error;
    int r = Quillon::Services::PlanOpSave(userid, optype, name, market, j["index"], error);
    // PlanOpSave's 0, 1 and -1 become codes 0, 1 and 3.
    rp.json["code"] = r == 0 ? 0 : (r == 1 ? 1 : 3);
    rp.json["message"] = r == 0 ? "saved" : (r == 1 ? "方案名重复" : "store failure: " + error);
  };
  return e;
}
