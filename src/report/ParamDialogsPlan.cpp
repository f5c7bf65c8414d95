/*
 * Builds the parameter dialog of a plan indicator and the request for a plan's data preview.
 * CDlgReportParam makes one page per indicator parameter: date pages for sdate and edate, a
 * year-and-quarter page for rdate, and a text page for any other name. Each page appends its
 * controls to one shared DialogModel and later reads its own slice of the answer, found from
 * running counts of fields and choices. Values are written back to the indicator only after every
 * page accepts its answer. CDlgRecvData turns codes and indicators into a JSON body, posts it with
 * its own hidden window as the reply target, parses the reply in OnReply, then posts to the window
 * given to SetNotify.
 */
#include "report/ParamDialogsPlan.h"

#include <cstdlib>

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

using Quillon::Host::DialogAnswer;
using Quillon::Host::DialogModel;
using Quillon::Text::Format;

namespace {
// Quarter-end days as MMDD, in quarter order. A quarter index 0..3 picks one, and the rdate page
// appends it to a four-digit year: year 2023 with index 1 gives 20230630.
const char* const kQuarterEnds[] = {"0331", "0630", "0930", "1231"};
}

// ---- pages ----

CDlgParamDate::CDlgParamDate(const ReportIndexParam& param) : CParamBase(param) {
  // An empty or unparsable value falls back to today's date, so the field never starts blank.
  if (param.value.empty() || !ParseParamDate(param.value, m_date)) m_date = ReportParamClock::Today();
}

void CDlgParamDate::AddControls(DialogModel& model, int firstId) const {
  Quillon::Host::DialogField f;
  f.id = firstId;
  // The display name is used when present, else the raw parameter name; the other pages label
  // their first control the same way.
  f.label = m_param.displayname.empty() ? m_param.paramname : m_param.displayname;
  f.value = FormatParamDate(m_date);
  model.fields.push_back(f);
}

bool CDlgParamDate::ReadAnswer(const DialogAnswer& answer, size_t field, size_t, utility::string_t& error) {
  // A field position past the end of the answer reads as empty text instead of indexing out of
  // range.
  utility::string_t text = field < answer.fields.size() ? Quillon::Text::Trim(answer.fields[field]) : "";
  if (ParseParamDate(text, m_date)) return true;
  // The message shows the rejected text and the expected yyyymmdd form.
  error = Format("日期格式错误：%s（应为yyyymmdd）", text.c_str());
  return false;
}

CDlgParamRDate::CDlgParamRDate(const ReportIndexParam& param) : CParamBase(param) {
  // Without a usable value the page starts at the previous year and the default quarter index 3
  // (1231).
  const int Y = ReportParamClock::CurrentYear();
  int year = Y - 1;
  const utility::string_t& v = param.value;
  // Only an eight-digit value is read. The first four digits give the year, and the last four
  // select the quarter when they match a quarter end; otherwise the quarter keeps its default. For
  // example, 20220930 gives year 2022 and quarter 2.
  if (v.size() == 8 && v.find_first_not_of("0123456789") == std::string::npos) {
    year = atoi(v.substr(0, 4).c_str());
    for (int q = 0; q < 4; ++q)
      if (v.substr(4) == kQuarterEnds[q]) m_nQuarter = q;
  }
  // The list runs from 1990, or from an earlier given year, up to the current year. A year before
  // 1990 is therefore still offered, while a year after the current one is not in the list.
  for (int y = std::min(1990, year); y <= Y; ++y) m_years.push_back(y);
  // Selects the last entry (the current year) first; the loop below moves the selection to the
  // given year when the list holds it.
  m_nYear = static_cast<int>(m_years.size()) - 1;
  for (size_t i = 0; i < m_years.size(); ++i)
    if (m_years[i] == year) m_nYear = static_cast<int>(i);
}

// Adds two choices with consecutive ids, year first. This matches ChoiceCount of 2 and the order
// in which ReadAnswer reads them.
void CDlgParamRDate::AddControls(DialogModel& model, int firstId) const {
  Quillon::Host::DialogChoice years;
  years.id = firstId;
  years.label = m_param.displayname.empty() ? m_param.paramname : m_param.displayname;
  for (int y : m_years) years.options.push_back(Format("%d年", y));
  years.selected = m_nYear;
  Quillon::Host::DialogChoice quarter;
  quarter.id = firstId + 1;
  quarter.label = "报告期";
  // The quarter options show the raw MMDD strings, in the same order as the quarter indexes.
  quarter.options.assign(std::begin(kQuarterEnds), std::end(kQuarterEnds));
  quarter.selected = m_nQuarter;
  model.choices.push_back(years);
  model.choices.push_back(quarter);
}

bool CDlgParamRDate::ReadAnswer(const DialogAnswer& answer, size_t, size_t choice, utility::string_t& error) {
  // Both choices are read from the page's starting choice position. A missing choice counts as -1
  // and fails the check below.
  int y = choice < answer.choices.size() ? answer.choices[choice] : -1;
  int q = choice + 1 < answer.choices.size() ? answer.choices[choice + 1] : -1;
  // Unless both indexes are in range, the answer is rejected and the page's selection is left
  // unchanged.
  if (y < 0 || static_cast<size_t>(y) >= m_years.size() || q < 0 || q > 3) {
    error = "请选择报告期";
    return false;
  }
  m_nYear = y;
  m_nQuarter = q;
  return true;
}

