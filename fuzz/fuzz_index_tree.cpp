// Folder replies of the indicator tree ({"code": 0, "result": [folders and
// indicators]}): the reply parsed as the request layer parses it and put under the
// root of a panel's tree, then the same reply as the content of the first folders
// it listed (a catalogue that repeats keys or loops), then every node of the tree
// read back and every indicator made into a report column.
#include <cstdint>
#include <functional>

#include "FuzzSupport.h"
#include "report/TreeIndexData.h"

using namespace Quillon::ORB::VERDAN::ReportView::TreeIndexData;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseReply(data, size, reply)) return 0;
  ORBTreeIndexData panel;  // never created: no window and no download of its own
  if (!panel.ApplyFolderReply(TVI_ROOT, reply)) return 0;
  TavTreeCtrl& tree = panel.GetTreeCtrl();
  int folders = 0;
  for (HTREEITEM child : tree.GetChildren(TVI_ROOT)) {
    ReportNodeDataPtr node = panel.NodeFromItem(child);
    if (!node) __builtin_trap();  // every item the reply put there has its node
    if (node->isIndex || folders >= 4) continue;
    ++folders;
    panel.ApplyFolderReply(child, reply);
  }
  std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
    for (HTREEITEM item : tree.GetChildren(parent)) {
      ReportNodeDataPtr node = panel.NodeFromItem(item);
      if (node) {
        panel.FindChildByKey(parent, node->key);
        if (node->isIndex)
          node->MakeIndexData();
        else
          panel.FindFolder(node->key);
      }
      panel.IsFolderLoaded(item);
      walk(item);
    }
  };
  walk(TVI_ROOT);
  return 0;
}
