// The work commands of a `verdan run` session: they act on the active document's
// workspace (a report or an analysis panel) through the messages and commands its
// module handles, the way the navigation side, the toolbar and the list headers
// drive it in the terminal.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/MDI.h"
#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
class SubMDIClient;
class ORBNaviTree;
class ORBVerdanRptNavigate;
class ORBFrameBottom;
namespace ReportView {
class ORBReportData;
namespace TreeIndexData {
class ORBTreeIndexData;
}
}  // namespace ReportView
namespace DataAnalysis {
class ORBDataAnalysis;
}
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon

namespace verdan_app {

class Session {
 public:
  Session(TavMDIFrameWnd& frame, Quillon::ORB::VERDAN::SubMDIClient& client, const std::string& home);

  // Runs one workspace command; false when `cmd` is not one of them. `status` is set
  // to 1 when the command failed.
  [[nodiscard]] bool Execute(const std::string& cmd, const std::string& arg, int& status);
  // Names of the workspace commands (for help and completion).
  static const std::vector<std::string>& CommandNames();
  static void Help();

  // The active document's modules (null when it holds another workspace).
  Quillon::ORB::VERDAN::ReportView::ORBReportData* ActiveReport() const;
  Quillon::ORB::VERDAN::DataAnalysis::ORBDataAnalysis* ActiveAnalysis() const;

 private:
  bool Block(const std::string& arg);
  bool Securities(const std::string& arg);
  bool Index(const std::string& arg);
  bool Download();
  bool Sort(const std::string& arg);
  bool Filter(const std::string& arg);
  bool Export(const std::string& arg);
  bool Page(const std::string& arg);
  bool Label(const std::string& arg);
  bool Picture(const std::string& arg);
  bool Snapshot(const std::string& arg);
  bool Table();
  bool Tab(const std::string& arg);
  bool Close(const std::string& arg);
  bool Find(const std::string& arg);
  bool Quotes();
  bool Chart(const std::string& arg);
  bool SelfStock(const std::string& arg);
  bool Pick(const std::string& arg);
  // The plan workspace's navigator search box and the plan editor.
  bool FindInPlans(Quillon::ORB::VERDAN::ORBVerdanRptNavigate& nav, const std::string& text);
  bool PickInPlans(Quillon::ORB::VERDAN::ORBVerdanRptNavigate& nav, const std::string& text);
  Quillon::ORB::VERDAN::ORBFrameBottom* BottomStrip() const;
  // The first module of type T in the active document.
  template <typename T>
  T* ActiveModule() const;
  // The active report workspace's indicator tree pane.
  Quillon::ORB::VERDAN::ReportView::TreeIndexData::ORBTreeIndexData* ActiveIndexTree() const;
  void PrintTabs() const;
  size_t TabNumber(const std::string& text) const;

  // Hands a block to the active workspace as the navigation side does (26097).
  [[nodiscard]] bool PostBlock(const std::shared_ptr<HQ::StockList>& block);
  // What the active workspace made of a block it was given.
  bool ShowBlockTaken();
  // The active workspace's navigation pane when it shows every classification of
  // `names` ("|"-joined); null otherwise.
  Quillon::ORB::VERDAN::ORBNaviTree* WorkspaceNavigation(const std::string& names) const;
  // Waits for the active workspace's download to finish, drawing the progress bar
  // from the splash title; false when it did not finish.
  [[nodiscard]] bool WaitForDownload();
  const std::string& NameOf(const std::string& code);

  TavMDIFrameWnd& frame_;
  Quillon::ORB::VERDAN::SubMDIClient& client_;
  std::string home_;
  std::map<std::string, std::string> names_;  // security code -> name, loaded on first use
  std::shared_ptr<HQ::StockList> posted_;     // the last block posted, alive until handled
};

// Renders the frame (top menu, tabs, left list, search bar, active workspace) into
// one PNG picture; false with `error` set on failure.
[[nodiscard]] bool SaveFrameSnapshot(TavMDIFrameWnd& frame, Quillon::ORB::VERDAN::SubMDIClient& client,
                                     const std::string& path, std::string& error);

}  // namespace verdan_app
