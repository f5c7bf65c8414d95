// Parameter dialogs: the dialog kind of every parameter set, each dialog's defaults
// and what OK writes (answered by a scripted driver, with "today" fixed), the plan
// dialogs, and the data preview request against the sample services.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/DialogDrivers.h"
#include "frame/FrameMenu.h"
#include "host/NetJson.h"
#include "host/Window.h"
#include "report/ParamDialogs.h"
#include "report/ParamDialogsPlan.h"
#include "report/ReportParamKind.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using namespace Quillon::ORB::VERDAN::ReportView;
using Quillon::Host::ScriptedAnswer;
using Quillon::Host::ScriptedDialogDriver;

namespace {

// Builds an indicator with guid GUID-1, valuetype kValueDecimal and returntype "double". It adds
// one parameter per name, with the display name n + "名". The parameter values start empty, which
// is why an untouched parameter reads back "".
ReportIndexDataPtr Index(const std::vector<std::string>& names, const std::string& title = "净利润") {
  auto index = std::make_shared<ReportIndexData>(title, "GUID-1", kValueDecimal, "double");
  for (const auto& n : names) index->AddParameter(n, n + "名");
  return index;
}

// GetParamDialogKind maps the exact set of parameter names to a kind from 1 to 11, and 0 means no
// dialog. Order does not matter and duplicates collapse ({rdate, rdate} gives 2). Any extra or
// missing name gives 0. Case matters: "RDATE" and "source" fail, but kind 2 accepts both "type"
// and "Type".
TEST(ParamDialogKindTest, ExactNameSets) {
  struct Case {
    std::vector<std::string> names;
    int kind;
  };
  const Case cases[] = {
      {{"sdate", "edate", "state", "rdate"}, 1},
      {{"rdate", "state", "edate", "sdate"}, 1},
      {{"rdate", "type", "Source"}, 2},
      {{"rdate", "Type", "Source"}, 2},
      {{"rdate"}, 2},
      {{"rdate", "rdate"}, 2},
      {{"sdate", "edate", "market"}, 3},
      {{"year"}, 4},
      {{"edate", "state"}, 5},
      {{"fyear", "type", "currency"}, 6},
      {{"fyear", "type"}, 7},
      {{"fyear", "rpttype", "currency"}, 8},
      {{"fyear", "rpttype"}, 9},
      {{"fyear", "rpttype", "fseason", "currency"}, 10},
      {{"currency", "fseason", "rpttype", "fyear"}, 10},
      {{"fyear", "rpttype", "fseason"}, 11},
      {{}, 0},
      {{"sdate", "edate"}, 0},
      {{"rdate", "type"}, 0},
      {{"rdate", "source", "type"}, 0},
      {{"RDATE"}, 0},
      {{"year", "rdate"}, 0},
      {{"fyear", "type", "currency", "state"}, 0},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& n : c.names) label += n + ",";
    SCOPED_TRACE(label);
    EXPECT_EQ(GetParamDialogKind(c.names), c.kind);
    // The overload that takes the indicator must agree with the one that takes a bare name list.
    EXPECT_EQ(GetParamDialogKind(*Index(c.names)), c.kind);
  }
}

// The scripted driver answers the dialogs in the order they were pushed and records every model it
// shows. Today is fixed at 2020-01-15 so the date presets do not change. TearDown removes both
// settings so later tests see the normal behaviour.
class ParamDialogTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    driver_ = std::make_shared<ScriptedDialogDriver>();
    Quillon::Host::SetDialogDriver(driver_);
    ReportParamClock::SetToday(2020, 1, 15);
  }
  void TearDown() override {
    Quillon::Host::SetDialogDriver(nullptr);
    ReportParamClock::Reset();
    HostFixture::TearDown();
  }
  // OK with a choice for the first choice control and optional field values.
  void Ok(std::vector<std::pair<int, int>> choices = {}, std::vector<std::pair<int, std::string>> fields = {}) {
    // Each choice is a pair of control id and option index, and each field is a pair of control id
    // and text.
    ScriptedAnswer a = ScriptedAnswer::Press(IDOK);
    for (auto& c : choices) a.Choose(c.first, c.second);
    for (auto& f : fields) a.Field(f.first, f.second);
    driver_->Push(a);
  }
  // Shown() grows on every display, re-asks included, so back() is the most recent one.
  Quillon::Host::DialogModel LastModel() const { return driver_->Shown().back(); }

  std::shared_ptr<ScriptedDialogDriver> driver_;
};

