// POST /sx-api/API/sxLogon {"logontype", "user", "password", "os", "identifiy", "ip"}
// Logon type 1 carries the MD5 digest of the password (hexadecimal, either case);
// types 0 and 2 carry the password itself. Success: {"code":0, "userid", "group",
// "permission", "session"[, "northsea"]}; refusals: {"code":n, "message"}.
#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleData.h"
#include "services/endpoints/LogonUsers.h"

VERDAN_SERVICE_ENDPOINT(LogonEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/sxLogon";
  e.methods = {"POST"};
  e.requiredFields = {"logontype", "user", "password"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    auto refuse = [&reply](int code, const char* message) {
      reply.json["code"] = code;
      reply.json["message"] = message;
    };
    const Json::Value& body = rq.json;
    // Wrongly typed fields are an HTTP 400 error, while every later refusal is a normal reply with
    // a code and a message.
    if (!body["logontype"].isInt() || !body["user"].isString() || !body["password"].isString())
      return reply.Error(400, "bad_field", "logontype must be an integer, user and password texts");
    int type = body["logontype"].asInt();
    // The checks run in this order, so a disabled user with a wrong password gets code 2, and an
    // unknown user gets code 1 whatever the password.
    if (type < 0 || type > 2) return refuse(5, "不支持的登录方式");
    const Quillon::Services::SampleUser* user = Quillon::Services::FindSampleUser(body["user"].asString());
    if (!user) return refuse(1, "用户不存在");
    std::string sent = body["password"].asString();
    // Type 1 compares case-insensitively against the MD5 hex digest of the stored password; types
    // 0 and 2 need the exact text.
    bool match = type == 1 ? Quillon::Text::EqualsNoCase(sent, Md5_Encode(user->password)) : sent == user->password;
    if (!match) return refuse(2, "用户名或密码错误");
    if (user->disabled) return refuse(3, "账号已停用，请联系管理员");

    reply.json["code"] = 0;
    reply.json["userid"] = user->userid;
    reply.json["group"] = user->group;
    Json::Value permissions(Json::arrayValue);
    for (const auto& p : user->permissions) permissions.append(p);
    reply.json["permission"] = permissions;
    // The session is the hash of "session/<user>" printed as at least 16 zero-padded hex digits,
    // so it depends only on the user name and the sample data, not on the request.
    reply.json["session"] =
        Quillon::Text::Format("%016llx", (unsigned long long)ctx.data.Hash("session/" + user->user));
    // The northsea block is sent only for users with remembered credentials.
    if (!user->northseaUser.empty()) {
      reply.json["northsea"]["user"] = user->northseaUser;
      reply.json["northsea"]["password"] = user->northseaPassword;
    }
  };
  return e;
}
