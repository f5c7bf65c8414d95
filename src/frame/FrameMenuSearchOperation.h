// Company suggestions of the search box: asks the API for companies whose names
// match the typed text and keeps the last reply's companies (at most 15). The edit
// control polls IsAsyncFinish on the user-interface thread; the reply is handled on
// a request worker.
#pragma once

#include <json/json.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frame/CompanyItem.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class FrameMenuSearchOperation {
 public:
  static constexpr size_t kMaxItems = 15;
  static constexpr const char* kPath = "/ehr-interface/api/roadShowQuery";
  static constexpr int kReplyCode = 100;

  FrameMenuSearchOperation();

  // Starts the request for the typed text. A newer request supersedes an older
  // one still in flight: only the reply of the latest request fills the list.
  BOOL CreateDownloadTask(const utility::string_t& text);
  // Fills the list from a reply; returns the number of suggestions taken.
  int FillJsonData(const Json::Value& reply);

  bool IsAsyncFinish() const;
  bool Async() const { return true; }
  std::vector<CompanyItemPtr> GetItems() const;
  CompanyItemPtr GetItem(int index) const;

 private:
  struct State {
    std::mutex mutex;  // guards items
    std::vector<CompanyItemPtr> items;
    std::atomic<unsigned> latest{0};
    std::atomic<unsigned> finished{0};
  };
  static std::vector<CompanyItemPtr> ParseItems(const Json::Value& reply);
  static int Fill(State& state, const Json::Value& reply);
  std::shared_ptr<State> state_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
