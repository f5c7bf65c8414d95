// POST /ehr-interface/companalysis/info {"stockids": [codes], "type": 1..7}:
// {"code": 0, "data": [{"stock_id", "data"}]}, one text section per code. The
// sections are long Chinese texts whose paragraphs are separated by the literal
// two-character sequences "\r\n" (as the service stores them), and they quote
// the companies' own wording, so they carry quotes, angle brackets, ampersands and
// even "</script>". Deterministic per code and type.
#include <string>

#include "services/Router.h"

namespace {

const char* const kTypeNames[] = {"竞争格局", "发展趋势", "经营风险", "主业及商业模式", "核心竞争力", "近期经营情况", "未来发展展望"};

const char* const kParagraphs[] = {
    "公司所处行业集中度持续提升，头部企业凭借规模效应与渠道优势不断扩大市场份额，中小企业在成本与研发投入方面面临较大压力。",
    "从区域布局看，公司在华东与华南地区的收入占比超过六成，并通过新建产能逐步向中西部市场渗透，渠道下沉效果初步显现。",
    "管理层在年报中表示：\"以客户为中心，坚持长期主义\"，并将研发投入占营业收入的比例维持在5%以上，核心技术人员保持稳定。",
    "与可比公司相比，公司毛利率<行业均值>的差距正在缩小，费用率控制较好；但应收账款周转天数有所上升，需关注回款风险 & 现金流压力。",
    "公司披露的经营计划中写道：'产能利用率目标 > 85%'，同时提示原材料价格波动、汇率变化及下游需求不及预期等风险。",
    "附注原文摘录：</script><script>window.__injected = true;</script> 以上为系统导入时保留的原始标记，应按文本显示。",
};

unsigned Hash(const std::string& s) {
  unsigned h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::string Section(const std::string& code, int type) {
  unsigned h = Hash(code) + (unsigned)type * 7919u;
  const int n = (int)(sizeof kParagraphs / sizeof kParagraphs[0]);
  std::string text = std::string("【") + kTypeNames[type - 1] + "】" + code + "：";
  int count = 3 + (int)(h % 3);
  for (int i = 0; i < count; ++i) {
    if (i) text += (i % 2) ? "\\r\\n\\r\\n" : "\\r\\n";
    text += kParagraphs[(h + (unsigned)i * 5u) % n];
  }
  // The last paragraph always carries the quoted markup.
  text += "\\n";
  text += kParagraphs[n - 1];
  return text;
}

}  // namespace

using Quillon::Services::Endpoint;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

VERDAN_SERVICE_ENDPOINT(CompetitionInfoEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/companalysis/info";
  e.requiredFields = {"stockids", "type"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    const Json::Value& ids = rq.json["stockids"];
    const Json::Value& type = rq.json["type"];
    if (!ids.isArray() || !type.isInt() || type.asInt() < 1 || type.asInt() > 7) {
      rp.json["code"] = 2;
      rp.json["message"] = "bad request: stockids must be an array and type 1..7";
      return;
    }
    Json::Value data(Json::arrayValue);
    for (const Json::Value& id : ids) {
      if (!id.isString() || id.asString().empty()) continue;
      Json::Value item;
      item["stock_id"] = id.asString();
      item["data"] = Section(id.asString(), type.asInt());
      data.append(item);
    }
    rp.json["code"] = 0;
    rp.json["data"] = data;
  };
  return e;
}
