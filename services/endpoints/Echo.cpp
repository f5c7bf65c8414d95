// POST /verdan/echo: answers the JSON object it was sent (gzip-encoded when the
// client accepts it). Lets tests shape reply bodies, e.g. an over-bound gzip body.
#include "services/Router.h"

VERDAN_SERVICE_ENDPOINT(EchoEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/verdan/echo";
  e.methods = {"POST"};
  e.gzip = true;
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext&) { reply.json = rq.json; };
  return e;
}
