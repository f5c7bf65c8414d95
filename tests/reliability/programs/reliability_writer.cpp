// A writer that the crash-safety tests start and kill: it replaces one state file
// of the module over and over through the module's own save paths, alternating
// between two versions, so that a kill at any moment may land inside a write.
//
//   reliability_writer quotes HOME SYMBOL_A SYMBOL_B [--once]
//       the quote context (GlobalHQData::Save, as at unload) with the current
//       security alternating between the two symbols
//   reliability_writer newblock HOME CODE URL_A URL_B [--once]
//       the refresh of an industry node (NaviTreeItem::UpdateData) alternating
//       between two file storages
//
// After the first complete save it prints "saved" on standard output. With --once
// it stops there (exit 0); otherwise it goes on until killed, or stops by itself
// after 20 s. Exit status 3 when a save fails.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "host/Log.h"
#include "host/Quotes.h"
#include "host/Registry.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "navigation/NaviTreeItem.h"
#include "quotes/GlobalHQData.h"

namespace {

namespace V = Quillon::ORB::VERDAN;

void SetUpHome(const std::string& home) {
  __main_home__ = Quillon::Path::WithTrailingSeparator(home);
  __logon_account__ = "analyst01";
  Quillon::Host::SetRegistryDirectory(__main_home__ + "registry");
  TavChartLog::SetLogDirectory(__main_home__ + "log");
  TavChartLog::SetEchoToStderr(false);
}

// Runs save(i) for i = 0, 1, 2, ...; announces the first success.
int Loop(bool once, const std::function<bool(int)>& save) {
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; std::chrono::steady_clock::now() < stop; ++i) {
    if (!save(i)) {
      fprintf(stderr, "reliability_writer: save %d failed\n", i);
      return 3;
    }
    if (i == 0) {
      printf("saved\n");
      fflush(stdout);
      if (once) return 0;
    }
  }
  return 0;
}

int Quotes(const std::string& home, const std::string symbols[2], bool once) {
  SetUpHome(home);
  Quillon::Host::InstallQuoteTables(Quillon::Host::GenerateSampleSecurities());
  V::GlobalHQData data;
  data.LoadAll();
  data.SetSaveOnDestroy(false);
  return Loop(once,
              [&](int i) { return data.SetStock("CReliability", "reliability", symbols[i % 2]) == 1 && data.Save(); });
}

int NewBlock(const std::string& home, const std::string& code, const std::string urls[2], bool once) {
  SetUpHome(home);
  auto node = std::make_shared<V::Classification::NaviTreeItem>("节点", code);
  return Loop(once, [&](int i) {
    V::Classification::SetFileStorageBase(urls[i % 2]);
    std::mutex m;
    std::condition_variable cv;
    bool finished = false, refreshed = false;
    node->UpdateData([&](bool ok) {
      std::lock_guard<std::mutex> lock(m);
      finished = true;
      refreshed = ok;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return finished; });
    return refreshed;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const bool once = argc > 0 && std::strcmp(argv[argc - 1], "--once") == 0;
  const int args = once ? argc - 1 : argc;
  if (args == 5 && std::strcmp(argv[1], "quotes") == 0) {
    const std::string symbols[2] = {argv[3], argv[4]};
    return Quotes(argv[2], symbols, once);
  }
  if (args == 6 && std::strcmp(argv[1], "newblock") == 0) {
    const std::string urls[2] = {argv[4], argv[5]};
    return NewBlock(argv[2], argv[3], urls, once);
  }
  fprintf(stderr,
          "usage: reliability_writer quotes HOME SYMBOL_A SYMBOL_B [--once]\n"
          "       reliability_writer newblock HOME CODE URL_A URL_B [--once]\n");
  return 2;
}
