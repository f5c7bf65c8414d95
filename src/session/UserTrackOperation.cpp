/*
 * Records how long each workspace stays open and uploads one JSON record for every close.
 * OpenWorkspace stores a record under the workspace's normalised, shortened name. CloseWorkspace
 * or CloseAllWorkspace removes the record, stamps its end, and sends it with a fire-and-forget
 * POST. The open_ map is the only shared state: every access takes mutex_, and uploading happens
 * outside the lock. A start-up hook installs the singleton as the tracer of ORBUserTrack.
 */
#include "session/UserTrackOperation.h"

#include <json/json.h>

#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/StartupHooks.h"
#include "navigation/GrobalCompanyID.h"
#include "net/NetRequest.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Open and close both cut names to this length, so that their keys match.
constexpr size_t kMaxNameChars = 63;

std::string JsonText(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// An object whose members keep their order on the wire.
std::string OrderedObject(const std::vector<std::pair<const char*, Json::Value>>& members) {
  std::string out = "{";
  for (size_t i = 0; i < members.size(); ++i) {
    if (i) out += ",";
    out += JsonText(Json::Value(members[i].first)) + ":" + JsonText(members[i].second);
  }
  return out + "}";
}

StartupHookRegistrar g_tracking(StartupHook::InstallUserTracking, [] {
  ORBUserTrack::GetInstance()->SetTraceOperation(UserTrackOperation::GetInstance());
});

}  // namespace

UserTrackOperation* UserTrackOperation::GetInstance() {
  static UserTrackOperation instance;
  return &instance;
}

utility::string_t UserTrackOperation::NormalizeName(const utility::string_t& name) {
  // Strips a leading parenthesised prefix, so "(F1)Quotes" becomes "Quotes". A name with no ')' is
  // returned unchanged.
  if (name.empty() || name[0] != '(') return name;
  size_t close = name.find(')');
  if (close == utility::string_t::npos || close < 1) return name;
  return name.substr(close + 1);
}

// The message loop's clock is truncated to 32 bits.
uint32_t UserTrackOperation::TickCount() { return (uint32_t)(uint64_t)Quillon::Host::MessageLoop::Instance().Now(); }

tagTrackTime UserTrackOperation::LocalTime() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  tagTrackTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // Milliseconds are the epoch time modulo 1000, because std::tm carries no sub-second field.
  t.milliseconds = (int)(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

std::string UserTrackOperation::FormatTime(const tagTrackTime& t) {
  // Second precision: the milliseconds are not written.
  return Quillon::Text::Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string UserTrackOperation::BuildUploadBody(const tagWorkspaceLog& r, const tagTrackTime& now) {
  // The content object is serialised to text first.
  std::string content = OrderedObject({
      {"actionname", kAction},
      {"user", CONVERT_UTF8(__logon_account__)},
      {"usergroup", CONVERT_UTF8(__logon_group__)},
      {"os", "pc"},
      {"oem", __orbOEMType__},
      {"datetime", FormatTime(now)},
      {"workspacename", CONVERT_UTF8(r.name)},
      {"totaltime", Json::Value((Json::UInt)r.totalTime)},
      {"starttime", FormatTime(r.start)},
      {"endtime", FormatTime(r.end)},
      {"symbol", CONVERT_UTF8(r.symbol)},
      {"roadshow", CONVERT_UTF8(r.roadshow)},
      {"listed", CONVERT_UTF8(r.listed)},
  });
  // The "content" member is a string that contains the JSON text, not a nested object.
  return OrderedObject({{"project", kProject}, {"content", content}});
}

int UserTrackOperation::OpenWorkspace(const utility::string_t& name) {
  // An empty name records nothing and returns 0.
  if (name.empty()) return 0;
  auto record = std::make_shared<tagWorkspaceLog>();
  record->name = Quillon::Text::CutChars(NormalizeName(name), kMaxNameChars);
  if (GlobalHQData* quotes = GlobalHQData::Existing()) record->symbol = quotes->CurrentStock().Symbol();
  record->listed = GrobalCompanyID::GetInstance().GetListedID();
  record->roadshow = GrobalCompanyID::GetInstance().GetRoadshowID();
  record->start = LocalTime();
  record->startTick = TickCount();
  // Only the insertion is locked. Opening the same name again replaces the earlier record without
  // uploading it.
  std::lock_guard<std::mutex> lock(mutex_);
  open_[record->name] = record;
  return 1;
}

int UserTrackOperation::CloseWorkspace(const utility::string_t& name) {
  utility::string_t key = Quillon::Text::CutChars(NormalizeName(name), kMaxNameChars);
  std::shared_ptr<tagWorkspaceLog> record;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(key);
    // A close without a matching open returns 0 and uploads nothing.
    if (it == open_.end()) return 0;
    record = it->second;
    open_.erase(it);
  }
  // The upload runs after the lock is released.
  return Close(record);
}

int UserTrackOperation::CloseAllWorkspace() {
  std::map<utility::string_t, std::shared_ptr<tagWorkspaceLog>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties open_ under the lock, so each upload runs without holding mutex_.
    open.swap(open_);
  }
  for (auto& e : open)
    if (e.second && !e.second->name.empty()) Close(e.second);
  return 1;
}

int UserTrackOperation::Close(std::shared_ptr<tagWorkspaceLog> record) {
  record->end = LocalTime();
  // Unsigned arithmetic: a start of 0xFFFFFF00 and a current tick of 0x100 give 0x200, which is
  // 512.
  record->totalTime = TickCount() - record->startTick;  // 32-bit: survives the tick wrap
  TavChartLog::LogNormal("[UserTrackOperation::CloseWorkspace] [Name=%s]", record->name.c_str());
  Upload(*record);
  return 1;
}

void UserTrackOperation::Upload(const tagWorkspaceLog& record) {
  Net::Request r;
  // The request layer logs failures of the exchange under this tag.
  r.tag = "[UserTrackOperation::HandleError]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = kPath;
  r.method = Net::Method::PostText;
  r.bodyText = BuildUploadBody(record, LocalTime());
  r.postLog = Net::PostLog::None;
  r.onText = [](const std::string&) {};
  // Sent asynchronously. An outcome with status 0 (no reply) and a 200 reply are not logged; any
  // other status is logged.
  Net::SendAsync(r, [](const Net::Outcome& outcome) {
    if (outcome.status != 0 && outcome.status != 200)
      TavChartLog::LogWarning("[UserTrackOperation::UploadUserTrack] uploadFaild statuscode:%d", outcome.status);
  });
}

size_t UserTrackOperation::OpenCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

bool UserTrackOperation::IsOpen(const utility::string_t& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The name is looked up exactly as given, with no normalising or cutting. IsOpen("(F1)Quotes")
  // is false after OpenWorkspace("(F1)Quotes") stored the record as "Quotes".
  return open_.count(name) != 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
