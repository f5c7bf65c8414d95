#include "session/Logon.h"

#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include "frame/ExitDialog.h"
#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/Profile.h"
#include "host/SecretStore.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "net/HttpHelper.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// The logon's connection state, shared by copies of one ZEVUVLogon. The blocking
// transport (HttpHelper::HTTPDownload) opens and closes its own session, connection
// and request for every call, so the holder keeps no open handles: only the logon
// URL and the last error text.
struct ZEVUVConnection {
  utility::string_t url;
  utility::string_t error;
  int httpStatus = 0;
  std::string transportError;
};

namespace {

constexpr size_t kMaxPasswordBytes = 255;
constexpr size_t kMaxLogonUrlChars = 255;

const char* const kErrTransport = "验证API返回失败。";
const char* const kErrInternet = "连接验证服务器异常";
const char* const kErrUnknown = "连接验证服务器未知错误";
// A refusal whose reply gives no reason.
const char* const kErrRefusedNoReason = "验证服务器拒绝登录，未说明原因（code=%s）";

// At most max bytes, cut before a UTF-8 sequence that would not fit whole.
std::string CutBytes(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// A JSON string literal of the text (quotes and escapes added, UTF-8 kept).
std::string JsonString(const std::string& s) { return Quillon::JsonText::Compact(Json::Value(s)); }

// The logon body: the fields in the order the service defines, each value a
// proper JSON literal, so no input can add or change a field.
std::string LogonBody(long type, const std::string& user, const std::string& password, const std::string& mac,
                      const std::string& ip) {
  std::string body = "{\"logontype\":" + std::to_string(type);
  body += ",\"user\":" + JsonString(user);
  body += ",\"password\":" + JsonString(password);
  body += ",\"os\":\"PC\"";
  body += ",\"identifiy\":" + JsonString(mac);
  body += ",\"ip\":" + JsonString(ip);
  body += "}";
  return body;
}

bool IsSuccessCode(const Json::Value& root) {
  if (!root.isMember("code")) return false;
  const Json::Value& code = root["code"];
  return code.isNumeric() && code.isConvertibleTo(Json::intValue) && code.asInt() == 0;
}

std::string CodeText(const Json::Value& root) {
  if (!root.isMember("code") || root["code"].isNull()) return "none";
  return Quillon::JsonText::Compact(root["code"]);
}

}  // namespace

ZEVUVLogon::ZEVUVLogon() : m_pConnection(std::make_shared<ZEVUVConnection>()) {}

// The last copy deletes the holder.
ZEVUVLogon::~ZEVUVLogon() = default;

ZEVUVLogon::ZEVUVLogon(const ZEVUVLogon& other)
    : m_pConnection(other.m_pConnection),
      m_lPort(other.m_lPort),
      m_strGroup(other.m_strGroup),
      m_vecPermission(other.m_vecPermission),
      m_strUserID(other.m_strUserID) {}

ZEVUVLogon& ZEVUVLogon::operator=(const ZEVUVLogon& other) {
  if (this == &other) return *this;
  m_pConnection = other.m_pConnection;
  m_lPort = other.m_lPort;
  m_strGroup = other.m_strGroup;
  m_vecPermission = other.m_vecPermission;
  m_strUserID = other.m_strUserID;
  return *this;
}

utility::string_t ZEVUVLogon::GetError() const { return m_pConnection->error; }

utility::string_t ZEVUVLogon::GetUrl() const { return m_pConnection->url; }

int ZEVUVLogon::GetHttpStatus() const { return m_pConnection->httpStatus; }

std::string ZEVUVLogon::GetTransportError() const { return m_pConnection->transportError; }

void ZEVUVLogon::SetUrl(const utility::string_t& url, long port) {
  m_pConnection->url = url;
  m_lPort = port;
}

int ZEVUVLogon::LoadConfig() {
  try {
    std::string path = Path::Make(Config::kSystemConfigAlt, __main_home__.c_str());
    // The API base's logon path when the key is missing; a key set to nothing means
    // no logon address.
    utility::string_t url = GetPrivateProfileString(Config::kSectionVerdan, Config::kKeyLogonApiUrl,
                                                    FrameMenu::GetInstance().GetApiBase() + Config::kLogonPath, path);
    url = Text::CutChars(Text::Trim(url), kMaxLogonUrlChars);
    long port =
        GetPrivateProfileInt(Config::kSectionVerdan, Config::kKeyLogonApiPort, Config::kDefaultLogonApiPort, path);
    if (port >= 1 && !url.empty()) {
      SetUrl(url, port);
      return 1;
    }
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[ZEVUVLogon::LoadConfig] exception:%s", e.what());
  }
  return 0;
}

void ZEVUVLogon::GetIpMac(std::string& ip, std::string& mac) const {
  ip.clear();
  mac.clear();
  int chosen = 0;
  for (int i = 0; i < 8; ++i) {
    std::string text(__local_ipaddress__[i], strnlen(__local_ipaddress__[i], sizeof __local_ipaddress__[i]));
    size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) continue;
    if (atoi(text.substr(0, dot).c_str()) <= 0) continue;
    ip = text;
    chosen = i;
    break;
  }
  for (int b = 0; b < 6; ++b) mac += Text::Format("%02X", __local_netaddress__[chosen][b]);
}

