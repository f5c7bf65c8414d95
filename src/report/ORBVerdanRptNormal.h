// The plan editor: a grid with one row per security (code, name) and one column
// per indicator. It loads a server plan, takes securities and indicators, edits
// an indicator's parameters, asks for the data preview and saves the plan under
// a name. Requests go to the plan service through RequestHttpCtrl; replies come
// back to the panel's window as the plan reply messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Grid.h"
#include "host/Module.h"
#include "report/ParamDialogsPlan.h"
#include "report/ReportExport.h"
#include "report/ReportIndexData.h"
#include "report/ReportPlan.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {
class ReportNodeData;
}
}  // namespace ReportView

// Editor commands and plan notifications (panel messages).
enum : UINT {
  kRptCmdQuery = 0xF20001,
  kRptCmdRefresh = 0xF20002,
  kRptCmdClearCodes = 0xF20003,
  kRptCmdClearIndexes = 0xF20004,
  kRptCmdSave = 0xF20005,
  kRptCmdExport = 0xF20006,   // export the grid to a workbook (asks the file name)
  kRptCmdEditParam = 0x1958,  // wParam: grid column
  kRptMsgAddPort = 0xA34A,
  kRptMsgAddPorts = 0xA34B,
  kRptMsgLoadPlan = 0xA34C,  // lParam: const char* plan name (UTF-8)
  kRptMsgPlansChanged = 0xA34D,
  kRptMsgPreviewDone = 0x0400 + 0x2E10,  // internal: the data preview's reply has been read
};

constexpr const char* kSysPort = "#sys#port#";
constexpr const char* kSysPortMul = "#sys#portmul#";

class ORBVerdanRptNormal : public TavModule9 {
 public:
  static constexpr int kFixedColumns = 2;

  ORBVerdanRptNormal();
  ~ORBVerdanRptNormal() override;

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  // Rows and columns.
  bool AddSecurity(const utility::string_t& code, const utility::string_t& name = utility::string_t());
  void AddIndex(const ReportView::ReportIndexDataPtr& index);
  // An indicator of the navigator, with all its parameter entries ("scode" too).
  void AddIndexNode(const ReportView::TreeIndexData::ReportNodeData& node);
  // Securities of a host port ("#sys#port#": the current security; "#sys#portmul#":
  // the workspace's current block).
  int AddPortSecurities(const char* port);

  // Commands.
  void Query(bool refresh);
  void ClearCodes(bool ask = true);
  void ClearIndexes(bool ask = true);
  // Asks a name ("方案名称") and saves; SavePlanAs saves under the given name.
  void SavePlan();
  BOOL SavePlanAs(const utility::string_t& name);
  void EditParam(int gridColumn);
  BOOL LoadPlan(const utility::string_t& name);
  // Exports the grid as it stands (codes, names, indicator columns) through the
  // report export's workbook writer, on a background task, one at a time: the
  // first asks the file name, the second writes `path`. False when refused.
  bool ExportToExcel();
  bool ExportToExcel(const std::string& path);
  bool IsExporting() const { return m_bExporting; }
  // The grid as a table to export: column captions and widths, every cell's text.
  ReportView::ReportExportTable GetExportTable() const;

  const Quillon::UI::TavGrid9& GetGrid() const { return m_grid; }
  const std::vector<ReportView::ReportIndexDataPtr>& GetIndexes() const { return m_indexes; }
  std::vector<utility::string_t> GetCodes() const;
  const utility::string_t& GetPlanName() const { return m_strPlanName; }
  // The data preview's reply: its values fill the indicator cells of the grid, a
  // refusal is shown.
  void OnPreviewReply();
  ReportView::CDlgRecvData* GetPreview() const { return m_preview.get(); }
  // Requests sent and not answered yet.
  int PendingRequests() const { return m_pending; }

 private:
  void OnSaveReply(const std::string& body);
  void OnLoadReply(const std::string& body);
  void ApplyPlan(const ReportView::ReportPlan::PlanDocument& plan);
  void RemoveIndexColumns();
  bool Ask(const utility::string_t& question) const;
  void ShowMessage(const utility::string_t& text) const;

  Quillon::UI::TavGrid9 m_grid;
  std::vector<ReportView::ReportIndexDataPtr> m_indexes;
  utility::string_t m_strPlanName;
  utility::string_t m_strLoading;
  std::unique_ptr<ReportView::CDlgRecvData> m_preview;
  int m_pending = 0;
  bool m_bExporting = false;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
