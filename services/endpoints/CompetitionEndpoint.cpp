// POST /ehr-interface/companalysis/info {"stockids": [codes], "type": 1..7}:
// {"code": 0, "data": [{"stock_id", "data"}]}, one text section per code. The
// sections are Chinese texts about the company, written from its industry and its
// figures in the sample market, whose paragraphs are separated by the literal
// two-character sequences "\r\n" (as the service stores them); they quote the
// companies' own wording, with quotation marks, ampersands and comparison signs.
// Codes the market does not know (roadshow companies) get the general texts.
// Deterministic per code and type.
#include <cmath>
#include <cstdio>
#include <string>

#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace {

const char* const kTypeNames[] = {"竞争格局",   "发展趋势",     "经营风险",    "主业及商业模式",
                                  "核心竞争力", "近期经营情况", "未来发展展望"};

unsigned Hash(const std::string& s) {
  unsigned h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::string Format(const char* format, double a, double b = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// Where a company earns most and how it grows there: one of a few layouts, picked
// by the code; banks, brokers and insurers grow by branches, others by capacity.
std::string RegionParagraph(const std::string& code, bool financial) {
  static const char* const kRegions[] = {"华东与华南", "华北与华东", "华中与西南", "华南与海外"};
  static const char* const kShares[] = {"五成", "六成", "七成"};
  static const char* const kTargets[] = {"中西部", "东北与西北", "长三角以外", "海外"};
  const unsigned h = Hash(code);
  return std::string("从区域布局看，公司在") + kRegions[h % 4] + "地区的收入占比超过" + kShares[(h / 4) % 3] +
         "，并通过" + (financial ? "新设分支机构" : "新建产能") + "逐步向" + kTargets[(h / 12) % 4] + "市场渗透。";
}

// Paragraphs of a section about a company of an industry ("%I" the industry).
std::vector<std::string> Paragraphs(int type, const std::string& industry, const std::string& name,
                                    const std::string& region) {
  switch (type) {
    case 1:
      return {
          industry +
              "行业集中度持续提升，头部企业凭借规模效应与渠道优势不断扩大市场份额，中小企业在成本与研发投入方面面临较大"
              "压力。",
          name +
              "在细分市场中位居前列，与主要竞争对手相比在产品线完整度和客户覆盖上具备优势，但在高端产品领域仍有差距。",
          region};
    case 2:
      return {industry + "行业需求保持稳定增长，政策层面持续鼓励技术升级与绿色转型，行业标准趋严推动落后产能出清。",
              "下游客户对\"质量 & 交付\"的要求不断提高，具备一体化能力的企业有望获得更高份额。",
              "数字化与智能化改造成为行业共识，领先企业的研发投入强度逐年上升。"};
    case 3:
      return {"原材料价格波动可能对公司毛利率产生影响；汇率变化及下游需求不及预期亦构成经营风险。",
              "应收账款规模随收入增长而上升，若客户回款周期延长，公司将面临一定的现金流压力。",
              industry + "行业竞争加剧可能导致产品价格下行，公司需持续控制成本以维持盈利水平。"};
    case 4:
      return {name + "主营" + industry + "相关产品与服务，采用\"研发 + 制造 + 服务\"一体化的经营模式。",
              "公司以直销为主、经销为辅，重点客户合作年限较长，订单具有一定的持续性。",
              "盈利主要来源于核心产品的销售，配套服务收入占比逐年提高。"};
    case 5:
      return {"管理层在年报中表示：\"以客户为中心，坚持长期主义\"，核心技术人员保持稳定。",
              "公司拥有完整的研发体系与多项核心专利，关键工艺的良品率 > 行业平均水平。",
              "品牌与渠道积累深厚，在" + industry + "领域具有较强的议价能力。"};
    case 6:
      return {"公司披露的经营计划中写道：'产能利用率目标 > 85%'，新产线按计划推进。",
              "报告期内公司主营业务保持平稳，费用率控制较好，经营活动现金流量净额与净利润基本匹配。"};
    default:
      return {"公司将围绕" + industry + "主业，持续加大研发投入，推进产品结构升级。",
              "未来三年，公司计划通过内生增长与产业链整合并举，提升市场份额与盈利能力。",
              "管理层表示将保持稳健的分红政策，兼顾股东回报与长期发展。"};
  }
}

std::string Section(const Quillon::Services::SampleData& data, const std::string& code, int type) {
  const Quillon::Services::SampleMarket& market = Quillon::Services::SampleMarket::For(data);
  const Quillon::Services::SampleCompany* c = market.Find(code);
  const std::string name = c ? c->name : std::string("公司");
  const std::string industry = c ? c->level2 : std::string("所在");
  std::string text = std::string("【") + kTypeNames[type - 1] + "】" + code + "：";
  std::vector<std::string> paragraphs = Paragraphs(type, industry, name, RegionParagraph(code, c && c->financial));
  if (c && (type == 6 || type == 1)) {
    // The latest figures, in 亿元.
    const Quillon::Services::Fundamentals f =
        market.At(*c, Quillon::Services::kMarketLatestYear, Quillon::Services::kMarketLatestQuarter);
    const Quillon::Services::Fundamentals before =
        market.At(*c, Quillon::Services::kMarketLatestYear - 1, Quillon::Services::kMarketLatestQuarter);
    if (f.reported && before.reported && before.revenue > 0) {
      const double rate = Quillon::Services::SampleMarket::CnyPer(c->currency) / 1e8;
      const std::string direction = f.revenue >= before.revenue ? "增长" : "下降";
      paragraphs.push_back(
          Format("2026年前三季度公司实现营业收入%.2f亿元，同比", f.revenue * rate) + direction +
          Format("%.2f%%，净利润%.2f亿元。", std::fabs(f.revenue / before.revenue - 1) * 100, f.netProfit * rate));
    }
  }
  const unsigned h = Hash(code) + (unsigned)type * 7919u;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i) text += ((h + i) % 2) ? "\\r\\n\\r\\n" : "\\r\\n";
    text += paragraphs[i];
  }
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
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext& ctx) {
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
      item["data"] = Section(ctx.data, id.asString(), type.asInt());
      data.append(item);
    }
    rp.json["code"] = 0;
    rp.json["data"] = data;
  };
  return e;
}
