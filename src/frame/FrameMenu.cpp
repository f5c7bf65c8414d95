#include "frame/FrameMenu.h"

#include <atomic>
#include <exception>
#include <utility>

#include "host/JsonText.h"
#include "host/Log.h"
#include "host/OutputFile.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/PostedPayload.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Guards the API address override ApiOverride() holds.
std::mutex& OverrideMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

utility::string_t& ApiOverride() {
  static utility::string_t* s = new utility::string_t();
  return *s;
}

// The shared instance while it lives; read and set from any thread (workers ask
// for the API base and web domain).
std::atomic<FrameMenu*> g_instance{nullptr};

std::string StripTrailingSeparators(std::string dir) {
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

// Folder text ending in exactly one separator.
std::string AsFolder(const std::string& dir) { return StripTrailingSeparators(dir) + "/"; }

// A menu name usable as one folder or file name below the workspace folder: not
// blank, not "." or "..", no separator, no NUL.
// The module's own state in the user's folder, whose names no menu entry may take,
// and the temporary files of our naming.
bool IsReservedName(const std::string& trimmed) {
  for (const char* own : {"localmenu.json", "downloadmenu.json", "__@Admin@__"})
    if (Quillon::Text::EqualsNoCase(trimmed, own)) return true;
  return trimmed.compare(0, 5, ".~vd.") == 0;
}

bool IsUsableFileName(const std::string& name) {
  std::string t = Quillon::Text::Trim(name);
  return !t.empty() && t != "." && t != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         !IsReservedName(t);
}

std::string ModuleConfigPath() { return Path::Make(Config::kVerdanConfig, __main_home__.c_str()); }

// Suffix of a workspace file URL: taken in the last segment of the URL's path (query
// and fragment cut off), from its last dot; empty when that segment has no dot
// after its first character.
std::string UrlSuffix(const std::string& url) {
  std::string rest = url;
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) {
    size_t pathStart = rest.find('/', scheme + 3);
    rest = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
  }
  size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.erase(cut);
  size_t slash = rest.find_last_of("/\\");
  std::string segment = slash == std::string::npos ? rest : rest.substr(slash + 1);
  size_t dot = segment.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  return segment.substr(dot);
}

bool IsString(const Json::Value& object, const char* key) { return object.isMember(key) && object[key].isString(); }

std::string CompactJson(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// Runs one step of the update; an exception is logged as "<tag> exception:<text>"
// (8-bit) or "<tag> exception:" and gives 0.
template <class Step>
int Guarded(const char* tag, Step&& step) {
  try {
    return step();
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("%s exception:%s", tag, e.what());
  } catch (...) {
    TavChartLog::LogWarning("%s exception:", tag);
  }
  return 0;
}

}  // namespace

FrameMenu& FrameMenu::GetInstance() {
  // Function-local: built on first use, destroyed at unload.
  static FrameMenu instance;
  g_instance.store(&instance);
  return instance;
}

int FrameMenu::UpdateForLogonGroup() { return GetInstance().UpdateMenu(__logon_group__); }

void FrameMenu::SetApiBaseOverride(const utility::string_t& url) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  {
    std::lock_guard<std::mutex> lock(OverrideMutex());
    ApiOverride() = base;
  }
  if (FrameMenu* shared = g_instance.load()) {
    std::lock_guard<std::mutex> lock(shared->addressMutex_);
    shared->apiBase_ =
        base.empty() ? Text::CutChars(GetPrivateProfileString(Config::kSectionVerdan, Config::kKeyApiDomain, "",
                                                              Path::Make(Config::kSystemConfig, __main_home__.c_str())),
                                      Config::kApiDomainMaxChars)
                     : base;
    if (shared->apiBase_.empty()) shared->apiBase_ = Config::kDefaultApiDomain;
  }
}

utility::string_t FrameMenu::GetApiBaseOverride() {
  std::lock_guard<std::mutex> lock(OverrideMutex());
  return ApiOverride();
}

FrameMenu::FrameMenu() {
  SetPaths();
  SetWebDomain(Config::kDefaultWebDomain, true);
  utility::string_t api = GetApiBaseOverride();
  if (api.empty()) {
    api = GetPrivateProfileString(Config::kSectionVerdan, Config::kKeyApiDomain, "",
                                  Path::Make(Config::kSystemConfig, __main_home__.c_str()));
    api = Text::CutChars(api, Config::kApiDomainMaxChars);
  }
  if (api.empty()) api = Config::kDefaultApiDomain;
  apiBase_ = api;
}

