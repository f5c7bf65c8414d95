// The indicator catalogue of a market as the one-shot commands and the session
// see it: folders downloaded one at a time as the indicator tree does, the search
// box's search by name, and an indicator named the way a user names it (a GUID, a
// name, or a folder path "利润表/常用指标/营业收入").
//
//   IndicatorCatalogue catalogue("沪深", apiBase);
//   IndexChoice choice = catalogue.Resolve("利润表/常用指标/营业收入");
//   if (choice.matches.size() == 1) column = choice.matches[0].node->MakeIndexData();
//
// Requests go out with the logged-on user's id; every call blocks until its
// replies are in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report/ReportNodeData.h"

namespace verdan_app {

namespace TI = Quillon::ORB::VERDAN::ReportView::TreeIndexData;

struct CatalogueEntry {
  std::string folderPath;  // folder names from the top level down, joined by "/" ("利润表/常用指标")
  TI::ReportNodeDataPtr node;
  // "利润表/常用指标/营业收入"
  std::string Path() const;
};

struct CatalogueFolderEntry {
  std::string path;       // "利润表/常用指标"
  std::string sectionid;  // its key in folder requests
  int indicators = 0;     // indicators directly in it
};

// How a text named indicators.
struct IndexChoice {
  enum Kind {
    kIndicators,  // matches hold the indicators (one, or several that share the name)
    kFolder,      // the text is a folder path: folders and matches hold what is below it
    kNone,        // nothing of that name; matches hold indicators whose names contain it
    kFailed,      // the catalogue could not be read; error says why
  } kind = kNone;
  std::vector<CatalogueEntry> matches;
  bool searched = false;  // matches came from the search by name (not a GUID or a path)
  std::vector<CatalogueFolderEntry> folders;
  std::string error;
};

class IndicatorCatalogue {
 public:
  // apiBase empty: the module's API base.
  IndicatorCatalogue(const std::string& market, const std::string& apiBase);

  const std::string& Market() const { return market_; }
  // False (with error) for a market that has no catalogue.
  [[nodiscard]] bool Known(std::string& error) const;

  // Every folder and indicator below a folder (the whole catalogue for the root),
  // depth-first in catalogue order. False when a folder could not be loaded.
  [[nodiscard]] bool ListBelow(const CatalogueFolderEntry& top, std::vector<CatalogueFolderEntry>& folders,
                               std::vector<CatalogueEntry>& indicators, std::string& error);
  CatalogueFolderEntry Root() const;

  // The search box's search: indicators whose names contain the text, as the
  // service finds them, each with its catalogue entry.
  [[nodiscard]] bool Search(const std::string& text, std::vector<CatalogueEntry>& out, std::string& error);

  // What a user's text names, for listing: a GUID, an exact folder or indicator
  // path, else the indicators whose names contain the text.
  IndexChoice Find(const std::string& text);
  // What a user's text names, for a report column: a GUID, an exact path, else an
  // exact name (ASCII case ignored).
  IndexChoice Resolve(const std::string& text);

  // Folder requests made so far.
  int FolderRequests() const { return requests_; }

 private:
  struct Folder {
    std::vector<std::pair<std::string, std::string>> folders;  // name, section id
    std::vector<TI::ReportNodeDataPtr> indicators;
  };
  const Folder* Load(const std::string& sectionid, std::string& error);
  IndexChoice ByGuid(const std::string& guid);
  // Indicators at `rest` below the folder (names may hold "/" themselves), or the
  // folder that `rest` names.
  void WalkPath(const std::string& sectionid, const std::string& path, const std::string& rest, IndexChoice& out,
                std::string& error);

  std::string market_, apiBase_, root_;
  std::map<std::string, Folder> loaded_;
  int requests_ = 0;
};

// A GUID as the catalogue writes them: 8-4-4-4-12 hexadecimal digits.
bool LooksLikeGuid(const std::string& text);

// The parameters of an indicator as "rdate(报告期) type(报表类型)": names and labels.
std::string ParameterSummary(const TI::ReportNodeData& node);

// Why `text` does not name exactly one indicator of the market's catalogue (empty
// when it does): a miss (with the names that contain it), a folder, or several
// indicators of that name listed with their paths and GUIDs. Several lines; the
// first has no prefix.
std::string ChoiceProblem(const IndexChoice& choice, const std::string& text, const std::string& market);

// One line per entry: path, GUID and parameters, aligned.
std::string DescribeEntries(const std::vector<CatalogueEntry>& entries, const char* indent = "  ");

}  // namespace verdan_app
