// The one module-wide cpprestsdk client configuration and its proxy rules.
// cpprestsdk header: include only from src/net/.
#pragma once

#include <cpprest/http_client.h>

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Built on first use with the library defaults (30 s time-out, system default
// proxy, no credentials); written only by LoadCpprestClientConfig (Initialize) and
// by the test hooks of NetRequest.h. Every http_client of the module is constructed
// from a base URI and a copy of this configuration.
web::http::client::http_client_config& SharedHttpClientConfig();

void LoadCpprestClientConfig();

// Changes whenever LoadCpprestClientConfig or a test hook writes the configuration
// (the request layer keeps clients per configuration state).
unsigned HttpClientConfigGeneration();

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
