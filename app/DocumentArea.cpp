#include "app/DocumentArea.h"

#include "host/MessageData.h"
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
}  // namespace

ORBPanelContainer* DocumentArea::OpenPanel(int kind, const std::string& name) {
  ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(kind);
  if (!c) return nullptr;
  RECT rc;
  GetClientRect(frame_.m_hWndMDIClient, &rc);
  c->SetName(name);
  c->CreateContainerWindow(rc, frame_.m_hWndMDIClient, 0x60000 + (UINT)(nextId_++ & 0xFFFF));
  c->CreatePanelContent({}, 1);
  c->OnInitPanelRelation();
  return c;
}

bool DocumentArea::Activate(size_t n) { return n >= 1 && frame_.ActivateDocument(frame_.DocumentAt(n - 1)); }

bool DocumentArea::Close(size_t n) { return n >= 1 && frame_.CloseDocument(frame_.DocumentAt(n - 1)); }

LRESULT DocumentArea::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TAVCOMMAND_REPLY) return Quillon::Host::DispatchCommandReply(wp, lp);
  if (msg != kOpenLocal && msg != kOpenReport && msg != kOpenAnalysis && msg != WM_ORB_OPENPANELRECORD) return 0;
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
  if (!record) return 0;
  Opened o;
  o.message = msg;
  o.record = record->GetName();
  for (const char* key :
       {Config::kKeyWorkspacePath, Config::kKeyCefTitle, Config::kKeyCefUrl, Config::kKeyIeTitle, Config::kKeyIeUrl})
    if (record->HasKey(Config::kRecordSection, key)) o.keys[key] = record->GetKey(Config::kRecordSection, key);
  ORBPanelContainer* container = nullptr;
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
    // The host's own quote workspaces show its quote table.
    auto path = o.keys.find(Config::kKeyWorkspacePath);
    Quillon::Host::QuoteSheet sheet =
        path != o.keys.end() ? Quillon::Host::QuoteSheetOfWorkspaceFile(path->second) : Quillon::Host::QuoteSheet::None;
    if (sheet != Quillon::Host::QuoteSheet::None) {
      RECT rc;
      GetClientRect(frame_.m_hWndMDIClient, &rc);
      container = Quillon::Host::CreateQuoteTablePanel(sheet, o.record, frame_.m_hWndMDIClient, rc,
                                                       0x60000 + (UINT)(nextId_++ & 0xFFFF));
      if (container) o.panelKind = Quillon::Host::kQuoteTablePanelKind;
    } else if (path != o.keys.end()) {
      // Board workspaces list their boards: the host's board table.
      RECT rc;
      GetClientRect(frame_.m_hWndMDIClient, &rc);
      container = Quillon::Host::CreateBoardTablePanel(path->second, o.record, frame_.m_hWndMDIClient, rc,
                                                       0x60000 + (UINT)(nextId_++ & 0xFFFF));
      if (container) o.panelKind = Quillon::Host::kBoardTablePanelKind;
    }
  } else {
    auto t = o.keys.find(Config::kKeyCefTitle);
    if (t == o.keys.end()) t = o.keys.find(Config::kKeyIeTitle);
    o.title = t != o.keys.end() ? t->second : o.record;
  }
  frame_.AddDocument("[" + o.title + "]", container, true);
  opened_.push_back(o);
  return 1;
}

}  // namespace verdan_app
