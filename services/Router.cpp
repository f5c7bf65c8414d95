/*
 * Keeps the process-wide list of endpoint factories that VERDAN_SERVICE_ENDPOINT registrations
 * add, and turns it into endpoints on request. Also fills error replies and matches paths. The
 * registry and its mutex are function-local statics, so they are constructed on first use, before
 * any static registration in another file can reach them.
 */
#include "services/Router.h"

#include <mutex>

namespace Quillon {
namespace Services {

namespace {
// Guards the endpoint factories Registry() holds.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<EndpointFactory>& Registry() {
  static std::vector<EndpointFactory> factories;
  return factories;
}
}  // namespace

// Replaces any JSON already in the reply and clears raw, so the error is sent as JSON even after a
// handler switched to rawBody.
void ServiceReply::Error(int code, const std::string& kind, const std::string& message) {
  status = code;
  raw = false;
  json = Json::Value(Json::objectValue);
  json["code"] = code;
  json["error"] = kind;
  json["message"] = message;
}

bool RegisterEndpointFactory(EndpointFactory factory) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().push_back(factory);
  // Always true; the value only gives the macro's static bool something to be initialised from.
  return true;
}

std::vector<Endpoint> RegisteredEndpoints() {
  std::vector<EndpointFactory> factories;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    // Copies the factories under the lock and calls them after it is released, so no factory runs
    // while the mutex is held.
    factories = Registry();
  }
  std::vector<Endpoint> out;
  out.reserve(factories.size());
  for (EndpointFactory f : factories) out.push_back(f());
  return out;
}

bool PathMatches(const std::string& pattern, const std::string& path) {
  if (!pattern.empty() && pattern.back() == '*')
    return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == path;
}

std::string ShadowedEndpointPath(const std::vector<Endpoint>& endpoints) {
  for (size_t i = 0; i < endpoints.size(); ++i)
    for (size_t j = 0; j < endpoints.size(); ++j) {
      if (i == j) continue;
      const std::string& path = endpoints[j].path;
      // A pattern covers an exact path below it, or a narrower prefix pattern.
      if (endpoints[i].path == path ? i < j : PathMatches(endpoints[i].path, path)) return path;
    }
  return "";
}

}  // namespace Services
}  // namespace Quillon
