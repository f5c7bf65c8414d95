// Sample services for network tests: one server per test suite on a free port,
// with helpers to add test endpoints and faults.
#pragma once

#include <memory>
#include <string>

#include "services/SampleServices.h"

namespace Quillon {
namespace Testing {

// Starts the sample services (seed 20261213) on a free port; asserts nothing, the
// caller checks IsRunning().
std::unique_ptr<Services::SampleServices> NetStartServices(unsigned seed = 20261213);

// Endpoint "/test/headers" (any method, no body rules): answers the request's
// method, path, query and headers (names in lower case) as JSON.
Services::Endpoint NetHeadersEndpoint();

}  // namespace Testing
}  // namespace Quillon
