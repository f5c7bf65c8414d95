#include "app/HostApp.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/TerminalText.h"
#include "services/SampleClassification.h"
#include "services/SampleServices.h"

#include <cstdio>

#include "host/ChartRender.h"
#include "host/Environment.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/NetBounds.h"
#include "host/OutputFile.h"
#include "host/Profile.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/SelfStock.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Exports.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

namespace {

std::string AbsoluteHome(const std::string& home) {
  std::string h = Quillon::Path::WithTrailingSeparator(home);
  if (!h.empty() && h[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) h = Quillon::Path::WithTrailingSeparator(std::string(cwd) + "/" + h);
  }
  return Quillon::Path::Normalize(h);
}

// Below the installation folder: the resource images (GetOEMResourcePath).
constexpr const char* kResourceFolder = "resource/";

// The scripts and style sheets the generated pages load from "<home>/config/jsAndCss",
// copied from the installation's data folder (DataFolder() + "jsAndCss/"), where the
// build stages them from the npm packages that the set-up script installs.
const char* const kPageAssets[] = {"vue.min.js", "jquery2.1.4.min.js", "element-ui.js", "element-ui.css"};

bool CopyWhenMissing(const std::string& from, const std::string& to) {
  if (Quillon::Path::Exists(to)) return true;
  std::string data;
  return Quillon::Path::ReadFile(from, data) && Quillon::Path::WriteFileAtomic(to, data);
}

// Copies what is missing; the scripts' absence is reported, not fatal: every other
// command works without the generated pages.
bool SeedPageAssets(const std::string& home) {
  const std::string source = DataFolder() + "jsAndCss/";
  const std::string target = home + "config/jsAndCss/";
  if (!Quillon::Path::CreateDirectories(target + "fonts")) return false;
  bool complete = true;
  for (const char* name : kPageAssets)
    if (!CopyWhenMissing(source + name, target + name)) complete = false;
  // element-ui.css finds its icon fonts in "fonts/" beside it.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(source + "fonts", ec))
    if (e.is_regular_file() && !CopyWhenMissing(e.path().string(), target + "fonts/" + e.path().filename().string()))
      complete = false;
  if (ec) complete = false;
  if (!complete)
    fprintf(stderr,
            "verdan: the page scripts are incomplete in %s (the installation's %s lacks them; "
            "./scripts/setup.sh installs the npm packages they are built from)\n",
            ForTerminal(target).c_str(), ForTerminal(source).c_str());
  return true;
}

void SetUpHost(const Options& opt, const std::string& home) {
  __main_home__ = home;
  // The pictures of the splash, dialogs and panels ship with the installation.
  g_ORBEnvirormentVariables.SetOEMResourcePath(OemResourceFolder());
  __logon_account__ = opt.user;
  TavChartLog::SetLogDirectory(home + "log");
  Quillon::Host::SetRegistryDirectory(home + "registry");
  // What the host publishes for every module: the user's name and whether its quote
  // data is ready.
  g_ORBEnvirormentVariables.AddVariables("@@UserName", opt.user);
  // The reference host is the common terminal (not the edition-branded one): it
  // keeps the user's self-selected stocks, in the user's profile folder.
  g_ORBEnvirormentVariables.SetEdition(true, false, false);
  std::string selfStockError;
  if (!Quillon::Host::SelfStockManager::GetInstance().Open(Quillon::Host::SelfStockManager::DefaultPath(home, opt.user),
                                                           &selfStockError))
    fprintf(stderr, "verdan: self-selected stocks: %s\n", selfStockError.c_str());
  g_ORBEnvirormentVariables.SetOEMResourcePath(home + kResourceFolder);
  if (Quillon::Host::LoadQuoteTables(home))
    g_ORBEnvirormentVariables.AddVariables("@@VerdanHqdata", 1);
  else
    fprintf(stderr, "verdan: no quote tables in %s\n", ForTerminal(home).c_str());
}

int Init(const Options& opt) {
  auto app = CommandParser("init");
  if (int status = ParseCommand(*app, "init", opt.args); status != kRunCommand) return status;
  std::string home = AbsoluteHome(opt.home);
  if (!SeedHome(home)) {
    fprintf(stderr, "verdan: cannot seed %s\n", ForTerminal(home).c_str());
    return 1;
  }
  printf("home %s ready\n", ForTerminal(home).c_str());
  return 0;
}

}  // namespace

std::string OemResourceFolder() {
  std::string exe = Quillon::Host::GetHostExecutablePath();
  size_t slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  return dir + kOemFolderName;
}

std::string DataFolder() {
  std::string exe = Quillon::Host::GetHostExecutablePath();
  size_t slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  const std::string installed = std::filesystem::path(dir + "../" + kDataFolder).lexically_normal().string();
  const std::string buildTree = std::filesystem::path(dir + kDataFolder).lexically_normal().string();
  if (!Quillon::Path::Exists(installed) && Quillon::Path::Exists(buildTree)) return buildTree;
  return installed;
}

