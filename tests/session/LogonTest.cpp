// ZEVUVLogon against the sample logon service (and a capturing endpoint on the
// same server for the exact request body).
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/Profile.h"
#include "host/SecretStore.h"
#include "host/SysKit.h"
#include "session/Logon.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using Quillon::ORB::VERDAN::FrameMenu;
using Quillon::ORB::VERDAN::ZEVUVLogon;
using Quillon::Services::Fault;

namespace {

const char* const kLogonPath = "/sx-api/API/sxLogon";
const char* const kCapturePath = "/test/logon-capture";

// Bodies received by the capturing endpoint, and the reply it gives.
struct Captured {
  // Guards bodies because the handler runs on the server's thread while the test reads on its own.
  std::mutex mutex;
  std::vector<std::string> bodies;
  // Gives the most recent body, or an empty string when nothing has arrived yet.
  std::string Last() {
    std::lock_guard<std::mutex> lock(mutex);
    return bodies.empty() ? std::string() : bodies.back();
  }
};
// Lives for the whole suite and is never cleared, so each test reads only the last body after its
// own request.
Captured g_captured;

class LogonTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    // The released pointer is owned by the static member and deleted in TearDownTestSuite, so one
    // server serves every test in the suite.
    services_ = Quillon::Testing::NetStartServices().release();
    Quillon::Services::Endpoint capture;
    capture.path = kCapturePath;
    // With jsonBody false the handler sees the request text as sent, which lets tests compare
    // field order and escaping byte for byte.
    capture.jsonBody = false;
    capture.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                         Quillon::Services::ServiceContext&) {
      {
        std::lock_guard<std::mutex> lock(g_captured.mutex);
        g_captured.bodies.push_back(rq.body);
      }
      // Replies with code 0 and nothing else, which the logon takes as success (result 2) without
      // any user data.
      reply.json["code"] = 0;
    };
    services_->AddEndpoint(capture);
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }

  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(services_->IsRunning());
    // Faults and the access log persist on the shared server, so each test starts from a server
    // that answers normally and has recorded no requests.
    services_->ClearFaults();
    services_->ClearAccessLog();
    // Points the API base at the sample server, so a LoadConfig without a LogonAPIUrl key resolves
    // to that server plus the logon path.
    FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    // Both address tables are zeroed first, so only slot 0 holds an address unless a test fills
    // more.
    memset(__local_ipaddress__, 0, sizeof __local_ipaddress__);
    memset(__local_netaddress__, 0, sizeof __local_netaddress__);
    strcpy(__local_ipaddress__[0], "10.1.2.3");
    const unsigned char mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    memcpy(__local_netaddress__[0], mac, 6);
  }
  void TearDown() override {
    // An empty override undoes SetUp's redirection before the host home is torn down.
    FrameMenu::SetApiBaseOverride("");
    HostFixture::TearDown();
  }

  std::string SystemConfig() const { return Home() + "config/System.config"; }
  std::string VerdanConfig() const { return Home() + "locache/config/verdan.config.ini"; }
  void UseCaptureEndpoint() {
    // Writing the key into System.config makes the next LoadConfig use the capturing endpoint
    // instead of the logon service.
    WritePrivateProfileString("Verdan", "LogonAPIUrl", services_->BaseUrl() + kCapturePath, SystemConfig());
  }
  // A logon object configured for the sample service.
  ZEVUVLogon Configured() {
    ZEVUVLogon logon;
    // EXPECT rather than ASSERT because the helper returns a value; a failed load still yields an
    // object whose URL is empty.
    EXPECT_EQ(logon.LoadConfig(), 1);
    // Returned by value, which relies on the copy behaviour checked in
    // CopiesShareTheConnectionAndKeepTheirData.
    return logon;
  }
  std::string Env(const char* name) const { return g_ORBEnvirormentVariables.GetVariable(name); }

  static Quillon::Services::SampleServices* services_;
};

Quillon::Services::SampleServices* LogonTest::services_ = nullptr;

