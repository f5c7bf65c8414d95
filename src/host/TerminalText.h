// Text from the services on its way to a terminal: the program's output, its
// messages and the dialogs it asks on the terminal.
#pragma once

#include <string>

namespace Quillon {
namespace Text {

// Without control characters (C0, DEL, C1 and the Unicode direction overrides): a
// name or value sent by a server cannot move the cursor, clear the screen or
// reorder what the user reads. Line breaks and tabs become a space.
std::string ForTerminal(const std::string& text);
// The same for a text of several lines of its own: each line is cleaned and the
// line breaks are kept.
std::string ForTerminalLines(const std::string& text);

}  // namespace Text
}  // namespace Quillon
