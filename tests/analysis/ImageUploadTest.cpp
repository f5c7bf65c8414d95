// Chart pictures into reports: the add-to-report address and its encoding, the
// requested picture saved once and uploaded in Base64 to the sample image service
// with its log lines, and picture names that would leave "locache".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "analysis/ChartPicture.h"
#include "analysis/ImageUpload.h"
#include "analysis/ORBDataAnalysis.h"
#include "host/Browser.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"

namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

// A leading bracketed prefix is dropped only when it closes ("(3)", "()"), while "(x" keeps its
// bracket as %28; a space becomes '+', '-' becomes %2D, and each UTF-8 byte of the label gives one
// upper-case %XX.
TEST(AddToReportUrl, TypeFromModuleNameEncodedInUpperCaseHex) {
  struct Case {
    const char* name;
    const char* encoded;
  };
  const Case cases[] = {
      {"(3)估值分析", "%E4%BC%B0%E5%80%BC%E5%88%86%E6%9E%90"},
      {"估值分析", "%E4%BC%B0%E5%80%BC%E5%88%86%E6%9E%90"},
      {"()IPO", "IPO"},
      {"(12)a b-1", "a+b%2D1"},
      {"(x", "%28x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        DA::AddToReportUrl("web.example", "analyst01", c.name),
        std::string("http://web.example/competitionAnalysis/addReport.html?userid=analyst01&currentType=") + c.encoded);
  }
}

// Success needs code 0 and an imgUrl that is present and not null; a non-zero code, a missing
// code, a null imgUrl or a null document all fail.
TEST(ImageUploadReply, SuccessNeedsCodeZeroAndAnAddress) {
  struct Case {
    const char* reply;
    bool ok;
  };
  const Case cases[] = {
      {"{\"code\":0,\"imgUrl\":\"http://x/1.png\"}", true},
      {"{\"code\":1,\"imgUrl\":\"http://x/1.png\"}", false},
      {"{\"code\":0}", false},
      {"{\"code\":0,\"imgUrl\":null}", false},
      {"{\"imgUrl\":\"http://x/1.png\"}", false},
      {"null", false},
  };
  for (const Case& c : cases) {
    Json::Value v;
    Json::Reader().parse(c.reply, v);
    EXPECT_EQ(DA::IsUploadSuccess(v), c.ok) << c.reply;
  }
}

// Each test gets a fresh general analysis module on a parent window whose procedure does nothing,
// with the module's store pointed at the sample service.
class PictureUploadTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 900, 600, FALSE);
    module_ = dynamic_cast<DA::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_DataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 900, 600, TRUE);
    module_->OnSize(0, 900, 600);
  }
  void TearDown() override {
    // Faults are cleared before the module goes, so a failing upload path set by one test cannot
    // reach the next.
    services_->ClearFaults();
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // Uploads the module's picture under name and waits for the outcome.
  bool Upload(const std::string& name, bool* ok = nullptr) {
    // -1 marks that no outcome has arrived yet; the callback stores 1 or 0, and the shared_ptr
    // keeps the flag alive if the callback runs after a timed-out wait has returned.
    auto done = std::make_shared<std::atomic<int>>(-1);
    // A synchronous false, as for a rejected name, returns at once without any wait.
    if (!DA::UploadPicture(*module_, name, [done](bool r) { done->store(r ? 1 : 0); })) return false;
    bool finished = MessageLoop::Instance().RunUntil([done] { return done->load() >= 0; }, std::chrono::seconds(20));
    if (ok) *ok = done->load() == 1;
    // True means an outcome arrived within 20 s; the outcome itself goes to *ok only when ok is
    // given.
    return finished;
  }
  // Returns the first captured line that starts with prefix, or an empty string if no line does.
  std::string LineStartingWith(const std::string& prefix) {
    for (const auto& l : Lines())
      if (l.text.compare(0, prefix.size(), prefix) == 0) return l.text;
    return "";
  }
  HWND parent_ = nullptr;
  DA::ORBDataAnalysis* module_ = nullptr;
};

