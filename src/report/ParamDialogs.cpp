/*
 * Implements the indicator parameter dialogs as data models run by the host's modal dialog driver.
 * ShowParamDialog picks a dialog class from the indicator's kind. DoModal passes that dialog's
 * BuildModel and ReadAnswer to RunParamDialogModel, which reshows a rejected answer with its
 * error. Only after a valid confirmation does OnOK write the indicator's parameters. Each dialog's
 * constructor reads the current parameters into its state, and each rebuild of the model starts
 * from that state, so a later dialog opens on what was last saved.
 */
#include "report/ParamDialogs.h"

#include <cstdlib>
#include <functional>

#include "host/Log.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

using Quillon::Host::DialogAnswer;
using Quillon::Host::DialogChoice;
using Quillon::Host::DialogField;
using Quillon::Host::DialogModel;
using Quillon::Text::Format;

namespace {

// Empty text is rejected here, so every caller also refuses an empty year or date.
bool AllDigits(const utility::string_t& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A four-digit year typed into a year box.
bool ParseYear(const utility::string_t& text, int& year) {
  // Only surrounding blanks are tolerated: " 2023 " is accepted, while "23" or "2023a" fails the
  // four-digit check.
  utility::string_t t = Quillon::Text::Trim(text);
  if (t.size() != 4 || !AllDigits(t)) return false;
  year = atoi(t.c_str());
  return year >= 1900;
}

// A report period is named by the date its statements close on (yyyymmdd): 0331
// the first quarter, 0630 the half year, 0930 the third quarter, 1231 the fiscal
// year. Balance-sheet items are stocks on that date; income and cash-flow items
// cumulate from the start of the fiscal year to it (the Q3 report holds nine
// months), unless the indicator is a single-quarter figure (单季: the quarter
// ending on the date alone) or TTM (the four quarters ending on it).
const char* const kQuarterEnds[] = {"0331", "0630", "0930", "1231"};

// Indexes 0..2 give their own quarter end; 3 and any out-of-range index, such as a period of -1
// from a missing combo, fall back to the fiscal year end "1231".
const char* QuarterEnd(int index) { return index >= 0 && index < 3 ? kQuarterEnds[index] : "1231"; }

DialogChoice MakeChoice(int id, const utility::string_t& label, const std::vector<utility::string_t>& options,
                        int selected) {
  DialogChoice c;
  c.id = id;
  c.label = label;
  c.options = options;
  c.selected = selected;
  return c;
}

DialogField MakeField(int id, const utility::string_t& label, const utility::string_t& value) {
  DialogField f;
  f.id = id;
  f.label = label;
  f.value = value;
  return f;
}

// "yyyymmdd" of the picker; the picker's minimum for the date 0.
utility::string_t PickerText(const ReportParamDate& d) {
  // A year of 0 marks a date that could not be parsed, shown as the picker's minimum rather than
  // "00000000".
  if (d.year == 0) return "19000101";
  return FormatParamDate(d);
}

// The field index is checked against the answer, so a missing field reads as "" and yields the
// format error instead of an out-of-range access.
bool ReadPicker(const DialogAnswer& answer, size_t field, ReportParamDate& out, utility::string_t& error) {
  utility::string_t text = field < answer.fields.size() ? Quillon::Text::Trim(answer.fields[field]) : "";
  if (ParseParamDate(text, out)) return true;
  error = Format("日期格式错误：%s（应为yyyymmdd）", text.c_str());
  return false;
}

// The choice of a preset list whose last entry is custom (a year box and a period
// combo after it).
bool ReadPresetAnswer(const DialogAnswer& answer, int customChoice, int& choice, int& customYear, int& period,
                      utility::string_t& error) {
  // The preset choice is always the answer's first choice; the year box is the first field and the
  // period combo the second choice, matching the order the models add them.
  int c = answer.choices.empty() ? -1 : answer.choices[0];
  if (c < 0 || c > customChoice) {
    error = "请选择报告期";
    return false;
  }
  if (c == customChoice) {
    int year = 0;
    utility::string_t text = answer.fields.empty() ? "" : answer.fields[0];
    if (!ParseYear(text, year)) {
      error = Format("年份格式错误：%s", text.c_str());
      return false;
    }
    customYear = year;
    // A missing period combo leaves -1, which QuarterEnd and ChoiceValue both treat as their
    // fallback period.
    period = answer.choices.size() > 1 ? answer.choices[1] : -1;
  }
  // For a preset the custom year and period keep their previous values, so they reappear if the
  // dialog is shown again.
  choice = c;
  return true;
}

}  // namespace

bool ParseParamDate(const utility::string_t& text, ReportParamDate& out) {
  if (text.size() != 8 || !AllDigits(text)) return false;
  int y = atoi(text.substr(0, 4).c_str()), m = atoi(text.substr(4, 2).c_str()), d = atoi(text.substr(6, 2).c_str());
  // February allows 29 here so the table passes every possible leap day; the leap-year test below
  // then rejects 29 February of common years. For example, "20230229" fails and "20000229" passes
  // because 2000 % 400 == 0.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m == 2 && d == 29 && !leap) return false;
  out.year = y;
  out.month = m;
  out.day = d;
  return true;
}

utility::string_t FormatParamDate(const ReportParamDate& d) { return Format("%04d%02d%02d", d.year, d.month, d.day); }

// ---- base ----

utility::string_t ParamDialogBase::GetTitle() const {
  return Format("参数面板-%s", m_index ? m_index->name.c_str() : "");
}

DialogModel ParamDialogBase::BaseModel(int templateId) const {
  DialogModel m;
  m.templateId = templateId;
  m.title = GetTitle();
  m.buttons = {{IDOK, "确定"}, {IDCANCEL, "取消"}};
  m.defaultButton = IDOK;
  m.cancelButton = IDCANCEL;
  return m;
}

Quillon::Host::DialogResult RunParamDialogModel(
    const std::function<DialogModel()>& build,
    const std::function<bool(const DialogAnswer&, utility::string_t&)>& read) {
  DialogModel model = build();
  // The loop is capped at 50 tries, so repeated invalid answers end as IDCANCEL instead of looping
  // without end.
  for (int attempt = 0; attempt < 50; ++attempt) {
    DialogAnswer answer = Quillon::Host::RunModalDialog(model);
    // Closing the dialog by any means other than the OK button counts as cancel, and nothing is
    // written.
    if (answer.how != DialogAnswer::How::Button || answer.button != IDOK) return IDCANCEL;
    utility::string_t error;
    if (read(answer, error)) return IDOK;
    TavChartLog::LogWarning("[%s] %s", model.title.c_str(), error.c_str());
    // Ask again with what was entered and the reason.
    DialogModel again = build();
    for (size_t i = 0; i < again.fields.size() && i < answer.fields.size(); ++i)
      again.fields[i].value = answer.fields[i];
    for (size_t i = 0; i < again.choices.size() && i < answer.choices.size(); ++i)
      again.choices[i].selected = answer.choices[i];
    again.texts.push_back(error);
    model = again;
  }
  return IDCANCEL;
}

Quillon::Host::DialogResult ParamDialogBase::DoModal() {
  // A dialog without an indicator is never shown, since every OnOK dereferences m_index.
  if (!m_index) return IDCANCEL;
  const Quillon::Host::DialogResult result =
      RunParamDialogModel([this] { return BuildModel(); },
                          [this](const DialogAnswer& a, utility::string_t& e) { return ReadAnswer(a, e); });
  if (result == IDOK) OnOK();
  return result;
}

// ---- ParamDataDialog ----

ParamDataDialog::ParamDataDialog(ReportIndexDataPtr index, int kind)
    : ParamDialogBase(std::move(index)), m_nKind(kind) {
  // No stored end date defaults the picker to today. A stored value that will not parse leaves the
  // all-zero date, which PickerText shows as the picker's minimum.
  utility::string_t edate = m_index ? m_index->GetParameter("edate") : utility::string_t();
  if (edate.empty())
    m_date = ReportParamClock::Today();
  else if (!ParseParamDate(edate, m_date))
    m_date = ReportParamDate();
}

DialogModel ParamDataDialog::BuildModel() const {
  // The market-range kind uses template 3103; every other kind of this dialog uses 3101.
  DialogModel m = BaseModel(m_nKind == kParamDialogMarketRange ? 3103 : 3101);
  m.fields.push_back(MakeField(kIdDate, "日期", PickerText(m_date)));
  return m;
}

bool ParamDataDialog::ReadAnswer(const DialogAnswer& answer, utility::string_t& error) {
  return ReadPicker(answer, 0, m_date, error);
}

void ParamDataDialog::OnOK() {
  utility::string_t d = FormatParamDate(m_date);
  if (m_nKind == kParamDialogDateRange) {
    // A date range runs from the fixed start "19900102" to the chosen date and also sets "state".
    // Any other kind gets a single day, with sdate equal to edate.
    m_index->SetParameter("sdate", "19900102");
    m_index->SetParameter("state", "2");
    m_index->SetParameter("edate", d);
  } else {
    m_index->SetParameter("sdate", d);
    m_index->SetParameter("edate", d);
  }
}

// ---- ReportDataDialog ----

ReportDataDialog::ReportDataDialog(ReportIndexDataPtr index)
    : ParamDialogBase(std::move(index)), m_nYear(ReportParamClock::CurrentYear()), m_nCustomYear(m_nYear) {
  utility::string_t rdate = m_index ? m_index->GetParameter("rdate") : utility::string_t();
  if (rdate.empty()) return;
  // A stored rdate equal to one of the seven presets selects that preset; the presets depend on
  // the current year, so the same stored value can become custom in a later year.
  for (int c = 0; c < 7; ++c)
    if (ValueOf(c) == rdate) {
      m_nChoice = c;
      return;
    }
  int year = 0;
  // Any other eight-digit rdate with a year of 1900 or later becomes the custom choice 7. Its
  // period is found by its last four digits and defaults to 3 (year end). With Y = 2024,
  // "20190930" becomes year 2019 and period 2, while "20191115" becomes period 3.
  if (rdate.size() == 8 && ParseYear(rdate.substr(0, 4), year) && AllDigits(rdate)) {
    m_nChoice = 7;
    m_nCustomYear = year;
    m_nPeriod = 3;
    for (int p = 0; p < 4; ++p)
      if (rdate.substr(4) == kQuarterEnds[p]) m_nPeriod = p;
  }
}

// The presets, newest report first as they are published: last year's annual
// report, this year's first quarter, half year and third quarter, then last year's
// first quarter, half year and third quarter (to compare the same period a year
// apart).
utility::string_t ReportDataDialog::ValueOf(int choice) const {
  const int Y = m_nYear;
  switch (choice) {
    case 0:
      return Format("%d1231", Y - 1);
    case 1:
      return Format("%d0331", Y);
    case 2:
      return Format("%d0630", Y);
    case 3:
      return Format("%d0930", Y);
    case 4:
      return Format("%d0331", Y - 1);
    case 5:
      return Format("%d0630", Y - 1);
    case 6:
      return Format("%d0930", Y - 1);
    default:
      // Choice 7 (and any other value) builds the custom date. For example, custom year 2020 with
      // period 1 gives "20200630".
      return Format("%d%s", m_nCustomYear, QuarterEnd(m_nPeriod));
  }
}

// A single-quarter or TTM indicator takes one of the four quarters; any other takes
// the report that ends there (一季 Q1, 半年报 the half year, 三季 nine months, 年报
// the fiscal year).
std::vector<utility::string_t> ReportDataDialog::PeriodItems() const {
  const utility::string_t& name = m_index ? m_index->name : utility::string_t();
  // The matching is on the indicator's display name: a name containing 单季 or TTM gets four plain
  // quarters, and other names get the cumulative report labels.
  if (name.find("单季") != std::string::npos || name.find("TTM") != std::string::npos)
    return {"一季", "二季", "三季", "四季"};
  return {"一季", "半年报", "三季", "年报"};
}

DialogModel ReportDataDialog::BuildModel() const {
  DialogModel m = BaseModel(3102);
  std::vector<utility::string_t> options;
  // The options are the seven rdate strings themselves, so the preset shown is exactly the value
  // OnOK will write. "自定义" is option 7, the custom choice that ReadAnswer checks for.
  for (int c = 0; c < 7; ++c) options.push_back(ValueOf(c));
  options.push_back("自定义");
  m.choices.push_back(MakeChoice(kIdReportChoice, "报告期", options, m_nChoice));
  m.fields.push_back(MakeField(kIdYearBox, "年份", Format("%d", m_nCustomYear)));
  m.choices.push_back(MakeChoice(kIdPeriodCombo, "报告期类型", PeriodItems(), m_nPeriod));
  return m;
}

bool ReportDataDialog::ReadAnswer(const DialogAnswer& answer, utility::string_t& error) {
  return ReadPresetAnswer(answer, 7, m_nChoice, m_nCustomYear, m_nPeriod, error);
}

void ReportDataDialog::OnOK() {
  m_index->SetParameter("rdate", ValueOf(m_nChoice));
  // "type" and "Source" are overwritten only when the indicator already carries them; they are
  // never added.
  if (m_index->HasParameter("type")) m_index->SetParameter("type", kReportDateStatementType);
  if (m_index->HasParameter("Source")) m_index->SetParameter("Source", kReportDateSource);
}

// ---- YearDataDialog ----

YearDataDialog::YearDataDialog(ReportIndexDataPtr index) : ParamDialogBase(std::move(index)) {
  const int Y = ReportParamClock::CurrentYear();
  utility::string_t current = m_index ? m_index->GetParameter("year") : utility::string_t();
  if (current.empty()) current = Format("%04d", Y);
  // The list normally starts at 1990 but is extended back to a stored earlier year of 1900 or
  // later. For example, with Y = 2024 and a stored "1985", the list runs from 1985 to 2024 and
  // 1985 is selected.
  int first = 1990, y = 0;
  if (ParseYear(current, y) && y < first) first = y;
  for (int year = first; year <= Y; ++year) m_years.push_back(Format("%d", year));
  // The last year, the current one, is selected by default. It stays selected when the stored year
  // is not in the list, such as a year after Y.
  m_nSelected = static_cast<int>(m_years.size()) - 1;
  for (size_t i = 0; i < m_years.size(); ++i)
    if (m_years[i] == current) m_nSelected = static_cast<int>(i);
}

DialogModel YearDataDialog::BuildModel() const {
  DialogModel m = BaseModel(3104);
  m.choices.push_back(MakeChoice(kIdYearCombo, "年度", m_years, m_nSelected));
  return m;
}

bool YearDataDialog::ReadAnswer(const DialogAnswer& answer, utility::string_t& error) {
  int sel = answer.choices.empty() ? -1 : answer.choices[0];
  // The index is checked against the year list so that OnOK can index m_years without a bounds
  // check.
  if (sel < 0 || static_cast<size_t>(sel) >= m_years.size()) {
    error = "请选择年度";
    return false;
  }
  m_nSelected = sel;
  return true;
}

void YearDataDialog::OnOK() { m_index->SetParameter("year", m_years[m_nSelected]); }

// ---- CapitalDateDlg ----

CapitalDateDlg::CapitalDateDlg(ReportIndexDataPtr index) : ParamDialogBase(std::move(index)) {
  utility::string_t edate = m_index ? m_index->GetParameter("edate") : utility::string_t();
  m_bLatest = edate.empty();
  if (m_bLatest)
    m_date = ReportParamClock::Today();
  else if (!ParseParamDate(edate, m_date))
    m_date = ReportParamDate();
}

DialogModel CapitalDateDlg::BuildModel() const {
  DialogModel m = BaseModel(3105);
  m.choices.push_back(MakeChoice(kIdLatestChoice, "截止日期", {"最新", "指定日期"}, m_bLatest ? 0 : 1));
  m.fields.push_back(MakeField(kIdDate, "日期", PickerText(m_date)));
  return m;
}

bool CapitalDateDlg::ReadAnswer(const DialogAnswer& answer, utility::string_t& error) {
  int sel = answer.choices.empty() ? -1 : answer.choices[0];
  if (sel != 0 && sel != 1) {
    error = "请选择截止日期";
    return false;
  }
  // The date is read and validated only when "指定日期" is chosen; with "最新" a bad date in the picker
  // is ignored.
  if (sel == 1 && !ReadPicker(answer, 0, m_date, error)) return false;
  m_bLatest = sel == 0;
  return true;
}

void CapitalDateDlg::OnOK() {
  // "Latest" is stored as an empty edate, which the constructor reads back as m_bLatest.
  m_index->SetParameter("edate", m_bLatest ? utility::string_t() : FormatParamDate(m_date));
  m_index->SetParameter("state", "2");
}

// ---- ReportDateHKDlg / ReportDateCurrencyDlg ----

namespace {
// Each mode keeps its period in a different parameter: "type", "rpttype", or "fseason" for
// quarters.
const char* PeriodParamName(ReportDateMode mode) {
  switch (mode) {
    case ReportDateMode::Type:
      return "type";
    case ReportDateMode::HalfYearAnnual:
      return "rpttype";
    default:
      return "fseason";
  }
}
}  // namespace

ReportDateHKDlg::ReportDateHKDlg(ReportIndexDataPtr index, ReportDateMode mode)
    : ParamDialogBase(std::move(index)),
      m_mode(mode),
      m_nYear(ReportParamClock::CurrentYear()),
      m_nCustomYear(m_nYear) {
  if (!m_index) return;
  utility::string_t fyear = m_index->GetParameter("fyear");
  utility::string_t period = m_index->GetParameter(PeriodParamName(mode));
  int year = 0;
  // Without a parseable "fyear" the dialog keeps its defaults: preset 0 with the current year as
  // the custom year.
  if (!ParseYear(fyear, year)) return;
  for (int c = 0; c < 4; ++c) {
    int y;
    Period p;
    ChoiceValue(c, y, p);
    if (y == year && p.value == period) {
      m_nChoice = c;
      return;
    }
  }
  // A stored year and period that match none of the four presets become the custom choice 4. The
  // period combo then selects the matching value, or stays at 0 when nothing matches.
  m_nChoice = 4;
  m_nCustomYear = year;
  std::vector<Period> items = PeriodItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].value == period) m_nPeriod = static_cast<int>(i);
}

