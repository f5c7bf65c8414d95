// Gzip reply bodies: the host's gzdecompress into a bounded buffer, and the reply
// decoding of the request layer (decompress into 20 x n bytes, cut at the first
// zero byte, parse as JSON).
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "host/SysKit.h"
#include "net/HttpJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  // Exact capacity edges: 0, 1 and 20 x n.
  for (unsigned long capacity : {0ul, 1ul, 20ul * size}) {
    std::vector<unsigned char> out(capacity + 1, 0xEE);
    unsigned long produced = capacity;
    if (gzdecompress(data, size, out.data(), &produced) == 0 && produced > capacity) __builtin_trap();
    if (out[capacity] != 0xEE) __builtin_trap();  // wrote past the capacity
  }
  std::vector<unsigned char> body(data, data + size);
  try {
    Quillon::ORB::VERDAN::Net::DecodeGzipJson(body);
  } catch (const std::exception&) {
    // a parse failure of the decompressed text reaches the caller's continuation
  }
  return 0;
}
