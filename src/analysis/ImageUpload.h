// Upload of a chart picture to the image service, from where report pages fetch
// it: POST <api base>/ehr-interface/image/phUploadByClient {"imgStr", "imgName"}.
#pragma once

#include <functional>
#include <string>

#include <json/json.h>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

constexpr const char* kImageUploadPath = "/ehr-interface/image/phUploadByClient";

// Starts the upload as a background task and returns at once. apiBase empty: the
// frame menu's API base. done (optional) runs on the task pool with true when the
// service stored the picture. Outcome lines:
//   "[ORBDataAnalysis::UploadImage] upload image success. imgUrl=%s"
//   "[ORBDataAnalysis::UploadImage] failed. status code :%d"
//   "[ORBDataAnalysis::UploadImage] failed"
void UploadImage(const std::string& base64, const std::string& name, const utility::string_t& apiBase = "",
                 std::function<void(bool)> done = {});

// Whether a reply of the image service reports a stored picture; url receives
// "imgUrl".
bool IsUploadSuccess(const Json::Value& reply, std::string* url = nullptr);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
