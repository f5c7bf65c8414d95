/*
 * Session carries out the text commands of a run on the frame's active document. Execute passes a
 * command word to one method. That method finds its target by walking the active document's
 * container modules with dynamic_cast: a report, an analysis workspace, a plan navigator or
 * editor, or the client's bottom strip. It then drives the target the way the user would, by
 * posting or sending the same messages a click sends, clicking tree items, or answering dialogs
 * through a scripted driver, and runs the host message loop until it is idle or a condition holds.
 * Long work such as downloads and exports is followed through the chart's splash title, which is
 * drawn as a bar on stderr under a five-minute limit. Results go to stdout. The session keeps two
 * pieces of state: the code-to-name table, loaded lazily, and the last posted block, kept alive
 * for its message.
 */
#include "app/Session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <unistd.h>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "app/IndicatorCatalogue.h"
#include "app/NaviBlock.h"
#include "app/SessionInput.h"
#include "app/TerminalText.h"
#include "dialog/DialogDrivers.h"
#include "frame/MyMessageBox.h"
#include "frame/ORBFrameBottom.h"
#include "frame/SubMDIClient.h"
#include "host/Securities.h"
#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "navigation/ORBNaviTree.h"
#include "report/ORBReportData.h"
#include "report/ORBVerdanRptNavigate.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/ReportExport.h"
#include "report/ReportFilter.h"
#include "report/ReportToolbar.h"
#include "report/TreeIndexData.h"
#include "report/TreeIndexDataLookup.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;
namespace RV = Quillon::ORB::VERDAN::ReportView;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
namespace Text = Quillon::Text;
using Loop = Quillon::Host::MessageLoop;

namespace {

// PostBlock posts this message to a report or analysis window. Because wParam carries a raw
// pointer, the list must outlive the message; posted_ holds it for that reason.
constexpr UINT kMsgBlock = 26097;  // a block from the navigation side: wParam HQ::StockList*, lParam mode
// Names passed to GetExtend: the page menu list that Page clicks and the indicator label list that
// Label clicks.
constexpr const char* kMenuList = "MENU_LIST";
constexpr const char* kIndexLabelList = "INDEX_LABEL_LIST";

// Splits on the separator, trims each part and drops the empty ones. For example, " a| |b " split
// on '|' gives {"a", "b"}.
std::vector<std::string> SplitOn(const std::string& s, char separator) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string part;
  while (std::getline(in, part, separator))
    if (!(part = Text::Trim(part)).empty()) out.push_back(part);
  return out;
}

std::vector<std::string> SplitComma(const std::string& s) { return SplitOn(s, ','); }

