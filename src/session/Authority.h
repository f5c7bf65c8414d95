// Rights downloads the host calls after the logon. Both block until the request
// and the parsing have finished.
#pragma once

#include <functional>

#include "host/Types.h"
#include "session/MenuAuthority.h"
#include "session/UserAuthority.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Rights per menu entry for the user, with the logon's "@@Session" token.
VERDAN_API int DownloadUserAuthority(const utility::string_t& user, const utility::string_t& session);
// Rights per page group and page for the user id.
VERDAN_API int DownloadMenuAuthority(const utility::string_t& userId);

// Runs a rights download; an exception is logged as "<tag> exception:<text>." or
// "<tag> exception" and gives 0.
int RunAuthorityDownload(const char* tag, const std::function<int()>& download);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
