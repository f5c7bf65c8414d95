// The companies a user can look up in the sample services: one per sample stock
// (listed, with the id the listed-company query gives) and a set of roadshow
// companies that are not listed. The search box's suggestions, the search result
// page and the company background page read the same directory, so an id or name
// one of them shows is one the others know. Every value is a function of the seed.
#pragma once

#include <string>
#include <vector>

namespace Quillon {
namespace Services {

class SampleData;

struct DirectoryCompany {
  std::string fullName;   // "岚川银行股份有限公司"
  std::string shortName;  // the security's name; for an unlisted company its full name
  std::string code;       // "600000.sh"; empty for an unlisted company
  int id = 0;             // company id
  bool roadshow = false;
  std::string city, trade;  // of an unlisted company
};

// The company id of a listed company by its security code.
int ListedCompanyId(const SampleData& data, const std::string& code);

// Listed companies in the order of the securities, then the unlisted ones. Built
// once per seed.
const std::vector<DirectoryCompany>& CompanyDirectory(const SampleData& data);

// The first company with this id, null when none.
const DirectoryCompany* FindCompanyById(const SampleData& data, int id);

}  // namespace Services
}  // namespace Quillon
