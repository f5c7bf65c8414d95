// Shared pieces of the report benchmarks: a report table over the sample universe
// with decimal, integer, 64-bit, text and date indicator columns.
#pragma once

#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "report/VirtualListData.h"
#include "services/SampleData.h"

namespace report_bench {

namespace RV = Quillon::ORB::VERDAN::ReportView;

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline size_t HeapInUse() { return mallinfo2().uordblks; }

// Return types cycling over the columns, with their value-type codes.
inline const char* ReturnTypeOfColumn(int i) {
  static const char* const kinds[] = {"double", "int", "int64", "string", "date"};
  return kinds[i % 5];
}

inline int ValueTypeOf(const std::string& rt) {
  if (rt == "int") return 1;
  if (rt == "int64") return 2;
  if (rt == "string") return 3;
  if (rt == "double") return 4;
  if (rt == "date") return 5;
  return 0;
}

// Codes of the first n securities of the universe (fewer when it is smaller).
inline std::vector<std::string> Codes(const Quillon::Services::SampleData& data, size_t n) {
  std::vector<std::string> out;
  for (const auto& s : data.Securities()) {
    if (out.size() >= n) break;
    if (!s.code.empty() && s.code[0] != 't') out.push_back(s.code);
  }
  return out;
}

inline std::shared_ptr<RV::VirtualListData> MakeTable(const Quillon::Services::SampleData& data,
                                                      const std::vector<std::string>& codes, int columns,
                                                      const std::string& guidPrefix) {
  auto t = std::make_shared<RV::VirtualListData>();
  for (const auto& c : codes) {
    const auto* rec = data.FindSecurity(c);
    t->AddSecurity(c, rec ? rec->name : c);
  }
  for (int i = 0; i < columns; ++i) {
    std::string rt = ReturnTypeOfColumn(i);
    t->AddColumn(std::make_shared<RV::ReportIndexData>("指标" + std::to_string(i), guidPrefix + std::to_string(i),
                                                       ValueTypeOf(rt), rt));
  }
  return t;
}

}  // namespace report_bench
