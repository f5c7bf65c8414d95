// Historical share capital per security, fetched through the host's command query
// and handed to the host's history objects.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class GlobalStockHistoryData : public IGlobalStockHistoryData {
 public:
  static GlobalStockHistoryData* GetInstance();

  // Reads the query template (it holds "@seccode@") from the file; false when missing.
  bool LoadTemplate(const std::string& path);
  const utility::string_t& Template() const { return template_; }

  std::shared_ptr<HistoryStockData> GetHistory(const tagStockIndex& stock) override;
  int AddHistory(const tagStockIndex& stock) override;
  int RequestHistory(const tagStockIndex& stock) override;
  int RecvHistory(const TavCommandReply* reply) override;

  void Clear() { history_.clear(); }

 private:
  std::map<int32_t, std::shared_ptr<HistoryStockData>> history_;
  utility::string_t template_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
