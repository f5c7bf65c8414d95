// The host's data-execution service (VDAL) and the quote data it feeds.
//
// A request names a kind; the host works it out and posts WM_VDALEXEC_REPLY to the
// requesting window (wParam = kind, lParam = reply id); the window takes the reply
// once with TakeVDALExecReply. The reference host answers from its quote tables
// with record-set documents (TavRecordSet):
//   50 stock relation data: "seccode", "relcode" (the index of its market)
//   51 stock finance data:  "seccode", "eps", "bps"
//   52 stock flow data:     "seccode", "inflow"
//   53 stock list:          "seccode", "name"
//   60 keyboard data:       "key", "seccode"
// Other kinds are answered with error 1 ("unknown kind"); without quote tables
// every kind but 60 is answered with error 2 ("no quote tables").
//
// Quote snapshots are the latest values the host's market feed pushed for a
// security (by security id).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/Types.h"

enum : UINT { WM_VDALEXEC_REPLY = 0x7F11 };

struct VDALExecReply {
  int id = 0;
  int kind = 0;
  int error = 0;          // 0 success
  std::string errorText;  // why it failed
  std::string data;       // record-set document on success
};

namespace Quillon {
namespace Host {

enum VDALKind : int {
  kVDALStockRelation = 50,
  kVDALStockFinance = 51,
  kVDALStockFlow = 52,
  kVDALStockList = 53,
  kVDALKeyboard = 60,
};

// Returns the reply id (> 0), or 0 when the window does not exist.
int VDALExecute(HWND hwnd, int kind);
std::shared_ptr<VDALExecReply> TakeVDALExecReply(int id);

struct QuoteSnapshot {
  double price = 0;       // latest price
  double preClose = 0;    // previous close
  double indexValue = 0;  // index value of the exchange's own calculation
};
void SetQuoteSnapshot(int32_t securityId, const QuoteSnapshot& snapshot);
bool GetQuoteSnapshot(int32_t securityId, QuoteSnapshot& out);
void ClearQuoteSnapshots();

}  // namespace Host
}  // namespace Quillon

// The quote interface's data stores filled by data-execution replies. Requests go
// out only while requests are enabled.
class HQDataService {
 public:
  static HQDataService& Instance();

  bool EnableRequest(bool on);  // returns the previous setting
  bool IsRequestEnabled() const;
  // Ask the data-execution service (the reply goes to hwnd); 0 when disabled.
  int RequestStockRelationData(HWND hwnd) { return Request(hwnd, Quillon::Host::kVDALStockRelation); }
  int RequestStockFinanceData(HWND hwnd) { return Request(hwnd, Quillon::Host::kVDALStockFinance); }
  int RequestStockFlowData(HWND hwnd) { return Request(hwnd, Quillon::Host::kVDALStockFlow); }
  int RequestStockList(HWND hwnd) { return Request(hwnd, Quillon::Host::kVDALStockList); }

  // Receive operations: store the reply's document under its kind; 1 when stored.
  int RecvStockRelationData(const VDALExecReply& reply) { return Recv(Quillon::Host::kVDALStockRelation, reply); }
  int RecvStockFinanceData(const VDALExecReply& reply) { return Recv(Quillon::Host::kVDALStockFinance, reply); }
  int RecvStockFlowData(const VDALExecReply& reply) { return Recv(Quillon::Host::kVDALStockFlow, reply); }
  int RecvStockList(const VDALExecReply& reply) { return Recv(Quillon::Host::kVDALStockList, reply); }

  // What was received for a kind (empty when nothing) and how many replies.
  std::string GetData(int kind) const;
  int GetReceiveCount(int kind) const;
  void Reset();

 private:
  int Request(HWND hwnd, int kind);
  int Recv(int kind, const VDALExecReply& reply);
  mutable std::mutex mutex_;  // guards the members below
  bool enabled_ = true;
  std::map<int, std::string> data_;
  std::map<int, int> counts_;
};

// The host keyboard-shortcut service's own data (security keys): requested through
// the data-execution service and loaded into the installed keyboard provider.
class KeyboardDataService {
 public:
  static KeyboardDataService& Instance();
  int RequestData(HWND hwnd) { return Quillon::Host::VDALExecute(hwnd, Quillon::Host::kVDALKeyboard); }
  // Keeps the document and marks the host part of the keyboard data as loaded in
  // the installed provider; 1 when taken.
  int RecvData(const VDALExecReply& reply);
  int GetReceiveCount() const;
  void Reset();

 private:
  mutable std::mutex mutex_;  // guards data_ and count_
  std::string data_;
  int count_ = 0;
};