long ZEVUVLogon::Logon(const utility::string_t& user, const utility::string_t& password, long logonType) {
  ZEVUVConnection& c = *m_pConnection;
  TavChartLog::LogNormal("[ZEVUVLogon::Logon] Url=%s, User=%s, Pass=*****", c.url.c_str(), user.c_str());
  c.error.clear();
  c.httpStatus = 0;
  c.transportError.clear();
  if (c.url.empty()) return kLogonFailed;
  try {
    std::string ip, mac;
    GetIpMac(ip, mac);
    std::string secret = CutBytes(CONVERT_UTF8(password), kMaxPasswordBytes);
    if (logonType == 1) secret = Md5_Encode(secret);
    std::string body = LogonBody(logonType, CONVERT_UTF8(user), secret, mac, ip);

    std::string reply;
    HttpHelper::ReplyStatus status;
    const int received = HttpHelper::HTTPDownload(c.url, body, reply, &status);
    c.httpStatus = status.status;
    c.transportError = status.error;
    if (received == 0) {
      c.error = kErrTransport;
      return kLogonFailed;
    }
    c.error.clear();
    if (GetJasonMessage(reply, c.error) == 0) return kLogonFailed;
    return c.error.empty() ? kLogonSucceeded : kLogonRefused;
  } catch (const std::system_error& e) {
    TavChartLog::LogWarning("[ZEVUVLogon::Logon] Throw InternetException, Error=%d", e.code().value());
    c.error = kErrInternet;
  } catch (...) {
    c.error = kErrUnknown;
  }
  return kLogonFailed;
}

int ZEVUVLogon::GetJasonMessage(const std::string& reply, utility::string_t& error) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errs;
  if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errs) || !root.isObject()) return 0;

  if (!IsSuccessCode(root)) {
    // Refused. Every refusal carries a reason, so that it can never read as a
    // success: the server's message, or a text naming the code.
    const Json::Value& message = root["message"];
    if (message.isString()) error = CONVERT_WIDE(message.asString());
    if (Text::Trim(error).empty()) error = Text::Format(kErrRefusedNoReason, CodeText(root).c_str());
    return 1;
  }

  const Json::Value& userid = root["userid"];
  if (!userid.isNull() && userid.isConvertibleTo(Json::stringValue)) {
    utility::string_t id = Text::Trim(CONVERT_WIDE(userid.asString()));
    if (!id.empty()) m_strUserID = id;
  }
  const Json::Value& permission = root["permission"];
  if (permission.isArray()) {
    for (const Json::Value& p : permission) {
      if (!p.isString()) continue;
      utility::string_t entry = Text::Trim(CONVERT_WIDE(p.asString()));
      if (!entry.empty()) m_vecPermission.push_back(entry);
    }
  }
  if (!m_vecPermission.empty()) {
    utility::string_t joined;
    for (size_t i = 0; i < m_vecPermission.size(); ++i) joined += (i ? ";" : "") + m_vecPermission[i];
    g_ORBEnvirormentVariables.AddVariables(Config::kEnvUserPermission, joined);
  }

  std::string configPath = Path::Make(Config::kVerdanConfig, __main_home__.c_str());
  const Json::Value& group = root["group"];
  if (!group.isNull() && group.isConvertibleTo(Json::stringValue)) {
    utility::string_t g = Text::Trim(CONVERT_WIDE(group.asString()));
    if (!g.empty()) m_strGroup = g;
    if (!WritePrivateProfileString(Config::kSectionUserInfo, Config::kKeyGroup, m_strGroup, configPath))
      TavChartLog::LogWarning("[ZEVUVLogon::GetJasonMessage] cannot write %s", configPath.c_str());
  }

  utility::string_t session;
  if (root["session"].isString()) session = CONVERT_WIDE(root["session"].asString());

  const Json::Value& northsea = root["northsea"];
  if (northsea.isObject() && northsea["user"].isString() && northsea["password"].isString()) {
    // The user name goes to the configuration file; the password to the host's
    // secret store, and any clear-text copy in the file is blanked.
    Host::ProfileBatch batch(configPath);
    batch.Set(Config::kSectionNorthsea, Config::kKeyUser, CONVERT_WIDE(northsea["user"].asString()));
    batch.Set(Config::kSectionNorthsea, Config::kKeyPassword, "");
    if (!batch.Commit()) TavChartLog::LogWarning("[ZEVUVLogon::GetJasonMessage] cannot write %s", configPath.c_str());
    if (!Host::SecretStore::Put(kNorthseaSecretName, northsea["password"].asString()))
      TavChartLog::LogWarning("[ZEVUVLogon::GetJasonMessage] cannot store the remembered password");
  }

  g_ORBEnvirormentVariables.AddVariables(Config::kEnvSession, session);
  return 1;
}

int ZEVUVLogon::CheckProxy() {
  // A proxy-authentication retry needs a request that is still open; the holder
  // never keeps one (the transport closes its request before it returns), so
  // there is nothing to retry.
  return 0;
}

long ZEVUVLogon::Relogon() {
  try {
    ExitDialog dialog;
    if (dialog.DoModal() != IDOK) return 0;
    return dialog.IsRelogon() ? 1 : 2;
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[ZEVUVLogon::Relogon] exception:%s", e.what());
  } catch (...) {
    TavChartLog::LogWarning("[ZEVUVLogon::Relogon] exception");
  }
  return 0;
}

int ZEVUVLogon::bUpdateFrameMenu() {
  try {
    return FrameMenu::UpdateForLogonGroup();
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[ZEVUVLogon::bUpdateFrameMenu] exception:%s", e.what());
  } catch (...) {
    TavChartLog::LogWarning("[ZEVUVLogon::bUpdateFrameMenu] exception");
  }
  return 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
