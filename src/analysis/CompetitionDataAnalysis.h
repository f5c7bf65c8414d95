// The competition analysis module ("_@Tutu_VRN_CompDataAnalysis_", "竞争分析"):
// two label lists pick one report type; its text sections for the companies of
// the block are downloaded from "/ehr-interface/companalysis/info" and written
// as a complete HTML page, which the browser panel of the workspace opens on
// message kMsgOpenPage.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "analysis/CompetitionPage.h"
#include "analysis/ORBDataAnalysis.h"
#include "analysis/VirtualData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CompetitionDataAnalysis {

constexpr const char* kCompetitionPath = "/ehr-interface/companalysis/info";
// 0x65D3 wparam: number of the message-data record that holds the page path (the
// record owns the path; the browser panel takes it with TakeOpenPagePath).
constexpr UINT kMsgOpenPage = 26067;
constexpr UINT kItemSize = 210;

// Item of the two label lists (210 bytes): the caption first (drawn as text, at
// most 64 characters), its colours and flags.
#pragma pack(push, 1)
struct tagCompetitionLabelItem {
  char caption[196];
  COLORREF textColour;
  COLORREF colour;
  COLORREF borderColour;
  int8_t enabled;
  int8_t selected;
};
#pragma pack(pop)
static_assert(sizeof(tagCompetitionLabelItem) == kItemSize, "label items are 210 bytes");
static_assert(sizeof(tagCompetitionLabelItem) == sizeof(Quillon::UI::tagLabelListItem) &&
                  offsetof(tagCompetitionLabelItem, selected) == offsetof(Quillon::UI::tagLabelListItem, selected),
              "the library's label item layout");

// A report type: caption, selected at start, colour, position, type number.
struct CompetitionType {
  const char* caption;
  int selected;
  COLORREF colour;
  int position;
  int type;
};
const std::vector<CompetitionType>& CompetitionTypes();

// The store: one request per selected report type with all codes of the block,
// replies {"data": [{"stock_id", "data"}]}.
class CompetitionData : public DataAnalysis::VirtualData {
 public:
  void CreateRequests(DataAnalysis::ReqeustDataQueue& queue) override;
  bool FillReply(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) override;
  bool FillReplyText(const std::string&, const DataAnalysis::ReqeustDataItem&) override { return false; }
};

class ORBDataAnalysis : public DataAnalysis::ORBDataAnalysis {
 public:
  static constexpr const char* kList1 = "LABEL_LIST";
  static constexpr const char* kList2 = "LABEL_LIST2";

  ORBDataAnalysis();
  ~ORBDataAnalysis() override;

  BOOL OnCreate() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnSize(UINT type, int cx, int cy) override;
  void UpdateChart(bool resetScroll) override;
  void OnChartExtendClick(Quillon::UI::IPainting* paint, LPARAM info) override;
  void OnDownloadFinished(WPARAM wparam, LPARAM lparam) override;

  // Makes the report type with this caption the only selected one (label lists
  // follow); false when there is no such type.
  bool SelectType(const utility::string_t& caption);
  // The selected report type, null when none.
  DataAnalysis::VirtaulIndexDataPtr SelectedType() const;
  // Page of the current rows and cells for the selected type.
  std::string BuildPage() const;
  // Writes the page under "locache/html" and returns its path (empty on failure).
  std::string GeneratePage();

  const utility::string_t& GetPagePath() const { return m_strPagePath; }
  // Puts path into a message-data record and posts kMsgOpenPage with its number to
  // every module of the workspace. False when nothing could be posted.
  BOOL PostOpenPage(const utility::string_t& path);
  // The receiving side of kMsgOpenPage: pops the record numbered wparam and gives
  // its path; false when there is no such record (already taken, or not a page).
  static bool TakeOpenPagePath(WPARAM wparam, utility::string_t& path);
  Quillon::UI::ChartDataArray<tagCompetitionLabelItem>& GetLabelTable(int list) { return m_labels[list ? 1 : 0]; }

 private:
  void FillLabels();
  void SyncLabelSelection();

  Quillon::UI::ChartDataArray<tagCompetitionLabelItem> m_labels[2];
  utility::string_t m_strPagePath;
  Quillon::UI::Control::SingleControl* m_pStatic1 = nullptr;
  Quillon::UI::Control::SingleControl* m_pStatic2 = nullptr;
  // Shared navigation item fields.
  utility::string_t m_strNaviName;
  utility::string_t m_strNaviCode;
};

}  // namespace CompetitionDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
