// Pieces shared by the report and plan commands: the logon of the command's user,
// indicator columns looked up in a market's catalogue, "--param GUID:NAME=VALUE"
// values and the parameter dialog for values still missing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "report/ReportIndexData.h"

namespace verdan_app {

// "a, b,,c" -> {"a", "b", "c"}.
std::vector<std::string> SplitList(const std::string& s);

// Logs the user on against the session's API base (the frame menu's API base is
// set to it first). `command` prefixes the messages on stderr.
[[nodiscard]] bool LogOnCommandUser(const char* command, const Options& opt, const HostSession& session);

// Each indicator, named by its GUID, its name or its folder path ("利润表/常用指标/
// 营业收入"), as a column made from its catalogue node: name, guid, value and
// return type, every parameter but "scode". A name that several indicators share
// fails with them listed. Returns 0, or the exit status after a message. `aliases`,
// when given, receives each text given that is not the GUID itself, with its GUID.
[[nodiscard]] int LookUpColumns(const char* command, const std::string& market, const std::vector<std::string>& indexes,
                                const std::string& apiBase,
                                std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& out,
                                std::map<std::string, std::string>* aliases = nullptr);

// Applies "INDEX:NAME=VALUE" values to the columns of that indicator (INDEX: the
// GUID, or the text --index named it by, through `aliases`). Returns 0 or 2.
[[nodiscard]] int ApplyParams(const char* command, const std::vector<std::string>& params,
                              const std::map<std::string, std::string>& aliases,
                              const std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& columns);

// Asks the values still empty through the parameter dialog. Returns 0, or the exit
// status after a message.
[[nodiscard]] int AskMissingParams(const char* command,
                                   const std::vector<Quillon::ORB::VERDAN::ReportView::ReportIndexDataPtr>& columns);

}  // namespace verdan_app
