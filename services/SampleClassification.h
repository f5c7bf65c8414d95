// The sample classification files: three tag trees, the industry tree "lfhyfl" and
// one securities file per industry node, all functions of the sample data seed.
// The industry tree is the sample market's taxonomy (银行 > 国有大型银行, 股份制银行,
// 城商行, 农商行; ...): a node holds the companies of its industries, from the
// sample securities universe (so their codes are in the quote tables; new third
// board companies appear with ".oc", US companies as overseas "-US" symbols) and
// unlisted roadshow companies by number. Tag trees group the companies of the
// industries a theme concerns.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "services/SampleData.h"

namespace Quillon {
namespace Services {

// The industry tree document {"tree": {...}} (codes "LF", "LF01", "LF0101", ...).
const Json::Value& SampleIndustryTree();
// Every industry node code, in document order.
const std::vector<std::string>& SampleIndustryCodes();
bool IsSampleIndustryCode(const std::string& code);
// The securities file of an industry node {"symbols": [...], "names": [...]};
// a new revision gives other members. Null for a code that is not a node.
Json::Value SampleNodeSecurities(const SampleData& data, const std::string& code, int revision = 0);
// The industry (index into Host::SampleIndustries()) of a member symbol of the
// node files, -1 for none; the industries a node holds.
int SampleIndustryOfSymbol(const SampleData& data, const std::string& symbol);
std::vector<int> SampleIndustriesOfNode(const std::string& code);
// A tag tree document {"md5", "tree"} for "标签分类", "标签分类-沪深" or
// "标签分类-新三板"; null for other names.
Json::Value SampleTagTree(const SampleData& data, const std::string& name);

// Writes the classification files into "<home>classificationdata/" when the
// industry tree file is not there yet (the tree file is written last, so an
// interrupted seeding is redone). False when a file cannot be written.
bool WriteSampleClassificationData(const std::string& home, unsigned seed = 20261213);

}  // namespace Services
}  // namespace Quillon
