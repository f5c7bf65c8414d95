// Pieces shared by the report and plan commands: the logon of the command's user,
// indicator columns looked up in a market's catalogue, "--param GUID:NAME=VALUE"
// values and the parameter dialog for values still missing.
#pragma once

#include <string>
#include <vector>

#include "app/Commands.h"
#include "report/ReportIndexData.h"

namespace verdan_app {

// "a, b,,c" -> {"a", "b", "c"}.
std::vector<std::string> SplitList(const std::string& s);

// Logs the user on against the session's API base (the frame menu's API base is
// set to it first). `command` prefixes the messages on stderr.
bool LogOnCommandUser(const char* command, const Options& opt, const HostSession& session);

// Each guid as a column made from its catalogue node: name, guid, value and return
// type, every parameter but "scode". Returns 0, or the exit status after a message.
int LookUpColumns(const char* command, const std::string& market, const std::vector<std::string>& guids,
                  const std::string& apiBase, std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& out);

// Applies "GUID:NAME=VALUE" values to the columns of that guid. Returns 0 or 2.
int ApplyParams(const char* command, const std::vector<std::string>& params,
                const std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& columns);

// Asks the values still empty through the parameter dialog. Returns 0, or the exit
// status after a message.
int AskMissingParams(const char* command,
                     const std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& columns);

}  // namespace verdan_app
