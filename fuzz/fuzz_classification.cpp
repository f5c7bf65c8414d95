// Classification tree documents (tag trees and the industry tree) and node
// securities files.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/SysKit.h"
#include "navigation/ClassificationData.h"
#include "navigation/NaviTreeItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& home = verdan_fuzz::FuzzHome();
  using namespace Quillon::ORB::VERDAN::Classification;
  Json::Value document;
  if (verdan_fuzz::ParseJson(data, size, document)) {
    ClassificationData tags("标签分类");
    tags.BuildTree(document);
    tags.GetNodes();
    ClassificationDataNew industry;
    industry.BuildTree(document);
    std::array<StockListPtr, kMarketListCount> lists;
    NaviTreeItem::SortIntoMarketLists(document, "node01", "节点", lists);
  }
  // The same bytes as a node securities file read from disk.
  NaviTreeItem node("节点", "node01");
  const std::string path = node.SecuritiesFilePath(home);
  if (!path.empty() && verdan_fuzz::WriteHomeFile(path.substr(home.size()), data, size)) node.LoadSecuritiesFile(home);
  return 0;
}