// Writes what a home lacks.
static bool SeedHomeFiles(const std::string& home);

bool SeedHome(const std::string& home) {
  const std::string securitiesFile = Quillon::Host::SecuritiesFilePath(home);
  if (!Quillon::Path::Exists(securitiesFile)) {
    // A new home: say what happens before the first command's own output.
    fprintf(stderr, "verdan: setting up a new home in %s (configuration, sample securities, classification data)\n",
            ForTerminal(home).c_str());
    auto start = std::chrono::steady_clock::now();
    bool ok = SeedHomeFiles(home);
    fprintf(stderr, ok ? "verdan: home ready in %.1f s\n" : "verdan: the new home could not be set up (%.1f s)\n",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return ok;
  }
  return SeedHomeFiles(home);
}

static bool SeedHomeFiles(const std::string& home) {
  if (!Quillon::Path::CreateDirectories(home)) return false;
  for (const char* d : {"config", "log", "registry", "syswsp/__@Admin@__", "locache/config", "classificationdata"})
    if (!Quillon::Path::CreateDirectories(home + d)) return false;
  std::string securities = Quillon::Host::SecuritiesFilePath(home);
  if (!Quillon::Path::Exists(securities) &&
      !Quillon::Host::WriteSecuritiesFile(securities, Quillon::Host::GenerateSampleSecurities()))
    return false;
  std::string history = home + "syswsp/__@Admin@__/HistoryCapital.txt";
  if (!Quillon::Path::Exists(history) && !Quillon::Path::WriteFileAtomic(history, Quillon::Host::kHistoryCapitalQuery))
    return false;
  if (!Quillon::Services::WriteSampleClassificationData(home)) return false;
  if (!SeedPageAssets(home)) return false;
  // The resource images of the analysis pages, in the folder the OEM resource path names.
  if (!Quillon::Path::Exists(home + kResourceFolder + "DataAnalysis_Index_18.ico")) {
    std::string error;
    if (!Quillon::UI::WriteAnalysisResourceImages(home + kResourceFolder, &error))
      fprintf(stderr, "verdan: resource images not written: %s\n", ForTerminalLines(error).c_str());
  }
  // The shell's pictures (splash, exit dialog, message box) in the same folder.
  if (!Quillon::Path::Exists(home + kResourceFolder + "logonBG2.png")) {
    std::string error;
    if (!Quillon::UI::WriteShellResourceImages(home + kResourceFolder, &error))
      fprintf(stderr, "verdan: shell pictures not written: %s\n", ForTerminalLines(error).c_str());
  }
  return true;
}

namespace {
std::map<std::string, Command>& CommandTable() {
  static std::map<std::string, Command> table;
  return table;
}
CommandRegistrar g_init({"init", "seed the installation folder with sample configuration and securities", &Init});
}  // namespace

void RegisterCommand(const Command& command) { CommandTable()[command.name] = command; }

const Command* FindCommand(const std::string& name) {
  auto it = CommandTable().find(name);
  return it == CommandTable().end() ? nullptr : &it->second;
}

std::vector<Command> AllCommands() {
  std::vector<Command> out;
  for (auto& c : CommandTable()) out.push_back(c.second);
  return out;
}

bool StartHost(const Options& opt, HostSession& session) {
  session.home = AbsoluteHome(opt.home);
  if (!SeedHome(session.home)) {
    fprintf(stderr, "verdan: cannot seed %s\n", ForTerminal(session.home).c_str());
    return false;
  }
  SetUpHost(opt, session.home);
  // Reply limits and the request deadline, as the edition configuration sets them.
  Quillon::Host::LoadNetBounds(session.home + "locache/config/verdan.config.ini");
  // Temporary files of a write that was killed half-way.
  if (int stale = Quillon::Path::CleanStaleTemporaries(session.home))
    TavChartLog::LogNormal("[verdan] removed %d stale temporary files below %s", stale, session.home.c_str());
  std::string api = opt.api;
  if (api.empty()) api = GetPrivateProfileString("Verdan", "ApiDomain", "", session.home + "config/System.config");
  if (api.empty()) {
    api = Quillon::Services::StartEmbeddedServices();
    if (api.empty()) {
      fprintf(stderr, "verdan: cannot start the sample services\n");
      return false;
    }
    session.embedded = true;
  }
  while (!api.empty() && api.back() == '/') api.pop_back();
  session.apiBase = api;
  return true;
}

int RunCommand(const Options& opt) {
  const Command* c = FindCommand(opt.command);
  if (!c) {
    fprintf(stderr, "verdan: unknown command %s\n", ForTerminal(opt.command).c_str());
    return 2;
  }
  return c->run(opt);
}

}  // namespace verdan_app
