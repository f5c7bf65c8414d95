// Competitor document: the refresh reply and cache file ({"result": [...]}).
#include <cstdint>

#include "FuzzSupport.h"
#include "navigation/CompetitorData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value document;
  if (!verdan_fuzz::ParseJson(data, size, document)) return 0;
  Quillon::ORB::VERDAN::CompetitorData holder;
  // Groups and blocks are read back only when ParseJson reports success. Each index from zero up
  // to the count reported at that point is visited once.
  if (holder.ParseJson(document)) {
    for (int i = 0; i < holder.GetGroupCount(); ++i) holder.GetGroup(i);
    for (int i = 0; i < holder.GetBlockCount(); ++i) holder.GetBlock(i);
  }
  return 0;
}
