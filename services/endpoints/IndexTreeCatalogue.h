// The sample indicator catalogue: four market sections, each a tree of folders
// holding indicators with their parameter lists. Deterministic from the seed.
#pragma once

#include <json/json.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quillon {
namespace Services {

class SampleData;

struct CatalogueParam {
  std::string paramname, displayname;
  int type = 0;
};

struct CatalogueIndicator {
  std::string guid, name, returntype, unit, magnitudes;
  std::string term;  // the indicator the values come from ("营业收入" for "营业收入(TTM)")
  int view = 0;      // 0 as reported, 1 single quarter, 2 trailing twelve months
  std::vector<CatalogueParam> params;
  std::vector<int> folderPath;  // folder ids from the top-level folder down to the owning one
};

struct CatalogueFolder {
  int id = 0;
  std::string name;
  std::vector<int> folders;        // child folder ids
  std::vector<size_t> indicators;  // indexes into IndexCatalogue::indicators
};

struct IndexCatalogue {
  // Section roots ("1", "2", "3", "4001") and every folder, by id. Roots carry the
  // section number as id.
  std::map<int, CatalogueFolder> folders;
  std::vector<CatalogueIndicator> indicators;
  // Section of each folder id.
  std::map<int, int> sectionOf;

  const CatalogueFolder* Folder(int id) const;
  const CatalogueIndicator* FindGuid(const std::string& guid) const;
  // The elements of a folder reply ("result").
  Json::Value FolderElements(const CatalogueFolder& folder) const;
};

// The catalogue of a sample data set (built once per seed).
const IndexCatalogue& IndexCatalogueFor(const SampleData& data);

}  // namespace Services
}  // namespace Quillon
