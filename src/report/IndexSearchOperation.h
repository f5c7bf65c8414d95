// Asynchronous search of the indicator search box: asks the catalogue for the folder
// paths of indicators whose names contain the typed text and keeps them as the
// drop-down entries. Choosing an entry posts kMsgSearchEdit (event kSearchChosen,
// lParam = entry index) to the panel.
#pragma once

#include <json/json.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

constexpr UINT kMsgSearchEdit = 0x845A;
constexpr WPARAM kSearchChosen = 5;
// Posted to the bound window when a search has finished (its entries are ready).
constexpr UINT kMsgSearchFinished = 0x0400 + 0x2E02;  // WM_USER + 0x2E02
constexpr const char* kNodePathPath = "ehr-interface/sxAPI/getNodepath";

struct IndexSearchEntry {
  utility::string_t nodeName;
  utility::string_t guidpath;
};

class IndexSearchOperation {
 public:
  IndexSearchOperation();

  // The panel window that receives the choice, and the section searched.
  void Bind(HWND notify, const utility::string_t& sectionid);

  // Starts a search for the text; false while the previous one is in flight.
  BOOL CreateDownloadTask(const utility::string_t& text);
  bool IsAsyncFinish() const;
  // The text of the last search started.
  utility::string_t GetSearchText() const;
  std::vector<IndexSearchEntry> GetEntries() const;
  bool GetEntry(int index, IndexSearchEntry& out) const;
  // The user picks entry `index` of the drop-down.
  BOOL ChooseEntry(int index);

  // Entries of a reply: {"code": 0, "nodepath": [{"nodeName", "guidpath"}]};
  // empty for any other reply.
  static std::vector<IndexSearchEntry> ParseReply(const Json::Value& reply);

 private:
  struct State {
    std::mutex mutex;  // guards entries and text
    std::vector<IndexSearchEntry> entries;
    utility::string_t text;
    std::atomic<bool> finished{true};
  };
  std::shared_ptr<State> state_;
  HWND notify_ = nullptr;
  utility::string_t sectionid_;
};

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