// Trims, then removes one pair of surrounding double quotes, keeping the spaces inside them: "\"X
// Y\"" becomes "X Y". A lone quote character is too short to be stripped and stays.
std::string Unquote(std::string s) {
  s = Text::Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// A list caption as the user reads it: first line, without the sort arrow.
std::string PlainCaption(std::string caption) {
  // When there is no line break, find_first_of gives npos and substr keeps the whole caption.
  caption = caption.substr(0, caption.find_first_of("\r\n"));
  return Text::ReplaceAll(Text::ReplaceAll(caption, "↓", ""), "↑", "");
}

// Terminal columns of a text: characters outside ASCII take two, arrows one.
size_t Columns(const std::string& s) {
  // Width rule: ASCII counts as one, each other character as two, and each arrow is then taken
  // back to one. For "A↓中" with 3 characters: ascii 1, plus 2*(3-1) = 4, minus 1 arrow, gives 4.
  size_t ascii = (size_t)std::count_if(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
  size_t arrows = 0;
  for (const char* a : {"↓", "↑"})
    for (size_t p = s.find(a); p != std::string::npos; p = s.find(a, p + 1)) ++arrows;
  return ascii + 2 * (Text::CharCount(s) - ascii) - arrows;
}

// The progress bar of a splash title such as "下载数据 (40%)".
void DrawBar(const std::string& title, int percent) {
  const int width = 30;
  // The percentage is clamped to 0..100 before scaling. For 40: 40*30/100 = 12 '#' and 18 spaces.
  // The printed number is the unclamped value, and the leading \r makes each bar overwrite the
  // previous one.
  int filled = std::max(0, std::min(percent, 100)) * width / 100;
  fprintf(stderr, "\r[%s%s] %3d%% %s", std::string((size_t)filled, '#').c_str(),
          std::string((size_t)(width - filled), ' ').c_str(), percent, ForTerminal(title).c_str());
  fflush(stderr);
}

// Reads the number after the last '('. atoi stops at the first non-digit, so "下载数据 (40%)" gives
// 40. A title without '(' gives 0.
int PercentOf(const std::string& title) {
  size_t open = title.rfind('(');
  return open == std::string::npos ? 0 : atoi(title.c_str() + open + 1);
}

// Runs the loop until `busy` clears, drawing the bar whenever the chart's splash
// title changes. False when the work did not end within the limit.
bool WatchSplash(Quillon::UI::ChartContainer& chart, const std::function<bool()>& busy, const char* doneText) {
  // The shown text starts empty, so the first non-empty splash title always counts as a change.
  auto& loop = Loop::Instance();
  std::string shown;
  bool drawn = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (busy()) {
    // Each round wakes when the work ends or the title changes, with a 200 ms limit, so the
    // deadline and the interrupt are checked between rounds.
    loop.RunUntil([&] { return !busy() || chart.GetSplashTitle() != shown; }, std::chrono::milliseconds(200));
    std::string title = chart.GetSplashTitle();
    // Empty titles are skipped, so a cleared splash does not redraw the bar.
    if (title != shown && !title.empty()) {
      shown = title;
      // Off a terminal only the final bar is written.
      if (isatty(2)) DrawBar(title, PercentOf(title));
      drawn = true;
    }
    // Gives up after five minutes or on an interrupt. The newline ends a partly drawn bar, so
    // later output starts on a fresh line.
    if (std::chrono::steady_clock::now() > deadline || SessionInterrupted()) {
      if (drawn) fprintf(stderr, "\n");
      return false;
    }
  }
  // Lets messages queued as the work ended be handled before the caller reads the results.
  loop.RunUntilIdle();
  // The closing bar at 100% is written even off a terminal, but only when some title was seen
  // during the wait.
  if (drawn) {
    DrawBar(doneText, 100);
    fprintf(stderr, "\n");
  }
  return true;
}

// Installs a dialog driver for one scope and puts the previous driver back when destroyed, even on
// an early return. Filter uses it so only the dialogs of one toolbar press get the scripted
// answers.
struct DriverSwap {
  explicit DriverSwap(std::shared_ptr<Quillon::Host::DialogDriver> d) : saved(Quillon::Host::GetDialogDriver()) {
    Quillon::Host::SetDialogDriver(std::move(d));
  }
  ~DriverSwap() { Quillon::Host::SetDialogDriver(saved); }
  std::shared_ptr<Quillon::Host::DialogDriver> saved;
};

}  // namespace

// home is where NameOf finds the securities file.
Session::Session(TavMDIFrameWnd& frame, V::SubMDIClient& client, const std::string& home)
    : frame_(frame), client_(client), home_(home) {}

// Built once on first call. Every word in it has a branch in Execute.
const std::vector<std::string>& Session::CommandNames() {
  static const std::vector<std::string> names = {
      "block",   "securities", "index", "download", "sort", "filter", "export", "table", "page",     "label",
      "picture", "snapshot",   "tab",   "close",    "find", "pick",   "quotes", "chart", "selfstock"};
  return names;
}

void Session::Help() {
  printf(
      "in the active document:\n"
      "  block NAME NODE        securities of a navigation node (NAME: classification names)\n"
      "  securities C,C         securities by code\n"
      "  index GUID             report: add an indicator from the catalogue (asks its parameters)\n"
      "  find TEXT              report, plans: type TEXT in the indicator search box, list what it finds\n"
      "  pick N                 report, plans: choose result N of the search box, add its indicator\n"
      "  download               report: download; analysis: wait for the running download\n"
      "  sort COLUMN            report: click a column header (caption, guid or number)\n"
      "  filter \"COLUMN OP V\"   report: keep the rows that pass (OP: = != < <= > >= between like ...)\n"
      "  export FILE.xlsx       report: export the list to a workbook\n"
      "  table                  report: the list as displayed\n"
      "  page [LABEL]           analysis: list the pages or open one\n"
      "  label [N]              analysis: list the indicator labels or click label N\n"
      "  picture FILE.png       analysis: save the page's picture\n"
      "  snapshot FILE.png      the whole frame as a picture\n"
      "  quotes                 the bottom strip's index quotes (pushed by the host's quote feed)\n"
      "  tab [N]                list the documents or make document N active\n"
      "  close [N]              close document N (default: the active one)\n");
}

// The first module of the active document's container that is a report. Null when there is no
// active document or it has no container.
RV::ORBReportData* Session::ActiveReport() const {
  TavMDIChildWnd* doc = frame_.GetActiveDocument();
  if (!doc || !doc->m_pContainer) return nullptr;
  for (TavModule9* m : doc->m_pContainer->Modules())
    if (auto* r = dynamic_cast<RV::ORBReportData*>(m)) return r;
  return nullptr;
}

// Unlike ActiveReport, this requires the container itself to be the analysis panel, and takes the
// panel's analysis module.
DA::ORBDataAnalysis* Session::ActiveAnalysis() const {
  TavMDIChildWnd* doc = frame_.GetActiveDocument();
  auto* panel = doc ? dynamic_cast<V::ORBDataAnalysisPanel*>(doc->m_pContainer) : nullptr;
  return panel ? dynamic_cast<DA::ORBDataAnalysis*>(panel->GetAnalysisModule()) : nullptr;
}

// Each '|'-separated name must match a whole classification name of the pane. For a pane showing
// "行业|地区", the test string is "|行业|地区|": "地区" matches and "地" does not. Names with no parts match
// the first navigation pane.
V::ORBNaviTree* Session::WorkspaceNavigation(const std::string& names) const {
  TavMDIChildWnd* doc = frame_.GetActiveDocument();
  if (!doc || !doc->m_pContainer) return nullptr;
  for (TavModule9* m : doc->m_pContainer->Modules()) {
    auto* pane = dynamic_cast<V::ORBNaviTree*>(m);
    if (!pane) continue;
    const std::string shown = "|" + pane->GetClassificationName() + "|";
    bool all = true;
    for (const std::string& name : SplitOn(names, '|')) all = all && shown.find("|" + name + "|") != std::string::npos;
    if (all) return pane;
  }
  return nullptr;
}

// The securities file is read on the first call. An unknown code gets a reference to a static
// empty string. If the file yields no records, names_ stays empty and the file is read again on
// the next call.
const std::string& Session::NameOf(const std::string& code) {
  if (names_.empty()) {
    std::vector<Quillon::Host::SecurityRecord> universe;
    Quillon::Host::LoadSecuritiesFile(Quillon::Host::SecuritiesFilePath(home_), universe);
    for (const auto& r : universe) names_[r.code] = r.name;
  }
  static const std::string none;
  auto it = names_.find(code);
  return it == names_.end() ? none : it->second;
}

// Returns false only for a word it does not know, leaving status untouched. A known command that
// fails sets status to 1. Success never clears status, so an earlier failure in a run stays.
bool Session::Execute(const std::string& cmd, const std::string& arg, int& status) {
  bool ok = true;
  if (cmd == "block")
    ok = Block(arg);
  else if (cmd == "securities")
    ok = Securities(arg);
  else if (cmd == "index")
    ok = Index(arg);
  else if (cmd == "download")
    ok = Download();
  else if (cmd == "sort")
    ok = Sort(arg);
  else if (cmd == "filter")
    ok = Filter(arg);
  else if (cmd == "export")
    ok = Export(arg);
  else if (cmd == "table")
    ok = Table();
  else if (cmd == "page")
    ok = Page(arg);
  else if (cmd == "label")
    ok = Label(arg);
  else if (cmd == "picture")
    ok = Picture(arg);
  else if (cmd == "snapshot")
    ok = Snapshot(arg);
  else if (cmd == "tab")
    ok = Tab(arg);
  else if (cmd == "close")
    ok = Close(arg);
  else if (cmd == "find")
    ok = Find(arg);
  else if (cmd == "pick")
    ok = Pick(arg);
  else if (cmd == "chart")
    ok = Chart(arg);
  else if (cmd == "selfstock")
    ok = SelfStock(arg);
  else if (cmd == "quotes")
    ok = Quotes();
  else
    return false;
  if (!ok) status = 1;
  return true;
}

// A report is preferred over an analysis workspace. posted_ replaces, and so releases, the
// previously posted block.
bool Session::PostBlock(const std::shared_ptr<HQ::StockList>& block) {
  HWND target = nullptr;
  if (RV::ORBReportData* report = ActiveReport())
    target = report->GetSafeHwnd();
  else if (DA::ORBDataAnalysis* analysis = ActiveAnalysis())
    target = analysis->GetSafeHwnd();
  if (!target) {
    printf("the active document is neither a report nor an analysis workspace\n");
    return false;
  }
  posted_ = block;
  // Posted, not sent, so the block is taken when the loop runs. The RunUntilIdle below makes that
  // happen before ShowBlockTaken reads the counts.
  PostMessage(target, kMsgBlock, reinterpret_cast<WPARAM>(posted_.get()), 0);
  Loop::Instance().RunUntilIdle();
  return ShowBlockTaken();
}

// Reports are counted at once. Analysis workspaces start a download when they take a block, so
// their count is read only after WaitForDownload, whose result is returned.
bool Session::ShowBlockTaken() {
  if (RV::ORBReportData* report = ActiveReport()) {
    printf("report: %d securities\n", report->GetListData()->GetRowCount());
    return true;
  }
  // The analysis page downloads the block's data right away.
  DA::ORBDataAnalysis* analysis = ActiveAnalysis();
  if (!analysis) {
    printf("the active document is neither a report nor an analysis workspace\n");
    return false;
  }
  bool done = WaitForDownload();
  printf("analysis %s: %d companies\n", ForTerminal(analysis->GetCurrentMenu()).c_str(),
         analysis->GetData()->GetRowCount());
  return done;
}

// The first word is the classification names; the rest of the line, unquoted, is the node. So
// `block A "X Y"` gives names "A" and node "X Y".
bool Session::Block(const std::string& arg) {
  std::istringstream in(arg);
  std::string names, node;
  in >> names;
  std::getline(in, node);
  node = Unquote(node);
  if (names.empty() || node.empty()) {
    printf("usage: block NAME NODE\n");
    return false;
  }
  std::shared_ptr<HQ::StockList> block;
  std::string error;
  // The workspace's own navigation pane, as the user clicks it, when it shows the
  // classifications; a navigation tree of its own otherwise.
  if (V::ORBNaviTree* pane = WorkspaceNavigation(names)) {
    // The pane's tree may still be loading, so it is searched only after the navigation data has
    // arrived.
    if (!WaitForNavigationData(error)) {
      printf("block: %s\n", ForTerminalLines(error).c_str());
      return false;
    }
    TavTreeCtrl& tree = pane->GetTreeCtrl();
    HTREEITEM item = FindTreeNode(tree, TVI_ROOT, node);
    if (!item) {
      printf("block: no node \"%s\" in the navigation pane (%s)\n", ForTerminal(node).c_str(),
             ForTerminal(pane->GetClassificationName()).c_str());
      return false;
    }
    tree.ClickItem(item);
    block = pane->GetCurrentBlock();
    if (!block) {
      printf("block: node \"%s\" gave no block\n", ForTerminal(node).c_str());
      return false;
    }
    printf("block %s: %d securities (navigation pane)\n", ForTerminal(node).c_str(), block->GetCount());
    Loop::Instance().RunUntilIdle();
    return ShowBlockTaken();
  }
  // No matching pane: ChooseBlock builds the block itself, and PostBlock then hands it to the
  // document.
  if (!ChooseBlock(names, node, block, error)) {
    printf("block: %s\n", ForTerminalLines(error).c_str());
    return false;
  }
  printf("block %s: %d securities\n", ForTerminal(node).c_str(), block->GetCount());
  return PostBlock(block);
}

bool Session::Securities(const std::string& arg) {
  std::vector<std::string> codes = SplitComma(arg);
  if (codes.empty()) {
    printf("usage: securities CODE,CODE...\n");
    return false;
  }
  // Every code is checked before any is used, so one unknown code leaves the document unchanged.
  for (const auto& code : codes)
    if (NameOf(code).empty()) {
      printf("unknown security %s\n", ForTerminal(code).c_str());
      return false;
    }
  // SendMessage is synchronous, so the c_str pointers to the code and to NameOf's string stay
  // valid while the report handles each message.
  if (RV::ORBReportData* report = ActiveReport()) {
    // One security at a time, as the search bar adds them.
    for (const auto& code : codes)
      SendMessage(report->GetSafeHwnd(), RV::kMsgReportAddSecurity, reinterpret_cast<WPARAM>(code.c_str()),
                  reinterpret_cast<LPARAM>(NameOf(code).c_str()));
    printf("report: %d securities\n", report->GetListData()->GetRowCount());
    return true;
  }
  // Documents other than reports receive the codes as one posted block built on the spot.
  auto block = std::make_shared<HQ::StockList>();
  block->SetCode("securities");
  block->SetName("自选证券");
  for (const auto& code : codes) block->AddStock(code, NameOf(code));
  return PostBlock(block);
}

bool Session::Index(const std::string& arg) {
  RV::ORBReportData* report = ActiveReport();
  if (!report) {
    printf("index: the active document is not a report\n");
    return false;
  }
  std::string text = Unquote(arg);
  if (text.empty()) {
    printf("usage: index GUID | NAME | FOLDER/.../NAME\n");
    return false;
  }
  // The catalogue is looked up for the report's own market. A non-empty problem text, for example
  // a name several indicators share, stops the command before anything is sent.
  IndicatorCatalogue catalogue(report->GetMarket(), std::string());
  IndexChoice choice = catalogue.Resolve(text);
  std::string problem = ChoiceProblem(choice, text, report->GetMarket());
  if (!problem.empty()) {
    printf("index: %s", ForTerminalLines(problem).c_str());
    return false;
  }
  // Once there is no problem, the first match is the indicator used.
  RV::TreeIndexData::ReportNodeDataPtr node = choice.matches[0].node;
  printf("indicator %s (%s)\n", ForTerminal(choice.matches[0].Path()).c_str(), ForTerminal(node->key).c_str());
  // As a double-click in the indicator tree: the panel asks the parameters.
  int before = report->GetListData()->GetColumnCount();
  SendMessage(report->GetSafeHwnd(), RV::kMsgReportAddIndex, 0, reinterpret_cast<LPARAM>(node.get()));
  if (report->GetListData()->GetColumnCount() == before) {
    printf("index: %s not added\n", ForTerminal(node->name).c_str());
    return false;
  }
  // The new column is the last one. Its 0-based index is count - 1, and the printed number is the
  // count itself, its 1-based position. The caption's \r is shown as a space so it fits on one
  // line.
  RV::ReportIndexDataPtr column = report->GetListData()->GetColumn(report->GetListData()->GetColumnCount() - 1);
  printf("column %d: %s\n", report->GetListData()->GetColumnCount(),
         ForTerminal(Text::ReplaceAll(RV::ColumnCaption(*column), "\r", " ")).c_str());
  return true;
}

// The same walk as ActiveReport, for the report's indicator tree. Find and Pick use the tree first
// and fall back to the plan navigator only when there is none.
RV::TreeIndexData::ORBTreeIndexData* Session::ActiveIndexTree() const {
  TavMDIChildWnd* doc = frame_.GetActiveDocument();
  if (!doc || !doc->m_pContainer) return nullptr;
  for (TavModule9* m : doc->m_pContainer->Modules())
    if (auto* tree = dynamic_cast<RV::TreeIndexData::ORBTreeIndexData*>(m)) return tree;
  return nullptr;
}

// Defined in this file, so only code here can instantiate it.
template <typename T>
T* Session::ActiveModule() const {
  TavMDIChildWnd* doc = frame_.GetActiveDocument();
  if (!doc || !doc->m_pContainer) return nullptr;
  for (TavModule9* m : doc->m_pContainer->Modules())
    if (auto* found = dynamic_cast<T*>(m)) return found;
  return nullptr;
}

// Types the text into the plan navigator's search box and waits up to 30 s. It prints the results
// numbered from 1, the numbers `pick` takes.
bool Session::FindInPlans(V::ORBVerdanRptNavigate& nav, const std::string& text) {
  if (text.empty()) {
    printf("usage: find TEXT\n");
    return false;
  }
  nav.OnSearchText(text);
  auto& loop = Loop::Instance();
  // The list is matched to the tree's top folders: the root must be in too.
  if (!loop.RunUntil([&] { return nav.IsSearchSettled() && nav.PendingDownloads() == 0; }, std::chrono::seconds(30))) {
    printf("find: the search did not finish\n");
    return false;
  }
  loop.RunUntilIdle();
  std::vector<V::IndexEditSearchItem> entries = nav.GetSearchEntries();
  printf("find %s: %zu results\n", text.c_str(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) printf("  %zu %s\n", i + 1, entries[i].nodeName.c_str());
  return true;
}

// N must be all digits and within 1..count of the current results, counted from the last `find`.
// "0", "3a" and an empty text are refused. An active plan editor is required too, since it is what
// receives the indicator.
bool Session::PickInPlans(V::ORBVerdanRptNavigate& nav, const std::string& text) {
  V::ORBVerdanRptNormal* editor = ActiveModule<V::ORBVerdanRptNormal>();
  const size_t count = nav.GetSearchEntries().size();
  const int n = atoi(text.c_str());
  if (!editor || text.empty() || text.find_first_not_of("0123456789") != std::string::npos || n < 1 ||
      (size_t)n > count) {
    printf("pick: N is 1 to %zu (find lists them)\n", count);
    return false;
  }
  // The choice in the list: the navigator opens along the result's path ...
  nav.ChooseSearchEntry(n - 1);
  auto& loop = Loop::Instance();
  if (!loop.RunUntil([&] { return !nav.IsOpeningPath() && nav.PendingDownloads() == 0; }, std::chrono::seconds(30))) {
    printf("pick: the indicator's folders did not load\n");
    return false;
  }
  loop.RunUntilIdle();
  // After the path has opened, the selected tree item is the result. It must be an indicator node,
  // not a folder.
  HTREEITEM item = nav.GetTreeCtrl().GetSelectedItem();
  RV::TreeIndexData::ReportNodeDataPtr node = item ? nav.NodeFromItem(item) : nullptr;
  if (!node || !node->isIndex) {
    printf("pick: result %d opened no indicator\n", n);
    return false;
  }
  printf("indicator %s\n", node->name.c_str());
  // ... and a double click on it adds it to the plan editor.
  const size_t before = editor->GetIndexes().size();
  nav.GetTreeCtrl().DoubleClickItem(item);
  loop.RunUntilIdle();
  if (editor->GetIndexes().size() == before) {
    printf("pick: %s not added\n", node->name.c_str());
    return false;
  }
  printf("plan column %zu: %s\n", editor->GetIndexes().size(), editor->GetIndexes().back()->name.c_str());
  return true;
}

bool Session::Find(const std::string& arg) {
  RV::TreeIndexData::ORBTreeIndexData* tree = ActiveIndexTree();
  std::string text = Unquote(arg);
  // The plan navigator is looked up only when the document has no report indicator tree.
  if (auto* nav = tree ? nullptr : ActiveModule<V::ORBVerdanRptNavigate>()) return FindInPlans(*nav, text);
  if (!tree || text.empty()) {
    printf(tree ? "usage: find TEXT\n" : "find: the active document is not a report\n");
    return false;
  }
  tree->OnSearchText(text);
  // The search settles asynchronously. Without a settled search, the entries could be those of an
  // earlier text.
  if (!Loop::Instance().RunUntil([&] { return tree->IsSearchSettled(); }, std::chrono::seconds(30))) {
    printf("find: the search did not finish\n");
    return false;
  }
  Loop::Instance().RunUntilIdle();
  std::vector<RV::TreeIndexData::IndexSearchEntry> entries = tree->GetSearchOperation().GetEntries();
  printf("find %s: %zu results\n", ForTerminal(text).c_str(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) printf("  %zu %s\n", i + 1, ForTerminal(entries[i].nodeName).c_str());
  return true;
}

// Needs both the indicator tree and the report: the tree opens the result and the report receives
// the column. N follows the same rules as PickInPlans.
bool Session::Pick(const std::string& arg) {
  RV::TreeIndexData::ORBTreeIndexData* tree = ActiveIndexTree();
  if (auto* nav = tree ? nullptr : ActiveModule<V::ORBVerdanRptNavigate>()) return PickInPlans(*nav, Text::Trim(arg));
  RV::ORBReportData* report = ActiveReport();
  if (!tree || !report) {
    printf("pick: the active document is not a report\n");
    return false;
  }
  std::string text = Text::Trim(arg);
  size_t count = tree->GetSearchOperation().GetEntries().size();
  int n = atoi(text.c_str());
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || n < 1 || (size_t)n > count) {
    printf("pick: N is 1 to %zu (find lists them)\n", count);
    return false;
  }
  // The choice in the drop-down: the tree opens along the result's path ...
  tree->GetSearchOperation().ChooseEntry(n - 1);
  auto& loop = Loop::Instance();
  // Runs the work queued by the choice before polling the path-opening state.
  loop.RunUntilIdle();
  if (!loop.RunUntil([&] { return !tree->IsOpeningPath() && tree->PendingDownloads() == 0; },
                     std::chrono::seconds(30))) {
    printf("pick: the indicator's folders did not load\n");
    return false;
  }
  loop.RunUntilIdle();
  HTREEITEM item = tree->GetTreeCtrl().GetSelectedItem();
  RV::TreeIndexData::ReportNodeDataPtr node = item ? tree->NodeFromItem(item) : nullptr;
  if (!node || !node->isIndex) {
    printf("pick: result %d opened no indicator\n", n);
    return false;
  }
  printf("indicator %s\n", ForTerminal(node->name).c_str());
  // ... and a double click on it adds it (its parameters asked first).
  int before = report->GetListData()->GetColumnCount();
  tree->GetTreeCtrl().DoubleClickItem(item);
  loop.RunUntilIdle();
  if (report->GetListData()->GetColumnCount() == before) {
    printf("pick: %s not added\n", ForTerminal(node->name).c_str());
    return false;
  }
  RV::ReportIndexDataPtr column = report->GetListData()->GetColumn(report->GetListData()->GetColumnCount() - 1);
  printf("column %d: %s\n", report->GetListData()->GetColumnCount(),
         ForTerminal(Text::ReplaceAll(RV::ColumnCaption(*column), "\r", " ")).c_str());
  return true;
}

// `chart save FILE` writes the chart picture. `chart`, `chart line` and `chart bar` show the
// chart, and `chart off` hides it. The points of a shown chart are then listed.
bool Session::Chart(const std::string& arg) {
  RV::ORBReportData* report = ActiveReport();
  if (!report) {
    printf("chart: the active document is not a report\n");
    return false;
  }
  std::istringstream in(arg);
  std::string word, rest;
  in >> word;
  std::getline(in, rest);
  rest = Unquote(rest);
  if (word == "save") {
    if (rest.empty()) {
      printf("usage: chart save FILE.bmp|FILE.png\n");
      return false;
    }
    if (!report->SaveBitmap(rest)) {
      printf("chart: cannot write %s\n", rest.c_str());
      return false;
    }
    printf("chart picture %s (%dx%d)\n", rest.c_str(), report->GetChart().GetWidth(), report->GetChart().GetHeight());
    return true;
  }
  // The toolbar's 显示图形 shows or hides the chart; the combo chooses lines or bars.
  const bool wantShown = word != "off";
  // The toolbar button toggles, so it is pressed only when the current state differs from the one
  // wanted.
  if (report->IsChartShown() != wantShown) report->OnToolbar(RV::kBtnShowChart, RV::kToolbarEventPress);
  if (word == "line" || word == "bar")
    SendMessage(report->GetSafeHwnd(), RV::kMsgReportChartType, word == "line" ? 0 : 1, 0);
  else if (!word.empty() && word != "off") {
    printf("usage: chart [line|bar|off] | chart save FILE\n");
    return false;
  }
  if (!wantShown) {
    printf("chart hidden\n");
    return true;
  }
  SendMessage(report->GetSafeHwnd(), RV::kMsgReportChartRefresh, 0, 0);
  const auto& points = report->GetChartPoints();
  if (points.GetCount() == 0) {
    printf("chart: nothing to plot (the indicator needs columns taken at report dates, with values)\n");
    return true;
  }
  printf("chart %s of %s (%s), %d points:\n", report->GetChartIndexName().c_str(), report->GetChartCode().c_str(),
         report->GetChartType() == RV::kChartTypeLine ? "lines" : "bars", points.GetCount());
  // const_cast only so the points can be indexed; nothing is written.
  auto& p = const_cast<Quillon::UI::ChartDataArray<RV::tagReportChartPoint>&>(points);
  for (int i = 0; i < p.GetCount(); ++i)
    printf("  %04d-%02d-%02d  %.2f\n", p[i].date / 10000, p[i].date / 100 % 100, p[i].date % 100, p[i].value);
  return true;
}

// `add` and `remove` change the store's list, `reload` tells the terminal through the bottom
// strip, and `use` posts the list to the document. Every word except `use` ends by printing the
// stored list.
bool Session::SelfStock(const std::string& arg) {
  Quillon::Host::SelfStockManager& store = Quillon::Host::SelfStockManager::GetInstance();
  std::istringstream in(arg);
  std::string word, rest;
  in >> word;
  std::getline(in, rest);
  std::vector<std::string> codes = SplitComma(Unquote(rest));
  std::string error;
  if (word == "add" || word == "remove") {
    if (codes.empty()) {
      printf("usage: selfstock %s CODE[,CODE]\n", word.c_str());
      return false;
    }
    std::vector<Quillon::Host::SelfStock> stocks;
    for (const std::string& code : codes) {
      // "600000" or "600000.sh": the quote tables know the security and its name.
      const tagStockIndex* s = HQInterface::GetInstance()->GetStock(code);
      if (!s) {
        printf("selfstock: no security %s\n", code.c_str());
        return false;
      }
      stocks.push_back({s->Symbol(), s->Name()});
    }
    int changed = 0;
    if (word == "add") {
      changed = store.Add(stocks, &error);
    } else {
      std::vector<std::string> symbols;
      for (const auto& s : stocks) symbols.push_back(s.code);
      changed = store.Remove(symbols, &error);
    }
    // A negative count from the store means failure, with the reason in error.
    if (changed < 0) {
      printf("selfstock: %s\n", error.c_str());
      return false;
    }
    printf("selfstock: %d %s\n", changed, word == "add" ? "added" : "removed");
  } else if (word == "reload") {
    // The bottom strip's page tells the terminal that it changed the list.
    V::ORBFrameBottom* bottom = BottomStrip();
    if (!bottom) {
      printf("selfstock: no bottom strip\n");
      return false;
    }
    // Opens this address in the bottom strip's page, then lets the loop handle what that starts.
    bottom->NewWindow("http://local/Fun=cmd_updateselfstock");
    Loop::Instance().RunUntilIdle();
  } else if (word == "use") {
    // `use` returns right after posting, without the listing printed for the other words.
    std::shared_ptr<HQ::StockList> block = store.GetStockList();
    printf("block %s: %d securities\n", block->GetName().c_str(), block->GetCount());
    return PostBlock(block);
  } else if (!word.empty()) {
    printf("usage: selfstock [add|remove CODE[,CODE] | reload | use]\n");
    return false;
  }
  const std::vector<Quillon::Host::SelfStock> list = store.GetStocks();
  printf("%s: %zu securities\n", Quillon::Host::SelfStockManager::kBlockName, list.size());
  for (const auto& s : list) printf("  %s %s\n", s.code.c_str(), s.name.c_str());
  return true;
}

// The bottom panel of the client. With no panel, the loop runs over an empty list and null is
// returned.
V::ORBFrameBottom* Session::BottomStrip() const {
  ORBPanelContainer* c = client_.GetPanel(V::SubMDIClient::kBottom);
  for (TavModule9* m : c ? c->Modules() : std::vector<TavModule9*>())
    if (auto* bottom = dynamic_cast<V::ORBFrameBottom*>(m)) return bottom;
  return nullptr;
}

bool Session::Quotes() {
  V::ORBFrameBottom* bottom = BottomStrip();
  if (!bottom) {
    printf("quotes: no bottom strip\n");
    return false;
  }
  // const_cast only to index the row; nothing is written.
  auto& row = const_cast<Quillon::UI::ChartDataArray<V::tagFrameBottomIndex>&>(bottom->GetIndexRow());
  // The feed's first reply may still be on its way.
  Loop::Instance().RunUntil([&] { return row.GetCount() > 0 && std::string(row[0].price) != "----.--"; },
                            std::chrono::seconds(5));
  for (int i = 0; i < row.GetCount(); ++i)
    printf("  %s %s %s %s\n", ForTerminal(row[i].name).c_str(), ForTerminal(row[i].price).c_str(),
           ForTerminal(row[i].change).c_str(), ForTerminal(row[i].ratio).c_str());
  return true;
}

// Work counts as busy while the list data downloads or the chart's splash is on. With neither a
// report nor an analysis active, there is nothing to wait for and the result is true.
bool Session::WaitForDownload() {
  if (RV::ORBReportData* report = ActiveReport()) {
    const RV::VirtualListDataPtr data = report->GetListData();
    Quillon::UI::ChartContainer& chart = report->GetChart();
    return WatchSplash(
        chart, [&] { return data->IsDownloading() || chart.IsSplashEnabled(); }, "完成");
  }
  if (DA::ORBDataAnalysis* analysis = ActiveAnalysis()) {
    Quillon::UI::ChartContainer* chart = analysis->GetChart();
    return WatchSplash(
        *chart, [&] { return analysis->GetData()->IsDownloading() || chart->IsSplashEnabled(); }, "完成");
  }
  return true;
}

// A report needs both securities and indicators before its fetch button is pressed. An analysis
// workspace is only waited on, since taking a block already starts its download.
bool Session::Download() {
  RV::ORBReportData* report = ActiveReport();
  if (!report && !ActiveAnalysis()) {
    printf("download: the active document is neither a report nor an analysis workspace\n");
    return false;
  }
  if (report) {
    if (report->GetListData()->GetRowCount() == 0 || report->GetListData()->GetColumnCount() == 0) {
      printf("download: the report needs securities and indicators\n");
      return false;
    }
    SendMessage(report->GetSafeHwnd(), RV::kMsgReportToolbar, RV::kBtnFetch, RV::kToolbarEventPress);
  }
  if (!WaitForDownload()) {
    printf("download: did not finish\n");
    return false;
  }
  if (report)
    printf("downloaded %d rows x %d indicators\n", report->GetListData()->GetRowCount(),
           report->GetListData()->GetColumnCount());
  else
    printf("downloaded %d companies\n", ActiveAnalysis()->GetData()->GetRowCount());
  return true;
}

// The list's first two columns have no indicator behind them. Column c from 2 on shows indicator c
// - 2. COLUMN matches a caption without its sort arrow, an indicator GUID, or the 1-based column
// number, so "3" selects the first indicator. The first column that matches wins.
bool Session::Sort(const std::string& arg) {
  RV::ORBReportData* report = ActiveReport();
  Quillon::UI::IExtendPainting* list = report ? report->GetList() : nullptr;
  if (!list) {
    printf("sort: the active document is not a report\n");
    return false;
  }
  std::string want = Unquote(arg);
  int column = -1;
  for (int c = 0; c < list->GetColumnCount() && column < 0; ++c) {
    RV::ReportIndexDataPtr index = c >= 2 ? report->GetListData()->GetColumn(c - 2) : nullptr;
    if (PlainCaption(list->GetColumnCaption(c)) == want || (index && index->guid == want) ||
        std::to_string(c + 1) == want)
      column = c;
  }
  if (column < 0) {
    printf("sort: no column %s\n", ForTerminal(want).c_str());
    return false;
  }
  SendMessage(report->GetSafeHwnd(), RV::kMsgReportHeaderClick, (WPARAM)column, 0);
  // Header clicks cycle: ascending (state -1, "↓" on the caption), descending, data order.
  int state = report->GetListData()->GetSortState();
  printf("sorted by %s, %s\n", ForTerminal(PlainCaption(list->GetColumnCaption(column))).c_str(),
         state == -1  ? "ascending"
         : state == 1 ? "descending"
                      : "data order");
  return true;
}

// COLUMN and OP are read as whitespace-separated words, so a column name with spaces cannot be
// given this way, though its GUID can. The values after OP are comma-separated and trimmed.
bool Session::Filter(const std::string& arg) {
  RV::ORBReportData* report = ActiveReport();
  if (!report) {
    printf("filter: the active document is not a report\n");
    return false;
  }
  std::istringstream in(Unquote(arg));
  std::string column, op, values;
  in >> column >> op;
  std::getline(in, values);
  std::vector<std::string> v = SplitComma(values);
  int code = RV::FilterOperatorFromText(op);
  if (column.empty() || v.empty() || code < 0) {
    printf("usage: filter \"COLUMN OP VALUE[,VALUE]\" (OP: = != < <= > >= between notbetween like notlike)\n");
    return false;
  }
  const RV::VirtualListDataPtr data = report->GetListData();
  // field is the indicator's 0-based position among the data's columns, without the list's two
  // leading columns. The dialog's field choice below is given this position.
  int field = -1;
  for (int p = 0; p < data->GetColumnCount() && field < 0; ++p) {
    RV::ReportIndexDataPtr index = data->GetColumn(p);
    if (index->name == column || index->guid == column || PlainCaption(RV::ColumnCaption(*index)) == column) field = p;
  }
  if (field < 0) {
    printf("filter: no indicator column %s\n", ForTerminal(column).c_str());
    return false;
  }
  // The toolbar's filter dialog, answered with the condition: add it on the field,
  // fill the condition editor, confirm.
  auto answers = std::make_shared<Quillon::Host::ScriptedDialogDriver>();
  using Answer = Quillon::Host::ScriptedAnswer;
  // Three answers, in order: the selection dialog adds a condition on the field; the condition
  // editor gets the operator and one or two values (the second empty for one-value operators) and
  // is confirmed; then the selection dialog is confirmed.
  answers->Push(Answer::Press(RV::DlgDataSelect::kIdAdd).Choose(1, field));
  answers->Push(Answer::Press(V::MyMessageBox::kIdOk)
                    .Choose(1, code)
                    .Field(2, v[0])
                    .Field(3, v.size() > 1 ? v[1] : std::string()));
  answers->Push(Answer::Press(RV::DlgDataSelect::kIdOk));
  int before = data->GetRowCount();
  {
    // The scripted driver covers only the synchronous toolbar press. Later dialogs go back to the
    // previous driver.
    DriverSwap swap(answers);
    SendMessage(report->GetSafeHwnd(), RV::kMsgReportToolbar, RV::kBtnFilter, RV::kToolbarEventPress);
  }
  // The condition counts as taken only if no answer failed and all three were used. A dialog that
  // never opened would leave answers remaining.
  if (!answers->Errors().empty() || answers->Remaining() != 0) {
    printf("filter: the filter dialog did not take the condition%s%s\n", answers->Errors().empty() ? "" : ": ",
           ForTerminal(answers->Errors().empty() ? "" : answers->Errors().front()).c_str());
    return false;
  }
  printf("filter kept %d of %d rows\n", data->GetRowCount(), before);
  return true;
}

bool Session::Export(const std::string& arg) {
  RV::ORBReportData* report = ActiveReport();
  if (!report) {
    printf("export: the active document is not a report\n");
    return false;
  }
  std::string path = Unquote(arg);
  if (path.empty()) {
    printf("usage: export FILE.xlsx\n");
    return false;
  }
  // StartTo only starts the export. Its outcome is read from LastResult once the wait ends; the
  // wait's own result is not used.
  if (!RV::ReportExport::StartTo(*report, path)) {
    printf("export: refused (the report is busy or empty)\n");
    return false;
  }
  WatchSplash(
      report->GetChart(), [&] { return report->IsExporting() || report->GetChart().IsSplashEnabled(); }, "完成");
  RV::ReportExport::Result r = RV::ReportExport::LastResult();
  if (!r.ok) {
    printf("export: %s\n", ForTerminalLines(r.error).c_str());
    return false;
  }
  printf("exported %s\n", ForTerminal(r.path).c_str());
  return true;
}

// Prints a header row of captions, then one row for each list row. Each cell is its first item's
// text, or "--" when empty.
bool Session::Table() {
  RV::ORBReportData* report = ActiveReport();
  Quillon::UI::IExtendPainting* list = report ? report->GetList() : nullptr;
  if (!list) {
    printf("table: the active document is not a report\n");
    return false;
  }
  RV::VirtualListData& data = *report->GetListData();
  const int cols = list->GetColumnCount();
  std::vector<std::vector<std::string>> lines(1);
  for (int c = 0; c < cols; ++c) lines[0].push_back(Text::ReplaceAll(list->GetColumnCaption(c), "\r", " "));
  for (int r = 0; r < data.GetRowCount(); ++r) {
    lines.emplace_back();
    for (int c = 0; c < cols; ++c) {
      auto* items = data.GetItem(r, c);
      std::string text = items && items->GetCount() ? (*items)[0].text : std::string();
      lines.back().push_back(text.empty() ? "--" : text);
    }
  }
  // Each column is as wide as its widest text in terminal columns, plus two spaces; the last
  // column is not padded. For a column of width 4, the cell "1" is followed by 4 + 2 - 1 = 5
  // spaces.
  std::vector<size_t> widths((size_t)cols, 0);
  for (const auto& line : lines)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], Columns(line[c]));
  for (const auto& line : lines) {
    std::string out;
    for (size_t c = 0; c < line.size(); ++c) {
      out += line[c];
      if (c + 1 < line.size()) out.append(widths[c] + 2 - Columns(line[c]), ' ');
    }
    printf("%s\n", ForTerminalLines(out).c_str());
  }
  return true;
}