// Hong Kong and foreign filers report a half year (中报) and a fiscal year (年报);
// "fyear" is the fiscal year the report belongs to, which need not end in December.
// The quarterly mode names the quarter of that fiscal year (Q1 to Q4).
std::vector<ReportDateHKDlg::Period> ReportDateHKDlg::PeriodItems() const {
  switch (m_mode) {
    case ReportDateMode::Type:
      return {{"1", "中报"}, {"2", "年报"}};
    case ReportDateMode::HalfYearAnnual:
      return {{"SEMI", "中报"}, {"ANN", "年报"}};
    default:
      return {{"Q1", "一季度"}, {"Q2", "二季度"}, {"Q3", "三季度"}, {"Q4", "四季度"}};
  }
}

void ReportDateHKDlg::ChoiceValue(int choice, int& year, Period& period) const {
  // Rows are indexed by the mode's enum value and columns by the preset; offsets are subtracted
  // from Y. With Y = 2024 in Type mode, the presets are 2024 "1", 2023 "2", 2023 "1" and 2022 "2".
  // In Quarter mode they are 2024 Q3, Q2, Q1, then 2023 Q4.
  static const int offsets[3][4] = {{0, 1, 1, 2}, {0, 1, 1, 2}, {0, 0, 0, 1}};
  static const char* const values[3][4] = {
      {"1", "2", "1", "2"}, {"SEMI", "ANN", "SEMI", "ANN"}, {"Q3", "Q2", "Q1", "Q4"}};
  static const char* const fallback[3] = {"2", "ANN", "Q1"};
  const int mode = static_cast<int>(m_mode);
  std::vector<Period> items = PeriodItems();
  utility::string_t value;
  if (choice >= 0 && choice < 4) {
    year = m_nYear - offsets[mode][choice];
    value = values[mode][choice];
  } else {
    year = m_nCustomYear;
    // The custom choice takes the combo's selected entry with its text. When the period index is
    // out of range, it uses the mode's fallback value instead.
    if (m_nPeriod >= 0 && static_cast<size_t>(m_nPeriod) < items.size()) {
      period = items[m_nPeriod];
      return;
    }
    value = fallback[mode];
  }
  period.value = value;
  period.text = value;
  // The display text is looked up among the mode's items and stays the raw value when none
  // matches.
  for (const auto& item : items)
    if (item.value == value) period.text = item.text;
}

