// My-index replies: the user's saved indicator sets (getPlan).
#include <cstdint>

#include "FuzzSupport.h"
#include "report/MyIndexData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseJson(data, size, reply)) return 0;
  Quillon::ORB::VERDAN::ReportView::ReportMyIndex::MyIndexData::GetInstance().ParseReply(reply);
  return 0;
}
