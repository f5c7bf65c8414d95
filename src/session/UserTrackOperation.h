// Workspace browse log: the host reports every workspace tab that opens and
// closes; for each closed workspace one "Browse Workspace" record with the time
// spent in it goes to the edition's log service ("/sx-api/API/AliyunLogWrite").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/HostServices.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Local date and time with milliseconds.
struct tagTrackTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

struct tagWorkspaceLog {
  utility::string_t name;      // at most 63 characters
  utility::string_t symbol;    // current security at opening ("600000.sh")
  utility::string_t listed;    // listed-company id at opening
  utility::string_t roadshow;  // road-show id at opening
  tagTrackTime start;
  tagTrackTime end;
  uint32_t totalTime = 0;  // milliseconds
  uint32_t startTick = 0;
};

class UserTrackOperation : public ORBUserTrackOperationDefault {
 public:
  static constexpr const char* kPath = "/sx-api/API/AliyunLogWrite";
  static constexpr const char* kProject = "vizeroruvuv";
  static constexpr const char* kAction = "Browse Workspace";

  static UserTrackOperation* GetInstance();

  UserTrackOperation() = default;
  ~UserTrackOperation() override = default;

  int CloseWorkspace(const utility::string_t& name) override;
  int OpenWorkspace(const utility::string_t& name) override;
  int CloseAllWorkspace() override;

  // "(3)行情" → "行情": a leading "(" with a ")" after it loses everything up to
  // and including that ")".
  static utility::string_t NormalizeName(const utility::string_t& name);
  // The millisecond tick count (the host loop's clock, 32 bits: it wraps).
  static uint32_t TickCount();
  static tagTrackTime LocalTime();
  static std::string FormatTime(const tagTrackTime& t);
  // The upload body: {"project", "content"} with the content object as JSON text.
  static std::string BuildUploadBody(const tagWorkspaceLog& record, const tagTrackTime& now);

  size_t OpenCount() const;
  bool IsOpen(const utility::string_t& name) const;

 private:
  void Upload(const tagWorkspaceLog& record);
  int Close(std::shared_ptr<tagWorkspaceLog> record);

  mutable std::mutex mutex_;  // guards open_
  std::map<utility::string_t, std::shared_ptr<tagWorkspaceLog>> open_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
