// One node of a classification tree: label, code, place in the tree, and the
// securities that belong to it.
//
// Tag trees keep one stock list per node (the node's own securities plus those of
// its whole subtree). Industry trees keep six market lists per node, filled from
// the node's securities file "<home>classificationdata/<code>.json" once the
// trees are built, and refreshed from the file storage by UpdateData.
#pragma once

#include <json/json.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/Quotes.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

class NaviTreeItem;
using NaviTreeItemPtr = std::shared_ptr<NaviTreeItem>;
using StockListPtr = std::shared_ptr<HQ::StockList>;

// Market lists of an industry node, in this order.
constexpr int kMarketListCount = 6;
inline constexpr const char* kMarketListNames[kMarketListCount] = {"shsz", "oc", "hk", "fg", "road", "zg"};
enum MarketList : int { kShsz = 0, kOc = 1, kHk = 2, kFg = 3, kRoad = 4, kZg = 5 };

// Where a symbol of a node securities file goes. A symbol may go to a second
// list as well (the part before ".zg" of an overseas symbol goes to "zg").
struct MarketPlacement {
  int list = -1;               // MarketList, -1 when the symbol is not stored
  utility::string_t zgSymbol;  // non-empty: also stored under "zg"
};
MarketPlacement PlaceSymbol(const utility::string_t& symbol);

// Index of a market list name (case-insensitive); -1 when unknown.
int MarketListIndex(const utility::string_t& name);

// File-storage base of node refreshes ("http://host:port"). Empty: the API base.
void SetFileStorageBase(const utility::string_t& base);
utility::string_t GetFileStorageBase();

class NaviTreeItem : public std::enable_shared_from_this<NaviTreeItem> {
 public:
  NaviTreeItem() = default;
  NaviTreeItem(const utility::string_t& name, const utility::string_t& code) : name_(name), code_(code) {}

  const utility::string_t& GetName() const { return name_; }
  void SetName(const utility::string_t& name) { name_ = name; }
  const utility::string_t& GetCode() const { return code_; }
  void SetCode(const utility::string_t& code) { code_ = code; }

  NaviTreeItemPtr GetParent() const { return parent_.lock(); }
  const std::vector<NaviTreeItemPtr>& GetChildren() const { return children_; }
  // Appends child and makes this node its parent.
  void AddChild(const NaviTreeItemPtr& child);

  // Tag trees: the node's securities (subtree included). Null when none.
  StockListPtr GetSecurities() const { return securities_; }
  void SetSecurities(StockListPtr list) { securities_ = std::move(list); }

  // Industry trees: a market list by name ("shsz", "OC", ...); null for an unknown
  // name or a list not loaded. Storing under an unknown name does nothing.
  StockListPtr GetMarketList(const utility::string_t& name) const;
  void SetMarketList(const utility::string_t& name, StockListPtr list);
  // Replaces all six lists at once (null entries are empty lists).
  void SetMarketLists(std::array<StockListPtr, kMarketListCount> lists);

  // Sorts the pairs of a node securities document ({"symbols": [...], "names":
  // [...]}) into six new lists: the first min(len(symbols), len(names)) entries,
  // empty symbols skipped. Returns the number of symbols stored.
  static size_t SortIntoMarketLists(const Json::Value& document, const utility::string_t& code,
                                    const utility::string_t& name, std::array<StockListPtr, kMarketListCount>& lists);
  // The same from the two arrays read straight from the text (elements with no
  // data are not strings); `present` false when the document lacks either array.
  static size_t SortIntoMarketLists(bool present, const std::vector<std::string_view>& symbols,
                                    const std::vector<std::string_view>& names, const utility::string_t& code,
                                    const utility::string_t& name, std::array<StockListPtr, kMarketListCount>& lists);
  // Loads the node's securities file into its market lists; false when the code
  // is empty or unsafe as a file name, or the file is missing or not JSON.
  bool LoadSecuritiesFile(const std::string& home);

  // Path of the node's securities file below home; empty when the code cannot be a
  // file name (empty, separators, "..").
  std::string SecuritiesFilePath(const std::string& home) const;

  // Refreshes the node's securities from the file storage: GET
  // "cache/newblock/<code>.json"; a 200 reply replaces the market lists and the
  // file. Returns at once; `done` (optional) runs on a worker when the request has
  // ended, with true when the node was refreshed.
  void UpdateData(std::function<void(bool)> done = {});

 private:
  utility::string_t name_;
  utility::string_t code_;
  std::weak_ptr<NaviTreeItem> parent_;
  std::vector<NaviTreeItemPtr> children_;
  StockListPtr securities_;
  mutable std::mutex listsMutex_;  // guards lists_ (replaced by loads on workers)
  std::array<StockListPtr, kMarketListCount> lists_;
};

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
