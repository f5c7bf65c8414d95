/*
 * Sends one blocking POST for the logon transport and reports the outcome as a 1 or 0 result, plus
 * an optional ReplyStatus. The URL is split in two: its scheme, host and port build a cpprestsdk
 * client whose configuration carries a 5000 ms time-out and, when set, the named proxy; its path
 * goes into the request. Default headers and the UTF-8 body are added, and the send and the body
 * read run under a deadline taken from Host::GetNetBounds. Every failure is logged, leaves a
 * reason in ReplyStatus and returns 0.
 */
#include "net/HttpHelper.h"

#include <cpprest/http_client.h>

#include <cerrno>
#include <chrono>
#include <exception>

#include "host/Log.h"
#include "host/NetBounds.h"
#include "net/BoundedBody.h"
#include "host/SysKit.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// These defaults are added only when the request lacks the header (AddIfMissing), and kContentType
// also labels the body at step 8.
const char* const kAccept =
    "text/json, text/html, text/htm, text/jsp, text/asp, text/aspx, text/php,application/xhtml+xml,"
    "application/xml;q=0.9,*/*;q=0.8";
const char* const kAcceptLanguage = "zh-cn,zh;q=0.8,en-US;q=0.5,en;q=0.3";
const char* const kContentType = "application/json; charset=utf-8";
// Request options of step 8 (they replace the session's 20000 ms connect time-out).
constexpr std::chrono::milliseconds kRequestTimeout(5000);

// A header that is already present keeps its value, so a default never adds a second entry.
void AddIfMissing(web::http::http_headers& headers, const char* name, const char* value) {
  if (!headers.has(name)) headers.add(name, value);
}

}  // namespace

