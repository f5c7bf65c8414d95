// Workspace names as the frame menu knows them.
#pragma once

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// "(12)行情" → "行情": a name that starts with "(" and has ")" at position 1 or
// later loses everything up to the first ")". Other names are kept.
utility::string_t StripMenuNumberPrefix(const utility::string_t& name);
// Kind of the frame menu entry with that name; -1 when the menu has none.
int LookUpWorkspaceKind(const utility::string_t& name);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