bool Session::Page(const std::string& arg) {
  DA::ORBDataAnalysis* analysis = ActiveAnalysis();
  if (!analysis) {
    printf("page: the active document is not an analysis workspace\n");
    return false;
  }
  std::string label = Unquote(arg);
  int found = -1;
  // Without a label the pages are listed, with '*' on the current one. A label matches a page's
  // text or its 1-based number, and when several match, the last one wins.
  for (int i = 0; i < analysis->GetMenuCount(); ++i) {
    if (label.empty())
      printf("  %d %s%s\n", i + 1, ForTerminal(analysis->GetMenuLabel(i)).c_str(),
             analysis->GetMenuLabel(i) == analysis->GetCurrentMenu() ? "  *" : "");
    if (analysis->GetMenuLabel(i) == label || std::to_string(i + 1) == label) found = i;
  }
  if (label.empty()) return true;
  if (found < 0) {
    printf("page: no page %s\n", ForTerminal(label).c_str());
    return false;
  }
  // A running download is finished before the click and waited for again after it. Success also
  // requires the current page to be the one chosen.
  if (!WaitForDownload()) return false;
  // A click on the page's entry in the menu list.
  PostMessage(analysis->GetSafeHwnd(), DA::kMsgChartExtendClick,
              reinterpret_cast<WPARAM>(analysis->GetExtend(kMenuList)), (LPARAM)found);
  Loop::Instance().RunUntilIdle();
  bool done = WaitForDownload();
  printf("page %s: %d companies, %zu series\n", ForTerminal(analysis->GetCurrentMenu()).c_str(),
         analysis->GetData()->GetRowCount(), analysis->GetCharts().size());
  return done && analysis->GetCurrentMenu() == analysis->GetMenuLabel(found);
}

