// Search of the navigation tree's search box: up to 10 tree entries whose label
// (or one of two further texts) begins with the typed text, those whose text is
// exactly as long as the typed text first; when fewer than 10 are found, entries
// whose label contains the text anywhere fill up the list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/ChartData.h"
#include "host/TreeCtrl.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// One result row (428 bytes): the label (at most 63 characters) first, so that
// lists draw it, then the description (at most 127 characters) and the tree item.
#pragma pack(push, 4)
struct tagNaviSearchResult {
  char label[192];
  char description[224];
  uint64_t item;  // HTREEITEM
  uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(tagNaviSearchResult) == 428, "search rows are 428 bytes");

class NaviTreeSearchOperation {
 public:
  static constexpr int kMaxResults = 10;
  // The two texts after the label of an item (code, description, ...).
  using ExtraTexts = std::function<void(HTREEITEM, utility::string_t&, utility::string_t&)>;

  // The tree searched, the item texts after the label, and the description shown.
  void Attach(TavTreeCtrl* tree, ExtraTexts extra = {}, std::function<utility::string_t(HTREEITEM)> describe = {});
  bool IsAttached() const { return tree_ != nullptr; }

  // Runs the search; false (results unchanged) when the text is empty or no tree
  // is attached.
  bool Search(const utility::string_t& text);
  // The matching items in result order.
  const std::vector<HTREEITEM>& GetItems() const { return items_; }
  Quillon::UI::ChartDataArray<tagNaviSearchResult>& GetResults() { return results_; }

 private:
  TavTreeCtrl* tree_ = nullptr;
  ExtraTexts extra_;
  std::function<utility::string_t(HTREEITEM)> describe_;
  std::vector<HTREEITEM> items_;
  Quillon::UI::ChartDataArray<tagNaviSearchResult> results_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