void ReportDateHKDlg::AddControls(DialogModel& m) const {
  std::vector<utility::string_t> options;
  for (int c = 0; c < 4; ++c) {
    int y;
    Period p;
    ChoiceValue(c, y, p);
    // Each preset is labelled with its year followed by the period text, for example "2024中报".
    options.push_back(Format("%d%s", y, p.text.c_str()));
  }
  options.push_back("自定义");
  m.choices.push_back(MakeChoice(kIdReportChoice, "报告期", options, m_nChoice));
  m.fields.push_back(MakeField(kIdYearBox, "年份", Format("%d", m_nCustomYear)));
  std::vector<utility::string_t> items;
  for (const auto& p : PeriodItems()) items.push_back(p.text);
  m.choices.push_back(MakeChoice(kIdPeriodCombo, "报告期类型", items, m_nPeriod));
}

DialogModel ReportDateHKDlg::BuildModel() const {
  DialogModel m = BaseModel(3106);
  AddControls(m);
  return m;
}

// This hook has no extra controls in the base class. The currency dialog overrides it and reads
// the choice at index 2, after the preset and period choices.
void ReportDateHKDlg::ReadControls(const DialogAnswer&, size_t) {}

bool ReportDateHKDlg::ReadAnswer(const DialogAnswer& answer, utility::string_t& error) {
  if (!ReadPresetAnswer(answer, 4, m_nChoice, m_nCustomYear, m_nPeriod, error)) return false;
  ReadControls(answer, 2);
  return true;
}

