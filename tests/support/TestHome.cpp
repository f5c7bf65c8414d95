/*
 * Gives each HostFixture test a fresh TempDir as home and points the host globals, registry and
 * environment at it. Teardown runs in order: pending tasks and messages finish before log capture
 * stops and the folder is removed. Resource images are written once per process into a TempDir
 * held by a function-local static.
 */
#include "support/TestHome.h"

#include "host/ChartRender.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ftw.h>

#include "host/Environment.h"
#include "host/MessageData.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "host/Window.h"

namespace verdan_test {

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/verdan-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp replaces the XXXXXX in place, so it needs a writable, terminated buffer. On failure
  // path_ stays empty and the destructor removes nothing.
  char* dir = mkdtemp(buf.data());
  path_ = dir ? std::string(dir) + "/" : std::string();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // FTW_DEPTH visits a folder's contents before the folder itself, so remove finds it empty.
  // FTW_PHYS removes symbolic links without following them.
  nftw(
      path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) -> int { return remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

namespace {
// The installation's resource images, written once per test program.
const std::string& ResourceImagesDir() {
  // These statics initialise once per process, so every test shares the images. The path is empty
  // when writing failed.
  static TempDir dir;
  static const bool written = Quillon::UI::WriteAnalysisResourceImages(dir.path() + "resource");
  static const std::string path = written ? dir.path() + "resource" : std::string();
  return path;
}
}  // namespace

void HostFixture::SetUp() {
  home_ = std::make_unique<TempDir>();
  // Each test resets the logon, group and proxy globals so no values carry over from an earlier
  // test.
  __main_home__ = home_->path();
  __logon_account__ = account_;
  __logon_group__.clear();
  __proxy_server__.clear();
  __proxy_port__ = 0;
  __proxy_username__.clear();
  __proxy_password__.clear();
  Quillon::Host::SetRegistryDirectory(home_->path() + "registry");
  Quillon::Host::SetMachineHiveWritable(true);
  g_ORBEnvirormentVariables.Clear();
  g_ORBEnvirormentVariables.SetOEMResourcePath(ResourceImagesDir());
  g_ORBMessageDataChace.Clear();
  Quillon::Host::MessageLoop::Instance().UseVirtualClock(true);
  TavChartLog::StartCapture();
}

void HostFixture::TearDown() {
  Quillon::Host::TaskPool::WaitAll();
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  TavChartLog::StopCapture();
  home_.reset();
}

void HostFixture::WriteHomeFile(const std::string& relative, const std::string& content) {
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(Home() + relative, content));
}

std::string HostFixture::ReadHomeFile(const std::string& relative) const {
  std::string out;
  Quillon::Path::ReadFile(Home() + relative, out);
  return out;
}

bool HostFixture::HasLine(const std::string& text) const {
  for (auto& l : Lines())
    if (l.text == text) return true;
  return false;
}

bool HostFixture::HasLineContaining(const std::string& text) const {
  for (auto& l : Lines())
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace verdan_test

#include "services/SampleServices.h"

namespace verdan_test {

Quillon::Services::SampleServices* ServicesFixture::services_ = nullptr;

void ServicesFixture::SetUpTestSuite() {
  services_ = new Quillon::Services::SampleServices();
  ASSERT_TRUE(services_->Start({}));
}

void ServicesFixture::TearDownTestSuite() {
  delete services_;
  services_ = nullptr;
}

}  // namespace verdan_test
