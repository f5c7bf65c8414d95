/*
 * Turns a module's chart into a picture for the report server. The module first saves its picture
 * to a file under the home folder. For the report button, an add-to-report URL is then built from
 * the web domain, the logon account and the encoded report type, and opened in a modal browser
 * dialog. For a named picture, the saved file is read back, Base64-encoded and handed to
 * UploadImage with the store's API base. A failed save is logged and stops either path before any
 * dialog or upload starts.
 */
#include "analysis/ChartPicture.h"

#include <cctype>

#include "analysis/ImageUpload.h"
#include "analysis/ORBDataAnalysis.h"
#include "frame/FrameMenu.h"
#include "host/Browser.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

utility::string_t ReportTypeOfName(const utility::string_t& name) {
  // Example: "(A)Report" gives "Report"; a name that does not start with "(" or has no ")" comes
  // back unchanged.
  if (name.empty() || name[0] != '(') return name;
  size_t close = name.find(')');
  if (close == utility::string_t::npos || close < 1) return name;
  return name.substr(close + 1);
}

std::string UrlEncodeReportValue(const std::string& utf8) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    // Example: "a b/" becomes "a+b%2F"; every byte of a multi-byte UTF-8 character is at least
    // 0x80 and is therefore always written as %XX.
    if (c < 0x80 && std::isalnum(c)) {
      out += (char)c;
    } else if (c < 0x80 && std::isspace(c)) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

utility::string_t AddToReportUrl(const utility::string_t& webDomain, const utility::string_t& account,
                                 const utility::string_t& moduleName) {
  // The name is converted to UTF-8 before encoding, so the query carries percent-encoded UTF-8
  // bytes.
  const std::string type = UrlEncodeReportValue(CONVERT_UTF8(ReportTypeOfName(moduleName)));
  return Quillon::Text::Format(kAddReportUrl, webDomain.c_str(), account.c_str(), type.c_str());
}

bool AddToReport(ORBDataAnalysis& module) {
  const std::string path = Quillon::Path::Make(Config::kDataAnalysisPicture, __main_home__.c_str());
  std::string error;
  if (!module.SavePicture(path, &error)) {
    TavChartLog::LogWarning("[ORBDataAnalysis::AddToReport] picture not saved: %s", error.c_str());
    return false;
  }
  const utility::string_t url =
      AddToReportUrl(FrameMenu::GetInstance().GetWebDomain(), __logon_account__, module.GetName());
  IEInterface::ChromeDialogDoModal(url, kAddReportWidth, kAddReportHeight, module.GetName());
  return true;
}

bool UploadPicture(ORBDataAnalysis& module, const utility::string_t& picture, std::function<void(bool)> done) {
  if (picture.empty()) return false;
  // The name comes from a web page: it must stay a file name inside "locache".
  if (!Quillon::Path::IsSafeComponent(picture)) {
    TavChartLog::LogWarning("[ORBDataAnalysis::UploadPicture] picture name rejected: %s", picture.c_str());
    return false;
  }
  const std::string path = Quillon::Path::Make(Config::kNamedPicture, __main_home__.c_str(), picture.c_str());
  std::string error;
  if (!module.SavePicture(path, &error)) {
    TavChartLog::LogWarning("[ORBDataAnalysis::UploadPicture] picture not saved: %s", error.c_str());
    return false;
  }
  std::string bytes;
  if (!Quillon::Path::ReadFile(path, bytes)) return false;
  // A module without a store uploads with an empty API base.
  const utility::string_t base = module.GetData() ? module.GetData()->GetApiBase() : utility::string_t();
  UploadImage(Base64_Encode(bytes), picture, base, std::move(done));
  return true;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
