// Plan service replies: load, list and result replies as the plan dialogs read them.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "report/ReportPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  using namespace Quillon::ORB::VERDAN::ReportView::ReportPlan;
  const std::string body = verdan_fuzz::Text(data, size);
  Json::Value object;
  ParseReplyObject(body, object);
  PlanDocument plan;
  ParseLoadReply(body, plan);
  std::vector<utility::string_t> names;
  ParseListReply(body, names);
  utility::string_t error;
  CheckResultReply(body, error);
  return 0;
}