void ReportDateHKDlg::OnOK() {
  int year = 0;
  Period p;
  ChoiceValue(m_nChoice, year, p);
  utility::string_t y = Format("%d", year);
  m_index->SetParameter("fyear", y);
  // Each parameter is written twice, as its value and as its display text.
  m_index->SetParameterText("fyear", y);
  if (m_mode == ReportDateMode::Type) {
    m_index->SetParameter("type", p.value);
    m_index->SetParameterText("type", p.text);
  } else if (m_mode == ReportDateMode::HalfYearAnnual) {
    m_index->SetParameter("rpttype", p.value);
    m_index->SetParameterText("rpttype", p.text);
  } else {
    // The quarterly mode also fixes "rpttype" to "QTR" besides setting the quarter in "fseason".
    m_index->SetParameter("rpttype", "QTR");
    m_index->SetParameterText("rpttype", "季度");
    m_index->SetParameter("fseason", p.value);
    m_index->SetParameterText("fseason", p.text);
  }
}

ReportDateCurrencyDlg::ReportDateCurrencyDlg(ReportIndexDataPtr index, ReportDateMode mode)
    : ReportDateHKDlg(std::move(index), mode) {
  utility::string_t code = m_index ? m_index->GetParameter("currency") : utility::string_t();
  const auto& list = Currencies();
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].code.empty() && list[i].code == code) m_nCurrency = static_cast<int>(i);
}