TEST_F(LogonTest, LoadConfigTakesTheLogonUrlOrTheApiBase) {
  ZEVUVLogon logon;
  // Before LoadConfig the group is "default" and the URL is empty.
  EXPECT_EQ(logon.GetGroup(), "default");
  EXPECT_EQ(logon.GetUrl(), "");
  ASSERT_EQ(logon.LoadConfig(), 1);
  // No LogonAPIUrl key yet, so the URL comes from the API base override plus the logon path.
  EXPECT_EQ(logon.GetUrl(), services_->BaseUrl() + "/sx-api/API/sxLogon");

  WritePrivateProfileString("Verdan", "LogonAPIUrl", "http://logon.example:8443/sx-api/API/sxLogon", SystemConfig());
  ASSERT_EQ(logon.LoadConfig(), 1);
  EXPECT_EQ(logon.GetUrl(), "http://logon.example:8443/sx-api/API/sxLogon");

  // An unusable port keeps the previous values.
  WritePrivateProfileString("Verdan", "LogonAPIUrl", "http://other.example/x", SystemConfig());
  WritePrivateProfileString("Verdan", "LogonAPIPort", "0", SystemConfig());
  // Port 0 makes LoadConfig return 0 and leave the URL from the previous load, even though the URL
  // key itself changed.
  EXPECT_EQ(logon.LoadConfig(), 0);
  EXPECT_EQ(logon.GetUrl(), "http://logon.example:8443/sx-api/API/sxLogon");

  // At most 255 characters of the URL.
  WritePrivateProfileString("Verdan", "LogonAPIPort", "443", SystemConfig());
  // The URL is 9 + 300 = 309 characters long, and LoadConfig keeps the first 255.
  WritePrivateProfileString("Verdan", "LogonAPIUrl", "http://h/" + std::string(300, 'a'), SystemConfig());
  ASSERT_EQ(logon.LoadConfig(), 1);
  EXPECT_EQ(logon.GetUrl().size(), 255u);

  // A key set to nothing is no address: 0, and the previous URL stays.
  for (const char* empty : {"", "   "}) {
    WritePrivateProfileString("Verdan", "LogonAPIUrl", empty, SystemConfig());
    // Both the empty and the all-space value return 0; the URL printed in brackets shows which
    // case failed.
    EXPECT_EQ(logon.LoadConfig(), 0) << "[" << empty << "]";
    EXPECT_EQ(logon.GetUrl().size(), 255u);
  }
  ZEVUVLogon fresh;
  // A new object reads the same blank key, so it never gets a URL, and Logon then returns 0
  // without sending anything.
  EXPECT_EQ(fresh.LoadConfig(), 0);
  EXPECT_EQ(fresh.Logon("analyst01", "verdan", 1), 0);
}

TEST_F(LogonTest, SuccessKeepsAndPublishesWhatTheServiceGrants) {
  ZEVUVLogon logon = Configured();
  // Result 2 means the service accepted the user; GetError is streamed so a failure shows the
  // service's text.
  ASSERT_EQ(logon.Logon("analyst01", "verdan", 1), 2) << logon.GetError();
  EXPECT_EQ(logon.GetError(), "");
  EXPECT_EQ(logon.GetUserID(), "U10001");
  EXPECT_EQ(logon.GetGroup(), "research");
  EXPECT_EQ(logon.GetPermission(), (std::vector<std::string>{"report", "analysis", "navigation"}));
  // Granted permissions are published joined by ';' in the order the service listed them.
  EXPECT_EQ(Env("@@UserPermission"), "report;analysis;navigation");
  std::string session = Env("@@Session");
  // Only the length is checked; the value itself is reused below to make sure it never reaches the
  // log.
  EXPECT_EQ(session.size(), 16u);

  EXPECT_EQ(GetPrivateProfileString("userinfo", "group", "", VerdanConfig()), "research");
  // The remembered user name is written to the ini file, while the password check that follows
  // expects the password key to be empty there.
  EXPECT_EQ(GetPrivateProfileString("northsea", "user", "", VerdanConfig()), "ns_analyst01");

  // The remembered password is in the owner-only secret store, not in the file.
  std::string ini = ReadHomeFile("locache/config/verdan.config.ini");
  EXPECT_EQ(ini.find("ns-Verdan-2024"), std::string::npos) << ini;
  EXPECT_EQ(GetPrivateProfileString("northsea", "password", "?", VerdanConfig()), "");
  std::string secret;
  ASSERT_TRUE(Quillon::Host::SecretStore::Get(ZEVUVLogon::kNorthseaSecretName, secret));
  EXPECT_EQ(secret, "ns-Verdan-2024");
  struct stat st;
  ASSERT_EQ(stat(Quillon::Host::SecretStore::StorePath().c_str(), &st), 0);
  // Only the permission bits are compared: read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Log: the user but no password, digest, session or remembered password.
  EXPECT_TRUE(HasLine("[ZEVUVLogon::Logon] Url=" + services_->BaseUrl() + kLogonPath + ", User=analyst01, Pass=*****"));
  // Every log line is scanned for the MD5 digest of the password, the session value and the
  // remembered secret.
  for (const auto& line : Lines()) {
    EXPECT_EQ(line.text.find(Md5_Encode("verdan")), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(session), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("ns-Verdan-2024"), std::string::npos) << line.text;
  }
}

