/*
 * Builds the company directory once per seed and caches it. Build walks the sample stocks, then
 * appends a fixed number of made-up unlisted companies; every field comes from SampleData::Hash on
 * a text key, so the same seed always yields the same list in the same order. CompanyDirectory is
 * the entry point the lookups go through, and FindCompanyById scans its result.
 */
#include "services/SampleCompanyDirectory.h"

#include <map>
#include <memory>
#include <mutex>

#include "host/SampleIndustries.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kCities[] = {"深圳市", "杭州", "苏州", "成都", "武汉", "南京", "合肥", "西安"};
const char* const kTrades[] = {"科技", "生物医药", "新能源", "信息技术", "精密制造", "数据服务"};
constexpr int kUnlisted = 60;

// Listed companies come first, in the order of data.Securities(), and the unlisted ones follow in
// loop order, which is the order the header promises.
std::vector<DirectoryCompany> Build(const SampleData& data) {
  std::vector<DirectoryCompany> out;
  for (const Host::SecurityRecord& s : data.Securities()) {
    if (s.kind != Host::kKindStock) continue;
    DirectoryCompany c;
    c.fullName = s.name + "股份有限公司";
    c.shortName = s.name;
    c.code = s.code;
    c.id = ListedCompanyId(data, s.code);
    // About one stock in four gets a roadshow: the hash picks it when its remainder by 4 is 0.
    c.roadshow = data.Hash("roadshow/" + s.code) % 4 == 0;
    out.push_back(c);
  }
  for (int i = 0; i < kUnlisted; ++i) {
    const std::string key = Text::Format("private/%d", i);
    DirectoryCompany c;
    // Each pick takes the hash modulo the array length, 8 cities and 6 trades, so a new entry in
    // either array needs its modulus changed too.
    c.city = kCities[data.Hash(key + "/city") % 8];
    const auto& heads = Host::SampleNameHeads();
    c.trade = kTrades[data.Hash(key + "/trade") % 6];
    c.fullName = c.city + heads[data.Hash(key + "/word") % heads.size()] + c.trade + "有限公司";
    c.shortName = c.fullName;
    // Unlisted ids fall in 4000000..4899999, apart from the listed range 100000..999999. Two
    // companies of one kind can still share an id, and FindCompanyById then returns the first.
    c.id = 4000000 + (int)(data.Hash(key) % 900000);
    c.roadshow = true;
    out.push_back(c);
  }
  return out;
}

}  // namespace

int ListedCompanyId(const SampleData& data, const std::string& code) {
  return 100000 + (int)(data.Hash("company/" + code) % 900000);
}

const std::vector<DirectoryCompany>& CompanyDirectory(const SampleData& data) {
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<std::vector<DirectoryCompany>>> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  // A seed seen for the first time builds its directory under the lock. Entries are never erased,
  // so the returned reference stays valid for the life of the process.
  auto& slot = bySeed[data.Seed()];
  if (!slot) slot.reset(new std::vector<DirectoryCompany>(Build(data)));
  return *slot;
}

const DirectoryCompany* FindCompanyById(const SampleData& data, int id) {
  for (const DirectoryCompany& c : CompanyDirectory(data))
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace Services
}  // namespace Quillon