// 本位币 is the company's reporting currency, the figures as filed (an empty
// "currency" parameter); the others convert its amounts into 人民币, 港币 or 美元.
// Ratios and per-cent figures are the same in any currency.
const std::vector<ReportDateCurrencyDlg::Currency>& ReportDateCurrencyDlg::Currencies() {
  static const std::vector<Currency> list = {{"本位币", ""}, {"人民币", "CNY"}, {"港币", "HKD"}, {"美元", "USD"}};
  return list;
}

void ReportDateCurrencyDlg::AddControls(DialogModel& m) const {
  ReportDateHKDlg::AddControls(m);
  std::vector<utility::string_t> items;
  for (const auto& c : Currencies()) items.push_back(c.text);
  m.choices.push_back(MakeChoice(kIdCurrencyCombo, "币种", items, m_nCurrency));
}

void ReportDateCurrencyDlg::ReadControls(const DialogAnswer& answer, size_t firstChoice) {
  m_nCurrency = firstChoice < answer.choices.size() ? answer.choices[firstChoice] : -1;
}

void ReportDateCurrencyDlg::OnOK() {
  ReportDateHKDlg::OnOK();
  const auto& list = Currencies();
  // The reporting currency and any invalid selection are stored as code "1" with the text 本位币; the
  // converted currencies store their code.
  utility::string_t code = "1", text = "本位币";
  if (m_nCurrency >= 0 && static_cast<size_t>(m_nCurrency) < list.size() && !list[m_nCurrency].code.empty()) {
    code = list[m_nCurrency].code;
    text = list[m_nCurrency].text;
  }
  m_index->SetParameter("currency", code);
  m_index->SetParameterText("currency", text);
}

