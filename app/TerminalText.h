// Text from the services on its way to a terminal or a spreadsheet.
#pragma once

#include <string>

namespace verdan_app {

// Without control characters (C0, DEL, C1 and the Unicode direction overrides): a
// name or value sent by a server cannot move the cursor, clear the screen or
// reorder what the user reads. Line breaks and tabs become a space.
std::string ForTerminal(const std::string& text);

// A CSV field: a text that a spreadsheet would take for a formula (it starts with
// = + - @, a tab or a carriage return, and is not a number) gets a leading "'";
// fields with separators, quotes or line breaks are quoted.
std::string CsvField(const std::string& text);

}  // namespace verdan_app
