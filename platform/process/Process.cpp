/*
 * Starts external programs with posix_spawn and opens targets through an opener program looked up
 * on PATH. A mutex-guarded list records every open request, to be read or cleared later. ShellOpen
 * records the request before it looks up the opener, so the request stays recorded even when no
 * opener is found or the spawn fails.
 */
#include "host/Process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "host/Log.h"

extern char** environ;

namespace Quillon {
namespace Host {

namespace {

struct ShellState {
  std::mutex mutex;  // guards the members below
  std::string opener = "xdg-open";
  std::vector<ShellOpenRecord> requests;
};

ShellState& S() {
  // The state is created once and never deleted, so calls made during static destruction still
  // find it alive.
  static ShellState* s = new ShellState();
  return *s;
}

// Only a regular file that the process may execute counts, so directories and non-executable files
// are rejected.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: as given when it holds a '/', else the first match in PATH.
std::string FindProgram(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos)
    return IsExecutableFile(program) ? program : std::string();
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // Each PATH entry is tried in order and empty entries are skipped: "/usr/bin::/bin" checks
  // /usr/bin, then /bin. An empty program contains no '/' test match, so it falls to
  // IsExecutableFile("") and yields an empty result.
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && IsExecutableFile(dir + "/" + program)) return dir + "/" + program;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return std::string();
}

}  // namespace

// This returns 0 when the path is not executable or the spawn fails, and the child's pid
// otherwise. argv[0] is the program path, and the parent's environment is passed on.
pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args) {
  if (!IsExecutableFile(program)) return 0;
  std::vector<std::string> all;
  all.push_back(program);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into all, which lives until posix_spawn returns.
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

BOOL ShellOpen(const utility::string_t& target, int showCmd) {
  std::string opener;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().requests.push_back({target, showCmd});
    opener = S().opener;
  }
  const std::string program = FindProgram(opener);
  if (program.empty()) {
    TavChartLog::LogWarning("[ShellOpen] no opener program for %s", target.c_str());
    return FALSE;
  }
  return SpawnProgram(program, {target}) != 0;
}

void SetShellOpener(const std::string& program) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().opener = program;
}

std::vector<ShellOpenRecord> ShellOpenRequests() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().requests;
}

void ClearShellOpenRequests() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().requests.clear();
}

}  // namespace Host
}  // namespace Quillon
