/*
 * Handle is the frame's message entry. It takes the record stored under the message's id and
 * copies the keys the host reads. It then picks a panel by message and workspace file, adds the
 * document to the frame and remembers it in opened_. Activate and Close turn 1-based tab numbers
 * into the frame's documents. PageUrl builds a web document's address, and OpenPanel creates
 * module panels, numbering their child windows from nextId_.
 */
#include "app/DocumentArea.h"

#include <fstream>

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/MessageData.h"
#include "host/SysKit.h"
#include "host/Quotes.h"
#include "module/Config.h"
#include "window/BoardTable.h"
#include "window/QuoteTable.h"

namespace verdan_app {

namespace Config = Quillon::ORB::VERDAN::Config;

namespace {
constexpr UINT kOpenLocal = 26092;
constexpr UINT kOpenReport = 26093;
constexpr UINT kOpenAnalysis = 26094;
constexpr int kReportPanelKind = 48;
constexpr int kAnalysisPanelKind = 49;

// The "Name=value" lines of a workspace file.
std::map<std::string, std::string> WorkspaceFileValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0 && line[0] != '[') values.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

// An absent name reads as an empty string, so callers treat absent and empty alike.
std::string Value(const std::map<std::string, std::string>& values, const char* name) {
  auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}
}  // namespace

std::string DocumentArea::PageUrl(const Opened& o) const {
  if (!o.profilePage.empty()) {
    // The workspace's current security, else the one the file names.
    std::string symbol;
    if (IGlobalHQData* hq = HQInterface::GetInstance()->GetGlobalHQData())
      if (const tagStockIndex* s = hq->GetStock(o.record, std::string())) symbol = s->Symbol();
    if (symbol.empty()) symbol = o.keys.count("Stock") ? o.keys.at("Stock") : std::string();
    return "http://" + Quillon::ORB::VERDAN::FrameMenu::GetInstance().GetWebDomain() + o.profilePage +
           "?userid=" + Quillon::ORB::VERDAN::UrlEncodeComponent(__logon_account__) +
           "&symbol=" + Quillon::ORB::VERDAN::UrlEncodeComponent(symbol);
  }
  // Other documents use the CEF address first, then the IE one; with neither, the result is empty.
  for (const char* key : {Config::kKeyCefUrl, Config::kKeyIeUrl}) {
    auto it = o.keys.find(key);
    if (it != o.keys.end() && !it->second.empty()) return it->second;
  }
  return std::string();
}

ORBPanelContainer* DocumentArea::OpenPanel(int kind, const std::string& name) {
  ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(kind);
  if (!c) return nullptr;
  RECT rc;
  GetClientRect(frame_.m_hWndMDIClient, &rc);
  c->SetName(name);
  // The child window id adds the low 16 bits of the counter to 0x60000, so ids repeat after 65536
  // panels.
  c->CreateContainerWindow(rc, frame_.m_hWndMDIClient, 0x60000 + (UINT)(nextId_++ & 0xFFFF));
  c->CreatePanelContent({}, 1);
  c->OnInitPanelRelation();
  return c;
}

// A tab number of 0 is rejected before n - 1 would wrap around.
bool DocumentArea::Activate(size_t n) { return n >= 1 && frame_.ActivateDocument(frame_.DocumentAt(n - 1)); }

bool DocumentArea::Close(size_t n) { return n >= 1 && frame_.CloseDocument(frame_.DocumentAt(n - 1)); }