FrameMenu::~FrameMenu() {
  FrameMenu* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
}

void FrameMenu::SetPaths() {
  if (__logon_account__.empty()) return;
  // The account becomes a folder: only a plain name does.
  if (!Path::IsPlainAccountName(__logon_account__)) {
    TavChartLog::LogWarning("[FrameMenu::SetPaths] account '%s' is not a plain name: no menu files are stored",
                            __logon_account__.c_str());
    return;
  }
  localMenuPath_ = Path::Make(Config::kLocalMenu, __main_home__.c_str(), __logon_account__.c_str());
  downloadMenuPath_ = Path::Make(Config::kDownloadMenu, __main_home__.c_str(), __logon_account__.c_str());
  workspaceDir_ = Path::Make(Config::kUserWorkspaceDir, __main_home__.c_str(), __logon_account__.c_str());
  Path::CreateDirectories(workspaceDir_);
}

utility::string_t FrameMenu::GetWebDomain() const {
  std::lock_guard<std::mutex> lock(addressMutex_);
  return webDomain_;
}

utility::string_t FrameMenu::GetApiBase() const {
  std::lock_guard<std::mutex> lock(addressMutex_);
  return apiBase_;
}

void FrameMenu::SetWebDomain(const utility::string_t& domain, bool writeConfig) {
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    webDomain_ = domain;
  }
  if (writeConfig && !__main_home__.empty())
    WritePrivateProfileString(Config::kSectionDomain, Config::kKeyWeb, domain, ModuleConfigPath());
}

int FrameMenu::UpdateMenu(const utility::string_t& group) {
  return Guarded("[FrameMenu::UpdateMenu]", [&]() -> int {
    SetPaths();
    FrameMenu previous;
    bool hadPrevious = previous.LoadLocalMenu();
    // The previous document's domain stands until the reply names another one.
    if (hadPrevious) SetWebDomain(previous.GetWebDomain(), false);

    if (DownLoad(group) == 0) return 0;

    std::vector<FrameMenuItemPtr> list;
    for (const auto& entry : fileItems_) {
      const FrameMenuItemPtr& item = entry.second;
      if (item->GetType() != FrameMenuItem::kLocalWorkspace || item->GetLocalPath().empty()) continue;
      auto it = previous.fileItems_.find(entry.first);
      bool known = it != previous.fileItems_.end() && it->second->GetType() == FrameMenuItem::kLocalWorkspace;
      // New, changed or missing locally; listed once even when several hold (a
      // second entry would only fetch the same file again).
      if (!known || it->second->GetMd5() != item->GetMd5() || !Path::Exists(item->GetLocalPath())) list.push_back(item);
    }
    DownloadFile(list);

    std::string document;
    if (!downloadMenuPath_.empty() && Path::ReadFile(downloadMenuPath_, document)) {
      if (!Path::WriteFileAtomic(localMenuPath_, document))
        TavChartLog::LogWarning("[FrameMenu::UpdateMenu] cannot write %s", localMenuPath_.c_str());
    }
    return 1;
  });
}

int FrameMenu::DownLoad(const utility::string_t& group) {
  return Guarded("[FrameMenu::DownLoad]", [&]() -> int {
    Net::Request r;
    r.tag = "[FrameMenu::DownLoad]";
    r.baseUrl = GetApiBase();
    r.path = Config::kGetMenuPath;
    r.method = Net::Method::PostJson;
    r.body["group"] = group;
    r.postLog = Net::PostLog::None;
    TavChartLog::LogWarning("[FrameMenu::DownLoad] Post:%s", CompactJson(r.body).c_str());
    r.onJson = [this](const Json::Value& document) {
      // A successful reply replaces the model, so a relogon does not append the
      // items a second time; anything else leaves the model as it was.
      Model fresh;
      if (!ParseInto(document, fresh)) return;
      Adopt(std::move(fresh));
      SaveJsonFile(document);
    };
    Net::Outcome outcome = Net::SendAndWait(r);
    return outcome.failed ? 0 : 1;
  });
}

