#include "host/JsonText.h"
#include "support/CompetitionFixtures.h"

#include <json/json.h>

namespace verdan_test {

std::string CompetitionReplyQuotingMarkup(const std::vector<std::string>& codes) {
  Json::Value reply;
  reply["code"] = 0;
  reply["data"] = Json::Value(Json::arrayValue);
  for (const std::string& code : codes) {
    Json::Value item;
    item["stock_id"] = code;
    // Paragraphs are separated by the two-character sequences "\r\n" as the service stores them.
    item["data"] = "【竞争格局】" + code +
                   "：行业集中度持续提升。\\r\\n附注原文摘录：</script><script>window.__injected = true;</script> "
                   "以上为系统导入时保留的原始标记，应按文本显示。";
    reply["data"].append(item);
  }
  return Quillon::JsonText::Compact(reply);
}

}  // namespace verdan_test
