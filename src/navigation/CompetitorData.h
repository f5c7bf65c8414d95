// The user's competitor groups: named lists of securities the user watches,
// cached in "<home>locache/competitordata.json" and refreshed from the API.
//
// Each group of the document yields one stock list in each of two collections:
//  - groups: the group as the user keeps it (name, members in the document's
//    order, duplicates included), read by the lists that show the groups;
//  - blocks: the group made a block of securities for a workspace (code and name
//    set to the group name, each security once), handed on as the current block.
// Both are kept in arrival order and by name (the first group of a name wins).
//
// The holder in force is replaced as a whole by Reload; readers keep the
// shared reference they took.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/Quotes.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Posted to the listening windows when reloaded competitor groups are in force.
constexpr UINT kMsgCompetitorsReloaded = 26180;

class CompetitorData {
 public:
  using StockListPtr = std::shared_ptr<HQ::StockList>;

  // The holder in force (created empty on first use).
  static std::shared_ptr<CompetitorData> GetInstance();
  // Builds a new holder, refreshes it from the API (from the cache file when the
  // refresh fails, so a failed refresh loses nothing) and makes it the holder in
  // force. Returns the new holder.
  static std::shared_ptr<CompetitorData> Reload();
  // Reload on the task pool (never blocking the user-interface thread); when the new
  // holder is in force every listening window is posted kMsgCompetitorsReloaded. A
  // reload that ends after a later-started one has been installed is discarded.
  static void ReloadInBackground();
  // Windows that show the groups; each listener removes itself before it goes.
  static void AddListener(HWND hwnd);
  static void RemoveListener(HWND hwnd);

  CompetitorData();

  // Replaces the collections with the cache file's document; a missing file or a
  // document that is not a competitor document leaves the holder empty.
  bool LoadJsonFile();
  // POSTs {"userid": account} and waits. A 200 reply that is a competitor
  // document replaces the collections and is written to the cache file. 1 then,
  // else 0 (the holder keeps what it had).
  int UpdateData();
  // Replaces the collections with the document's; false (nothing changed) when
  // "result" is not an array.
  bool ParseJson(const Json::Value& document);
  // Writes the document to the cache file (atomic replace); 1 on success.
  int SaveJsonFile(const Json::Value& document);

  int GetGroupCount() const;
  StockListPtr GetGroup(int index) const;                      // null out of range
  StockListPtr GetGroup(const utility::string_t& name) const;  // null when unknown
  int GetBlockCount() const;
  StockListPtr GetBlock(int index) const;
  StockListPtr GetBlock(const utility::string_t& name) const;

  // The cache file of the current installation folder.
  static utility::string_t GetCachePath();
  // The API base of the last refresh (copied from the frame menu).
  utility::string_t GetApiBase() const;

 private:
  struct Collection {
    std::vector<StockListPtr> ordered;
    std::map<utility::string_t, StockListPtr> byName;
  };
  static StockListPtr At(const Collection& c, int index);
  static StockListPtr Named(const Collection& c, const utility::string_t& name);

  mutable std::mutex mutex_;  // guards apiBase_, groups_ and blocks_
  utility::string_t apiBase_;
  Collection groups_;
  Collection blocks_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