bool Session::Label(const std::string& arg) {
  DA::ORBDataAnalysis* analysis = ActiveAnalysis();
  Quillon::UI::IExtendPainting* list = analysis ? analysis->GetExtend(kIndexLabelList) : nullptr;
  if (!list || !list->GetChartData()) {
    printf("label: the active document is not an analysis workspace\n");
    return false;
  }
  // The label list's chart data is read as an array of analysis labels. Its count bounds N.
  auto& labels = *static_cast<Quillon::UI::ChartDataArray<DA::tagAnalysisLabel>*>(list->GetChartData());
  std::string text = Text::Trim(arg);
  if (!text.empty()) {
    int n = atoi(text.c_str());
    if (n < 1 || n > labels.GetCount() || text.find_first_not_of("0123456789") != std::string::npos) {
      printf("label: N is 1 to %d\n", labels.GetCount());
      return false;
    }
    // Each click can start a download, so the command waits before it and again after it, then
    // prints the labels with their new selection marks.
    if (!WaitForDownload()) return false;
    PostMessage(analysis->GetSafeHwnd(), DA::kMsgChartExtendClick, reinterpret_cast<WPARAM>(list), (LPARAM)(n - 1));
    Loop::Instance().RunUntilIdle();
    if (!WaitForDownload()) return false;
  }
  for (int i = 0; i < labels.GetCount(); ++i)
    printf("  %d [%c] %s\n", i + 1, labels[i].selected ? 'x' : ' ', ForTerminal(labels[i].caption).c_str());
  return true;
}

