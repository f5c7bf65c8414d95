// Looking an indicator up in a market's catalogue without a window: the catalogue
// is walked folder by folder, as a user would browse the indicator tree, until the
// guid is found. Blocking; for command-line use.
//
//   IndexLookupResult r = LookupIndexByGuid("沪深", "0A1B...", apiBase);
//   if (!r.found) fprintf(stderr, "%s\n", r.error.c_str());
//   ReportIndexDataPtr column = r.node->MakeIndexData();
#pragma once

#include <string>
#include <vector>

#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

// Root section id of a market ("沪深" "1", "港股" "2", "新三板" "3", "海外" "4001");
// empty for an unknown market.
utility::string_t SectionIdOfMarket(const utility::string_t& market);

struct IndexLookupResult {
  bool found = false;
  ReportNodeDataPtr node;                  // the indicator when found
  std::vector<utility::string_t> folders;  // folder names from the top level down to it
  int foldersLoaded = 0;                   // folder requests made
  std::string error;                       // why it was not found
};

// apiBase empty: the module's API base.
IndexLookupResult LookupIndexByGuid(const utility::string_t& market, const utility::string_t& guid,
                                    const utility::string_t& apiBase = utility::string_t());

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
