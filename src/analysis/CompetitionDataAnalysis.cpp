/*
 * Builds the competition page module on the shared analysis base. OnCreate makes a CompetitionData
 * store with one bar index per report type, then the chart container, two label lists and two
 * captions. A click on a label selects exactly one type and starts a download. The store queues
 * one request per selected, not yet downloaded type, carrying every block code, and keeps each
 * reply's text by code and column. When the download finishes, BuildPage and GeneratePage write an
 * HTML page, and PostOpenPage hands its path to the workspace in a message-data record.
 */
#include "analysis/CompetitionDataAnalysis.h"

#include <cstring>
#include <ctime>

#include "analysis/ORBDataAnalysisResource.h"
#include "frame/FrameMenu.h"
#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/MessageData.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CompetitionDataAnalysis {

using namespace Quillon::UI;
using DataAnalysis::ReqeustDataItem;
using DataAnalysis::ReqeustDataQueue;
using DataAnalysis::VirtaulIndexData;
using DataAnalysis::VirtaulIndexDataPtr;

namespace {

constexpr const char* kFace = "微软雅黑";
// The first three report types go to LABEL_LIST and the rest to LABEL_LIST2. FillLabels,
// SyncLabelSelection and OnChartExtendClick all map item i of list l to type l * 3 + i.
constexpr int kFirstListCount = 3;
// Report server address of development builds, kept in the page beside the release one.
constexpr const char* kDebugReportServer = "http://127.0.0.1:8080";

void Place(IPainting* p, int l, int t, int r, int b) {
  // Null paintings are skipped, so a failed extend creation does not stop OnCreate.
  if (!p) return;
  p->SetAttribute("Chart_Extend_Left", l);
  p->SetAttribute("Chart_Extend_Top", t);
  p->SetAttribute("Chart_Extend_Right", r);
  p->SetAttribute("Chart_Extend_bottom", b);
}

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

}  // namespace

const std::vector<CompetitionType>& CompetitionTypes() {
  // Seven types: three fill the first list and four fill the second, and only the first type is
  // selected at start.
  static const std::vector<CompetitionType> types = {
      {"竞争格局", 1, 0x3191ED, 1, 1},       {"发展趋势", 0, 0xD59B5B, 0, 2},   {"经营风险", 0, 0x00C0FF, 2, 3},
      {"主业及商业模式", 0, 0xCAC82E, 3, 4}, {"核心竞争力", 0, 0xC47244, 4, 5}, {"近期经营情况", 0, 0xBC889A, 3, 6},
      {"未来发展展望", 0, 0x7471D0, 4, 7},
  };
  return types;
}

// ---------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------

void CompetitionData::CreateRequests(ReqeustDataQueue& queue) {
  Json::Value codes(Json::arrayValue);
  for (int i = 0; i < GetRowCount(); ++i)
    if (auto row = GetRowByIndex(i)) codes.append(row->code);
  for (const VirtaulIndexDataPtr& ind : GetIndexes()) {
    // Types already downloaded are skipped, so selecting one again does not fetch it again.
    if (!ind->selected || ind->api.empty() || ind->downloaded) continue;
    auto item = std::make_shared<ReqeustDataItem>();
    item->body["stockids"] = codes;
    item->body["type"] = ind->flag;
    item->path = ind->api;
    item->column = ind->column;
    item->caption = ind->caption;
    queue.push_back(std::move(item));
  }
}