int HttpHelper::HTTPDownload(const utility::string_t& url, const std::string& postData, std::string& out,
                             ReplyStatus* reply) {
  ReplyStatus ignored;
  // what points at the caller's status or at a local one, so the later writes need no null checks.
  // Resetting it keeps an earlier call's status or error from showing.
  ReplyStatus& what = reply ? *reply : ignored;
  what = ReplyStatus();
  // Step 1.
  if (url.empty()) {
    what.error = "no URL";
    return 0;
  }
  try {
    // Step 2.
    int accessType = 0;
    std::string proxy;
    // The named proxy needs both parts: a server with port 0 falls back to access type 0, the
    // system configuration.
    if (!__proxy_server__.empty() && __proxy_port__ > 0) {
      accessType = 3;
      proxy = Text::Format("%s:%d", __proxy_server__.c_str(), __proxy_port__);
    }
    TavChartLog::LogNormal("[HttpHelper::HTTPDownload]internetsession url=%s internetopentype=%d  proxy=%s\r\n",
                           url.c_str(), accessType, proxy.c_str());

    // Step 3: the session. Agent "KWBData"; the request options below govern.
    web::http::client::http_client_config config;
    config.set_timeout(kRequestTimeout);
    if (accessType == 3) {
      std::string proxyUri = proxy.find("://") == std::string::npos ? "http://" + proxy : proxy;
      web::web_proxy webProxy{web::uri(proxyUri)};
      // Step 6: user name and password each when non-empty.
      if (!__proxy_username__.empty())
        webProxy.set_credentials(web::credentials(__proxy_username__, __proxy_password__));
      config.set_proxy(webProxy);
    }

    // Step 4: server, object path and port.
    web::uri target;
    // A malformed URL becomes an empty uri, so the empty-host check below reports "not a URL"
    // instead of the outer catch handling it.
    try {
      target = web::uri(url);
    } catch (const std::exception&) {
      target = web::uri();
    }
    if (target.host().empty()) {
      TavChartLog::LogWarning("[HttpHelper::HTTPDownload] gethttpconnection faild server=%s  port=%d\r\n  errorid=%d",
                              target.host().c_str(), target.port() > 0 ? target.port() : 0, errno);
      what.error = "not a URL";
      return 0;
    }
    // The client is bound to the authority only. The scheme defaults to http, and a port that is
    // not positive is left out, so the scheme's default port applies.
    web::uri_builder authority;
    authority.set_scheme(target.scheme().empty() ? "http" : target.scheme());
    authority.set_host(target.host());
    if (target.port() > 0) authority.set_port(target.port());
    web::http::client::http_client client(authority.to_uri(), config);

    // Step 5: POST for the object path.
    web::http::http_request request(web::http::methods::POST);
    std::string object = target.resource().to_string();
    if (object.empty()) object = "/";
    try {
      request.set_request_uri(object);
    } catch (const std::exception&) {
      TavChartLog::LogWarning("[HttpHelper::HTTPDownload] openrequest faild strObj=%s  errorid=%d \r\n", object.c_str(),
                              errno);
      what.error = "not a URL path: " + object;
      return 0;
    }
    request.headers().add("User-Agent", "KWBData");

    // Step 7.
    AddIfMissing(request.headers(), "Accept", kAccept);
    AddIfMissing(request.headers(), "Accept-Language", kAcceptLanguage);
    AddIfMissing(request.headers(), "Content-Type", kContentType);

    // Step 8 (the body is masked in the log line).
    TavChartLog::LogNormalA("[HttpHelper::HTTPDownload] PostData:%s \r\n", Net::MaskSecretsForLog(postData).c_str());
    // With an empty postData, the POST is sent without a body.
    if (!postData.empty()) request.set_body(CONVERT_UTF8(CONVERT_WIDE(postData)), kContentType);

    // Step 9, under the request's deadline.
    const Host::NetBounds bounds = Host::GetNetBounds();
    // The same deadline object goes to the send and to the body read at step 11.
    auto deadline = std::make_shared<BoundedHttp::RequestDeadline>(bounds.deadline);
    web::http::http_response response;
    try {
      response = BoundedHttp::WithDeadline(client.request(request, deadline->Token()), deadline).get();
    } catch (const web::http::http_exception& e) {
      TavChartLog::LogWarning("[HttpHelper::HTTPDownload] sendrequest faild  errorid=%d \r\n", e.error_code().value());
      // The error code's message is preferred, and the exception text is used when the code is
      // zero.
      what.error = e.error_code() ? e.error_code().message() : std::string(e.what());
      return 0;
    }

    // Step 10.
    int status = response.status_code();
    TavChartLog::LogNormal("[HttpHelper::HTTPDownload] queryinfostatuscode  statuscode=%d", status);
    what.status = status;
    // A non-200 reply records its status, leaves error empty and returns 0 without reading the
    // body.
    if (status != web::http::status_codes::OK) return 0;

    // Step 11: the body as it arrives, within the small reply limit (a logon reply
    // is a few hundred bytes); a body that breaks off is never 1.
    std::vector<unsigned char> bytes = BoundedHttp::ReadBody(response, bounds.smallReplyBytes, deadline).get();
    std::string received(bytes.begin(), bytes.end());
    // The body is appended, so text already in out stays ahead of it.
    out += received;
    TavChartLog::LogNormalA("[HttpHelper::HTTPDownload] recvdata   %s", Net::MaskSecretsForLog(received).c_str());
    return 1;
  } catch (const web::http::http_exception& e) {
    // Step 12: the platform internet exception.
    TavChartLog::LogWarning("[HttpHelper::HTTPDownload] Throw InternetException, Error=%d errorid=%d",
                            e.error_code().value(), errno);
    what.error = e.error_code() ? e.error_code().message() : std::string(e.what());
  } catch (const std::exception& e) {
    TavChartLog::LogWarning("[HttpHelper::HTTPDownload] Throw exception errorid=%d", errno);
    // A refused or late reply says why.
    TavChartLog::LogWarningA("[HttpHelper::HTTPDownload] %s", e.what());
    // An exception from the body read lands here after status was set, so the caller can see 200
    // together with an error.
    what.error = e.what();
  } catch (...) {
    TavChartLog::LogWarning("[HttpHelper::HTTPDownload] Throw exception errorid=%d", errno);
    what.error = "unknown failure";
  }
  return 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
