// The host's quote push: modules that show quotes register to be told which
// securities received data (the module's OnRecvMarketData), and the host's quote
// feed polls the edition's session quotes, updates the quote snapshots and pushes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

class IQuotePushReceiver {
 public:
  virtual ~IQuotePushReceiver() = default;
  // Securities (identifiers) whose quote snapshot changed; TRUE when the receiver
  // showed any of them.
  virtual BOOL OnRecvMarketData(const std::vector<int32_t>& securityIds) = 0;
};

namespace Quillon {
namespace Host {

// Receivers register on the user-interface thread and unregister before they go.
void RegisterQuotePushReceiver(IQuotePushReceiver* receiver);
void UnregisterQuotePushReceiver(IQuotePushReceiver* receiver);
// Hands the identifiers to every receiver (user-interface thread); the number of
// receivers that showed any of them.
int PushMarketData(const std::vector<int32_t>& securityIds);

// Polls "<api>/verdan/quotes?codes=..." for the indexes of the quote tables every
// period, one request at a time, and pushes what changed.
class QuoteFeed {
 public:
  QuoteFeed();
  ~QuoteFeed();
  QuoteFeed(const QuoteFeed&) = delete;
  QuoteFeed& operator=(const QuoteFeed&) = delete;

  // False when the quote tables hold no index. Runs on the user-interface thread.
  bool Start(const std::string& apiBase, int periodMs = 3000);
  void Stop();
  // Reads one reply: the snapshots of the quoted securities are replaced; the
  // identifiers whose snapshot changed.
  static std::vector<int32_t> Apply(const std::string& body);
  // Replies applied so far, and the codes asked for.
  int Applied() const;
  const std::vector<std::string>& Codes() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Host
}  // namespace Quillon