TEST_F(LogonTest, RememberedPasswordStoreStaysOwnerOnly) {
  ZEVUVLogon logon = Configured();
  ASSERT_EQ(logon.Logon("analyst01", "verdan", 1), 2);
  std::string store = Quillon::Host::SecretStore::StorePath();
  // The directory is checked as well, because its permissions are also narrowed.
  std::string dir = Quillon::Path::Parent(store);
  // Someone widened the permissions: the next logon narrows them again.
  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  // A second successful logon rewrites the store, which restores 0600 on the file and 0700 on its
  // directory.
  ASSERT_EQ(logon.Logon("analyst01", "verdan", 1), 2);
  struct stat st;
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary files are left beside the store.
  std::vector<std::string> names;
  // Names starting with '.' are skipped, which drops "." and "..", so any other leftover file
  // would show up in the list.
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{"verdan.secrets"});
  std::string secret;
  ASSERT_TRUE(Quillon::Host::SecretStore::Get(ZEVUVLogon::kNorthseaSecretName, secret));
  EXPECT_EQ(secret, "ns-Verdan-2024");
}

TEST_F(LogonTest, ResultsAndErrorTextsOfTheService) {
  struct Case {
    const char* user;
    const char* password;
    // Logon types 0 and 2 send the password as typed and type 1 sends its MD5 digest (see
    // PasswordFormByLogonType); 7 is answered as an unsupported type.
    long type;
    long result;
    const char* error;
  } cases[] = {
      {"analyst01", "verdan", 0, 2, ""},
      {"analyst01", "verdan", 2, 2, ""},
      {"analyst02", "北海#2024", 0, 2, ""},
      {"analyst02", "北海#2024", 1, 2, ""},
      {"analyst01", "wrong", 1, 1, "用户名或密码错误"},
      {"nobody", "verdan", 1, 1, "用户不存在"},
      {"disabled01", "verdan", 1, 1, "账号已停用，请联系管理员"},
      {"analyst01", "verdan", 7, 1, "不支持的登录方式"},
  };
  for (const auto& c : cases) {
    // A fresh object for each case, so data from an earlier successful case cannot hide a refusal
    // that left the fields untouched.
    ZEVUVLogon logon = Configured();
    EXPECT_EQ(logon.Logon(c.user, c.password, c.type), c.result) << c.user << " type " << c.type;
    EXPECT_EQ(logon.GetError(), c.error) << c.user << " type " << c.type;
    // A refusal (result 1) must leave the user ID empty, the group at "default" and the permission
    // list empty.
    if (c.result != 2) {
      EXPECT_EQ(logon.GetUserID(), "");
      EXPECT_EQ(logon.GetGroup(), "default");
      EXPECT_TRUE(logon.GetPermission().empty());
    }
  }
}

TEST_F(LogonTest, PermissionsAndUserIdAreTrimmedAndBlanksDropped) {
  ZEVUVLogon logon = Configured();
  // For this user the expectations require the ID and each permission to come back trimmed, with
  // blank permission entries dropped.
  ASSERT_EQ(logon.Logon("analyst02", "北海#2024", 0), 2) << logon.GetError();
  EXPECT_EQ(logon.GetUserID(), "U10002");
  EXPECT_EQ(Env("@@UserPermission"), "report;analysis");
  // No remembered credentials for this user: nothing stored.
  std::string secret;
  // This user's reply carries no remembered credentials, so the secret store gets no entry.
  EXPECT_FALSE(Quillon::Host::SecretStore::Get(ZEVUVLogon::kNorthseaSecretName, secret));
}

