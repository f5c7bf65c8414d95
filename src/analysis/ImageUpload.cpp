/*
 * Uploads a base64 picture as a JSON POST and reports the outcome through a callback.
 * IsUploadSuccess judges a reply: "code" must read as 0 and "imgUrl" must be present.
 * UploadImage's JSON handler stores that verdict in a shared flag. The completion handler passes
 * the flag to done, so done gets false when no reply was judged successful.
 */
#include "analysis/ImageUpload.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>

#include "frame/FrameMenu.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

// "code" may be an int, a double (truncated) or a string read with atoi. An integral value outside
// int range counts as -1, so it fails.
bool IsUploadSuccess(const Json::Value& reply, std::string* url) {
  if (reply.isNull() || !reply.isObject() || !reply.isMember("code")) return false;
  const Json::Value& code = reply["code"];
  int value = -1;
  if (code.isIntegral())
    value = code.isInt() ? code.asInt() : -1;
  else if (code.isDouble())
    value = (int)code.asDouble();
  else if (code.isString())
    value = std::atoi(code.asCString());
  if (value != 0 || !reply.isMember("imgUrl") || reply["imgUrl"].isNull()) return false;
  if (url) {
    const Json::Value& u = reply["imgUrl"];
    if (u.isString()) {
      *url = u.asString();
    } else {
      *url = Quillon::JsonText::CompactAscii(u);
    }
  }
  return true;
}

void UploadImage(const std::string& base64, const std::string& name, const utility::string_t& apiBase,
                 std::function<void(bool)> done) {
  static const char* kTag = "[ORBDataAnalysis::UploadImage]";
  Net::Request r;
  r.tag = kTag;
  r.baseUrl = apiBase.empty() ? FrameMenu::GetInstance().GetApiBase() : apiBase;
  r.path = kImageUploadPath;
  r.method = Net::Method::PostJson;
  r.postLog = Net::PostLog::None;  // the body is the whole picture
  r.body["imgStr"] = base64;
  r.body["imgName"] = name;
  // Shared so that both lambdas see the same flag after UploadImage has returned.
  auto ok = std::make_shared<bool>(false);
  r.onJson = [ok](const Json::Value& reply) {
    std::string url;
    *ok = IsUploadSuccess(reply, &url);
    if (*ok)
      TavChartLog::LogNormal("[ORBDataAnalysis::UploadImage] upload image success. imgUrl=%s", url.c_str());
    else
      TavChartLog::LogWarning("[ORBDataAnalysis::UploadImage] failed");
  };
  // A status other than 200 is logged by the request layer with the tag:
  // "[ORBDataAnalysis::UploadImage] failed. status code :%d".
  Net::SendAsync(r, [ok, done](const Net::Outcome&) {
    if (done) done(*ok);
  });
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