// ---- dispatch ----

Quillon::Host::DialogResult ShowParamDialog(const ReportIndexDataPtr& index) {
  if (!index) return IDCANCEL;
  switch (GetParamDialogKind(*index)) {
    case kParamDialogDateRange:
    case kParamDialogMarketRange:
      // The date-range and market-range kinds share ParamDataDialog, which receives the kind so it
      // can pick its template and what OnOK writes.
      return ParamDataDialog(index, GetParamDialogKind(*index)).DoModal();
    case kParamDialogReportDate:
      return ReportDataDialog(index).DoModal();
    case kParamDialogYear:
      return YearDataDialog(index).DoModal();
    case kParamDialogCapitalDate:
      return CapitalDateDlg(index).DoModal();
    case kParamDialogCurrencyType:
      return ReportDateCurrencyDlg(index, ReportDateMode::Type).DoModal();
    case kParamDialogHKType:
      return ReportDateHKDlg(index, ReportDateMode::Type).DoModal();
    case kParamDialogCurrencyRptType:
      return ReportDateCurrencyDlg(index, ReportDateMode::HalfYearAnnual).DoModal();
    case kParamDialogHKRptType:
      return ReportDateHKDlg(index, ReportDateMode::HalfYearAnnual).DoModal();
    case kParamDialogCurrencySeason:
      return ReportDateCurrencyDlg(index, ReportDateMode::Quarter).DoModal();
    case kParamDialogHKSeason:
      return ReportDateHKDlg(index, ReportDateMode::Quarter).DoModal();
    default:
      // Kinds without a dialog count as confirmed, so callers proceed as if the parameters were
      // accepted.
      return IDOK;
  }
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
