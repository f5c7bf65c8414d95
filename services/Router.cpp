#include "services/Router.h"

#include <mutex>

namespace Quillon {
namespace Services {

namespace {
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<EndpointFactory>& Registry() {
  static std::vector<EndpointFactory> factories;
  return factories;
}
}  // namespace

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
  return true;
}

std::vector<Endpoint> RegisteredEndpoints() {
  std::vector<EndpointFactory> factories;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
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

}  // namespace Services
}  // namespace Quillon
