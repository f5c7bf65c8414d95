// Pseudo-URLs and page addresses from embedded web pages: parsing, query
// splitting, decoding and page-address normalising.
#include <cstdint>

#include "FuzzSupport.h"
#include "frame/ORBFrameLeftUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  using namespace Quillon::ORB::VERDAN;
  const utility::string_t url = verdan_fuzz::Text(data, size);
  ParsedUrl parsed;
  if (ParseAbsoluteUrl(url, parsed)) {
    UrlQuery query;
    if (SplitUrlQuery(parsed.query, query)) {
      utility::string_t value;
      for (const char* name : {"code", "url", "name", "type", "id"}) QueryValue(query, name, value);
    }
  }
  utility::string_t decoded, normalized;
  if (UrlDecodeOnce(url, decoded)) NormalizePageUrl(decoded, normalized, parsed);
  UrlEncodeComponent(url);
  return 0;
}