bool Session::Picture(const std::string& arg) {
  DA::ORBDataAnalysis* analysis = ActiveAnalysis();
  if (!analysis) {
    printf("picture: the active document is not an analysis workspace\n");
    return false;
  }
  std::string path = Unquote(arg);
  if (path.empty()) {
    printf("usage: picture FILE.png\n");
    return false;
  }
  // Waits for a running download, so the picture shows the finished page.
  if (!WaitForDownload()) return false;
  std::string error;
  if (!analysis->SavePicture(path, &error)) {
    printf("picture: %s\n", ForTerminalLines(error).c_str());
    return false;
  }
  Quillon::UI::ChartContainer* chart = analysis->GetChart();
  printf("picture %s (%dx%d), page %s\n", ForTerminal(path).c_str(), chart->GetWidth(), chart->GetHeight(),
         ForTerminal(analysis->GetCurrentMenu()).c_str());
  return true;
}

bool Session::Snapshot(const std::string& arg) {
  std::string path = Unquote(arg);
  if (path.empty()) {
    printf("usage: snapshot FILE.png\n");
    return false;
  }
  std::string error;
  // Saves the whole frame, including the client's panels, not just the active document.
  if (!SaveFrameSnapshot(frame_, client_, path, error)) {
    printf("snapshot: %s\n", ForTerminalLines(error).c_str());
    return false;
  }
  printf("snapshot %s\n", ForTerminal(path).c_str());
  return true;
}