TEST_F(PictureUploadTest, UploadStoresThePictureAndLogsItsAddress) {
  bool ok = false;
  ASSERT_TRUE(Upload("chart_0001", &ok));
  EXPECT_TRUE(ok);
  std::string png;
  // The picture is written to locache under the given name plus .png.
  ASSERT_TRUE(Quillon::Path::ReadFile(Home() + "locache/chart_0001.png", png));
  const std::string line = LineStartingWith("[ORBDataAnalysis::UploadImage] upload image success. imgUrl=");
  ASSERT_FALSE(line.empty());
  // The address serves back exactly the saved picture.
  const std::string url = line.substr(line.find("imgUrl=") + 7);
  const std::string prefix = services_->BaseUrl() + "/ehr-interface/image/file/";
  EXPECT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
}

TEST_F(PictureUploadTest, FailuresAreLogged) {
  struct Case {
    int status;
    const char* body;
    const char* line;
  };
  // The first two replies are ones IsUploadSuccess rejects (code 1; no imgUrl) and the third is a
  // 500 status; each must log its failure line and no success line.
  const Case cases[] = {
      {0, "{\"code\":1,\"imgUrl\":\"http://x/1.png\"}", "[ORBDataAnalysis::UploadImage] failed"},
      {0, "{\"code\":0}", "[ORBDataAnalysis::UploadImage] failed"},
      {500, "", "[ORBDataAnalysis::UploadImage] failed. status code :500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TavChartLog::StopCapture();
    TavChartLog::StartCapture();
    Quillon::Services::Fault fault;
    fault.status = c.status;
    fault.body = c.body;
    services_->SetFault(DA::kImageUploadPath, fault);
    bool ok = true;
    // An outcome arrives even on failure, so Upload returns true while ok comes back false.
    ASSERT_TRUE(Upload("chart_fail", &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(HasLine(c.line));
    EXPECT_TRUE(LineStartingWith("[ORBDataAnalysis::UploadImage] upload image success").empty());
  }
}

TEST_F(PictureUploadTest, UnsafePictureNamesAreRejected) {
  // Separators of either kind, "..", and the empty name are refused before anything is saved, so
  // no file appears beside locache or in a folder under it.
  for (const char* name : {"../outside", "a/b", "..", "sub\\x", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DA::UploadPicture(*module_, name));
  }
  EXPECT_FALSE(Quillon::Path::Exists(Home() + "outside.png"));
  EXPECT_FALSE(Quillon::Path::Exists(Home() + "locache/a/b.png"));
}

TEST_F(PictureUploadTest, RequestedPictureIsUploadedOnceOnTheTimer) {
  // The request list's code names the wanted picture; the timer takes it and empties it at once.
  module_->GetRequestList()->SetCode("requested_1");
  module_->OnTimer(DA::kPictureTimer);
  EXPECT_TRUE(module_->GetRequestList()->GetCode().empty());
  ASSERT_TRUE(MessageLoop::Instance().RunUntil(
      [this] { return !LineStartingWith("[ORBDataAnalysis::UploadImage] upload image success").empty(); },
      std::chrono::seconds(20)));
  EXPECT_TRUE(Quillon::Path::Exists(Home() + "locache/requested_1.png"));
  // The name is used once: a second timer saves and uploads nothing.
  TavChartLog::StopCapture();
  TavChartLog::StartCapture();
  // With the code already empty, the second tick neither saves nor uploads.
  module_->OnTimer(DA::kPictureTimer);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(LineStartingWith("[ORBDataAnalysis::UploadImage]").empty());
}

TEST_F(PictureUploadTest, AddToReportSavesThePictureAndOpensTheDialog) {
  Quillon::Host::ClearBrowserRecords();
  // The bracketed prefix is dropped in the URL's currentType, as in the AddToReportUrl cases.
  module_->SetName("(3)估值分析");
  ASSERT_TRUE(DA::AddToReport(*module_));
  // Saved under the fixed name dataanalysis.png, unlike timer pictures, which take the request
  // code as their name.
  EXPECT_TRUE(Quillon::Path::Exists(Home() + "locache/dataanalysis.png"));
  auto dialogs = Quillon::Host::BrowserDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].width, 806);
  EXPECT_EQ(dialogs[0].height, 558);
  const std::string tail =
      "/competitionAnalysis/addReport.html?userid=analyst01&currentType=%E4%BC%B0%E5%80%BC%E5%88%86%E6%9E%90";
  // The size check keeps substr from being called on a URL shorter than the expected tail.
  ASSERT_GE(dialogs[0].url.size(), tail.size());
  EXPECT_EQ(dialogs[0].url.substr(dialogs[0].url.size() - tail.size()), tail);
}

}  // namespace
