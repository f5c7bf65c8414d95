// verdan keys TEXT: the rows the keyboard wizard lists for a typed text (the
// edition's indicator shortcuts, then the securities whose code begins with it).
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/TerminalText.h"
#include "host/KeyboardWizard.h"
#include "module/Exports.h"

namespace verdan_app {
namespace {

namespace Base = Quillon::ORB::Base;

int RunKeys(const Options& opt) {
  std::string text;
  auto app = CommandParser("keys");
  app->add_option("text", text, "the typed text")->required()->type_name("TEXT");
  if (int status = ParseCommand(*app, "keys", opt.args); status != kRunCommand) return status;
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  Quillon::ORB::VERDAN::Initialize();  // loads the keyboard files and installs the provider
  Base::KeyboardWizard& wizard = Base::KeyboardWizard::Instance();
  int rows = wizard.Type(text);
  const Base::KeyboardWizardGrid& grid = wizard.GetGrid();
  for (int r = 0; r < grid.GetRowCount(); ++r) {
    const Base::KeyboardWizardRow* row = grid.GetRow(r);
    std::string line;
    for (const auto& t : row->texts) line += (line.empty() ? "" : "\t") + t;
    printf("%s\t[%s]\n", ForTerminal(line).c_str(),
           Base::WizardItemKind(row->itemData) == Base::kWizardSecurityRow ? "security" : "shortcut");
  }
  fprintf(stderr, "%d rows for \"%s\"\n", rows, ForTerminal(text).c_str());
  return rows > 0 ? 0 : 1;
}

CommandRegistrar g_keys({"keys", "the keyboard wizard's rows for a typed text: keys TEXT", &RunKeys});

}  // namespace
}  // namespace verdan_app
