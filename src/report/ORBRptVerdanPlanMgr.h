// The list of the user's server plans: one row per plan (name, "更新时间"),
// reloaded whenever plans change (0xA34D); a plan can be opened in the editor
// (0xA34C to the panel) or deleted after a question.
#pragma once

#include <string>
#include <vector>

#include "host/Grid.h"
#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ORBRptVerdanPlanMgr : public TavModule9 {
 public:
  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  BOOL LoadList();
  // Opens the plan of a row in the editor of the same panel.
  BOOL OpenPlan(int row);
  // Deletes the selected plan after a question; FALSE when none is selected, the
  // user declines or the request cannot be sent.
  BOOL DeleteSelected();
  void SelectRow(int row) { m_grid.SetSelectedRow(row); }

  const Quillon::UI::TavGrid9& GetGrid() const { return m_grid; }
  std::vector<utility::string_t> GetPlanNames() const;
  int PendingRequests() const { return m_pending; }

 private:
  Quillon::UI::TavGrid9 m_grid;
  utility::string_t m_strOpening;  // the name posted with 0xA34C stays alive here
  int m_pending = 0;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
