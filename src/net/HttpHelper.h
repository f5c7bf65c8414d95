// The blocking logon transport (used by ZEVUVLogon::Logon).
// No cpprestsdk in this header.
#pragma once

#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class HttpHelper {
 public:
  // Blocking POST of postData (8-bit, sent as UTF-8) to url; the reply body is
  // appended to out. Returns 1 when the server answered 200 and the whole body was
  // read, else 0. Proxy: __proxy_server__ / __proxy_port__ (named proxy, access type
  // 3) with __proxy_username__ / __proxy_password__, else the system configuration
  // (access type 0). Time-outs 5000 ms for connect, send and receive.
  // The "PostData" and "recvdata" log lines carry the texts with secrets masked
  // (MaskSecretsForLog): the logon body holds a password or its digest and the
  // reply a session token and remembered credentials.
  //
  // `reply`, when given, says what came back: the HTTP status (0 when no reply
  // came) and, when no reply came, why ("Connection refused", "not a URL").
  struct ReplyStatus {
    int status = 0;
    std::string error;
  };
  static int HTTPDownload(const utility::string_t& url, const std::string& postData, std::string& out,
                          ReplyStatus* reply = nullptr);
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
