/*
 * Searches every item of an attached tree control for typed text and turns the matches into
 * fixed-size result rows. Prefix matches on the label or the two extra texts come first,
 * exact-length ones ahead of longer ones. Label substring matches then fill up to kMaxResults.
 * Each row holds the label, a description from describe_ and the item handle.
 */
#include "navigation/NaviTreeSearchOperation.h"

#include <cstring>
#include <set>

#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Every item of the tree, parents before children, siblings in order.
void CollectItems(const TavTreeCtrl& tree, HTREEITEM parent, std::vector<HTREEITEM>& out) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    out.push_back(item);
    CollectItems(tree, item, out);
  }
}

// At most maxChars characters that fit cap bytes with the terminating NUL.
void CopyText(char* dst, size_t cap, const std::string& text, size_t maxChars) {
  std::string t = Quillon::Text::CutChars(text, maxChars);
  while (t.size() >= cap) t = Quillon::Text::CutChars(t, Quillon::Text::CharCount(t) - 1);
  std::memset(dst, 0, cap);
  std::memcpy(dst, t.data(), t.size());
}

bool ContainsNoCase(const std::string& s, const std::string& part) {
  return Quillon::Text::ToLowerAscii(s).find(Quillon::Text::ToLowerAscii(part)) != std::string::npos;
}

}  // namespace

void NaviTreeSearchOperation::Attach(TavTreeCtrl* tree, ExtraTexts extra,
                                     std::function<utility::string_t(HTREEITEM)> describe) {
  tree_ = tree;
  extra_ = std::move(extra);
  describe_ = std::move(describe);
}

bool NaviTreeSearchOperation::Search(const utility::string_t& text) {
  if (text.empty() || !tree_) return false;
  std::vector<HTREEITEM> all;
  CollectItems(*tree_, TVI_ROOT, all);
  std::vector<HTREEITEM> exact, longer;
  for (HTREEITEM item : all) {
    // Both prefix groups share the cap.
    if ((int)(exact.size() + longer.size()) >= kMaxResults) break;
    utility::string_t texts[3];
    texts[0] = tree_->GetItemText(item);
    if (extra_) extra_(item, texts[1], texts[2]);
    for (const utility::string_t& t : texts) {
      // An item's first matching text decides its group, so an item is added once.
      if (t.empty() || !Quillon::Text::StartsWithNoCase(t, text)) continue;
      (t.size() == text.size() ? exact : longer).push_back(item);
      break;
    }
  }
  items_ = exact;
  items_.insert(items_.end(), longer.begin(), longer.end());
  if ((int)items_.size() < kMaxResults) {
    // Prefix results are skipped so the substring pass adds no duplicates.
    std::set<HTREEITEM> listed(items_.begin(), items_.end());
    for (HTREEITEM item : all) {
      if ((int)items_.size() >= kMaxResults) break;
      if (!listed.count(item) && ContainsNoCase(tree_->GetItemText(item), text)) items_.push_back(item);
    }
  }
  results_.Empty();
  for (HTREEITEM item : items_) {
    tagNaviSearchResult row;
    std::memset(&row, 0, sizeof row);
    CopyText(row.label, sizeof row.label, tree_->GetItemText(item), 63);
    CopyText(row.description, sizeof row.description, describe_ ? describe_(item) : utility::string_t(), 127);
    row.item = (uint64_t)(uintptr_t)item;
    results_.Add(row);
  }
  return true;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
