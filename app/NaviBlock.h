// Choosing a block the way a workspace gets one: the navigation tree panel is
// opened on the classification names and the node is clicked.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Quotes.h"
#include "host/TreeCtrl.h"

namespace verdan_app {

// Needs the host started (StartHost). Runs the module's initialisation when the
// classification data is not loaded yet. False with a message in `error`.
// Waits (running the loop) until the industry classification's lists are loaded,
// starting the module's initialisation when they are not; false with `error` set.
[[nodiscard]] bool WaitForNavigationData(std::string& error);
// The first node labelled `label` below `parent`, depth first; null when none.
HTREEITEM FindTreeNode(const TavTreeCtrl& tree, HTREEITEM parent, const std::string& label);

// The classification names the navigation tree takes, in the order a user meets
// them (industry names, then tag names), each with its number of nodes; needs the
// classification data loaded (WaitForNavigationData).
std::vector<std::pair<std::string, size_t>> ClassificationNames();
// "  NAME (N nodes)" lines of ClassificationNames().
std::string ClassificationNameList();
// The names in `names` ("A|B") that are no classification.
std::vector<std::string> UnknownClassifications(const std::string& names);

[[nodiscard]] bool ChooseBlock(const std::string& names, const std::string& node, std::shared_ptr<HQ::StockList>& block,
                               std::string& error);

}  // namespace verdan_app
