// Indicator search replies of the indicator tree's search box.
#include <cstdint>

#include "FuzzSupport.h"
#include "report/IndexSearchOperation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseJson(data, size, reply)) return 0;
  Quillon::ORB::VERDAN::ReportView::TreeIndexData::IndexSearchOperation::ParseReply(reply);
  return 0;
}
