// The table under an analysis chart: one row per shown indicator. The first column
// is the indicator's caption (with its index icon and a light background), the
// following columns the value texts of the companies shown in the chart, starting
// at the chart's scroll position.
#pragma once

#include <memory>
#include <vector>

#include "analysis/VirtualData.h"
#include "host/ChartData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

class VirtualListData : public Quillon::UI::ChartData {
 public:
  static constexpr COLORREF kCaptionBackground = 0xFDFDFD;

  void SetStore(const VirtualDataPtr& store) { store_ = store; }
  // Rows from the store's selected indicators, in indicator order.
  void Rebuild();
  int GetRowCount() const { return (int)rows_.size(); }
  // Display position of the first value column (the chart's scroll position).
  void SetFirstPosition(int pos) { first_ = pos < 0 ? 0 : pos; }
  int GetFirstPosition() const { return first_; }
  // Indicator of a list row, null out of range.
  VirtaulIndexDataPtr GetRowIndex(int row) const;
  // Number of the index icon of a row (the indicator's position), -1 when none.
  int GetRowIcon(int row) const;

  Quillon::UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  using ChartData::GetItem;
  int GetIndex(int row) override { return GetRowIcon(row); }

 private:
  VirtualDataPtr store_;
  std::vector<VirtaulIndexDataPtr> rows_;
  int first_ = 0;
  Quillon::UI::VirtualListItemBuffer cell_;
};

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