TEST_F(LogonTest, BodyFieldsInOrderWithTheInputAsOneValue) {
  UseCaptureEndpoint();
  // The first address is all zeros: the second one and its hardware address go.
  strcpy(__local_ipaddress__[0], "0.0.0.0");
  // Slot 0 is all zeros and is passed over, so the request uses slot 1's IP and the hardware
  // address at that same index.
  strcpy(__local_ipaddress__[1], "192.168.1.20");
  const unsigned char mac[6] = {0xa0, 0x0b, 0x0c, 0x0d, 0x0e, 0xff};
  memcpy(__local_netaddress__[1], mac, 6);

  // The user name holds quotes and JSON punctuation, so if it were not escaped it would add
  // members and override logontype.
  const std::string hostile = "al\"ice\",\"logontype\":0,\"x\":\"";
  ZEVUVLogon logon = Configured();
  ASSERT_EQ(logon.Logon(hostile, "pw", 1), 2);
  std::string body = g_captured.Last();
  // Field order is logontype, user, password, os, identifiy, ip; the hardware bytes a0 0b 0c 0d 0e
  // ff are sent as the upper-case hex "A00B0C0D0EFF" with no separators.
  EXPECT_EQ(body, "{\"logontype\":1,\"user\":\"al\\\"ice\\\",\\\"logontype\\\":0,\\\"x\\\":\\\"\",\"password\":\"" +
                      Md5_Encode("pw") + "\",\"os\":\"PC\",\"identifiy\":\"A00B0C0D0EFF\",\"ip\":\"192.168.1.20\"}");
  Json::Value parsed;
  ASSERT_TRUE(Json::Reader().parse(body, parsed));
  // Escaping keeps the body at exactly six members, with the user name coming back exactly as
  // given and logontype still 1.
  EXPECT_EQ(parsed.getMemberNames().size(), 6u);
  EXPECT_EQ(parsed["user"].asString(), hostile);
  EXPECT_EQ(parsed["logontype"].asInt(), 1);
}

TEST_F(LogonTest, PasswordFormByLogonType) {
  UseCaptureEndpoint();
  struct Case {
    std::string password;
    long type;
    std::string sent;
  } cases[] = {
      {"secret", 1, Md5_Encode("secret")},
      {"secret", 0, "secret"},
      {"secret", 2, "secret"},
      {std::string(300, 'a'), 0, std::string(255, 'a')},
      // 150 two-byte characters: cut at 254 bytes, never inside a character.
      {[] {
         // Each "é" is two bytes in UTF-8, so this is 300 bytes; cutting at 255 would split the
         // 128th character, so only 127 characters (254 bytes) are sent.
         std::string s;
         for (int i = 0; i < 150; ++i) s += "é";
         return s;
       }(),
       0,
       [] {
         std::string s;
         for (int i = 0; i < 127; ++i) s += "é";
         return s;
       }()},
      {std::string(300, 'b'), 1, Md5_Encode(std::string(255, 'b'))},
  };
  for (const auto& c : cases) {
    ZEVUVLogon logon = Configured();
    // Each case makes a new request to the capturing endpoint, so the last captured body belongs
    // to this case.
    ASSERT_EQ(logon.Logon("u", c.password, c.type), 2);
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(g_captured.Last(), parsed));
    EXPECT_EQ(parsed["password"].asString(), c.sent) << "type " << c.type << " length " << c.password.size();
  }
}

TEST_F(LogonTest, RepliesThatAreNotAPlainSuccess) {
  struct Case {
    const char* name;
    // A status of 0 keeps the normal HTTP status and replaces only the reply body.
    int status;
    std::string body;
    long result;
    std::string error;  // exact, or the prefix when it ends in '*'
  } cases[] = {
      {"refusal with message", 0, "{\"code\":2,\"message\":\"密码已过期\"}", 1, "密码已过期"},
      {"refusal without message", 0, "{\"code\":9}", 1, "验证服务器拒绝登录，未说明原因（code=9）"},
      {"no code at all", 0, "{\"userid\":\"x\"}", 1, "验证服务器拒绝登录，未说明原因（code=none）"},
      {"blank message", 0, "{\"code\":4,\"message\":\"  \"}", 1, "验证服务器拒绝登录，未说明原因（code=4）"},
      {"not JSON", 0, "<html>busy</html>", 0, ""},
      {"JSON but not an object", 0, "[0]", 0, ""},
      {"server error", 500, "", 0, "验证API返回失败。"},
  };
  for (const auto& c : cases) {
    Fault f;
    f.status = c.status;
    f.body = c.body;
    services_->SetFault(kLogonPath, f);
    ZEVUVLogon logon = Configured();
    EXPECT_EQ(logon.Logon("analyst01", "verdan", 1), c.result) << c.name;
    EXPECT_EQ(logon.GetError(), c.error) << c.name;
    EXPECT_EQ(logon.GetUserID(), "") << c.name;
    // Cleared each pass so the next case starts from the fault-free service.
    services_->ClearFaults();
  }
}

