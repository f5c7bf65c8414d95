// Parameter dialogs of the plan views: one page per parameter inside
// CDlgReportParam, and the data preview of a plan (CDlgRecvData).
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "report/ParamDialogs.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

// One parameter page: adds its controls to the dialog model and reads them back.
class CParamBase {
 public:
  explicit CParamBase(const ReportIndexParam& param) : m_param(param) {}
  virtual ~CParamBase() = default;
  const ReportIndexParam& GetParam() const { return m_param; }
  // Adds controls with ids from firstId on.
  virtual void AddControls(Quillon::Host::DialogModel& model, int firstId) const = 0;
  // Reads the page's controls (its fields and choices start at the given positions).
  virtual bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, size_t field, size_t choice,
                          utility::string_t& error) = 0;
  virtual size_t FieldCount() const { return 0; }
  virtual size_t ChoiceCount() const { return 0; }
  virtual utility::string_t GetValue() const = 0;

 protected:
  ReportIndexParam m_param;
};

// A date "%04d%02d%02d"; an empty value starts from today.
class CDlgParamDate : public CParamBase {
 public:
  explicit CDlgParamDate(const ReportIndexParam& param);
  void AddControls(Quillon::Host::DialogModel& model, int firstId) const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, size_t field, size_t choice,
                  utility::string_t& error) override;
  size_t FieldCount() const override { return 1; }
  utility::string_t GetValue() const override { return FormatParamDate(m_date); }

  ReportParamDate m_date;
};

// A report date: a year list ("%d年") and a quarter end, written "%04d%s".
class CDlgParamRDate : public CParamBase {
 public:
  explicit CDlgParamRDate(const ReportIndexParam& param);
  void AddControls(Quillon::Host::DialogModel& model, int firstId) const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, size_t field, size_t choice,
                  utility::string_t& error) override;
  size_t ChoiceCount() const override { return 2; }
  utility::string_t GetValue() const override;

  std::vector<int> m_years;  // 1990 .. current year
  int m_nYear = 0;           // index into m_years
  int m_nQuarter = 3;        // 0331, 0630, 0930, 1231
};

// Any other parameter: its value as text.
class CDlgParamText : public CParamBase {
 public:
  explicit CDlgParamText(const ReportIndexParam& param) : CParamBase(param), m_value(param.value) {}
  void AddControls(Quillon::Host::DialogModel& model, int firstId) const override;
  bool ReadAnswer(const Quillon::Host::DialogAnswer& answer, size_t field, size_t choice,
                  utility::string_t& error) override;
  size_t FieldCount() const override { return 1; }
  utility::string_t GetValue() const override { return m_value; }

  utility::string_t m_value;
};

// "[%s]参数设置" with the plan's name; one page per parameter of the indicator.
class CDlgReportParam {
 public:
  CDlgReportParam(const utility::string_t& planName, ReportIndexDataPtr index);
  utility::string_t GetTitle() const;
  Quillon::Host::DialogModel BuildModel() const;
  // IDOK after the values were written to the indicator; IDCANCEL otherwise.
  Quillon::Host::DialogResult DoModal();
  const std::vector<std::unique_ptr<CParamBase>>& Pages() const { return m_pages; }

 private:
  utility::string_t m_strPlanName;
  ReportIndexDataPtr m_index;
  std::vector<std::unique_ptr<CParamBase>> m_pages;
};

// Reply message of the data preview request.
constexpr UINT kMsgRecvData = 30011;
constexpr const char* kReportIndexApiPath = "/ehr-interface/API/ReportIndexApi";

// Data preview of a plan: posts the plan's securities and indicators to the report
// index service and keeps the reply's titles and rows.
class CDlgRecvData {
 public:
  CDlgRecvData(std::vector<utility::string_t> codes, std::vector<ReportIndexDataPtr> indexes);
  ~CDlgRecvData();

  // {"userid", "scode": [codes], "index": [{"guid", "title", "query"?}]}; "query"
  // lists the parameters with a value, present when the indicator has parameters.
  Json::Value BuildRequest() const;
  std::string BuildRequestText() const;
  // Host of the report index service: "ReportIndexHost" of the "Verdan" section of
  // the system configuration, else the API base.
  static utility::string_t ReportIndexHost();
  // Sends the request; the reply arrives at the dialog's window.
  BOOL Request();
  // The window told (message `msg`, posted) when the reply has been read.
  void SetNotify(HWND hwnd, UINT msg) {
    m_notify = hwnd;
    m_notifyMsg = msg;
  }
  bool IsFinished() const { return m_bFinished; }
  // Reads a reply body; false when it is not a success.
  bool ParseReply(const std::string& body);

  int m_nCode = -1;
  utility::string_t m_strMessage;
  std::vector<utility::string_t> m_titles;
  Json::Value m_result;  // rows
  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  LRESULT OnReply(WPARAM status, LPARAM data);

  std::vector<utility::string_t> m_codes;
  std::vector<ReportIndexDataPtr> m_indexes;
  HWND m_hWnd = nullptr;
  HWND m_notify = nullptr;
  UINT m_notifyMsg = 0;
  bool m_bFinished = false;
};

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
