// The generated competition page: one HTML document per completed download that
// lists, for every company of the block, the text section of one report type, with
// a search over the companies, a link to each company's background page and the
// insertion of a section into one of the user's reports on the report server.
//
// Everything that comes from the services or the block (names, codes, section
// texts) is escaped for the context it lands in: HTML text, or a script string
// inside an HTML attribute or a script block. The company list is marked v-pre so
// that the view-model never compiles it as a template.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CompetitionDataAnalysis {

struct CompetitionCompany {
  utility::string_t code;
  utility::string_t name;
  utility::string_t text;  // the section as downloaded
};

struct CompetitionPageInput {
  utility::string_t home;         // installation folder, ends in '/'
  utility::string_t userId;       // the logon account
  utility::string_t webDomain;    // host[:port] of the edition's web pages
  utility::string_t releaseBase;  // report server address used by the page
  utility::string_t debugBase;    // report server address of development builds
  utility::string_t currentType;  // caption of the selected report type
  std::vector<CompetitionCompany> companies;
};

// Report types known to the page: name and report-server path.
struct CompetitionReportPath {
  const char* name;
  const char* path;
};
const std::vector<CompetitionReportPath>& CompetitionReportPaths();

// A script string literal in single quotes that stays inert inside HTML attributes
// and script blocks ("</script>", quotes, '&', '<', '>', line terminators escaped).
std::string ScriptString(const std::string& text);
// The section text as shown: "\\r\\n\\r\\n" reduced to "\\r\\n", then every
// "\\r\\n" and "\\n" (literal backslash sequences) a line break; the rest escaped.
std::string SectionHtml(const std::string& text);
// "路演企业" for a code without a dot, else the code.
std::string DisplayCode(const std::string& code);

// The complete page.
std::string BuildCompetitionPage(const CompetitionPageInput& input);

// Writes the page to path atomically (folders created); false on failure.
bool WriteCompetitionPage(const std::string& path, const std::string& html);

}  // namespace CompetitionDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