void FrameMenu::Adopt(Model&& model) {
  group_ = std::move(model.group);
  topItems_ = std::move(model.topItems);
  urlItems_ = std::move(model.urlItems);
  fileItems_ = std::move(model.fileItems);
  otherItems_ = std::move(model.otherItems);
  itemsById_ = std::move(model.itemsById);
}

bool FrameMenu::ParseMenu(const Json::Value& document) {
  Model model;
  model.group = group_;
  model.topItems = topItems_;
  model.urlItems = urlItems_;
  model.fileItems = fileItems_;
  model.otherItems = otherItems_;
  model.itemsById = itemsById_;
  bool ok = ParseInto(document, model);
  if (ok) Adopt(std::move(model));
  return ok;
}

bool FrameMenu::ParseInto(const Json::Value& document, Model& model) {
  if (!document.isObject()) return false;
  if (document.isMember("domain") && !document["domain"].isNull()) {
    if (document["domain"].isString()) SetWebDomain(document["domain"].asString(), true);
  }
  if (!IsString(document, "group")) return false;
  model.group = document["group"].asString();
  if (!document.isMember("menu") || !document["menu"].isArray()) return false;
  for (const Json::Value& element : document["menu"]) {
    auto item = std::make_shared<FrameMenuItem>();
    // Without a logon account there is no workspace folder: items keep no local path.
    item->directory_ = workspaceDir_.empty() ? utility::string_t() : AsFolder(workspaceDir_);
    if (ParseItem(element, item, nullptr, model)) {
      IndexItem(item, model);
      model.topItems.push_back(item);
    }
  }
  return true;
}

// Drop rules: an item object without a text "name" or an integer "type", with a
// type outside 0 to 4, or without the keys its kind needs is dropped with its
// subtree; so is a folder none of whose children survive.
//
// Names become folder and file names below the workspace folder. A name that cannot
// be one path component there ("..", "a/b", blank) never drops an item: a folder of
// such a name has no folder on disk (its workspace files get none either), and only
// the file a workspace file item would write is refused.
bool FrameMenu::ParseItem(const Json::Value& object, const FrameMenuItemPtr& item, const FrameMenuItemPtr& parent,
                          Model& model) {
  if (!object.isObject() || !IsString(object, "name") || !object.isMember("type") || !object["type"].isInt())
    return false;
  item->name_ = object["name"].asString();
  item->parent_ = parent;
  item->type_ = object["type"].asInt();

  switch (item->type_) {
    case FrameMenuItem::kFolder: {
      if (!object.isMember("submenu") || !object["submenu"].isArray()) return false;
      item->directory_ = item->directory_.empty() || !IsUsableFileName(item->name_)
                             ? std::string()
                             : AsFolder(item->directory_ + item->name_);
      for (const Json::Value& element : object["submenu"]) {
        auto child = std::make_shared<FrameMenuItem>();
        child->directory_ = item->directory_.empty() ? std::string() : AsFolder(item->directory_);
        if (ParseItem(element, child, item, model)) {
          IndexItem(child, model);
          item->children_.push_back(child);
        }
      }
      return !item->children_.empty();
    }
    case FrameMenuItem::kLocalWorkspace: {
      if (!IsString(object, "file") || !IsString(object, "md5")) return false;
      item->target_ = object["file"].asString();
      item->md5_ = object["md5"].asString();
      if (workspaceDir_.empty()) return true;  // no account: nothing is stored
      std::string fileName = item->name_ + UrlSuffix(item->target_);
      if (item->directory_.empty() || !IsUsableFileName(item->name_) || !IsUsableFileName(fileName)) {
        TavChartLog::LogWarning("[FrameMenu::ParseMenu] unsafe menu name '%s': its workspace file is not stored",
                                item->name_.c_str());
        return true;
      }
      item->localPath_ = item->directory_ + fileName;
      return true;
    }
    case FrameMenuItem::kWebPage:
      if (!IsString(object, "url")) return false;
      item->target_ = object["url"].asString();
      return true;
    case FrameMenuItem::kDataAnalysis:
    case FrameMenuItem::kReport:
      if (!IsString(object, "file")) return false;
      item->target_ = object["file"].asString();
      return true;
    default:
      return false;
  }
}

