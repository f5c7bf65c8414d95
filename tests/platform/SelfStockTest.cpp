// The host's self-selected stocks: what survives in the file, what a reload takes
// from a file changed behind the host's back, and that a broken file loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "support/TestHome.h"

using Quillon::Host::SelfStock;
using Quillon::Host::SelfStockManager;

namespace {

class SelfStockTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    path_ = SelfStockManager::DefaultPath(Home(), account_);
    changes_ = 0;
    listener_ = store().AddListener([this] { ++changes_; });
  }
  void TearDown() override {
    store().RemoveListener(listener_);
    store().Close();
    HostFixture::TearDown();
  }
  static SelfStockManager& store() { return SelfStockManager::GetInstance(); }
  static std::vector<std::string> Codes() {
    std::vector<std::string> out;
    for (const SelfStock& s : store().GetStocks()) out.push_back(s.code);
    return out;
  }
  std::string path_;
  int changes_ = 0;
  int listener_ = 0;
};

TEST_F(SelfStockTest, ChangesAreSavedAtOnceAndReadBackByTheNextSession) {
  ASSERT_TRUE(store().Open(path_));  // no file yet: an empty list
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(store().Add({{"600000.sh", "浦发银行"}, {"600519.sh", "贵州茅台"}, {"600000.sh", "浦发银行"}}), 2);
  EXPECT_EQ(store().Add({{"600519.sh", ""}}), 0);  // already listed: nothing written, nobody told
  EXPECT_EQ(store().Remove({"600000.sh", "000001.sz"}), 1);
  EXPECT_EQ(store().Add({{"000001.sz", "平安银行"}}), 1);
  EXPECT_EQ(changes_, 3);
  // Only the owner may read the file.
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  store().Close();
  ASSERT_TRUE(store().Open(path_));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600519.sh", "000001.sz"}));
  std::shared_ptr<HQ::StockList> block = store().GetStockList();
  EXPECT_EQ(block->GetName(), "我的自选");
  ASSERT_EQ(block->GetCount(), 2);
  EXPECT_EQ(block->GetStockName(1), "平安银行");
}

TEST_F(SelfStockTest, ReloadTakesAFileChangedElsewhereAndKeepsTheListWhenItIsBroken) {
  ASSERT_TRUE(store().Open(path_));
  ASSERT_EQ(store().Add({{"600000.sh", "浦发银行"}}), 1);
  const int before = changes_;
  // The page's side rewrote the list: codes that are no security codes and
  // repeats are left out.
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(
      path_,
      "{\"name\":\"我的自选\",\"stocks\":[{\"code\":\"601318.sh\",\"name\":\"中国平安\"},{\"code\":\"../x\"},"
      "{\"code\":\"601318.sh\"},{\"code\":7},{\"code\":\"300750.sz\"}]}"));
  ASSERT_TRUE(store().Reload());
  EXPECT_EQ(Codes(), (std::vector<std::string>{"601318.sh", "300750.sz"}));
  EXPECT_EQ(changes_, before + 1);
  ASSERT_TRUE(store().Reload());  // the same list again: nobody is told
  EXPECT_EQ(changes_, before + 1);

  for (const char* broken : {"{\"stocks\":[{\"code\":\"60", "[]", "{\"stocks\":{}}"}) {
    SCOPED_TRACE(broken);
    ASSERT_TRUE(Quillon::Path::WriteFileAtomic(path_, broken));
    std::string why;
    EXPECT_FALSE(store().Reload(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"601318.sh", "300750.sz"}));
  }
}

TEST_F(SelfStockTest, ABrokenFileAtStartIsKeptBesideTheNewList) {
  ASSERT_TRUE(Quillon::Path::CreateDirectories(Quillon::Path::Parent(path_)));
  const std::string broken = "{\"stocks\":[{\"code\":\"600000.sh\"";
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(path_, broken));
  EXPECT_FALSE(store().Open(path_));
  EXPECT_TRUE(Codes().empty());
  ASSERT_EQ(store().Add({{"600030.sh", "中信证券"}}), 1);
  std::string kept;
  ASSERT_TRUE(Quillon::Path::ReadFile(path_ + ".unreadable", kept));
  EXPECT_EQ(kept, broken);
  // A code that is none is refused and changes nothing.
  std::string why;
  EXPECT_EQ(store().Add({{"600030", ""}}, &why), -1);
  EXPECT_NE(why.find("600030"), std::string::npos);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600030.sh"}));
}

}  // namespace
