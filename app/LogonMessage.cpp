/*
 * Builds the one or two lines a command prints when a logon fails: what went wrong at which URL,
 * then what to try, each line prefixed "verdan COMMAND: ". The cases are tried in a fixed order:
 * the service's refusal, then an HTTP status other than 0 or 200, then a transport error, then a
 * 200 that was no logon reply, then no URL, and last the logon's own error text.
 */
#include "app/LogonMessage.h"

#include "host/SysKit.h"
#include "session/Logon.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

std::string LogonFailureMessage(const std::string& command, const V::ZEVUVLogon& logon, long result,
                                const std::string& user, const std::string& home) {
  const std::string head = "verdan " + command + ": ";
  const std::string url = logon.GetUrl();
  const std::string where = "--api URL, or LogonAPIUrl in " + home + "config/System.config";
  if (result == V::ZEVUVLogon::kLogonRefused)
    return head + "the logon service at " + url + " refused " + user + ": " + logon.GetError() + "\n" + head +
           "check the user (--user) and the password (--password, or VERDAN_PASSWORD)\n";
  const int status = logon.GetHttpStatus();
  const std::string transport = logon.GetTransportError();
  // 404 or 405 points at the address, 500 and above at the service, and any other status (say 403)
  // at the address and proxies.
  if (status != 0 && status != 200) {
    const std::string next = status == 404 || status == 405 ? "no logon service at that address: check " + where
                             : status >= 500 ? "the logon service failed: try again later, or ask its administrator"
                                             : "check the address (" + where + ") and any proxy in between";
    return head + "logon failed: " + url + " answered HTTP status " + std::to_string(status) + "\n" + head + next +
           "\n";
  }
  // Status is 0 or 200 from here on, so a transport error with 200 means the reply started and
  // broke off, and with 0 that the service was not reached.
  if (!transport.empty() && status == 200)
    return head + "logon failed: the reply from " + url + " broke off: " + transport + "\n" + head +
           "try again; if it keeps failing, check the network and any proxy in between\n";
  if (!transport.empty())
    return head + "logon failed: cannot reach " + url + ": " + transport + "\n" + head +
           "is the service running and the address right? check " + where + "\n";
  if (status == 200)
    return head + "logon failed: " + url + " answered with something that is not a logon reply\n" + head +
           "check that " + where + " names the edition's services\n";
  // Only this case gives a single line.
  if (url.empty()) return head + "logon failed: no logon address; set " + where + "\n";
  return head + "logon failed at " + url + ": " + logon.GetError() + "\n" + head + "check " + where + " (the log " +
         home + "log/verdan.log has the details)\n";
}

}  // namespace verdan_app
