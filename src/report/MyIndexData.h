// The user's own indicator sets (saved by the report data panel through
// "/sx-api/API/sxPlanOp"): downloaded from "/sx-api/API/getPlan" into one store
// shared by every my-plan panel of the module. Panels list the sets of their
// market and are told (message 0x65E8) when the store was replaced.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/Types.h"
#include "net/NetRequest.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportMyIndex {

// Posted to the registered panels after the store was replaced.
constexpr UINT kMsgMyIndexRefreshed = 0x65E8;
constexpr const char* kGetPlanPath = "/sx-api/API/getPlan";

struct MyIndexItem {
  utility::string_t name;
  utility::string_t market;
  int32_t date = 0;
  std::vector<ReportIndexData> indicators;
};

typedef std::shared_ptr<const MyIndexItem> MyIndexItemPtr;

class MyIndexData {
 public:
  static MyIndexData& GetInstance();

  // Posts the download (returns at once); the reply replaces the store and the
  // registered panels get kMsgMyIndexRefreshed.
  void DownloadData();
  // Same, waiting for the reply; true when the store was replaced.
  bool DownloadDataAndWait();

  // Reply handling: false (store unchanged) for a failure code or a missing
  // "myindex" array; otherwise the store holds the valid sets in reply order.
  bool ParseReply(const Json::Value& reply);

  // Sets of a market (compared without regard to case), in reply order.
  std::vector<MyIndexItemPtr> GetItems(const utility::string_t& market) const;
  // The set of that name and market, null when there is none.
  MyIndexItemPtr Find(const utility::string_t& name, const utility::string_t& market) const;
  bool Exists(const utility::string_t& name, const utility::string_t& market) const {
    return Find(name, market) != nullptr;
  }
  int GetDownloadCount() const;
  void Clear();

  void RegisterPanel(HWND hwnd);
  void UnregisterPanel(HWND hwnd);

 private:
  MyIndexData() = default;
  Net::Request BuildRequest();
  void NotifyPanels();

  mutable std::mutex mutex_;  // guards items_, panels_ and downloads_
  std::vector<MyIndexItemPtr> items_;
  std::set<HWND> panels_;
  int downloads_ = 0;
};

}  // namespace ReportMyIndex
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
