// The installed program: `cmake --install` of this build into a fresh prefix, then
// `verdan init` run from / seeds a home from <prefix>/share/verdan, with its
// libraries from <prefix>/lib, whatever the build and source trees hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/SysKit.h"
#include "support/ChildProgram.h"
#include "support/Programs.h"
#include "support/TestHome.h"

namespace {

using verdan_test::RunShell;

bool Exists(const std::string& path) { return Quillon::Path::Exists(path); }

TEST(Install, InitFromAnyFolderSeedsTheHomeFromTheInstalledDataFolder) {
  verdan_test::TempDir dir;
  const std::string prefix = dir.path() + "prefix";
  std::string out;
  ASSERT_EQ(RunShell(std::string("'") + VERDAN_CMAKE_COMMAND + "' --install '" + verdan_test::BesideTest("") +
                         "' --prefix '" + prefix + "'",
                     out),
            0)
      << out;

  for (const char* installed :
       {"bin/verdan", "bin/verdan-services", "lib/libverdan.so", "lib/libverdanhost.so", "lib/libverdan_services.so",
        "share/verdan/jsAndCss/vue.min.js", "share/verdan/jsAndCss/jquery2.1.4.min.js",
        "share/verdan/jsAndCss/element-ui.js", "share/verdan/jsAndCss/element-ui.css",
        "share/verdan/jsAndCss/fonts/element-icons.woff"})
    EXPECT_TRUE(Exists(prefix + "/" + installed))
        << installed << " not installed (./scripts/setup.sh stages the scripts)";

  // The program's own libraries resolve inside the prefix ("<prefix>/bin/../lib/").
  ASSERT_EQ(RunShell("ldd '" + prefix + "/bin/verdan'", out), 0) << out;
  for (const char* lib : {"libverdanhost.so", "libverdan_services.so"}) {
    size_t at = out.find(std::string(lib) + " => ");
    ASSERT_NE(at, std::string::npos) << lib << " not linked";
    std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(" => " + prefix + "/bin/../lib/" + lib + " "), std::string::npos) << line;
  }

  // A marker in the installed copy shows where the home's copy came from.
  const std::string marker = "/* the installed copy */\n";
  std::ofstream(prefix + "/share/verdan/jsAndCss/vue.min.js", std::ios::binary | std::ios::trunc) << marker;

  const std::string home = dir.path() + "home/";
  ASSERT_EQ(RunShell("cd / && '" + prefix + "/bin/verdan' --home '" + home + "' init", out), 0) << out;
  EXPECT_NE(out.find("home " + home + " ready"), std::string::npos) << out;
  EXPECT_EQ(out.find("page scripts are incomplete"), std::string::npos) << out;
  std::string seeded;
  ASSERT_TRUE(Quillon::Path::ReadFile(home + "config/jsAndCss/vue.min.js", seeded));
  EXPECT_EQ(seeded, marker);
  for (const char* file : {"element-ui.js", "element-ui.css", "jquery2.1.4.min.js", "fonts/element-icons.woff"})
    EXPECT_TRUE(Exists(home + "config/jsAndCss/" + file)) << file;

  // A data folder that lacks a script still seeds the rest and says what is missing.
  ASSERT_EQ(unlink((prefix + "/share/verdan/jsAndCss/element-ui.js").c_str()), 0);
  const std::string second = dir.path() + "second/";
  ASSERT_EQ(RunShell("cd / && '" + prefix + "/bin/verdan' --home '" + second + "' init", out), 0) << out;
  EXPECT_NE(out.find("verdan: the page scripts are incomplete in " + second + "config/jsAndCss/ (the installation's " +
                     prefix + "/share/verdan/jsAndCss/ lacks them"),
            std::string::npos)
      << out;
  EXPECT_FALSE(Exists(second + "config/jsAndCss/element-ui.js"));
  EXPECT_TRUE(Exists(second + "config/jsAndCss/vue.min.js"));
}

}  // namespace
