// The data store of the capital-market route page. It asks the route services for
// the whole block at once ({"symbol": [all codes in code order], "name": indicator})
// and keeps each reply as the list of its items, every item a small map of cells
// ("x", "y", "amount", "company", "count"). Route bars (kind 149) are drawn from
// these items by their X position; the comparison bars ("累计总募资",
// "累计总分红") are items whose "x" is the 1-based position of a company in the
// symbol array, and they are stored into the company rows as the other analysis
// pages do, so that sorting, the list and the derived ratio work unchanged.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "analysis/VirtualData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CapitalMarketRouteDataAnalysis {

using DataAnalysis::VirtualItemData;
using DataAnalysis::VirtualItemDataPtr;

// One reply item: cells by key.
class VirtualMultiItemData {
 public:
  void Set(const utility::string_t& key, const VirtualItemDataPtr& cell) { items_[key] = cell; }
  // The cell of a key; null when the item did not carry it (or carried null).
  VirtualItemDataPtr Get(const utility::string_t& key) const;
  // Value of a key's valid cell; fallback when missing or invalid.
  double Value(const utility::string_t& key, double fallback = 0) const;
  const std::map<utility::string_t, VirtualItemDataPtr>& Items() const { return items_; }

 private:
  std::map<utility::string_t, VirtualItemDataPtr> items_;
};
typedef std::shared_ptr<VirtualMultiItemData> VirtualMultiItemDataPtr;

// The items of one indicator, in reply order.
struct VirtualIndexRowData {
  std::vector<VirtualMultiItemDataPtr> items;
};
typedef std::shared_ptr<VirtualIndexRowData> VirtualIndexRowDataPtr;

// Item of a route bar's value table (24 bytes): the value drawn, its X position
// (1 based) and a spare field.
struct tagRouteValueItem {
  double value;
  double position;
  double spare;
};
static_assert(sizeof(tagRouteValueItem) == 24, "route value items are 24 bytes");

// Item of a route bar's tooltip table: amount, number of companies, number of events.
struct tagRouteTooltipItem {
  double amount;
  double company;
  double count;
};
static_assert(sizeof(tagRouteTooltipItem) == 24, "route tooltip items are three doubles");

// Value of a comparison bar ("/ehr-interface/API/MarketRoute" item) in 元, the unit
// of every amount the pages chart: "amount" when it holds a number, else "y" (万元,
// as the captions say) times 10000. False when "y" is missing or invalid: the
// company has no value.
bool ComparisonBarValue(const DataAnalysis::VirtualItemData* y, const DataAnalysis::VirtualItemData* amount,
                        double& value);

class VirtualData : public DataAnalysis::VirtualData {
 public:
  // Positions of the route value table.
  static constexpr int kRoutePositions = 40;

  // The block's codes in code order (the order of the "symbol" array).
  std::vector<utility::string_t> GetCodes() const;
  // Items stored for an indicator column (a copy of the list; empty when none).
  VirtualIndexRowDataPtr GetIndexRow(int column) const;

  void CreateRequests(DataAnalysis::ReqeustDataQueue& queue) override;
  bool FillReply(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) override;
  bool FillReplyText(const std::string&, const DataAnalysis::ReqeustDataItem&) override { return false; }

  // Route filling of one indicator: item k = x - 1 (truncated) of values and
  // tooltips for every stored item with 0 <= k < 40, in reply order. Positions
  // never written hold the route invalid value. high/low receive the range of the
  // written values (untouched when nothing was written). Returns the table count
  // (one past the largest position written).
  int FillRouteData(int column, Quillon::UI::ChartData* values, Quillon::UI::ChartData* tooltips, double& high,
                    double& low) const;

 private:
  mutable std::mutex routeMutex_;  // guards routeRows_ and requestCodes_
  std::map<int, VirtualIndexRowDataPtr> routeRows_;
  std::vector<utility::string_t> requestCodes_;  // the symbol array of the running download
};
typedef std::shared_ptr<VirtualData> VirtualDataPtr;

}  // namespace CapitalMarketRouteDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
