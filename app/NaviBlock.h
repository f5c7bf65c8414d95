// Choosing a block the way a workspace gets one: the navigation tree panel is
// opened on the classification names and the node is clicked.
#pragma once

#include <memory>
#include <string>

#include "host/Quotes.h"

namespace verdan_app {

// Needs the host started (StartHost). Runs the module's initialisation when the
// classification data is not loaded yet. False with a message in `error`.
bool ChooseBlock(const std::string& names, const std::string& node, std::shared_ptr<HQ::StockList>& block,
                 std::string& error);

}  // namespace verdan_app
