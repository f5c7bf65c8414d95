/*
 * Downloads route indicators for the whole block, one request per indicator. Each reply is kept as
 * a list of keyed items, which are turned either into a route bar's value and tooltip tables or
 * into per-company cells. CreateRequests takes a snapshot of the code list into requestCodes_ and
 * empties the indicator's item list. FillReply later parses the reply's "field" array, swaps in
 * the new list under routeMutex_ and, for indicators that are not route bars, maps each item's x
 * back through that same snapshot to a company code. FillRouteData works on a copy taken under the
 * lock, so writing chart tables never holds routeMutex_.
 */
#include "analysis/RouteVirtualData.h"

#include <cmath>
#include <cstring>

#include "analysis/SeriesStyle.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CapitalMarketRouteDataAnalysis {

namespace {

// Only these keys are read from a reply item: any other member is dropped, and a key whose value
// is JSON null gets no cell at all, so Get returns null for it.
const char* const kItemKeys[] = {"x", "y", "amount", "company", "count"};

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// Writes one item only when the table's item size can hold T. A smaller table gets a warning and
// no write, so a table that was never given the right item size shows up as a false return.
template <class T>
bool SetChartItem(Quillon::UI::ChartData* pChartData, int index, const T& item) {
  if (!pChartData) return false;
  if (sizeof(T) > pChartData->GetTypeSize()) {
    TavChartLog::LogWarning("%s>%s", "sizeof(T)", "pChartData->GetTypeSize()");
    return false;
  }
  return pChartData->SetItem(index, &item);
}

// Position k = x - 1 of an item, truncated; false when the item has no usable x
// or it lies outside 0 .. limit - 1.
bool PositionOf(const VirtualMultiItemData& item, int limit, int& k) {
  VirtualItemDataPtr x = item.Get("x");
  if (!x || !std::isfinite(x->value)) return false;
  // x is 1 based: x = 3.7 gives trunc(2.7) = 2. Because trunc rounds toward zero, x = 0.5 gives
  // trunc(-0.5) = -0.0, which is not below 0, so x in [0, 1) also lands on position 0; x = 0 gives
  // -1 and is rejected.
  double pos = std::trunc(x->value - 1);
  if (pos < 0 || pos >= limit) return false;
  k = (int)pos;
  return true;
}

}  // namespace

VirtualItemDataPtr VirtualMultiItemData::Get(const utility::string_t& key) const {
  auto it = items_.find(key);
  return it == items_.end() ? VirtualItemDataPtr() : it->second;
}

double VirtualMultiItemData::Value(const utility::string_t& key, double fallback) const {
  VirtualItemDataPtr cell = Get(key);
  // An invalid cell counts as missing, so a tooltip field built from it shows the fallback, 0 by
  // default.
  return cell && !cell->invalid ? cell->value : fallback;
}

bool ComparisonBarValue(const DataAnalysis::VirtualItemData* y, const DataAnalysis::VirtualItemData* amount,
                        double& value) {
  if (!y || y->invalid || !std::isfinite(y->value)) return false;
  // Example: y = 12.5 with no usable amount gives 125000; an amount of 130000 is taken as it is,
  // whatever y says.
  value = amount && !amount->invalid && std::isfinite(amount->value) ? amount->value : y->value * 10000;
  return true;
}

std::vector<utility::string_t> VirtualData::GetCodes() const {
  // The set sorts and removes duplicates, so the symbol array follows code order rather than row
  // order and lists each code once; a reply's x positions refer to this order.
  std::set<utility::string_t> codes;
  for (int i = 0; i < GetRowCount(); ++i)
    if (DataAnalysis::VirtualRowDataPtr row = GetRowByIndex(i)) codes.insert(row->code);
  return std::vector<utility::string_t>(codes.begin(), codes.end());
}

VirtualIndexRowDataPtr VirtualData::GetIndexRow(int column) const {
  // Returns a fresh list that shares the item pointers, so a caller can walk it while FillReply
  // replaces the stored list. A column never requested gives an empty list, never null.
  std::lock_guard<std::mutex> lock(routeMutex_);
  auto copy = std::make_shared<VirtualIndexRowData>();
  auto it = routeRows_.find(column);
  if (it != routeRows_.end()) copy->items = it->second->items;
  return copy;
}

void VirtualData::CreateRequests(DataAnalysis::ReqeustDataQueue& queue) {
  std::vector<utility::string_t> codes = GetCodes();
  Json::Value symbols(Json::arrayValue);
  for (const utility::string_t& code : codes) symbols.append(code);
  std::lock_guard<std::mutex> lock(routeMutex_);
  // The snapshot through which FillReply maps x positions: a reply is resolved against the codes
  // as they were when the request was built.
  requestCodes_ = codes;
  for (const auto& ind : GetIndexes()) {
    // Same skip rules as the base store: the indicator is unselected, has no API path, or is
    // already downloaded.
    if (!ind->selected || ind->api.empty() || ind->downloaded) continue;
    // A new download of an indicator replaces what its last reply left.
    routeRows_[ind->column] = std::make_shared<VirtualIndexRowData>();
    // Each request carries the full symbol array. Unlike the base store, this page does not split
    // the codes into batches.
    auto item = std::make_shared<DataAnalysis::ReqeustDataItem>();
    item->body["symbol"] = symbols;
    item->body["name"] = ind->RequestName();
    item->path = ind->api;
    item->column = ind->column;
    item->caption = ind->caption;
    queue.push_back(std::move(item));
  }
}