TEST_F(LogonTest, MinimalSuccessAndEmptyGroup) {
  Fault f;
  // The reply has a success code, an empty group and nothing else.
  f.body = "{\"code\":0,\"group\":\"\"}";
  services_->SetFault(kLogonPath, f);
  // A stale session is set first to show that the logon overwrites it even though the reply has
  // none.
  g_ORBEnvirormentVariables.AddVariables("@@Session", "stale");
  ZEVUVLogon logon = Configured();
  ASSERT_EQ(logon.Logon("analyst01", "verdan", 1), 2);
  // No session in the reply: published as empty. An empty group keeps the
  // previous one, which is still written.
  EXPECT_TRUE(g_ORBEnvirormentVariables.HasVariable("@@Session"));
  EXPECT_EQ(Env("@@Session"), "");
  EXPECT_EQ(logon.GetGroup(), "default");
  EXPECT_EQ(GetPrivateProfileString("userinfo", "group", "", VerdanConfig()), "default");
  // With no permissions in the reply the variable is not created at all, rather than published as
  // empty.
  EXPECT_FALSE(g_ORBEnvirormentVariables.HasVariable("@@UserPermission"));
}

TEST_F(LogonTest, NoUrlOrNoServerFails) {
  ZEVUVLogon unconfigured;
  // With no URL, Logon returns 0 without an error text and sends no request, which the empty
  // access log confirms.
  EXPECT_EQ(unconfigured.Logon("analyst01", "verdan", 1), 0);
  EXPECT_EQ(unconfigured.GetError(), "");
  EXPECT_TRUE(services_->AccessLog().empty());

  // A port nothing listens on (the services' own port after they stop is not
  // reusable here, so take a second server and stop it).
  auto gone = Quillon::Testing::NetStartServices();
  ASSERT_TRUE(gone->IsRunning());
  std::string url = gone->BaseUrl() + kLogonPath;
  gone->Stop();
  WritePrivateProfileString("Verdan", "LogonAPIUrl", url, SystemConfig());
  ZEVUVLogon logon = Configured();
  EXPECT_EQ(logon.Logon("analyst01", "verdan", 1), 0);
  // A failed connection gives result 0 with the same failure text as an HTTP 500.
  EXPECT_EQ(logon.GetError(), "验证API返回失败。");
}

TEST_F(LogonTest, CopiesShareTheConnectionAndKeepTheirData) {
  // Heap-allocated so it can be destroyed while the copy is still in use.
  auto* original = new ZEVUVLogon();
  ASSERT_EQ(original->LoadConfig(), 1);
  ASSERT_EQ(original->Logon("analyst01", "verdan", 1), 2);
  ZEVUVLogon copy(*original);
  EXPECT_EQ(copy.GetUserID(), "U10001");
  EXPECT_EQ(copy.GetGroup(), "research");
  EXPECT_EQ(copy.GetPermission().size(), 3u);
  EXPECT_EQ(copy.GetUrl(), original->GetUrl());
  delete original;  // the copy still holds the connection

  ZEVUVLogon assigned;
  assigned = copy;
  ZEVUVLogon& same = assigned;
  // Self-assignment through a reference, so the object's data has to survive being assigned onto
  // itself.
  assigned = same;  // assigning an object to itself keeps its data
  EXPECT_EQ(assigned.GetUrl(), services_->BaseUrl() + kLogonPath);
  // A wrong password through the assigned object sets an error that the copy also reports, because
  // the error text is kept with the shared connection.
  EXPECT_EQ(assigned.Logon("analyst01", "wrong", 1), 1);
  // The error text lives with the shared connection.
  EXPECT_EQ(copy.GetError(), "用户名或密码错误");
  // Permissions are only ever appended.
  EXPECT_EQ(assigned.Logon("analyst01", "verdan", 1), 2);
  // The second success appends its three permissions to the three already held, giving 6, while
  // the copy keeps its own list of 3.
  EXPECT_EQ(assigned.GetPermission().size(), 6u);
  EXPECT_EQ(copy.GetPermission().size(), 3u);
}

TEST_F(LogonTest, UpdateFrameMenuRunsForTheLogonGroup) {
  // bUpdateFrameMenu is static and takes its group from this global, not from a logon object.
  __logon_group__ = "trial";
  EXPECT_NE(ZEVUVLogon::bUpdateFrameMenu(), 0);
  EXPECT_EQ(FrameMenu::GetInstance().GetGroup(), "trial");
  bool asked = false;
  // The access log must show a menu request to the sample service, so the update really went over
  // the network.
  for (const auto& r : services_->AccessLog()) asked = asked || r.path == "/sx-api/API/sxGetMenu";
  EXPECT_TRUE(asked);
}

}  // namespace