utility::string_t CDlgParamRDate::GetValue() const {
  // Both indexes stay in range here: the constructor takes them from the lists, and ReadAnswer
  // stores only checked values.
  return Format("%04d%s", m_years[m_nYear], kQuarterEnds[m_nQuarter]);
}

void CDlgParamText::AddControls(DialogModel& model, int firstId) const {
  Quillon::Host::DialogField f;
  f.id = firstId;
  f.label = m_param.displayname.empty() ? m_param.paramname : m_param.displayname;
  f.value = m_value;
  model.fields.push_back(f);
}

// A text page accepts any text and never fails the dialog. A missing field keeps the previous
// value.
bool CDlgParamText::ReadAnswer(const DialogAnswer& answer, size_t field, size_t, utility::string_t&) {
  if (field < answer.fields.size()) m_value = answer.fields[field];
  return true;
}

// ---- CDlgReportParam ----

CDlgReportParam::CDlgReportParam(const utility::string_t& planName, ReportIndexDataPtr index)
    : m_strPlanName(planName), m_index(std::move(index)) {
  // Without an indicator no pages are made, and DoModal then returns IDCANCEL at once.
  if (!m_index) return;
  for (const auto& p : m_index->parameters) {
    // The parameter name picks the page kind. Every parameter gets exactly one page, in the
    // indicator's order, and that same order is used to add controls and read answers.
    if (p.paramname == "sdate" || p.paramname == "edate")
      m_pages.emplace_back(new CDlgParamDate(p));
    else if (p.paramname == "rdate")
      m_pages.emplace_back(new CDlgParamRDate(p));
    else
      m_pages.emplace_back(new CDlgParamText(p));
  }
}

utility::string_t CDlgReportParam::GetTitle() const { return Format("[%s]参数设置", m_strPlanName.c_str()); }

DialogModel CDlgReportParam::BuildModel() const {
  DialogModel m;
  m.templateId = 3201;
  m.title = GetTitle();
  if (m_index) m.texts.push_back(m_index->name);
  // Each page gets a block of ten ids starting at 6000, so the third page starts at 6020.
  for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->AddControls(m, 6000 + static_cast<int>(i) * 10);
  m.buttons = {{IDOK, "确定"}, {IDCANCEL, "取消"}};
  m.defaultButton = IDOK;
  m.cancelButton = IDCANCEL;
  return m;
}

Quillon::Host::DialogResult CDlgReportParam::DoModal() {
  if (!m_index) return IDCANCEL;
  // Reads each page's slice of the answer, with field and choice advanced by the counts of the
  // pages before it. For a date page, an rdate page and a text page, the reads are field 0, then
  // choices 0-1, then field 1. Reading stops at the first page that rejects its input, and that
  // page's error text is left in error.
  auto read = [this](const DialogAnswer& answer, utility::string_t& error) {
    size_t field = 0, choice = 0;
    for (auto& page : m_pages) {
      if (!page->ReadAnswer(answer, field, choice, error)) return false;
      field += page->FieldCount();
      choice += page->ChoiceCount();
    }
    return true;
  };
  // Any result other than IDOK returns IDCANCEL without touching the indicator.
  if (RunParamDialogModel([this] { return BuildModel(); }, read) != IDOK) return IDCANCEL;
  // Only reached after every page accepted its answer, so the indicator gets either all the new
  // values or none.
  for (auto& page : m_pages) m_index->SetParameter(page->GetParam().paramname, page->GetValue());
  return IDOK;
}

// ---- CDlgRecvData ----

CDlgRecvData::CDlgRecvData(std::vector<utility::string_t> codes, std::vector<ReportIndexDataPtr> indexes)
    : m_codes(std::move(codes)), m_indexes(std::move(indexes)) {
  // A hidden host window that only handles the reply message; every other message returns 0.
  m_hWnd = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == kMsgRecvData) return OnReply(wp, lp);
        return 0;
      },
      nullptr, "CDlgRecvData");
}

CDlgRecvData::~CDlgRecvData() {
  // The transport releases replies for windows that are gone.
  if (m_hWnd) DestroyWindow(m_hWnd);
}

Json::Value CDlgRecvData::BuildRequest() const {
  Json::Value body(Json::objectValue);
  // Null indicators are skipped below. "query" is added whenever the indicator has parameters,
  // even if it ends up an empty array because no parameter has a value.
  body["userid"] = __logon_account__;
  Json::Value codes(Json::arrayValue);
  for (const auto& c : m_codes) codes.append(c);
  body["scode"] = codes;
  Json::Value list(Json::arrayValue);
  for (const auto& index : m_indexes) {
    if (!index) continue;
    Json::Value item(Json::objectValue);
    item["guid"] = index->guid;
    item["title"] = index->name;
    if (!index->parameters.empty()) {
      Json::Value query(Json::arrayValue);
      for (const auto& p : index->parameters) {
        if (p.value.empty()) continue;
        Json::Value q(Json::objectValue);
        q["field"] = p.paramname;
        q["value"] = p.value;
        query.append(q);
      }
      item["query"] = query;
    }
    list.append(item);
  }
  body["index"] = list;
  return body;
}

