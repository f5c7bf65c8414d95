// Logon of the user against the edition's logon service.
//
// The host's logon dialog creates a ZEVUVLogon, calls LoadConfig and Logon, and
// reads the user id, group and permissions through the getters. A successful
// logon publishes the session token ("@@Session") and the permissions
// ("@@UserPermission") in the environment store, writes the group to the edition
// configuration file and keeps remembered credentials ("northsea"): the user name
// in the configuration file, the password in the host's secret store under
// ZEVUVLogon::kNorthseaSecretName.
//
// Copies share one connection holder; the last copy to go deletes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct ZEVUVConnection;

class VERDAN_API ZEVUVLogon {
 public:
  // Logon results.
  enum : long { kLogonFailed = 0, kLogonRefused = 1, kLogonSucceeded = 2 };
  // Secret-store name of the remembered ("northsea") password.
  static constexpr const char* kNorthseaSecretName = "northsea/password";

  ZEVUVLogon();
  ~ZEVUVLogon();
  ZEVUVLogon(const ZEVUVLogon& other);
  ZEVUVLogon& operator=(const ZEVUVLogon& other);

  // Reads "LogonAPIUrl" and "LogonAPIPort" (section "Verdan" of System.config);
  // 1 when both are usable, else 0 (the previous values stay).
  int LoadConfig();
  // 0 failure, 1 refused (GetError holds the reason), 2 success.
  long Logon(const utility::string_t& user, const utility::string_t& password, long logonType);

  utility::string_t GetError() const;
  utility::string_t GetGroup() { return m_strGroup; }
  std::vector<utility::string_t>& GetPermission() { return m_vecPermission; }
  utility::string_t GetUserID() { return m_strUserID; }
  // The configured logon URL (empty until LoadConfig succeeds).
  utility::string_t GetUrl() const;
  // What the last Logon's request met: the HTTP status of the reply (0 when none
  // came) and, when it failed on the way, why ("Connection refused").
  int GetHttpStatus() const;
  std::string GetTransportError() const;

  // Exit-or-relogon question: 0 cancelled, 1 log on again, 2 exit.
  static long Relogon();
  // Runs the frame menu update for the current logon group; its result.
  static int bUpdateFrameMenu();

 private:
  void SetUrl(const utility::string_t& url, long port);
  void GetIpMac(std::string& ip, std::string& mac) const;
  int GetJasonMessage(const std::string& reply, utility::string_t& error);
  int CheckProxy();

  std::shared_ptr<ZEVUVConnection> m_pConnection;
  long m_lPort = 80;
  utility::string_t m_strGroup = "default";
  std::vector<utility::string_t> m_vecPermission;
  utility::string_t m_strUserID;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
