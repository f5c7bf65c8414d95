// The verdan program's host: sets up the installation folder, the host services
// and the sample services, then drives the module through its exported API.
#pragma once

#include <string>
#include <vector>

namespace verdan_app {

struct Options {
  std::string home = "./verdan-home/";
  std::string api;
  std::string user = "analyst01";
  std::string password = "verdan";
  std::string command;
  std::vector<std::string> args;
};

// Writes the sample configuration and securities file into the home folder when
// they are missing. Returns false on failure.
[[nodiscard]] bool SeedHome(const std::string& home);

[[nodiscard]] int RunCommand(const Options& opt);

// The installation's picture folder (the host's OEM resource folder): "resource"
// beside the verdan program, without a trailing separator.
constexpr const char* kOemFolderName = "resource";
std::string OemResourceFolder();

// The installation's data folder (page scripts and style sheets), ending in '/':
// "<prefix>/share/verdan/" beside "<prefix>/bin/verdan"; in the build tree, where the
// program lies in the build folder itself, "<build>/share/verdan/".
constexpr const char* kDataFolder = "share/verdan/";
std::string DataFolder();

}  // namespace verdan_app