// Kind 2 in January 2020: choice 0 is last year's end (20191231). Choices 1 to 3 are this year's
// Q1 to Q3 ends, choices 4 to 6 are last year's Q1 to Q3 ends, and 7 is custom. For custom, period
// 0 to 3 gives 0331, 0630, 0930 or 1231, and period -1 also gives 1231. Every OK writes type
// 071001 and Source 033003.
TEST_F(ParamDialogTest, ReportDateChoicesInJanuary2020) {
  struct Case {
    int choice;
    std::string year;
    int period;
    std::string rdate;
  };
  const Case cases[] = {{0, "", 0, "20191231"},     {1, "", 0, "20200331"},     {2, "", 0, "20200630"},
                        {3, "", 0, "20200930"},     {4, "", 0, "20190331"},     {5, "", 0, "20190630"},
                        {6, "", 0, "20190930"},     {7, "2017", 0, "20170331"}, {7, "2017", 1, "20170630"},
                        {7, "2017", 2, "20170930"}, {7, "2017", 3, "20171231"}, {7, "2016", -1, "20161231"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rdate);
    // A fresh indicator for each case keeps the previous answer from being preselected.
    auto index = Index({"rdate", "type", "Source"});
    std::vector<std::pair<int, std::string>> fields;
    if (!c.year.empty()) fields.push_back({kIdYearBox, c.year});
    Ok({{kIdReportChoice, c.choice}, {kIdPeriodCombo, c.period}}, fields);
    ASSERT_EQ(ShowParamDialog(index), IDOK);
    EXPECT_EQ(index->GetParameter("rdate"), c.rdate);
    EXPECT_EQ(index->GetParameter("type"), "071001");
    EXPECT_EQ(index->GetParameter("Source"), "033003");
  }
  auto model = LastModel();
  // The title is "参数面板-" followed by the indicator title.
  EXPECT_EQ(model.title, "参数面板-净利润");
  EXPECT_EQ(model.choices[0].options, (std::vector<std::string>{"20191231", "20200331", "20200630", "20200930",
                                                                "20190331", "20190630", "20190930", "自定义"}));
  EXPECT_EQ(model.choices[1].options, (std::vector<std::string>{"一季", "半年报", "三季", "年报"}));
}

TEST_F(ParamDialogTest, ReportDateDialogVariants) {
  // "Type" with a capital letter is left alone; the current value is preselected.
  auto capital = Index({"rdate", "Type", "Source"}, "营业收入(单季)");
  capital->SetParameter("rdate", "20190630");
  Ok();
  ASSERT_EQ(ShowParamDialog(capital), IDOK);
  // 20190630 matches preset 5, and an OK with no choices keeps the preselection, so rdate is
  // unchanged.
  EXPECT_EQ(LastModel().choices[0].selected, 5);
  EXPECT_EQ(LastModel().choices[1].options, (std::vector<std::string>{"一季", "二季", "三季", "四季"}));
  EXPECT_EQ(capital->GetParameter("rdate"), "20190630");
  // The capitalised "Type" is never written, although Source still is.
  EXPECT_EQ(capital->GetParameter("Type"), "");
  EXPECT_EQ(capital->GetParameter("Source"), "033003");

  // A value that is no preset opens as custom.
  auto custom = Index({"rdate"}, "净利润TTM");
  custom->SetParameter("rdate", "20150930");
  Ok();
  ASSERT_EQ(ShowParamDialog(custom), IDOK);
  // 20150930 is no preset, so the dialog opens on custom 7 with year 2015 and period 2 (0930).
  EXPECT_EQ(LastModel().choices[0].selected, 7);
  EXPECT_EQ(LastModel().fields[0].value, "2015");
  EXPECT_EQ(LastModel().choices[1].selected, 2);
  EXPECT_EQ(custom->GetParameter("rdate"), "20150930");

  // Cancel changes nothing; a bad custom year asks again.
  driver_->Push(ScriptedAnswer::Escape());
  EXPECT_EQ(ShowParamDialog(custom), IDCANCEL);
  EXPECT_EQ(custom->GetParameter("rdate"), "20150930");
  // One ShowParamDialog call uses both pushed answers. The year "20x5" is refused and the dialog
  // is shown again with the error text, and the second answer gives 2011 + 0331.
  Ok({{kIdReportChoice, 7}}, {{kIdYearBox, "20x5"}});
  Ok({{kIdReportChoice, 7}, {kIdPeriodCombo, 0}}, {{kIdYearBox, "2011"}});
  ASSERT_EQ(ShowParamDialog(custom), IDOK);
  EXPECT_EQ(LastModel().texts.back(), "年份格式错误：20x5");
  EXPECT_EQ(custom->GetParameter("rdate"), "20110331");
}

