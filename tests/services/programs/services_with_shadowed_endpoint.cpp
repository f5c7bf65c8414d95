// The sample services with a second endpoint on /verdan/echo: Start must refuse.
// Exits 3 when refused, 0 when the services started anyway.
#include <cstdio>

#include "services/Router.h"
#include "services/SampleServices.h"

VERDAN_SERVICE_ENDPOINT(SecondEchoEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/verdan/echo";
  e.handler = [](const auto&, auto& rp, auto&) { rp.json["second"] = true; };
  return e;
}

int main() {
  Quillon::Services::SampleServices services;
  if (services.Start({})) {
    printf("started on port %d\n", services.Port());
    return 0;
  }
  printf("refused to start\n");
  return 3;
}
