// verdan plans: the user's plans on the plan service (securities and indicators
// with their parameter values), as the report editor saves and opens them.
//
//   verdan plans list                     one plan name per line
//   verdan plans show NAME [--json]       securities and indicators of a plan
//   verdan plans save NAME --securities C,C --index INDEX[,INDEX] [--param INDEX:NAME=VALUE ...] [--market M]
//                                         (INDEX: a GUID, folder path or name, as report takes it)
//   verdan plans delete NAME
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ReportColumns.h"
#include "app/TerminalText.h"
#include "host/NetJson.h"
#include "host/SysKit.h"
#include "report/ReportPlan.h"

namespace verdan_app {

namespace RV = Quillon::ORB::VERDAN::ReportView;
namespace RP = Quillon::ORB::VERDAN::ReportView::ReportPlan;

namespace {

// Prints the reason and a pointer to the help, then returns 2. Throughout this file, 2 means the
// command line was misused and 1 means the plan service or the host failed.
int Usage(const char* why) {
  fprintf(stderr, "verdan plans: %s\nrun \"verdan plans --help\" for the options\n", why);
  return 2;
}

// Posts a body to the plan service; false with a message when no reply came.
bool PostPlan(const char* path, const std::string& body, std::string& reply) {
  // PlanServiceUrl turns the service path into a full URL, and the body goes out as JSON. A true
  // return only means some reply arrived, so each caller must still inspect the reply for the
  // service's own error.
  const std::string url = RP::PlanServiceUrl(path);
  if (!HttpDownload("POST", "Content-Type: application/json", body, url, reply, 1)) {
    fprintf(stderr, "verdan plans: no reply from %s\n", ForTerminal(url).c_str());
    return false;
  }
  return true;
}

// The plan document as saved: {"scode": [...], "index": [{"rettype", "guid",
// "indexname", "query"?: [{"field", "value", "type", "displayname"}]}]}.
Json::Value PlanJson(const RP::PlanDocument& plan) {
  // The "name" key is written as well. "query" is added only for an indicator that has parameters,
  // so a parameterless indicator has no "query" key rather than an empty array.
  Json::Value doc(Json::objectValue);
  doc["name"] = plan.name;
  doc["scode"] = Json::Value(Json::arrayValue);
  for (const auto& code : plan.codes) doc["scode"].append(code);
  doc["index"] = Json::Value(Json::arrayValue);
  for (const auto& index : plan.indexes) {
    Json::Value o(Json::objectValue);
    o["rettype"] = index->returntype;
    o["guid"] = index->guid;
    o["indexname"] = index->name;
    if (!index->parameters.empty()) {
      o["query"] = Json::Value(Json::arrayValue);
      for (const auto& p : index->parameters) {
        Json::Value q(Json::objectValue);
        q["field"] = p.paramname;
        q["value"] = p.value;
        q["type"] = p.type;
        q["displayname"] = p.displayname;
        o["query"].append(q);
      }
    }
    doc["index"].append(o);
  }
  return doc;
}

void PrintPlan(const RP::PlanDocument& plan) {
  printf("plan %s\n", ForTerminal(plan.name).c_str());
  std::string codes;
  // Joins the codes with commas, so {"600000.sh", "000001.sz"} prints "600000.sh,000001.sz". A
  // plan without securities prints "securities " with nothing after it.
  for (size_t i = 0; i < plan.codes.size(); ++i) codes += (i ? "," : "") + plan.codes[i];
  printf("securities %s\n", ForTerminal(codes).c_str());
  for (const auto& index : plan.indexes) {
    printf("index %s %s rettype=%s\n", ForTerminal(index->guid).c_str(), ForTerminal(index->name).c_str(),
           ForTerminal(index->returntype).c_str());
    for (const auto& p : index->parameters)
      printf("  %s=%s type=%d %s\n", ForTerminal(p.paramname).c_str(), ForTerminal(p.value).c_str(), p.type,
             ForTerminal(p.displayname).c_str());
  }
}

int List(bool json) {
  std::string reply;
  // The request carries __logon_account__, so List runs only after RunPlans has logged the user
  // on.
  if (!PostPlan(RP::kPathListPlan, RP::ListPlansBody(__logon_account__), reply)) return 1;
  std::vector<utility::string_t> names;
  // When the reply is not a list, CheckResultReply is used only to pull out the service's error
  // text. Its result is ignored, so the message may be empty.
  if (!RP::ParseListReply(reply, names)) {
    utility::string_t error;
    RP::CheckResultReply(reply, error);
    fprintf(stderr, "verdan plans: %s\n", ForTerminalLines(error).c_str());
    return 1;
  }
  if (json) {
    Json::Value list(Json::arrayValue);
    for (const auto& name : names) list.append(name);
    PrintJson(list);
    return 0;
  }
  for (const auto& name : names) printf("%s\n", ForTerminal(name).c_str());
  return 0;
}

int Show(const std::string& name, bool json) {
  std::string reply;
  if (!PostPlan(RP::kPathSelectOne, RP::PlanNameBody(__logon_account__, name), reply)) return 1;
  RP::PlanDocument plan;
  // Same pattern as List: a reply that does not load as a plan is reported with whatever error
  // text the service gave, and nothing is printed to stdout.
  if (!RP::ParseLoadReply(reply, plan)) {
    utility::string_t error;
    RP::CheckResultReply(reply, error);
    fprintf(stderr, "verdan plans: plan %s not shown: %s\n", ForTerminal(name).c_str(),
            ForTerminalLines(error).c_str());
    return 1;
  }
  if (json) {
    PrintJson(PlanJson(plan));
  } else {
    PrintPlan(plan);
  }
  return 0;
}

int Delete(const std::string& name) {
  std::string reply;
  if (!PostPlan(RP::kPathDeletePlan, RP::PlanNameBody(__logon_account__, name), reply)) return 1;
  utility::string_t error;
  // A delete reply carries no data, so success rests solely on CheckResultReply. "deleted" is
  // printed only when the service confirms it.
  if (!RP::CheckResultReply(reply, error)) {
    fprintf(stderr, "verdan plans: plan %s not deleted: %s\n", ForTerminal(name).c_str(),
            ForTerminalLines(error).c_str());
    return 1;
  }
  printf("deleted %s\n", ForTerminal(name).c_str());
  return 0;
}

int Save(const std::string& name, const std::vector<std::string>& codes, const std::string& market,
         const std::vector<std::string>& guids, const std::vector<std::string>& params, const std::string& apiBase) {
  std::vector<RV::ReportIndexDataPtr> columns;
  std::map<std::string, std::string> aliases;
  // The order matters. LookUpColumns resolves each --index (GUID, folder path or name) against the
  // market's catalogue and records the aliases. ApplyParams needs those aliases so a --param may
  // name an indicator as --index did. AskMissingParams must come last so it asks only for what is
  // still unset. Any nonzero status ends the save.
  if (int status = LookUpColumns("plans", market, guids, apiBase, columns, &aliases)) return status;
  if (int status = ApplyParams("plans", params, aliases, columns)) return status;
  if (int status = AskMissingParams("plans", columns)) return status;
  std::string reply;
  if (!PostPlan(RP::kPathSavePlan, RP::SavePlanBody(__logon_account__, name, codes, columns), reply)) return 1;
  utility::string_t error;
  if (!RP::CheckResultReply(reply, error)) {
    fprintf(stderr, "verdan plans: plan %s not saved: %s\n", ForTerminal(name).c_str(),
            ForTerminalLines(error).c_str());
    return 1;
  }
  // The counts are of what was sent. The indicator count comes from the resolved columns, not from
  // the --index arguments.
  printf("saved %s: %zu securities, %zu indicators\n", ForTerminal(name).c_str(), codes.size(), columns.size());
  return 0;
}

int RunPlans(const Options& opt) {
  // The market is only read by save. Its default value is also shown in the help.
  std::string action, name, market = "沪深";
  std::vector<std::string> codes, guids, params, securityLists, indexLists;
  bool json = false;
  auto app = CommandParser("plans");
  app->add_option("action", action, "list, show, save or delete")->required()->type_name("ACTION");
  app->add_option("name", name, "the plan's name (show, save, delete)")->type_name("NAME");
  AddRepeated(*app, "--securities", securityLists, "save: the plan's securities, comma-separated", "C,C");
  AddRepeated(*app, "--index", indexLists, "save: indicators, GUID, name or folder path, comma-separated", "G[,G]");
  AddRepeated(*app, "--param", params,
              "save: a parameter of an indicator (repeatable); G: its GUID or what --index named it by",
              "G:NAME=VALUE");
  app->add_option("--market", market, "save: market of the indicator catalogue")->type_name("M")->default_str(market);
  AddJsonFlag(*app, json);
  if (int status = ParseCommand(*app, "plans", opt.args); status != kRunCommand) return status;
  // Repeated options are merged, so "--securities a,b --securities c" gives the codes a, b and c
  // in that order.
  for (const auto& l : securityLists)
    for (auto& c : SplitList(l)) codes.push_back(c);
  for (const auto& l : indexLists)
    for (auto& g : SplitList(l)) guids.push_back(g);
  // All argument checks run before StartHost, so misuse exits with 2 without starting the host or
  // logging on. For example, "list X" fails with "list takes no name", and "show X --index G"
  // fails with "--securities, --index and --param belong to save".
  const bool needsName = action == "show" || action == "save" || action == "delete";
  if (action != "list" && !needsName) return Usage(("unknown action " + action).c_str());
  if (needsName && name.empty()) return Usage((action + " needs a plan name").c_str());
  if (action == "list" && !name.empty()) return Usage("list takes no name");
  if (action == "save" && (codes.empty() || guids.empty())) return Usage("save needs --securities and --index");
  if (action != "save" && (!codes.empty() || !guids.empty() || !params.empty()))
    return Usage("--securities, --index and --param belong to save");

  // The host must be started and the user logged on before any action, because every request names
  // the logged-on account.
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  if (!LogOnCommandUser("plans", opt, session)) return 1;
  if (action == "list") return List(json);
  if (action == "show") return Show(name, json);
  if (action == "delete") return Delete(name);
  // Only save can reach this line, since the checks above rejected every other action. The
  // session's API base is passed on for the catalogue lookup.
  return Save(name, codes, market, guids, params, session.apiBase);
}

// Registers "plans" with its one-line usage so the command table can dispatch to RunPlans.
CommandRegistrar g_plans({"plans",
                          "server plans: list | show NAME [--json] | save NAME --securities C,C --index G[,G] "
                          "[--param G:NAME=VALUE] [--market M] | delete NAME",
                          &RunPlans});

}  // namespace

}  // namespace verdan_app
