/*
 * Turns command-line indicator texts into report columns and fills in their parameters.
 * LogOnCommandUser logs the user on. LookUpColumns resolves each text through the market's
 * catalogue into a column and records aliases. ApplyParams uses those aliases to set the --param
 * values, so it must run after LookUpColumns. AskMissingParams then opens each indicator's dialog
 * for whatever is still empty. The int results are 0 on success, 2 when the user's input is wrong
 * and 1 when the catalogue or a dialog did not deliver.
 */
#include "app/ReportColumns.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/IndicatorCatalogue.h"
#include "app/LogonMessage.h"
#include "app/TerminalText.h"
#include "dialog/DialogDrivers.h"
#include "frame/FrameMenu.h"
#include "host/LocalAddresses.h"
#include "host/SysKit.h"
#include "report/ParamDialogs.h"
#include "report/ReportParamKind.h"
#include "report/TreeIndexDataLookup.h"
#include "session/Logon.h"

// Resolved only when the module exports them; checked before use.
namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
int GetParamDialogKind(const ReportIndexData& index) __attribute__((weak));
Quillon::Host::DialogResult ShowParamDialog(const ReportIndexDataPtr& index) __attribute__((weak));
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;
namespace RV = Quillon::ORB::VERDAN::ReportView;

namespace {

// "GUID:NAME=VALUE" -> guid, name, value.
bool SplitParam(const std::string& p, std::string& guid, std::string& name, std::string& value) {
  // '=' is searched from the colon on: "G:N=a=b" gives value "a=b", and a '=' before the colon
  // stays in the guid. An empty guid or name is rejected, while "G:N=" sets an empty value.
  size_t colon = p.find(':');
  size_t eq = p.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || eq == std::string::npos || colon == 0 || eq == colon + 1) return false;
  guid = p.substr(0, colon);
  name = p.substr(colon + 1, eq - colon - 1);
  value = p.substr(eq + 1);
  return true;
}

}  // namespace

// Pieces pass through Trim and are dropped when that leaves them empty, so "a,,b," gives "a" and
// "b".
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string part =
        Quillon::Text::Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

bool LogOnCommandUser(const char* command, const Options& opt, const HostSession& session) {
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  V::ZEVUVLogon logon;
  // Only a config without a usable address stops here with a single line; other failures go
  // through LogonFailureMessage.
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan %s: no usable logon address in %sconfig/System.config\n", command,
            ForTerminal(session.home).c_str());
    return false;
  }
  const long result = logon.Logon(opt.user, opt.password, 1);
  if (result != V::ZEVUVLogon::kLogonSucceeded) {
    fputs(ForTerminalLines(LogonFailureMessage(command, logon, result, opt.user, session.home)).c_str(), stderr);
    return false;
  }
  return true;
}

int LookUpColumns(const char* command, const std::string& market, const std::vector<std::string>& indexes,
                  const std::string& apiBase, std::vector<RV::ReportIndexDataPtr>& out,
                  std::map<std::string, std::string>* aliases) {
  IndicatorCatalogue catalogue(market, apiBase);
  for (const auto& text : indexes) {
    // Stops at the first text that does not name exactly one indicator. A catalogue failure
    // returns 1; a miss, a folder or a shared name returns 2. Columns already pushed stay in
    // `out`.
    IndexChoice choice = catalogue.Resolve(text);
    std::string problem = ChoiceProblem(choice, text, market);
    if (!problem.empty()) {
      fprintf(stderr, "verdan %s: %s", command, ForTerminalLines(problem).c_str());
      return choice.kind == IndexChoice::kFailed ? 1 : 2;
    }
    const TI::ReportNodeData& node = *choice.matches[0].node;
    // A name or path is echoed with the path and GUID it resolved to, so the user can see which
    // indicator was taken.
    if (!LooksLikeGuid(text))
      fprintf(stderr, "indicator %s: %s\n", ForTerminal(choice.matches[0].Path()).c_str(),
              ForTerminal(node.key).c_str());
    // The alias lets --param repeat the name or path the user gave; a text that already equals the
    // GUID needs none.
    if (aliases && text != node.key) (*aliases)[text] = node.key;
    // The column as the workspace makes it from a node: every parameter but "scode".
    auto column = std::make_shared<RV::ReportIndexData>(node.name, node.key, node.valuetype, node.returntype);
    for (const auto& p : node.parameters)
      if (!Quillon::Text::EqualsNoCase(p.paramname, "scode")) column->AddParameter(p.paramname, p.displayname, p.type);
    out.push_back(column);
  }
  return 0;
}