// Numbered from 1 in frame order, with '*' on the active document. These are the numbers `tab` and
// `close` take.
void Session::PrintTabs() const {
  const auto& docs = frame_.Documents();
  for (size_t i = 0; i < docs.size(); ++i)
    printf("  %zu %s%s\n", i + 1, ForTerminal(docs[i]->m_strTitle).c_str(),
           docs[i].get() == frame_.GetActiveDocument() ? "  *" : "");
}

// N of `tab N` / `close N`: 1 to the number of tabs; 0 when the text is not one.
size_t Session::TabNumber(const std::string& text) const {
  size_t count = frame_.Documents().size();
  // At most six digits, so atoi stays well within int. "0", an empty text and anything out of
  // range give 0.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  size_t n = (size_t)atoi(text.c_str());
  return n >= 1 && n <= count ? n : 0;
}

bool Session::Tab(const std::string& arg) {
  std::string text = Text::Trim(arg);
  if (!text.empty()) {
    size_t n = TabNumber(text);
    if (!n) {
      printf("tab: N is 1 to %zu\n", frame_.Documents().size());
      return false;
    }
    // As a tab click.
    frame_.ActivateDocument(frame_.DocumentAt(n - 1));
    Loop::Instance().RunUntilIdle();
  }
  PrintTabs();
  return true;
}

bool Session::Close(const std::string& arg) {
  const auto& docs = frame_.Documents();
  std::string text = Text::Trim(arg);
  TavMDIChildWnd* doc = nullptr;
  // Without N, the active document is closed. With no document open, there is nothing to close and
  // the command fails.
  if (text.empty()) {
    doc = frame_.GetActiveDocument();
    if (!doc) {
      printf("close: no document is open\n");
      return false;
    }
  } else {
    size_t n = TabNumber(text);
    if (!n) {
      printf("close: N is 1 to %zu\n", docs.size());
      return false;
    }
    doc = docs[n - 1].get();
  }
  // As the tab's close button.
  std::string title = doc->m_strTitle;
  frame_.CloseDocument(doc);
  Loop::Instance().RunUntilIdle();
  printf("closed %s\n", ForTerminal(title).c_str());
  PrintTabs();
  return true;
}

}  // namespace verdan_app