TEST_F(ParamDialogTest, DatePickerDialogs) {
  // Kind 1: sdate is always 19900102, state 2, rdate untouched.
  auto range = Index({"sdate", "edate", "state", "rdate"});
  range->SetParameter("edate", "20180305");
  range->SetParameter("rdate", "20171231");
  Ok({}, {{kIdDate, "20200110"}});
  ASSERT_EQ(ShowParamDialog(range), IDOK);
  EXPECT_EQ(LastModel().fields[0].value, "20180305");
  EXPECT_EQ(range->GetParameter("sdate"), "19900102");
  EXPECT_EQ(range->GetParameter("state"), "2");
  EXPECT_EQ(range->GetParameter("edate"), "20200110");
  EXPECT_EQ(range->GetParameter("rdate"), "20171231");

  // Kind 3: both dates take the chosen one; empty edate starts at today.
  auto market = Index({"sdate", "edate", "market"});
  Ok();
  ASSERT_EQ(ShowParamDialog(market), IDOK);
  EXPECT_EQ(LastModel().fields[0].value, "20200115");
  EXPECT_EQ(market->GetParameter("sdate"), "20200115");
  EXPECT_EQ(market->GetParameter("edate"), "20200115");
  EXPECT_EQ(market->GetParameter("market"), "");

  // An unparsable edate shows the picker's minimum; an invalid answer asks again.
  auto broken = Index({"sdate", "edate", "market"});
  broken->SetParameter("edate", "2018-3-5");
  Ok({}, {{kIdDate, "20190230"}});
  driver_->Push(ScriptedAnswer::Close());
  EXPECT_EQ(ShowParamDialog(broken), IDCANCEL);
  auto shown = driver_->Shown();
  EXPECT_EQ(shown[shown.size() - 2].fields[0].value, "19000101");
  EXPECT_EQ(shown.back().texts.back(), "日期格式错误：20190230（应为yyyymmdd）");
  EXPECT_EQ(broken->GetParameter("edate"), "2018-3-5");
}

TEST_F(ParamDialogTest, YearAndCapitalDateDialogs) {
  // Kind 4 lists years from 1990 up to today's year. With no choice the last one, 2020, is
  // written.
  auto year = Index({"year"});
  Ok();
  ASSERT_EQ(ShowParamDialog(year), IDOK);
  EXPECT_EQ(LastModel().choices[0].options.back(), "2020");
  EXPECT_EQ(LastModel().choices[0].options.front(), "1990");
  EXPECT_EQ(year->GetParameter("year"), "2020");
  Ok({{kIdYearCombo, 25}});
  ASSERT_EQ(ShowParamDialog(year), IDOK);
  // At the second display, the current 2020 is preselected as index 30 (2020 − 1990), and then
  // choice 25 writes 1990 + 25 = 2015.
  EXPECT_EQ(LastModel().choices[0].selected, 30);
  EXPECT_EQ(year->GetParameter("year"), "2015");

  // For kind 5, a set edate preselects choice 1 (a date). Choice 0 clears edate to the empty
  // string, and state is always 2.
  auto capital = Index({"edate", "state"});
  capital->SetParameter("edate", "20191231");
  Ok({{kIdLatestChoice, 0}});
  ASSERT_EQ(ShowParamDialog(capital), IDOK);
  EXPECT_EQ(LastModel().choices[0].selected, 1);
  EXPECT_EQ(capital->GetParameter("edate"), "");
  EXPECT_EQ(capital->GetParameter("state"), "2");
  Ok({{kIdLatestChoice, 1}}, {{kIdDate, "20181130"}});
  ASSERT_EQ(ShowParamDialog(capital), IDOK);
  // With edate now empty, the dialog opens on choice 0. Choice 1 writes the picked date.
  EXPECT_EQ(LastModel().choices[0].selected, 0);
  EXPECT_EQ(capital->GetParameter("edate"), "20181130");
  EXPECT_EQ(capital->GetParameter("state"), "2");
}

