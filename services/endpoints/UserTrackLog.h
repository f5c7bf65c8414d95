// The browse log received through "/sx-api/API/AliyunLogWrite", kept in memory for
// every sample service instance of the process (tests read it back).
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

namespace Quillon {
namespace Services {

struct UserTrackLogEntry {
  std::string project;
  std::string contentText;  // the "content" member as sent (JSON text)
  Json::Value content;      // its parse
  std::string body;         // the raw request body
};

std::vector<UserTrackLogEntry> UserTrackLogEntries();
void ClearUserTrackLog();

}  // namespace Services
}  // namespace Quillon
