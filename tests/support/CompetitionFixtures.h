// Replies of the competition text service for tests: a company's text that
// quotes markup of its own (a closing script tag and a script), which the
// generated pages must keep as text.
#pragma once

#include <string>
#include <vector>

namespace verdan_test {

// {"code": 0, "data": [{"stock_id", "data": "【竞争格局】<code>：...</script><script>window.__injected =
// true;</script>..."}]}
std::string CompetitionReplyQuotingMarkup(const std::vector<std::string>& codes);

}  // namespace verdan_test