int ApplyParams(const char* command, const std::vector<std::string>& params,
                const std::map<std::string, std::string>& aliases, const std::vector<RV::ReportIndexDataPtr>& columns) {
  for (const auto& p : params) {
    std::string guid, name, value;
    if (!SplitParam(p, guid, name, value)) {
      fprintf(stderr, "verdan %s: --param %s is not INDEX:NAME=VALUE\n", command, ForTerminal(p).c_str());
      return 2;
    }
    // An index found among the aliases is replaced by its GUID; any other index is taken as a GUID
    // as it stands.
    auto alias = aliases.find(guid);
    if (alias != aliases.end()) guid = alias->second;
    bool applied = false;
    // Every column with that GUID gets the value, so an indicator listed twice has both columns
    // set.
    for (auto& c : columns) {
      if (c->guid != guid) continue;
      if (!c->HasParameter(name)) {
        fprintf(stderr, "verdan %s: indicator %s has no parameter %s\n", command, ForTerminal(guid).c_str(),
                ForTerminal(name).c_str());
        return 2;
      }
      c->SetParameter(name, value);
      applied = true;
    }
    if (!applied) {
      fprintf(stderr, "verdan %s: --param names %s, which is not among the indicators\n", command,
              ForTerminal(guid).c_str());
      return 2;
    }
  }
  return 0;
}

int AskMissingParams(const char* command, const std::vector<RV::ReportIndexDataPtr>& columns) {
  // Where standard input is not a terminal, a dialog that finds no answer there
  // takes its defaults and says which.
  std::shared_ptr<Quillon::Host::DialogDriver> previous;
  // Only without a terminal on stdin is the driver swapped for one that takes defaults at end of
  // input. Every return goes through `done`, which puts the earlier driver back when there was
  // one.
  if (!isatty(STDIN_FILENO)) {
    previous = Quillon::Host::GetDialogDriver();
    Quillon::Host::SetDialogDriver(std::make_shared<Quillon::Host::TerminalDialogDriver>(
        stdin, stderr, Quillon::Host::TerminalDialogDriver::AtEndOfInput::TakeDefaults));
  }
  auto done = [&previous](int status) {
    if (previous) Quillon::Host::SetDialogDriver(previous);
    return status;
  };
  for (auto& c : columns) {
    std::string missing;
    // A parameter counts as missing when its value is empty; the lines built here are the --param
    // options that would supply it.
    for (const auto& p : c->parameters)
      if (p.value.empty()) missing += "  --param " + c->guid + ":" + p.paramname + "=VALUE   (" + p.displayname + ")\n";
    if (missing.empty()) continue;
    // Checked only once a column lacks values, so a complete set of --param options passes under
    // --no-input.
    if (NoInput()) {
      fprintf(stderr, "verdan %s: %s needs its parameters and --no-input forbids the dialog; give them with\n%s",
              command, ForTerminal(c->name).c_str(), ForTerminalLines(missing).c_str());
      return done(2);
    }
    // With a dialog kind of 0 no dialog is shown and the column is left as it is; any answer other
    // than IDOK stops with 1.
    if (RV::GetParamDialogKind(*c) != 0 && RV::ShowParamDialog(c) != IDOK) {
      fprintf(stderr,
              "verdan %s: the parameter dialog of %s was cancelled; nothing was downloaded. Answer it, or give the "
              "parameters with\n%s",
              command, ForTerminal(c->name).c_str(), ForTerminalLines(missing).c_str());
      return done(1);
    }
  }
  return done(0);
}

}  // namespace verdan_app
