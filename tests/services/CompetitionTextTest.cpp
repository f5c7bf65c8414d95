// The competition sections of the sample services read as written for each company:
// the regional paragraph differs between the companies of one industry, and banks,
// brokers and insurers grow by branches, not by production capacity.
#include <gtest/gtest.h>

#include <json/json.h>

#include <set>
#include <string>

#include "services/SampleMarket.h"
#include "support/SampleServicesSuite.h"

namespace {

class CompetitionTextTest : public verdan_test::SampleServicesSuite {
 protected:
  // The "竞争格局" section of each code.
  static Json::Value Sections(const Json::Value& codes) {
    Json::Value body;
    body["stockids"] = codes;
    body["type"] = 1;
    return PostJson("/ehr-interface/companalysis/info", body)["data"];
  }
};

TEST_F(CompetitionTextTest, RegionalParagraphFollowsTheCompany) {
  Json::Value banks(Json::arrayValue), others(Json::arrayValue);
  for (const Quillon::Services::SampleCompany& c : Market().Companies()) {
    if (c.level2 == "国有大型银行" && banks.size() < 8) banks.append(c.code);
    if (!c.financial && c.level1 != "银行" && others.size() < 8) others.append(c.code);
  }
  ASSERT_GE(banks.size(), 4u);
  ASSERT_EQ(others.size(), 8u);
  std::set<std::string> regions;
  for (const Json::Value& s : Sections(banks)) {
    const std::string text = s["data"].asString();
    EXPECT_NE(text.find("新设分支机构"), std::string::npos) << text;
    EXPECT_EQ(text.find("新建产能"), std::string::npos) << text;
    const size_t at = text.find("从区域布局看");
    ASSERT_NE(at, std::string::npos) << text;
    regions.insert(text.substr(at, text.find("。", at) - at));
  }
  EXPECT_GT(regions.size(), 1u) << "every bank has the same regional paragraph";
  for (const Json::Value& s : Sections(others))
    EXPECT_NE(s["data"].asString().find("新建产能"), std::string::npos) << s["data"].asString();
}

}  // namespace
