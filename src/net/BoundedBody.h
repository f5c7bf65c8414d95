// Reading a reply on cpprestsdk within its bounds (host/NetBounds.h): the request's
// deadline cancels it wherever it stands (connecting, waiting for the head, in the
// middle of the body), and the body is taken from the connection as it arrives and
// refused as soon as it passes its cap, so a reply never holds more memory than
// its cap plus one read.
// cpprestsdk header: include only from src/net/ and platform/netjson/.
#pragma once

#include <cpprest/http_client.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/NetBounds.h"

namespace Quillon {
namespace BoundedHttp {

// A reply larger than its cap: the text names its size and its first bytes.
class ReplyTooLarge : public std::runtime_error {
 public:
  ReplyTooLarge(unsigned long long size, bool atLeast, size_t cap, const std::string& firstBytes)
      : std::runtime_error(Describe(size, atLeast, cap, firstBytes)) {}

 private:
  static std::string Describe(unsigned long long size, bool atLeast, size_t cap, const std::string& firstBytes) {
    char head[160];
    std::snprintf(head, sizeof head,
                  "reply refused: %s%llu bytes, over the limit of %zu bytes; it starts: ", atLeast ? "at least " : "",
                  size, cap);
    return head + Host::LogPreview(firstBytes);
  }
};

class DeadlinePassed : public std::runtime_error {
 public:
  explicit DeadlinePassed(std::chrono::milliseconds limit)
      : std::runtime_error("no complete reply within " + std::to_string(limit.count()) + " ms") {}
};

// The overall deadline of one request. Send the request with Token(); when the
// deadline passes, the request is cancelled and its connection closed.
class RequestDeadline {
 public:
  explicit RequestDeadline(std::chrono::milliseconds limit) : limit_(limit) {
    id_ = Host::ScheduleDeadline(std::chrono::steady_clock::now() + limit, [this] {
      expired_.store(true);
      cts_.cancel();
    });
  }
  ~RequestDeadline() { Host::CancelDeadline(id_); }
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  pplx::cancellation_token Token() const { return cts_.get_token(); }
  bool Expired() const { return expired_.load(); }
  std::chrono::milliseconds Limit() const { return limit_; }
  // Closes the connection of a reply that is refused.
  void Abort() { cts_.cancel(); }
  // Turns a failure into the deadline's own error when the deadline caused it.
  [[noreturn]] void Rethrow(std::exception_ptr failure) const {
    if (Expired() && Host::RequestsInterrupted()) throw std::runtime_error("interrupted");
    if (Expired()) throw DeadlinePassed(limit_);
    std::rethrow_exception(failure);
  }

 private:
  std::chrono::milliseconds limit_;
  pplx::cancellation_token_source cts_;
  std::atomic<bool> expired_{false};
  uint64_t id_ = 0;
};

// The request's head: a deadline that passed before it arrived is named as such.
inline pplx::task<web::http::http_response> WithDeadline(pplx::task<web::http::http_response> sent,
                                                         std::shared_ptr<RequestDeadline> deadline) {
  return sent.then([deadline](pplx::task<web::http::http_response> t) {
    try {
      return t.get();
    } catch (...) {
      deadline->Rethrow(std::current_exception());
    }
  });
}

namespace detail {

struct BodyReader : std::enable_shared_from_this<BodyReader> {
  web::http::http_response response;
  concurrency::streams::streambuf<uint8_t> buffer;
  size_t cap = 0;
  std::shared_ptr<RequestDeadline> deadline;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> chunk = std::vector<unsigned char>(64 * 1024);

  void Refuse(unsigned long long size, bool atLeast) {
    deadline->Abort();
    throw ReplyTooLarge(size, atLeast, cap,
                        std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64)));
  }

  pplx::task<std::vector<unsigned char>> Next() {
    auto self = shared_from_this();
    return buffer.getn(chunk.data(), chunk.size())
        .then([self](pplx::task<size_t> t) -> pplx::task<std::vector<unsigned char>> {
          size_t n = 0;
          try {
            n = t.get();
          } catch (...) {
            self->deadline->Rethrow(std::current_exception());
          }
          if (n == 0) return self->Finish();
          self->bytes.insert(self->bytes.end(), self->chunk.begin(), self->chunk.begin() + n);
          // What waits in the connection's buffer counts as well: a flood is refused
          // before it is copied.
          const size_t waiting = self->buffer.in_avail();
          if (self->bytes.size() + waiting > self->cap) self->Refuse(self->bytes.size() + waiting, true);
          return self->Next();
        });
  }

  pplx::task<std::vector<unsigned char>> Finish() {
    auto self = shared_from_this();
    return response.content_ready().then([self](pplx::task<web::http::http_response> t) {
      try {
        t.get();
      } catch (...) {
        self->deadline->Rethrow(std::current_exception());
      }
      if (self->deadline->Expired())
        self->deadline->Rethrow(std::make_exception_ptr(DeadlinePassed(self->deadline->Limit())));
      return std::move(self->bytes);
    });
  }
};

}  // namespace detail

// The whole body of a reply, at most `cap` bytes; throws ReplyTooLarge (and
// closes the connection) beyond it, DeadlinePassed when the deadline cut it off.
inline pplx::task<std::vector<unsigned char>> ReadBody(const web::http::http_response& response, size_t cap,
                                                       std::shared_ptr<RequestDeadline> deadline) {
  auto reader = std::make_shared<detail::BodyReader>();
  reader->response = response;
  reader->buffer = response.body().streambuf();
  reader->cap = cap;
  reader->deadline = std::move(deadline);
  unsigned long long declared = 0;
  if (response.headers().match(web::http::header_names::content_length, declared) && declared > cap) {
    // Refused on its word, before a byte of it is read.
    try {
      reader->Refuse(declared, false);
    } catch (...) {
      return pplx::task_from_exception<std::vector<unsigned char>>(std::current_exception());
    }
  }
  return reader->Next();
}

}  // namespace BoundedHttp
}  // namespace Quillon