// Fiscal kinds 6 to 11 on 2020-01-15. In type and rpttype mode the choices are 0 = 2020 half-year,
// 1 = 2019 annual, 2 = 2019 half-year, 3 = 2018 annual, 4 = custom. In fseason mode they are 0 to
// 2 = 2020 Q3, Q2, Q1 and 3 = 2019 Q4. An unselected custom period (-1) means annual, but Q1 in
// fseason mode.
TEST_F(ParamDialogTest, FiscalYearDialogsByModeAndChoice) {
  struct Case {
    std::vector<std::string> names;
    int choice;
    std::string year;  // custom year
    int period;        // custom combo
    std::string fyear, periodParam, periodValue, periodText;
  };
  const Case cases[] = {
      {{"fyear", "type"}, 0, "", 0, "2020", "type", "1", "中报"},
      {{"fyear", "type"}, 1, "", 0, "2019", "type", "2", "年报"},
      {{"fyear", "type"}, 2, "", 0, "2019", "type", "1", "中报"},
      {{"fyear", "type"}, 3, "", 0, "2018", "type", "2", "年报"},
      {{"fyear", "type"}, 4, "2012", -1, "2012", "type", "2", "年报"},
      {{"fyear", "rpttype"}, 0, "", 0, "2020", "rpttype", "SEMI", "中报"},
      {{"fyear", "rpttype"}, 1, "", 0, "2019", "rpttype", "ANN", "年报"},
      {{"fyear", "rpttype"}, 3, "", 0, "2018", "rpttype", "ANN", "年报"},
      {{"fyear", "rpttype"}, 4, "2013", 0, "2013", "rpttype", "SEMI", "中报"},
      {{"fyear", "rpttype"}, 4, "2013", -1, "2013", "rpttype", "ANN", "年报"},
      {{"fyear", "rpttype", "fseason"}, 0, "", 0, "2020", "fseason", "Q3", "三季度"},
      {{"fyear", "rpttype", "fseason"}, 1, "", 0, "2020", "fseason", "Q2", "二季度"},
      {{"fyear", "rpttype", "fseason"}, 2, "", 0, "2020", "fseason", "Q1", "一季度"},
      {{"fyear", "rpttype", "fseason"}, 3, "", 0, "2019", "fseason", "Q4", "四季度"},
      {{"fyear", "rpttype", "fseason"}, 4, "2014", 3, "2014", "fseason", "Q4", "四季度"},
      {{"fyear", "rpttype", "fseason"}, 4, "2014", -1, "2014", "fseason", "Q1", "一季度"},
      {{"fyear", "type", "currency"}, 1, "", 0, "2019", "type", "2", "年报"},
      {{"fyear", "rpttype", "currency"}, 2, "", 0, "2019", "rpttype", "SEMI", "中报"},
      {{"fyear", "rpttype", "fseason", "currency"}, 3, "", 0, "2019", "fseason", "Q4", "四季度"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fyear + c.periodValue + std::to_string(c.choice));
    auto index = Index(c.names);
    std::vector<std::pair<int, std::string>> fields;
    if (!c.year.empty()) fields.push_back({kIdYearBox, c.year});
    Ok({{kIdReportChoice, c.choice}, {kIdPeriodCombo, c.period}}, fields);
    ASSERT_EQ(ShowParamDialog(index), IDOK);
    EXPECT_EQ(index->GetParameter("fyear"), c.fyear);
    EXPECT_EQ(index->GetParameterText("fyear"), c.fyear);
    EXPECT_EQ(index->GetParameter(c.periodParam), c.periodValue);
    EXPECT_EQ(index->GetParameterText(c.periodParam), c.periodText);
    // fseason mode also writes rpttype QTR.
    if (c.periodParam == "fseason") {
      EXPECT_EQ(index->GetParameter("rpttype"), "QTR");
      EXPECT_EQ(index->GetParameterText("rpttype"), "季度");
    }
    bool currency = index->HasParameter("currency");
    // A currency parameter adds a third choice, and leaving it unset writes "1" (本位币).
    EXPECT_EQ(LastModel().choices.size(), currency ? 3u : 2u);
    if (currency) {
      EXPECT_EQ(index->GetParameter("currency"), "1");
      EXPECT_EQ(index->GetParameterText("currency"), "本位币");
    }
  }
}

