/*
 * Holds the per-menu-entry rights sent by the server and answers whether an entry may open.
 * DownLoad posts the user and session, and the JSON reply goes to Parse, which fills items_ keyed
 * by entry name. IsMenuEntryAllowed reads that map. RunAuthorityDownload is the shared exception
 * guard that both authority downloads run through.
 */
#include "session/UserAuthority.h"

#include <exception>

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "net/NetRequest.h"
#include "session/Authority.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

UserAuthorityManage& UserAuthorityManage::GetInstance() {
  static UserAuthorityManage registry;
  return registry;
}

int UserAuthorityManage::DownLoad(const utility::string_t& user, const utility::string_t& session) {
  Net::Request r;
  r.replySize = Net::ReplySize::Small;  // a rights list: a few KB
  r.tag = "[UserAuthorityManage::DownLoad]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = Config::kGetAuthorityPath;
  r.method = Net::Method::PostJson;
  // An empty user or session is left out of the body instead of being sent as an empty string.
  if (!user.empty()) r.body["user"] = user;
  if (!session.empty()) r.body["session"] = session;
  r.onJson = [this](const Json::Value& root) { Parse(root); };
  Net::SendAndWait(r);
  return 1;
}

void UserAuthorityManage::Parse(const Json::Value& root) {
  if (!root.isObject() || !root.isMember("menu") || !root["menu"].isArray()) return;
  for (const Json::Value& element : root["menu"]) {
    // Elements without a string name or an array value are skipped. Values that are not strings
    // are dropped one by one.
    if (!element.isObject() || !element.isMember("name") || !element["name"].isString()) continue;
    if (!element.isMember("value") || !element["value"].isArray()) continue;
    auto authority = std::make_shared<UserAuthority>(element["name"].asString());
    for (const Json::Value& v : element["value"])
      if (v.isString()) authority->AddValue(v.asString());
    // Assigning replaces an earlier entry with the same name, including one from a previous
    // download.
    items_[authority->GetName()] = authority;
  }
}

std::shared_ptr<UserAuthority> UserAuthorityManage::Find(const utility::string_t& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

int IsMenuEntryAllowed(const utility::string_t& menuName) {
  std::shared_ptr<UserAuthority> entry = UserAuthorityManage::GetInstance().Find(menuName);
  // Allowed unless refused. An unknown name, or an entry whose value array was empty, returns 1.
  return !entry || !entry->HasValue(kUserAuthorityDenied) ? 1 : 0;
}

utility::string_t GetUnrestrictUrl() {
  // The web domain is inserted into the configured URL pattern.
  return Text::Format(Config::kUnrestrictUrl, FrameMenu::GetInstance().GetWebDomain().c_str());
}

int RunAuthorityDownload(const char* tag, const std::function<int()>& download) {
  try {
    // Any result of the download is passed through unchanged.
    return download();
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("%s exception:%s.", tag, e.what());
  } catch (...) {
    TavChartLog::LogWarning("%s exception", tag);
  }
  // Reached only after an exception has been logged, so 0 means the download threw.
  return 0;
}

int DownloadUserAuthority(const utility::string_t& user, const utility::string_t& session) {
  return RunAuthorityDownload("[UserAuthorityManage::DownLoad]",
                              [&] { return UserAuthorityManage::GetInstance().DownLoad(user, session); });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