void FrameMenu::IndexItem(const FrameMenuItemPtr& item, Model& model) {
  ItemMap& index = item->type_ == FrameMenuItem::kWebPage          ? model.urlItems
                   : item->type_ == FrameMenuItem::kLocalWorkspace ? model.fileItems
                                                                   : model.otherItems;
  index.emplace(item->name_, item);  // the first item of a name stays
  model.itemsById[item->id_] = item;
}

bool FrameMenu::LoadLocalMenu() {
  std::string text;
  if (localMenuPath_.empty() || !Path::ReadFile(localMenuPath_, text)) return false;
  Json::CharReaderBuilder builder;
  Json::Value document;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &document, &errors)) return false;
  if (document.isNull()) return false;
  return ParseMenu(document);
}

int FrameMenu::SaveJsonFile(const Json::Value& document) {
  TavChartLog::LogNormal("[FrameMenu::SaveJsonFile] save file:%s", downloadMenuPath_.c_str());
  if (downloadMenuPath_.empty() || !Path::WriteFileAtomic(downloadMenuPath_, CompactJson(document)))
    TavChartLog::LogWarning("[FrameMenu::SaveJsonFile] cannot write %s", downloadMenuPath_.c_str());
  return 1;
}

void FrameMenu::DownloadFile(const std::vector<FrameMenuItemPtr>& items) {
  fetched_.clear();
  failed_.clear();
  TavChartLog::LogNormal("[FrameMenu::DownloadFile] need update menu file count %d", static_cast<int>(items.size()));
  for (const FrameMenuItemPtr& item : items) {
    try {
      const std::string& target = item->GetTarget();
      TavChartLog::LogNormal("[FrameMenu::DownloadFile] start download :%s", target.c_str());
      Net::Request r;
      r.tag = "[FrameMenu::DownloadFile]";
      r.baseUrl = target;
      r.method = Net::Method::Get;
      r.postLog = Net::PostLog::None;
      bool saved = false;
      r.onText = [&item, &target, &saved](const std::string& body) {
        Path::CreateDirectories(item->GetDirectory());
        TavChartLog::LogNormal("[FrameMenu::DownloadFile] save %s -> %s", item->GetLocalPath().c_str(), target.c_str());
        // Replaced atomically: an interrupted download leaves the old file in place.
        if (!Path::WriteFileAtomic(item->GetLocalPath(), body))
          throw std::runtime_error("cannot write " + item->GetLocalPath());
        saved = true;
      };
      Net::Outcome outcome = Net::SendAndWait(r);
      if (saved) {
        fetched_.push_back(item->GetLocalPath());
        continue;
      }
      failed_.push_back(target);
      if (outcome.status != 0 && outcome.status != 200)
        TavChartLog::LogWarning("[FrameMenu::DownloadFile] Download  '%s failed. Error=%d", target.c_str(),
                                outcome.status);
      else if (outcome.failed)
        TavChartLog::LogWarningA("[FrameMenu::DownloadFile] exception: %s", outcome.error.c_str());
    } catch (const std::exception& e) {
      failed_.push_back(item->GetTarget());
      TavChartLog::LogWarningA("[FrameMenu::DownloadFile] exception: %s", e.what());
    }
  }
}

FrameMenuItemPtr FrameMenu::FindItemById(int32_t id) const {
  auto it = itemsById_.find(id);
  return it == itemsById_.end() ? nullptr : it->second;
}

FrameMenuItemPtr FrameMenu::FindItemByName(const utility::string_t& name) const {
  for (const ItemMap* index : {&fileItems_, &urlItems_, &otherItems_}) {
    auto it = index->find(name);
    if (it != index->end()) return it->second;
  }
  return nullptr;
}

int FrameMenu::GoToWebWorkspace(const utility::string_t& url) {
  if (!notifyWindow_ || !IsWindow(notifyWindow_)) return 0;
  pendingUrl_ = url;
  // Each post carries its own copy, alive until the left frame has taken it: a second
  // call before then changes neither the first page nor frees its text.
  auto posted = std::make_shared<const utility::string_t>(url);
  int result = PostMessage(notifyWindow_, kMsgGoToWebWorkspace, reinterpret_cast<WPARAM>(posted->c_str()), 0);
  KeepUntilDispatched(posted);
  return result;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
