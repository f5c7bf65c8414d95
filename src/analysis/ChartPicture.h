// The two ways an analysis chart reaches the user's reports: the "插入报告" button
// (the picture saved to "locache/dataanalysis.png" and the report server's
// add-to-report page opened in a modal browser dialog), and a picture requested
// by name through a go-to-analysis command (saved under that name when the page's
// data is complete and uploaded to the image service).
#pragma once

#include <functional>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

class ORBDataAnalysis;

constexpr int kAddReportWidth = 806;
constexpr int kAddReportHeight = 558;
constexpr const char* kAddReportUrl = "http://%s/competitionAnalysis/addReport.html?userid=%s&currentType=%s";

// The report type of a module name: a leading "(...)" is dropped when ")" follows
// at a position of at least 1.
utility::string_t ReportTypeOfName(const utility::string_t& name);
// URL-encoding of the add-to-report query value: ASCII letters and digits kept,
// white space "+", every other byte "%XX" in upper case.
std::string UrlEncodeReportValue(const std::string& utf8);
// The add-to-report page for a module name.
utility::string_t AddToReportUrl(const utility::string_t& webDomain, const utility::string_t& account,
                                 const utility::string_t& moduleName);

// Saves the module's picture and opens the add-to-report dialog; false when the
// picture could not be saved (the dialog is not opened then).
bool AddToReport(ORBDataAnalysis& module);

// Saves the module's picture as "locache/<picture>.png", encodes it in Base64 and
// starts the upload. A name that is empty or not a single safe file name is
// rejected (logged, false). done as for UploadImage.
bool UploadPicture(ORBDataAnalysis& module, const utility::string_t& picture, std::function<void(bool)> done = {});

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
