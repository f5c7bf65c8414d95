// NetJson and host request functions: message-based and blocking HTTP transports.
//
// Message-based requests return at once; the reply later arrives at the target
// window as the given message with
//   WPARAM = HTTP status code (0 when no reply arrived: connection failure, time-out)
//   LPARAM = HttpMsgData* carrying one reference for the receiver.
// The receiver reads HttpMsgData::GetContent (the body as 8-bit text, empty on
// failure) and calls Release() once. When the window is gone before the message is
// posted, the transport releases the object itself.
//
// Requests follow the host proxy globals (__proxy_server__, __proxy_port__,
// __proxy_username__, __proxy_password__): a named proxy when server and port are
// set, else the system configuration.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "host/Types.h"

class HttpMsgData {
 public:
  // Created with one reference.
  HttpMsgData(int status, std::string content, std::string error = std::string());

  void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  // The reply body (UTF-8, 8-bit text).
  const std::string& GetContent() const { return content_; }
  // HTTP status, 0 when no reply arrived.
  int GetStatus() const { return status_; }
  // Why no reply arrived (empty otherwise).
  const std::string& GetError() const { return error_; }

  // Number of live reply objects (tests check that receivers release them).
  static long LiveCount();

 private:
  ~HttpMsgData();
  HttpMsgData(const HttpMsgData&) = delete;
  HttpMsgData& operator=(const HttpMsgData&) = delete;

  std::atomic<long> refs_{1};
  int status_;
  std::string content_;
  std::string error_;
};

// POST (method 1) or GET (method 0) of body to url; reply as message msg to hwnd.
// The last argument (1 at every call site) asks for UTF-8 text.
int RequestHttpCtrl(const utility::string_t& url, HWND hwnd, UINT msg, int method, const std::string& body, int utf8);
// GET of url (8-bit); reply as message msg to hwnd.
int RequestHttpA(const std::string& url, HWND hwnd, UINT msg);
// Host request function: POST of body to url (GET when body is empty); reply as
// message msg to hwnd.
int HttpRequest(const utility::string_t& url, const std::string& body, HWND hwnd, UINT msg);

// Blocking request (verb "POST" or "GET"). headers: extra "Name: value" lines
// separated by "\r\n" (empty for none). Returns non-zero when out holds the reply
// body (status 200). The last argument (1 at every call site) asks for UTF-8 text.
int HttpDownload(const std::string& verb, const std::string& headers, const std::string& body,
                 const utility::string_t& url, std::string& out, int utf8);

namespace Quillon {
namespace Host {
// Time-out of the NetJson transports (default 30 s); tests shorten it.
void SetNetJsonTimeout(std::chrono::milliseconds timeout);
}  // namespace Host
}  // namespace Quillon