std::string CDlgRecvData::BuildRequestText() const {
  // Same members as BuildRequest, in their order on the wire.
  using TreeIndexData::CompactJsonText;
  using TreeIndexData::OrderedJsonObject;
  // Values are taken from BuildRequest, but each object is written with OrderedJsonObject and each
  // array is assembled by hand, with a comma only between elements.
  Json::Value request = BuildRequest();
  std::string list = "[";
  for (Json::ArrayIndex i = 0; i < request["index"].size(); ++i) {
    const Json::Value& item = request["index"][i];
    std::vector<std::pair<std::string, std::string>> members = {{"guid", CompactJsonText(item["guid"])},
                                                                {"title", CompactJsonText(item["title"])}};
    if (item.isMember("query")) {
      std::string query = "[";
      for (Json::ArrayIndex k = 0; k < item["query"].size(); ++k) {
        const Json::Value& q = item["query"][k];
        query += (k ? "," : "") +
                 OrderedJsonObject({{"field", CompactJsonText(q["field"])}, {"value", CompactJsonText(q["value"])}});
      }
      members.emplace_back("query", query + "]");
    }
    list += (i ? "," : "") + OrderedJsonObject(members);
  }
  return OrderedJsonObject({{"userid", CompactJsonText(request["userid"])},
                            {"scode", CompactJsonText(request["scode"])},
                            {"index", list + "]"}});
}

utility::string_t CDlgRecvData::ReportIndexHost() {
  // The key is read from the Verdan section of the system configuration file under the main home;
  // an empty setting falls back to the frame's API base.
  utility::string_t host = GetPrivateProfileString(Config::kSectionVerdan, "ReportIndexHost", "",
                                                   Quillon::Path::Make(Config::kSystemConfig, __main_home__.c_str()));
  if (host.empty()) host = FrameMenu::GetInstance().GetApiBase();
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

BOOL CDlgRecvData::Request() {
  // The reply state is reset first, so IsFinished and the results describe only this request.
  m_bFinished = false;
  m_nCode = -1;
  m_strMessage.clear();
  m_titles.clear();
  m_result = Json::Value(Json::arrayValue);
  std::string body = BuildRequestText();
  utility::string_t url = ReportIndexHost() + kReportIndexApiPath;
  TavChartLog::LogNormal("[CDlgRecvData::Request] url:%s. Post:\r\n%s", url.c_str(), body.c_str());
  // m_hWnd and kMsgRecvData are the window and message that the reply is handled under, by
  // OnReply.
  return RequestHttpCtrl(url, m_hWnd, kMsgRecvData, 1, body, 1) ? TRUE : FALSE;
}

bool CDlgRecvData::ParseReply(const std::string& text) {
  Json::Value reply;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  // Text that does not parse, or is not a JSON object, fails before code and message are read;
  // they keep the values Request reset them to.
  if (!reader->parse(text.data(), text.data() + text.size(), &reply, &errors) || !reply.isObject()) return false;
  m_nCode = reply["code"].isInt() ? reply["code"].asInt() : -1;  // -1 also for codes beyond an int
  m_strMessage = reply["message"].isString() ? reply["message"].asString() : utility::string_t();
  const Json::Value& data = reply["data"];
  // A nonzero code or a missing data object fails after code and message are stored, so OnReply
  // can log them.
  if (m_nCode != 0 || !data.isObject()) return false;
  // Non-string titles keep their slot as empty text, so title positions stay aligned; a missing
  // "title" adds nothing.
  for (const Json::Value& t : data["title"]) m_titles.push_back(t.isString() ? t.asString() : utility::string_t());
  // A result that is not an array leaves the empty array set by Request.
  if (data["result"].isArray()) m_result = data["result"];
  return true;
}

LRESULT CDlgRecvData::OnReply(WPARAM status, LPARAM lp) {
  // lp carries the reply data and wp the HTTP status.
  HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
  if (data) {
    // Only a 200 status is parsed. A parse failure logs the stored code and message, and any other
    // status logs the status itself.
    if (status == 200 && !ParseReply(data->GetContent()))
      TavChartLog::LogWarning("[CDlgRecvData::OnReply] code %d %s", m_nCode, m_strMessage.c_str());
    else if (status != 200)
      TavChartLog::LogWarning("[CDlgRecvData::OnReply] failed. status code :%d", static_cast<int>(status));
    // The reply data is released here once it has been read.
    data->Release();
  }
  // Set on success and on failure alike, and also when no data came; callers tell success from
  // m_nCode and the results.
  m_bFinished = true;
  if (m_notify) PostMessage(m_notify, m_notifyMsg, 0, 0);
  return 0;
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