LRESULT DocumentArea::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TAVCOMMAND_REPLY) return Quillon::Host::DispatchCommandReply(wp, lp);
  // Any other message is left unhandled and answered with 0.
  if (msg != kOpenLocal && msg != kOpenReport && msg != kOpenAnalysis && msg != WM_ORB_OPENPANELRECORD) return 0;
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
  // Without a stored record nothing opens and 0 is returned.
  if (!record) return 0;
  Opened o;
  o.message = msg;
  o.record = record->GetName();
  for (const char* key :
       {Config::kKeyWorkspacePath, Config::kKeyCefTitle, Config::kKeyCefUrl, Config::kKeyIeTitle, Config::kKeyIeUrl})
    if (record->HasKey(Config::kRecordSection, key)) o.keys[key] = record->GetKey(Config::kRecordSection, key);
  ORBPanelContainer* container = nullptr;
  // A record carrying none of the copied keys names a workspace, so one that is open already is
  // only brought to the front.
  if (msg == WM_ORB_OPENPANELRECORD && o.keys.empty()) {
    // A workspace that is open already comes to the front.
    for (const auto& doc : frame_.Documents())
      if (doc->WorkspaceName() == o.record) return frame_.ActivateDocument(doc.get()) ? 1 : 0;
  }
  if (msg == kOpenReport) {
    o.panelKind = kReportPanelKind;
    container = OpenPanel(kReportPanelKind, o.record);
    o.title = o.record;
  } else if (msg == kOpenAnalysis) {
    o.panelKind = kAnalysisPanelKind;
    container = OpenPanel(kAnalysisPanelKind, o.record);
    o.title = o.record;
  } else if (msg == kOpenLocal) {
    // A workspace file that is open already comes to the front.
    for (const auto& doc : frame_.Documents())
      if (doc->WorkspaceName() == o.record) return frame_.ActivateDocument(doc.get()) ? 1 : 0;
    o.title = o.record;
    // The host's own quote workspaces show its quote table, board workspaces its
    // board table; other workspace files may name a module workspace or a page.
    auto path = o.keys.find(Config::kKeyWorkspacePath);
    const std::string file = path != o.keys.end() ? path->second : std::string();
    const std::map<std::string, std::string> values = WorkspaceFileValues(file);
    Quillon::Host::QuoteSheet sheet = Quillon::Host::QuoteSheetOfWorkspaceFile(file);
    RECT rc;
    GetClientRect(frame_.m_hWndMDIClient, &rc);
    // This id follows OpenPanel's numbering; the counter is advanced once, after the choice below.
    const UINT id = 0x60000 + (UINT)(nextId_ & 0xFFFF);
    // Choices are tried in order: quote sheet, board table, a "Report" name, an "Analysis" name,
    // then a "Page" starting with "/". With Analysis=A and Page=P the panel is named "(entry)P";
    // without Page it is "(entry)A".
    if (sheet != Quillon::Host::QuoteSheet::None) {
      container = Quillon::Host::CreateQuoteTablePanel(sheet, o.record, frame_.m_hWndMDIClient, rc, id);
      if (container) o.panelKind = Quillon::Host::kQuoteTablePanelKind;
    } else if ((container = Quillon::Host::CreateBoardTablePanel(file, o.record, frame_.m_hWndMDIClient, rc, id))) {
      o.panelKind = Quillon::Host::kBoardTablePanelKind;
    } else if (!Value(values, "Report").empty()) {
      // The report workspace the file names, under the entry's title.
      container = OpenPanel(kReportPanelKind, o.record);
      if (container) o.panelKind = kReportPanelKind;
    } else if (!Value(values, "Analysis").empty()) {
      // The analysis workspace on the page the file names: the panel's name says
      // which page it shows ("(<entry>)<page>").
      const std::string page = Value(values, "Page").empty() ? Value(values, "Analysis") : Value(values, "Page");
      container = OpenPanel(kAnalysisPanelKind, "(" + o.record + ")" + page);
      if (container) o.panelKind = kAnalysisPanelKind;
    } else if (Value(values, "Page").compare(0, 1, "/") == 0) {
      o.profilePage = Value(values, "Page");
      o.keys["Stock"] = Value(values, "Stock");
      o.keys[Config::kKeyCefUrl] = PageUrl(o);
    }
    ++nextId_;
  } else {
    // Web documents take the CEF title, else the IE title, else the record name.
    auto t = o.keys.find(Config::kKeyCefTitle);
    if (t == o.keys.end()) t = o.keys.find(Config::kKeyIeTitle);
    o.title = t != o.keys.end() ? t->second : o.record;
  }
  // A document whose panel could not be made is still added, without a container, and recorded in
  // opened_.
  frame_.AddDocument("[" + o.title + "]", container, true);
  opened_.push_back(o);
  return 1;
}

}  // namespace verdan_app