TEST_F(ParamDialogTest, CurrencyAndReopeningWithCurrentValues) {
  auto index = Index({"fyear", "rpttype", "fseason", "currency"});
  // Currency option 3 is USD, and period 1 in fseason mode is Q2.
  Ok({{kIdReportChoice, 4}, {kIdPeriodCombo, 1}, {kIdCurrencyCombo, 3}}, {{kIdYearBox, "2016"}});
  ASSERT_EQ(ShowParamDialog(index), IDOK);
  EXPECT_EQ(index->GetParameter("currency"), "USD");
  EXPECT_EQ(index->GetParameterText("currency"), "美元");
  EXPECT_EQ(index->GetParameter("fseason"), "Q2");

  // On reopening, the model preselects custom 4, year 2016, period 1 and currency 3 from the
  // current values. Currency -1 then writes back the default "1".
  Ok({{kIdCurrencyCombo, -1}});
  ASSERT_EQ(ShowParamDialog(index), IDOK);
  auto model = LastModel();
  EXPECT_EQ(model.choices[0].selected, 4);
  EXPECT_EQ(model.fields[0].value, "2016");
  EXPECT_EQ(model.choices[1].selected, 1);
  EXPECT_EQ(model.choices[2].selected, 3);
  EXPECT_EQ(index->GetParameter("currency"), "1");
  EXPECT_EQ(index->GetParameterText("currency"), "本位币");

  // A preset value reopens on its preset.
  auto preset = Index({"fyear", "type"});
  // fyear 2018 with type 2 matches preset 3, "2018年报", and Escape leaves it untouched.
  preset->SetParameter("fyear", "2018");
  preset->SetParameter("type", "2");
  driver_->Push(ScriptedAnswer::Escape());
  EXPECT_EQ(ShowParamDialog(preset), IDCANCEL);
  EXPECT_EQ(LastModel().choices[0].selected, 3);
  EXPECT_EQ(LastModel().choices[0].options[3], "2018年报");
  EXPECT_EQ(preset->GetParameter("fyear"), "2018");
}

TEST_F(ParamDialogTest, NoDialogWithoutAKindAndNoDriverCancels) {
  auto none = Index({"sdate", "edate"});
  // Kind 0 returns IDOK without showing anything.
  EXPECT_EQ(ShowParamDialog(none), IDOK);
  EXPECT_TRUE(driver_->Shown().empty());
  Quillon::Host::SetDialogDriver(nullptr);
  auto year = Index({"year"});
  // With no driver set, the dialog cancels and writes nothing.
  EXPECT_EQ(ShowParamDialog(year), IDCANCEL);
  EXPECT_EQ(year->GetParameter("year"), "");
}

TEST_F(ParamDialogTest, PlanParameterDialogPages) {
  auto index = Index({"sdate", "rdate", "market"});
  index->SetParameter("rdate", "20180630");
  // The same dialog object is shown twice below.
  CDlgReportParam dlg("我的方案1", index);
  EXPECT_EQ(dlg.GetTitle(), "[我的方案1]参数设置");
  auto model = dlg.BuildModel();
  // sdate and market become text fields, and rdate becomes a year choice plus a period choice. The
  // empty sdate starts at today, the year 2018 is preselected and period 1 matches 0630.
  ASSERT_EQ(model.fields.size(), 2u);
  ASSERT_EQ(model.choices.size(), 2u);
  EXPECT_EQ(model.fields[0].value, "20200115");
  EXPECT_EQ(model.choices[0].options.front(), "1990年");
  EXPECT_EQ(model.choices[0].options[model.choices[0].selected], "2018年");
  EXPECT_EQ(model.choices[1].selected, 1);

  ScriptedAnswer a = ScriptedAnswer::Press(IDOK);
  a.Field(model.fields[0].id, "20170102").Field(model.fields[1].id, "SH");
  // Year option 20 is 1990 + 20 = 2010, and period 3 is 1231, so rdate becomes 20101231.
  a.Choose(model.choices[0].id, 20).Choose(model.choices[1].id, 3);
  driver_->Push(a);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(index->GetParameter("sdate"), "20170102");
  EXPECT_EQ(index->GetParameter("rdate"), "20101231");
  EXPECT_EQ(index->GetParameter("market"), "SH");

  driver_->Push(ScriptedAnswer::Escape());
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(index->GetParameter("sdate"), "20170102");
}

// The services are shared by the whole suite. Each test clears faults so that a fault set in one
// test does not reach the next.
class RecvDataTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    services_ = Quillon::Testing::NetStartServices().release();
    ASSERT_TRUE(services_->IsRunning());
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    services_->ClearFaults();
    Quillon::ORB::VERDAN::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
  }
  static Quillon::Services::SampleServices* services_;
};
Quillon::Services::SampleServices* RecvDataTest::services_ = nullptr;

