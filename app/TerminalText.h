// Text from the services on its way to a terminal or a spreadsheet.
#pragma once

#include <string>

#include "host/TerminalText.h"

namespace verdan_app {

// Server text on its way to the terminal (host/TerminalText.h).
using Quillon::Text::ForTerminal;
using Quillon::Text::ForTerminalLines;

// Terminal columns of a text: ASCII takes one, the other characters (Chinese) two,
// the sort arrows "↓" "↑" one.
size_t DisplayWidth(const std::string& s);

// A CSV field: a text that a spreadsheet would take for a formula (it starts with
// = + - @, a tab or a carriage return, and is not a number) gets a leading "'";
// fields with separators, quotes or line breaks are quoted.
std::string CsvField(const std::string& text);

}  // namespace verdan_app
