// Configuration files, cache paths, environment keys, URL placeholders and
// message-data records of the edition, in one place.
#pragma once

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Config {

// ---- files ("%s" = installation directory, second "%s" = logon account) ----
constexpr const char* kSystemConfig = "%sconfig\\System.config";
constexpr const char* kSystemConfigAlt = "%sconfig/System.config";  // same file
constexpr const char* kVerdanConfig = "%slocache\\config\\verdan.config.ini";

constexpr const char* kSectionVerdan = "Verdan";
constexpr const char* kKeyApiDomain = "ApiDomain";
constexpr const char* kKeyLogonApiUrl = "LogonAPIUrl";  // at most 255 characters
constexpr const char* kKeyLogonApiPort = "LogonAPIPort";
constexpr int kDefaultLogonApiPort = 443;
// The edition's API base: an http URL of the API host with port 443.
constexpr const char* kDefaultApiDomain = "http://api.verdan.quillon.cn:443";
constexpr const char* kLogonPath = "/sx-api/API/sxLogon";
// At most this many characters of "ApiDomain" are used.
constexpr int kApiDomainMaxChars = 127;
// The edition's web host (host and port of its web pages, no scheme).
constexpr const char* kDefaultWebDomain = "www.verdan.quillon.cn";
constexpr const char* kGetMenuPath = "/sx-api/API/sxGetMenu";
constexpr const char* kGetAuthorityPath = "sx-api/API/sxGetAuthority";
constexpr const char* kGetLimitPath = "/sx-api/API/getLimit_v2";
constexpr const char* kUnrestrictUrl = "http://%s/unrestrict/index.html";

constexpr const char* kSectionDomain = "Domain";
constexpr const char* kKeyWeb = "Web";
constexpr const char* kSectionPortfolio = "Portfolio";
constexpr const char* kKeyPortfolioId = "ID";
constexpr const char* kKeyPortfolioName = "Name";
constexpr const char* kDefaultPortfolioId = "000001@%s";
constexpr const char* kSectionStock = "Stock";
constexpr const char* kKeyStockName = "Name";
constexpr const char* kKeyStockPerMarket = "%s_%d_%d";  // "Name", market, kind
constexpr const char* kDefaultStock = "600000.sh";
constexpr const char* kSectionUserInfo = "userinfo";
constexpr const char* kKeyGroup = "group";
constexpr const char* kSectionNorthsea = "northsea";
constexpr const char* kKeyUser = "user";
constexpr const char* kKeyPassword = "password";

// ---- per-user and cache files ----
constexpr const char* kUserWorkspaceDir = "%ssyswsp\\%s";
constexpr const char* kLocalMenu = "%ssyswsp\\%s\\localmenu.json";
constexpr const char* kDownloadMenu = "%ssyswsp\\%s\\downloadmenu.json";
constexpr const char* kUserAdminDir = "%ssyswsp\\%s\\__@Admin@__";
constexpr const char* kValidAvgPriceIndex = "%ssyswsp\\%s\\__@Admin@__\\ValidAvgPriceIndex.txt";
constexpr const char* kKeyboardGoTo = "%ssyswsp\\%s\\__@Admin@__\\KeyboardGoTo.txt";
constexpr const char* kMenuStatus = "%ssyswsp\\%s\\__@Admin@__\\cmm.menustatus.txt";
constexpr const char* kMenuAuthority = "%ssyswsp\\%s\\__@Admin@__\\menuauthority.txt";
constexpr const char* kHistoryCapital = "%ssyswsp\\__@Admin@__\\HistoryCapital.txt";
constexpr const char* kKeyboardIndex = "%ssyswsp\\__@Admin@__\\keyboardindex.txt";
constexpr const char* kCompetitorCache = "%slocache\\competitordata.json";
constexpr const char* kClassificationFile = "%sclassificationdata\\%s.json";
constexpr const char* kCoverPicture = "%slocache\\config\\cover.png";
constexpr const char* kTempCoverPicture = "%slocache\\config\\temp_cover.png";
constexpr const char* kLocacheConfigFile = "%slocache\\config\\%s";
constexpr const char* kCompetitionPage = "%slocache\\html\\CompetitionDataAnalysis_%d%d.html";
constexpr const char* kDataAnalysisPicture = "%slocache\\dataanalysis.png";
constexpr const char* kNamedPicture = "%slocache\\%s.png";

// ---- environment-store keys ----
constexpr const char* kEnvNaviData = "@@VerdanNaviData";
constexpr const char* kEnvPortId = "@@PortID";
constexpr const char* kEnvSysPort = "#sys#port#";
constexpr const char* kEnvPortName = "@@PortName";
constexpr const char* kEnvSession = "@@Session";
constexpr const char* kEnvUserPermission = "@@UserPermission";
constexpr const char* kEnvSelfStockBlockName = "@@SelfStockBlockName";
constexpr const char* kEnvHqData = "@@VerdanHqdata";
constexpr const char* kEnvUserName = "@@UserName";
constexpr const char* kEnvMenuAttrSet = "@@VerdanMenuAttrSet";

// ---- URL placeholders ----
constexpr const char* kPlaceholderUserName = "@@UserName";
constexpr const char* kPlaceholderRoleId = "@@Roleid";
constexpr const char* kPlaceholderRsid = "@@RSID";
constexpr const char* kPlaceholderCid = "@@CID";
constexpr const char* kRoleAdmin = "admin";
constexpr const char* kRoleCommon = "common";

// ---- message-data records ----
constexpr const char* kRecordSection = "*!T";
constexpr const char* kRecordCef = "@@PANEL_CEF";
constexpr const char* kKeyCefTitle = "@@CEFTName";
constexpr const char* kKeyCefUrl = "@@CEFUrl";
constexpr const char* kRecordIe = "@@TuTU.IE@@";
constexpr const char* kKeyIeTitle = "@@IETName";
constexpr const char* kKeyIeUrl = "@@IEUrl";
constexpr const char* kKeyWorkspacePath = "@@_WS_PATH_";
constexpr unsigned kMsgOpenPanel = 25737;
constexpr unsigned kMsgOpenLocalWorkspace = 26092;

// ---- classification trees built at library load ----
constexpr const char* kClassTag = "标签分类";
constexpr const char* kClassTagHs = "标签分类-沪深";
constexpr const char* kClassTagNeeq = "标签分类-新三板";

// ---- competitor list and company ids ----
constexpr const char* kCompetitorPath = "sx-api/Competitor/getCompetitors";
constexpr const char* kCompanyQueryPath = "ehr-interface/api/query";
constexpr const char* kCompanyQueryListed = "method=search&data=key:%s,company_type:listed";
constexpr const char* kInitialRoadshowCompanyId = "4280032";
constexpr const char* kInitialListedCompanyId = "3167";

// ---- frame menu ----
// Logon accounts that see the developer rows of the top menu: names separated by
// ',' or ';' in "%sconfig\System.config", section "Verdan".
constexpr const char* kKeyDeveloperAccounts = "DeveloperAccounts";
constexpr const char* kFeedbackPath = "/ehr-interface/feed/selectAll";
constexpr const char* kSearchLogPath = "/API/AliyunLogWrite";

// ---- home page names of the tab manager ----
constexpr const char* kHomePageCommon = "行情概览";
constexpr const char* kHomePageOther = "首页";

}  // namespace Config
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
