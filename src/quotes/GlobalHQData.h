// The workspace quote context: current security, last security per market and
// kind, security orders for next/previous stepping, current portfolio and the valid
// average-price indicators. Installed in the host quote interface at start-up and
// saved to the edition configuration file when the module unloads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class GlobalHQData : public IGlobalHQData {
 public:
  // The module-wide instance, built on first use.
  static GlobalHQData* GetInstance();
  // Null until GetInstance has built it.
  static GlobalHQData* Existing();

  GlobalHQData() = default;
  ~GlobalHQData() override;

  // Loading, in the order of the start-up sequence.
  void LoadDefaltStockOrder();
  void LoadValidAvgPriceIndex();
  void LoadPortfolio();
  void LoadLastStocks();
  void LoadAll();

  // Writes the portfolio and the remembered securities to the configuration file
  // in one atomic replace. Also run by the destructor.
  bool Save() const;

  int SetStock(const utility::string_t& className, const utility::string_t& moduleName,
               const utility::string_t& symbol) override;
  int SetStock(const utility::string_t& className, const utility::string_t& moduleName,
               const tagStockIndex& stock) override;
  const tagStockIndex* GetLastStock(const utility::string_t& className, const utility::string_t& moduleName, int market,
                                    int kind) override;
  const tagStockIndex* GetStock(const utility::string_t& className, const utility::string_t& moduleName) override;
  void SetPortfolioID(const utility::string_t& id) override;
  void SetPortfolioName(const utility::string_t& name) override;
  utility::string_t GetPortfolioID() override { return portfolioId_; }
  BOOL GetNextStock(const tagStockIndex& stock, int& orderId, tagStockIndex& next) override;
  BOOL GetPrevStock(const tagStockIndex& stock, int& orderId, tagStockIndex& prev) override;
  void SetCustomOrder(std::shared_ptr<StockOrder> order) override { customOrder_ = std::move(order); }
  int Reserved10(intptr_t, intptr_t, intptr_t) override { return 0; }
  int UpdateWorkspaceHQData(const utility::string_t& workspace, HWND hwnd, WPARAM wp, LPARAM lp) override;
  int Reserved12() override { return 1; }
  std::shared_ptr<StockOrder> GetCustomOrder() override { return customOrder_; }
  void SetCurrentList(std::shared_ptr<HQ::StockList> list) override { secondList_ = std::move(list); }
  std::shared_ptr<HQ::StockList> GetCurrentList() override { return secondList_; }
  int IsValidAvgPriceIndex(int indexId) override { return validAvgPrice_.count(indexId) ? 1 : 0; }
  int Reserved19() override { return 1; }
  const MarketSuffix* GetMarketSuffix(int index, int selector) override;

  const utility::string_t& GetPortfolioName() const { return portfolioName_; }
  const tagStockIndex& CurrentStock() const { return current_; }
  const std::vector<std::shared_ptr<StockOrder>>& DefaultOrders() const { return defaultOrders_; }
  size_t ValidAvgPriceCount() const { return validAvgPrice_.size(); }
  // Turns off saving at unload (a context that never loaded must not overwrite
  // the user's configuration with defaults).
  void SetSaveOnDestroy(bool on) { saveOnDestroy_ = on; }

  // Default securities per (market, kind), used when the configuration has none.
  struct DefaultStock {
    int market;
    int kind;
    const char* code;
  };
  static const std::vector<DefaultStock>& DefaultStocks();

 private:
  BOOL Step(const tagStockIndex& stock, int& orderId, tagStockIndex& out, bool next);
  void Remember(const tagStockIndex& stock);

  std::vector<std::shared_ptr<StockOrder>> defaultOrders_;
  std::shared_ptr<StockOrder> customOrder_;
  std::shared_ptr<HQ::StockList> secondList_;
  tagStockIndex current_{};
  utility::string_t portfolioId_;
  utility::string_t portfolioName_;
  std::set<int32_t> validAvgPrice_;
  std::map<std::pair<int32_t, int32_t>, tagStockIndex> lastStocks_;
  bool saveOnDestroy_ = false;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
