// Giving an analysis page a block as the navigation side does, and waiting until
// the page has drawn the completed download.
#pragma once

#include <chrono>
#include <memory>

#include "analysis/ORBDataAnalysis.h"
#include "host/Window.h"

namespace verdan_test {

inline bool WaitPageCompleted(Quillon::ORB::VERDAN::DataAnalysis::ORBDataAnalysis* page) {
  return Quillon::Host::MessageLoop::Instance().RunUntil(
      [page] { return !page->GetData()->IsDownloading() && !page->GetChart()->IsSplashEnabled(); },
      std::chrono::seconds(30));
}

inline bool PostBlockAndWait(Quillon::ORB::VERDAN::DataAnalysis::ORBDataAnalysis* page,
                             const std::shared_ptr<HQ::StockList>& block) {
  PostMessage(page->GetSafeHwnd(), Quillon::ORB::VERDAN::DataAnalysis::kMsgSetStockList,
              reinterpret_cast<WPARAM>(block.get()), 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  return WaitPageCompleted(page);
}

}  // namespace verdan_test
