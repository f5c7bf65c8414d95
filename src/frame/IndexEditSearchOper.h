// Indicator search of the report views' search edits: asks the indicator-path
// service for the folder paths of indicators whose names contain the typed text
// and keeps them as the drop-down entries. Every section of the catalogue is
// searched; the request names only the user and the text. The edit control polls
// IsAsyncFinish on the user-interface thread; the reply is handled on a request
// worker.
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

struct IndexEditSearchItem {
  utility::string_t nodeName;  // "folder/folder/indicator"
  utility::string_t guidpath;  // "id/id/guid"
};

class IndexEditSearchOper {
 public:
  static constexpr const char* kPath = "/ehr-interface/sxAPI/getNodepath";

  IndexEditSearchOper();

  // Host of the indicator-path service ("http://host:port"); the API base of the
  // frame menu when empty.
  void SetServiceHost(const utility::string_t& host) { host_ = host; }
  utility::string_t GetServiceHost() const;
  // A window told when the latest search has finished (`msg` posted to it, no
  // parameters); none by default.
  void SetNotifyWindow(HWND hwnd, UINT msg) {
    notify_ = hwnd;
    notifyMsg_ = msg;
  }

  // Starts the request for the typed text. A newer request supersedes an older
  // one still in flight: only the reply of the latest request fills the list.
  BOOL CreateDownloadTask(const utility::string_t& text);
  // Fills the list from a reply {"code": 0, "nodepath": [{"nodeName", "guidpath"}]};
  // any other reply empties it. Returns the number of entries taken.
  int FillJsonData(const Json::Value& reply);

  bool IsAsyncFinish() const;
  bool Async() const { return true; }
  std::vector<IndexEditSearchItem> GetItems() const;
  bool GetItem(int index, IndexEditSearchItem& out) const;

  // The request body: {"userid":"…","indexname":"…"} in that order.
  static std::string BuildBody(const utility::string_t& userid, const utility::string_t& text);
  static std::vector<IndexEditSearchItem> ParseItems(const Json::Value& reply);

 private:
  struct State {
    std::mutex mutex;  // guards items
    std::vector<IndexEditSearchItem> items;
    std::atomic<unsigned> latest{0};
    std::atomic<unsigned> finished{0};
  };
  static int Fill(State& state, const Json::Value& reply);
  std::shared_ptr<State> state_;
  utility::string_t host_;
  HWND notify_ = nullptr;
  UINT notifyMsg_ = 0;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