bool VirtualData::FillReply(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) {
  // Only "field" is checked. A reply without a "symbol" array is accepted, because positions are
  // resolved through requestCodes_.
  if (!reply.isObject() || !reply["field"].isArray()) {
    TavChartLog::LogWarning("[CapitalMarketRouteDataAnalysis::VirtualData::FillJsonData] Data error.\r\n%s",
                            Compact(reply).c_str());
    return false;
  }
  auto row = std::make_shared<VirtualIndexRowData>();
  for (const Json::Value& j : reply["field"]) {
    // Entries that are not objects are skipped, so an item's place in the list need not match its
    // index in the reply; only its x matters.
    if (!j.isObject()) continue;
    auto item = std::make_shared<VirtualMultiItemData>();
    for (const char* key : kItemKeys) {
      const Json::Value& v = j[key];
      if (v.isNull()) continue;
      auto cell = std::make_shared<VirtualItemData>();
      StoreCellValue(v, *cell);
      item->Set(key, cell);
    }
    row->items.push_back(item);
  }

  std::vector<utility::string_t> codes;
  {
    // The new list is stored and the code snapshot is read in one locked step.
    std::lock_guard<std::mutex> lock(routeMutex_);
    routeRows_[request.column] = row;
    codes = requestCodes_;
  }
  DataAnalysis::VirtaulIndexDataPtr index = FindIndex(request.column);
  // Route bars end here: FillRouteData draws them from the stored items. An unknown column still
  // returns success, since the items were stored.
  if (!index || index->chartType == DataAnalysis::kChartTypeRouteBar) return true;
  // Comparison bars: each item is the company at position x of the symbol array.
  for (const VirtualMultiItemDataPtr& item : row->items) {
    int k = 0;
    // The limit is the snapshot size: with 5 codes, x = 5 gives k = 4 (the last code) and x = 6 is
    // dropped.
    if (!PositionOf(*item, (int)codes.size(), k)) continue;
    double v = 0;
    VirtualItemDataPtr y = item->Get("y"), amount = item->Get("amount");
    // An item without y writes nothing, and the company keeps whatever cell it had. An invalid y
    // stores a null Json value, which StoreCellValue turns into an invalid cell.
    if (!y) continue;
    StoreCodeCell(codes[(size_t)k], request.column,
                  ComparisonBarValue(y.get(), amount.get(), v) ? Json::Value(v) : Json::Value());
  }
  return true;
}

int VirtualData::FillRouteData(int column, Quillon::UI::ChartData* values, Quillon::UI::ChartData* tooltips,
                               double& high, double& low) const {
  // Without a value table nothing is cleared, and high and low stay as they were.
  if (!values) return 0;
  VirtualIndexRowDataPtr row = GetIndexRow(column);
  // Both tables are emptied first, so entries from an earlier column cannot survive beyond the new
  // count.
  values->SetCount(0);
  if (tooltips) tooltips->SetCount(0);
  int count = 0;
  bool first = true;
  for (const VirtualMultiItemDataPtr& item : row->items) {
    int k = 0;
    if (!PositionOf(*item, kRoutePositions, k)) continue;
    VirtualItemDataPtr y = item->Get("y");
    // Items with a missing or invalid y are skipped completely and do not extend the table.
    if (!y || y->invalid) continue;
    // Example: items at x = 3 and then x = 1. The first gives k = 2, the table grows to 3 and
    // positions 0 and 1 get the invalid value with X 1 and 2; the second overwrites position 0.
    // The count ends at 3.
    if (k + 1 > count) {
      // Items need not come in X order: the table grows to the largest position and
      // the positions between stay empty.
      values->SetCount(k + 1);
      if (tooltips) tooltips->SetCount(k + 1);
      // Only the new gap, count to k - 1, is filled here; position k itself is written just below.
      for (int e = count; e < k; ++e) {
        SetChartItem(values, e, tagRouteValueItem{DataAnalysis::kRouteInvalidValue, (double)(e + 1), 0});
        if (tooltips) SetChartItem(tooltips, e, tagRouteTooltipItem{0, 0, 0});
      }
      count = k + 1;
    }
    // A failed write (table too small) skips the tooltip and leaves high and low unchanged, but
    // the table count has already grown.
    if (!SetChartItem(values, k, tagRouteValueItem{y->value, (double)(k + 1), 0})) continue;
    if (tooltips)
      SetChartItem(tooltips, k,
                   tagRouteTooltipItem{item->Value("amount"), item->Value("company"), item->Value("count")});
    // The first written value sets both ends of the range. A later item at the same x overwrites
    // the table entry, but both values still count toward the range.
    if (first) {
      high = low = y->value;
      first = false;
    } else {
      high = std::max(high, y->value);
      low = std::min(low, y->value);
    }
  }
  return count;
}

}  // namespace CapitalMarketRouteDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
