// Inputs the fuzz targets found that broke a parser, kept as cases.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <string>

#include "report/IndexSearchOperation.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errs)) << errs;
  return v;
}

TEST(ParserRegressionTest, IndexSearchReplyWithACodeBeyondInt64IsRejectedNotThrown) {
  using Quillon::ORB::VERDAN::ReportView::TreeIndexData::IndexSearchOperation;
  // An unsigned code that does not fit a signed 64-bit integer made the reader throw.
  for (const char* text :
       {R"({"code":10731578367241005735})", R"({"code":18446744073709551615,"nodepath":[{"name":"a"}]})"}) {
    std::vector<Quillon::ORB::VERDAN::ReportView::TreeIndexData::IndexSearchEntry> entries;
    EXPECT_NO_THROW(entries = IndexSearchOperation::ParseReply(Parse(text))) << text;
    EXPECT_TRUE(entries.empty()) << text;
  }
}

}  // namespace