// The request takes userid from the logon account and JSON-escapes codes and titles. Its query
// lists only parameters that have a value, so the empty edate is left out. An indicator with no
// parameters has no query key at all.
TEST_F(RecvDataTest, RequestKeepsItsShapeAndEscapesText) {
  auto two = Index({"sdate", "edate"}, "名称\"引号\"");
  two->SetParameter("sdate", "20200101");
  auto one = Index({"year"}, "年度指标");
  one->SetParameter("year", "2019");
  auto none = Index({}, "无参");
  CDlgRecvData dlg({"600000.sh", "000001\",\"x"}, {two, one, none});
  EXPECT_EQ(
      dlg.BuildRequestText(),
      "{\"userid\":\"analyst01\",\"scode\":[\"600000.sh\",\"000001\\\",\\\"x\"],\"index\":["
      "{\"guid\":\"GUID-1\",\"title\":\"名称\\\"引号\\\"\",\"query\":[{\"field\":\"sdate\",\"value\":\"20200101\"}]},"
      "{\"guid\":\"GUID-1\",\"title\":\"年度指标\",\"query\":[{\"field\":\"year\",\"value\":\"2019\"}]},"
      "{\"guid\":\"GUID-1\",\"title\":\"无参\"}]}");
}

// The request uses the fourth catalogue indicator and the first sample security. Request only
// starts it, and IsFinished is polled for up to 20 s.
TEST_F(RecvDataTest, PreviewAgainstTheReportIndexService) {
  const auto& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
  const auto& ind = cat.indicators.at(3);
  auto index = std::make_shared<ReportIndexData>(ind.name, ind.guid, 4, ind.returntype);
  const std::string code = services_->Data().Securities().at(0).code;
  {
    CDlgRecvData dlg({code}, {index});
    ASSERT_TRUE(dlg.Request());
    ASSERT_TRUE(
        Quillon::Host::MessageLoop::Instance().RunUntil([&] { return dlg.IsFinished(); }, std::chrono::seconds(20)));
    EXPECT_EQ(dlg.m_nCode, 0);
    EXPECT_EQ(dlg.m_titles, (std::vector<std::string>{"证券代码", ind.name}));
    ASSERT_EQ(dlg.m_result.size(), 1u);
    // The single result row begins with the security code.
    EXPECT_EQ(dlg.m_result[0][0].asString(), code);
  }
  auto unknown = std::make_shared<ReportIndexData>("x", "NO-SUCH-GUID", 4, "double");
  CDlgRecvData bad({code}, {unknown});
  ASSERT_TRUE(bad.Request());
  ASSERT_TRUE(
      Quillon::Host::MessageLoop::Instance().RunUntil([&] { return bad.IsFinished(); }, std::chrono::seconds(20)));
  // An unknown guid gives a nonzero code and no titles.
  EXPECT_NE(bad.m_nCode, 0);
  EXPECT_TRUE(bad.m_titles.empty());
  // No HttpMsgData may outlive the finished requests.
  EXPECT_EQ(HttpMsgData::LiveCount(), 0);
}

TEST_F(RecvDataTest, ReplyCodesBeyondTheIntRangeAreFailuresNotThrows) {
  // The reply is read in the dialog's message handler: a code that does not fit an
  // int made the reader throw out of it.
  auto index = std::make_shared<ReportIndexData>("x", "GUID-1", 4, "double");
  // 18446744073709551615 and 4294967296 are above the int range, and -1e300 is far below it. Each
  // is served as the reply code on the report index path.
  for (const char* body : {R"({"code":18446744073709551615,"data":{"title":["a"],"result":[]}})",
                           R"({"code":4294967296,"data":{"title":["a"],"result":[]}})",
                           R"({"code":-1e300,"data":{"title":["a"],"result":[]}})"}) {
    SCOPED_TRACE(body);
    services_->SetFault(kReportIndexApiPath, Quillon::Services::Fault{0, false, body});
    CDlgRecvData dlg({"600000.sh"}, {index});
    ASSERT_TRUE(dlg.Request());
    ASSERT_TRUE(
        Quillon::Host::MessageLoop::Instance().RunUntil([&] { return dlg.IsFinished(); }, std::chrono::seconds(20)));
    // Each such code becomes -1 and clears the titles.
    EXPECT_EQ(dlg.m_nCode, -1);
    EXPECT_TRUE(dlg.m_titles.empty());
  }
  EXPECT_EQ(HttpMsgData::LiveCount(), 0);
}

}  // namespace
