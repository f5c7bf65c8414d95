/*
 * Helpers over the frame menu's workspace names. One drops a leading parenthesised prefix from a
 * name, and the other maps a name to its menu entry's type.
 */
#include "quotes/WorkspaceLookup.h"

#include "frame/FrameMenu.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

utility::string_t StripMenuNumberPrefix(const utility::string_t& name) {
  if (name.empty() || name[0] != '(') return name;
  size_t close = name.find(')');
  if (close == utility::string_t::npos || close < 1) return name;
  return name.substr(close + 1);
}

int LookUpWorkspaceKind(const utility::string_t& name) {
  auto item = FrameMenu::GetInstance().FindItemByName(name);
  return item ? (int)item->GetType() : -1;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
