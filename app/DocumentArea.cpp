#include "app/DocumentArea.h"

#include "host/MessageData.h"
#include "host/Quotes.h"
#include "module/Config.h"

namespace verdan_app {

namespace Config = Quillon::ORB::VERDAN::Config;

namespace {
constexpr UINT kOpenLocal = 26092;
constexpr UINT kOpenReport = 26093;
constexpr UINT kOpenAnalysis = 26094;
constexpr int kReportPanelKind = 48;
constexpr int kAnalysisPanelKind = 49;
}  // namespace

DocumentArea::~DocumentArea() {
  for (ORBPanelContainer* c : containers_) ORBPanelCreateFactory::DestroyORBPanelContainer(c);
}

ORBPanelContainer* DocumentArea::OpenPanel(int kind, const std::string& name) {
  ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(kind);
  if (!c) return nullptr;
  RECT rc;
  GetClientRect(frame_.m_hWndMDIClient, &rc);
  c->SetName(name);
  c->CreateContainerWindow(rc, frame_.m_hWndMDIClient, 0x60000 + (UINT)containers_.size());
  c->CreatePanelContent({}, 1);
  c->OnInitPanelRelation();
  // The new document's tab comes to the front.
  for (ORBPanelContainer* other : containers_) ShowWindow(other->m_hWnd, SW_HIDE);
  ShowWindow(c->m_hWnd, SW_SHOW);
  containers_.push_back(c);
  return c;
}

LRESULT DocumentArea::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TAVCOMMAND_REPLY) return Quillon::Host::DispatchCommandReply(wp, lp);
  if (msg != kOpenLocal && msg != kOpenReport && msg != kOpenAnalysis && msg != WM_ORB_OPENPANELRECORD) return 0;
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wp);
  if (!record) return 0;
  Opened o;
  o.message = msg;
  o.record = record->GetName();
  for (const char* key : {Config::kKeyWorkspacePath, Config::kKeyCefTitle, Config::kKeyCefUrl, Config::kKeyIeTitle,
                          Config::kKeyIeUrl})
    if (record->HasKey(Config::kRecordSection, key)) o.keys[key] = record->GetKey(Config::kRecordSection, key);
  ORBPanelContainer* container = nullptr;
  if (msg == kOpenReport) {
    o.panelKind = kReportPanelKind;
    container = OpenPanel(kReportPanelKind, o.record);
    o.title = o.record;
  } else if (msg == kOpenAnalysis) {
    o.panelKind = kAnalysisPanelKind;
    container = OpenPanel(kAnalysisPanelKind, o.record);
    o.title = o.record;
  } else if (msg == kOpenLocal) {
    o.title = o.record;
  } else {
    auto t = o.keys.find(Config::kKeyCefTitle);
    if (t == o.keys.end()) t = o.keys.find(Config::kKeyIeTitle);
    o.title = t != o.keys.end() ? t->second : o.record;
  }
  frame_.AddDocument("[" + o.title + "]", container);
  opened_.push_back(o);
  return 1;
}

}  // namespace verdan_app
