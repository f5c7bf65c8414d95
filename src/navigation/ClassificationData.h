// Classification trees of securities, read at start-up from
// "<home>classificationdata/<name>.json":
//
//  - ClassificationData: a tag classification ("标签分类", "标签分类-沪深",
//    "标签分类-新三板"); its file holds the tree with each node's securities, and
//    every node keeps the securities of its whole subtree.
//  - ClassificationDataNew: the industry classification "lfhyfl"; its file holds
//    the tree only, and each node's securities come from the node's own file
//    "<home>classificationdata/<code>.json", sorted into six market lists by
//    LoadNodeStock after the tree is built. "@@VerdanNaviData" becomes 1 when the
//    market lists are complete.
//
// The holders live for the whole process; LoadAllClassificationData fills them.
#pragma once

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "navigation/NaviTreeItem.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

// Nodes of one classification: roots, every node in document order, and the
// nodes by name and by code (the first node of a name or code wins).
class ClassificationTree {
 public:
  virtual ~ClassificationTree() = default;

  const utility::string_t& GetName() const { return name_; }
  std::string GetFilePath() const;
  std::vector<NaviTreeItemPtr> GetRoots() const;
  std::vector<NaviTreeItemPtr> GetNodes() const;
  size_t GetNodeCount() const;
  NaviTreeItemPtr FindByName(const utility::string_t& name) const;
  NaviTreeItemPtr FindByCode(const utility::string_t& code) const;
  // Builds the tree from a parsed document; false when it holds no tree.
  virtual bool BuildTree(const Json::Value& document) = 0;
  // Drops the tree (views keep the nodes they hold).
  void Clear();

 protected:
  explicit ClassificationTree(const utility::string_t& name) : name_(name) {}

  struct Built {
    std::vector<NaviTreeItemPtr> roots;
    std::vector<NaviTreeItemPtr> nodes;
    std::map<utility::string_t, NaviTreeItemPtr> byName;
    std::map<utility::string_t, NaviTreeItemPtr> byCode;
  };
  // Reads and parses the file with the log lines of `tag`; false (logged) when it
  // cannot be opened or parsed. Sets filePath_.
  bool ReadDocument(const char* tag, Json::Value& document, int64_t& startMs);
  // Clears the tree, reads the file and builds the tree, with the log lines of `tag`.
  bool LoadTree(const char* tag);
  // Builds a node and its subtree; tag trees also get the securities lists.
  static NaviTreeItemPtr BuildNode(const Json::Value& object, bool tagTree, Built& built);
  void Adopt(Built&& built);

  utility::string_t name_;
  mutable std::mutex mutex_;  // guards filePath_ and tree_
  std::string filePath_;
  Built tree_;
};

class ClassificationData : public ClassificationTree {
 public:
  explicit ClassificationData(const utility::string_t& name);

  // Reads the tree file below the current installation folder and replaces the
  // tree; false (the holder left empty) when it is missing or not a tag tree.
  bool LoadData();
  // Builds the tree from a tag tree document {"md5", "tree"}; false when "tree"
  // is not a node object.
  bool BuildTree(const Json::Value& document) override;

  utility::string_t GetMd5() const;
  utility::string_t GetApiBase() const;
  const utility::string_t& GetRequestPath() const { return requestPath_; }

 private:
  utility::string_t apiBase_;
  utility::string_t requestPath_ = "/ehr-interface/API/returnJzhTree";
  utility::string_t md5_;
};

class ClassificationDataNew : public ClassificationTree {
 public:
  ClassificationDataNew();
  ~ClassificationDataNew() override;

  // Reads the tree file and replaces the tree; on success starts LoadNodeStock
  // as a separate task and returns without waiting for it.
  bool LoadData();
  bool BuildTree(const Json::Value& document) override;
  NaviTreeItemPtr GetRoot() const;

  // Loads every node's securities file, the nodes split into `tasks` equal ranges
  // loaded concurrently (the last range takes the rest), then sets
  // "@@VerdanNaviData" to 1. Returns the number of files loaded.
  size_t LoadNodeStock(int tasks = 6);
  // Waits for a LoadNodeStock started by LoadData.
  void WaitNodeStock();
  bool IsNodeStockLoading() const;
  // Number of tasks of the LoadNodeStock that LoadData starts (6).
  void SetNodeStockTasks(int tasks) { nodeStockTasks_ = tasks; }

 private:
  mutable std::mutex taskMutex_;  // guards nodeStockTask_ (started, joined)
  std::thread nodeStockTask_;
  int nodeStockTasks_ = 6;
};

using ClassificationDataPtr = std::shared_ptr<ClassificationData>;
using ClassificationDataNewPtr = std::shared_ptr<ClassificationDataNew>;

// The industry holder's file name and the classification names that resolve to it.
constexpr const char* kIndustryFileName = "lfhyfl";
extern const char* const kIndustryNames[6];

// Tag look-up: the holder of "标签分类", "标签分类-沪深" or "标签分类-新三板";
// null for any other name.
ClassificationDataPtr GetClassificationData(const utility::string_t& name);
// Industry look-up: the industry holder for its six names; null otherwise.
ClassificationDataNewPtr GetClassificationDataNew(const utility::string_t& name);
bool IsIndustryClassification(const utility::string_t& name);

// Start-up: loads the three tag holders and the industry holder as four
// concurrent tasks and waits for them (the industry market lists keep loading).
void LoadAllClassificationData();

// Milliseconds of a steady clock, for the load timings.
int64_t TickCountMs();

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