bool CompetitionData::FillReply(const Json::Value& reply, const ReqeustDataItem& request) {
  // A reply without a "data" array is logged and rejected as a whole.
  if (!reply.isObject() || !reply["data"].isArray()) {
    TavChartLog::LogWarning("[VirtualData::FillJsonData2] Data error.\r\n%s", Compact(reply).c_str());
    return false;
  }
  for (const Json::Value& item : reply["data"]) {
    // Items without a string stock_id are skipped silently; the others land in the request's
    // column.
    if (!item.isObject() || !item["stock_id"].isString()) continue;
    StoreCodeCell(item["stock_id"].asString(), request.column, item["data"]);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

ORBDataAnalysis::ORBDataAnalysis() { m_strName = "竞争分析"; }

ORBDataAnalysis::~ORBDataAnalysis() = default;

BOOL ORBDataAnalysis::OnCreate() {
  // The base creates the window first; m_hWnd is used below.
  if (!ITavChartModule::OnCreate()) return FALSE;
  auto store = std::make_shared<CompetitionData>();
  m_pData = store;
  // The menu list and the module share the same store.
  m_menuListData.SetStore(m_pData);
  for (const CompetitionType& t : CompetitionTypes())
    m_pData->AddIndex(std::make_shared<VirtaulIndexData>(t.caption, t.selected, kCompetitionPath, t.colour,
                                                         DataAnalysis::kChartTypeBar, t.position, t.caption, t.caption,
                                                         t.type));

  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  m_pChart = std::make_unique<ChartContainer>();
  // On failure FALSE is returned with the store already in place.
  if (!m_pChart->Create(m_hWnd, rc)) {
    TavChartLog::LogError("[CompetitionDataAnalysis::OnCreate] cannot create the chart container");
    return FALSE;
  }
  m_pData->SetOwner(this, m_pChart.get());
  m_pData->SetWindow(m_hWnd);
  m_pChart->SetPaintingResource(DataAnalysis::ORBDataAnalysisResource::GetInstance());
  m_pChart->EnableSplash(FALSE);
  m_pChart->EnableGDIPlus(TRUE);
  m_pMainFrame = m_pChart->CreateChartFramePaint(0, "CHART_FRAME_NONE");

  // The tables must be filled before the extends are created, since each extend is given a pointer
  // to one of them.
  FillLabels();
  IExtendPainting* list1 = m_pChart->CreateChartExtendPaint(CHART_EXTEND_LABEL_LIST_TYPE, kList1, &m_labels[0]);
  IExtendPainting* list2 = m_pChart->CreateChartExtendPaint(CHART_EXTEND_LABEL_LIST_TYPE, kList2, &m_labels[1]);
  // The two lists start at top 12 and top 48, the same rows as the two captions placed to their
  // left (x 20, width 80).
  Place(list1, 100, 12, -10, 30);
  Place(list2, 100, 48, -10, 30);
  for (IExtendPainting* l : {list1, list2})
    if (l) l->SetAttribute("CE_LabelList_Type", 1);

  m_controls.SetParent(m_pChart->GetSafeHwnd());
  UIFont* font = UIFont::Create(kFace, -14, 700);
  m_pStatic1 = m_controls.CreateStatic("CHART_EXTEND_STATIC", "报告类型", 20, 12, 80, 30, 0, font, 0x333333);
  m_pStatic2 = m_controls.CreateStatic("CHART_EXTEND_STATIC", "更多类型", 20, 48, 80, 30, 0, font, 0x333333);
  font->Release();
  // The first layout uses the client size read above.
  OnSize(0, (int)rc.right, (int)rc.bottom);
  return TRUE;
}

void ORBDataAnalysis::FillLabels() {
  const auto& types = CompetitionTypes();
  for (int l = 0; l < 2; ++l) m_labels[l].SetCount(0);
  for (size_t i = 0; i < types.size(); ++i) {
    tagCompetitionLabelItem item;
    // The memset leaves the caption's last byte zero, so strncpy always yields a terminated
    // string.
    std::memset(&item, 0, sizeof item);
    std::string caption = Quillon::Text::CutChars(types[i].caption, 64);
    std::strncpy(item.caption, caption.c_str(), sizeof item.caption - 1);
    item.textColour = 0xFFFFFF;
    item.colour = types[i].colour;
    item.borderColour = types[i].colour;
    item.enabled = 1;
    item.selected = (int8_t)types[i].selected;
    m_labels[i < (size_t)kFirstListCount ? 0 : 1].Add(item);
  }
}

LRESULT ORBDataAnalysis::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Only the block, completion, workspace security and label clicks concern this page.
  if (msg == DataAnalysis::kMsgChartListDblClick || msg == DataAnalysis::kMsgChartScroll) return 0;
  return DataAnalysis::ORBDataAnalysis::OnMessage(msg, wp, lp);
}

void ORBDataAnalysis::OnSize(UINT, int cx, int cy) {
  // Nothing happens before a successful OnCreate.
  if (!IsWindow(m_hWnd) || !m_pChart) return;
  m_nWidth = cx;
  m_nHeight = cy;
  MoveWindow(m_pChart->GetSafeHwnd(), 0, 0, cx, cy, TRUE);
  m_pChart->SizeChange(cx, cy);
  m_controls.RepositionControls();
}

void ORBDataAnalysis::UpdateChart(bool) {
  // No series: the page shows in the browser panel; only the lists are redrawn.
  if (m_pChart) m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

VirtaulIndexDataPtr ORBDataAnalysis::SelectedType() const {
  if (!m_pData) return nullptr;
  for (const VirtaulIndexDataPtr& ind : m_pData->GetIndexes())
    if (ind->selected) return ind;
  return nullptr;
}

void ORBDataAnalysis::SyncLabelSelection() {
  const auto& types = CompetitionTypes();
  for (int l = 0; l < 2; ++l) {
    for (int i = 0; i < m_labels[l].GetCount(); ++i) {
      size_t t = (size_t)(l * kFirstListCount + i);
      // A list slot past the last type shows as unselected.
      VirtaulIndexDataPtr ind = t < types.size() ? m_pData->FindIndexByLabel(types[t].caption) : nullptr;
      m_labels[l][i].selected = ind && ind->selected ? 1 : 0;
    }
  }
}

bool ORBDataAnalysis::SelectType(const utility::string_t& caption) {
  if (!m_pData) return false;
  VirtaulIndexDataPtr wanted;
  for (const VirtaulIndexDataPtr& ind : m_pData->GetIndexes())
    if (Quillon::Text::EqualsNoCase(ind->caption, caption)) wanted = ind;
  if (!wanted) return false;
  // Every index is set, true only for the wanted one, so exactly one ends up selected.
  for (const VirtaulIndexDataPtr& ind : m_pData->GetIndexes()) m_pData->SelectIndex(ind->column, ind == wanted);
  SyncLabelSelection();
  return true;
}

void ORBDataAnalysis::OnChartExtendClick(IPainting* paint, LPARAM info) {
  if (!paint || !m_pData || paint->GetType() != CHART_EXTEND_LABEL_LIST_TYPE) return;
  ChartData* table = static_cast<IExtendPainting*>(paint)->GetChartData();
  if (!table) return;
  // Tables whose items are smaller than a competition label item are refused before any item is
  // read.
  if (table->GetTypeSize() < sizeof(tagCompetitionLabelItem)) {
    TavChartLog::LogWarning("%s>%s", "sizeof(T)", "pChartData->GetTypeSize()");
    return;
  }
  // Out-of-range items and clicks during a download are ignored.
  if (info < 0 || info >= table->GetCount() || m_pData->IsDownloading()) return;
  const std::string& name = paint->GetName();
  int list = Quillon::Text::EqualsNoCase(name, kList1) ? 0 : Quillon::Text::EqualsNoCase(name, kList2) ? 1 : -1;
  if (list < 0) return;
  // Example: item 0 of LABEL_LIST2 gives type 3 ("主业及商业模式").
  size_t t = (size_t)(list * kFirstListCount + (int)info);
  if (t >= CompetitionTypes().size()) return;
  SelectType(CompetitionTypes()[t].caption);
  paint->SetAttribute("CE_LabelList_Selected", (int)info);
  // CreateRequests then queues only the new type, and only if its text is not yet downloaded.
  m_pData->RequestData();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

std::string ORBDataAnalysis::BuildPage() const {
  CompetitionPageInput in;
  in.home = __main_home__;
  in.userId = __logon_account__;
  in.webDomain = FrameMenu::GetInstance().GetWebDomain();
  in.releaseBase = m_pData ? m_pData->GetApiBase() : utility::string_t();
  in.debugBase = kDebugReportServer;
  VirtaulIndexDataPtr type = SelectedType();
  if (type) in.currentType = type->caption;
  // Companies keep the store's row order; rows the store cannot return are left out.
  for (int i = 0; m_pData && i < m_pData->GetRowCount(); ++i) {
    auto row = m_pData->GetRowByIndex(i);
    if (!row) continue;
    CompetitionCompany c;
    c.code = row->code;
    c.name = row->name;
    if (type) {
      auto it = row->cells.find(type->column);
      // A missing or invalid cell leaves the company's text empty.
      if (it != row->cells.end() && it->second && !it->second->invalid) c.text = it->second->text;
    }
    in.companies.push_back(std::move(c));
  }
  return BuildCompetitionPage(in);
}

std::string ORBDataAnalysis::GeneratePage() {
  // Both stay -1 when the clock or local time cannot be read.
  int minute = -1, second = -1;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now != (std::time_t)-1 && localtime_r(&now, &local)) {
    minute = local.tm_min;
    second = local.tm_sec;
  }
  // The minute and second of the current time go into the page path.
  std::string path = Quillon::Path::Make(Config::kCompetitionPage, __main_home__.c_str(), minute, second);
  if (!WriteCompetitionPage(path, BuildPage())) {
    TavChartLog::LogWarning("[CompetitionDataAnalysis::GeneratePage] cannot write %s", path.c_str());
    return std::string();
  }
  return path;
}

namespace {
constexpr const char* kOpenPageRecord = "CompetitionPage";
}  // namespace

BOOL ORBDataAnalysis::PostOpenPage(const utility::string_t& path) {
  // The path travels in a record of its own: a later download may replace
  // m_strPagePath before the browser panel reads the message.
  const int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, kOpenPageRecord)->SetKey("page", "path", path);
  // When posting fails, the record is popped again so it does not stay in the cache.
  if (PostAllModuleMessage(kMsgOpenPage, (WPARAM)id, 0)) return TRUE;
  g_ORBMessageDataChace.PopMessageData(id);
  TavChartLog::LogWarning("[CompetitionDataAnalysis::PostOpenPage] no module took %s", path.c_str());
  return FALSE;
}

bool ORBDataAnalysis::TakeOpenPagePath(WPARAM wparam, utility::string_t& path) {
  // Popping removes the record, so a second call with the same number returns false.
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.PopMessageData((int)wparam);
  if (!record) return false;
  // A record of another kind is removed too, yet gives no path.
  if (record->GetName() != kOpenPageRecord || !record->HasKey("page", "path")) return false;
  path = record->GetKey("page", "path");
  return true;
}

void ORBDataAnalysis::OnDownloadFinished(WPARAM, LPARAM) {
  if (m_pChart) m_pChart->EnableSplash(FALSE);
  std::string path = GeneratePage();
  if (!path.empty()) {
    // The stored path changes only when writing succeeds; on failure the previous page path is
    // kept and nothing is posted.
    m_strPagePath = path;
    PostOpenPage(path);
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

}  // namespace CompetitionDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
