/*
 * Drives the valuation chart module. OnCreate builds the chart container, its two frames, the
 * indicator table, scrollbar, label lists, page menu and captions, then opens the first page and
 * posts itself a workspace request. Opening a page (LoadPage) replaces the store's indicators,
 * rebuilds the label lists and series, and asks the store to download. The store's completion
 * message reaches OnDownloadFinished and then UpdateChart, which cuts out the visible companies
 * using the shared scroll state, fills every series, sets both frames' Y ranges and shows or hides
 * the empty-state text. Block changes come by message or from the quote context's current list and
 * are refused while a download runs; a requested picture code waits in m_pRequestList until a
 * finished download starts the picture timer.
 */
#include "analysis/ORBDataAnalysis.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "analysis/ChartPicture.h"
#include "analysis/ORBDataAnalysisResource.h"
#include "analysis/ORBDataAnalysisStyle.h"
#include "analysis/SeriesStyle.h"
#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/ChartRender.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using namespace Quillon::UI;

namespace {
// Names under which OnCreate creates the extend paints and by which GetExtend finds them again;
// changing one here renames it at every use.
constexpr const char* kFrameName = "CHART_FRAME_AVERAGE_WIDTH_BAR";
constexpr const char* kListName = "CHART_EXTEND_MULTILINE_LIST";
constexpr const char* kScrollName = "SCROLLBAR_HORIZONTAL_OFFSET_STOCK";
constexpr const char* kSplitName = "CHART_EXTEND_SPLIT_LINE";
constexpr const char* kMenuName = "MENU_LIST";
constexpr const char* kFace = "微软雅黑";
constexpr const char* kSharePage = "规模份额指标";
constexpr const char* kPremium = "溢价率";
constexpr const char* kDividendRatio = "分红超募资比例";
constexpr const char* kCompanyPageUrl = "http://%s/verdoNew/companybgc.html?userid=%s&symbol=%s";
// Width of the indicator table's first column: with kPlotLeft 192 it is 172.
constexpr int kListFirstColumn = kPlotLeft - 20;

// Name and placement of one label-list extend, handed to Place in OnCreate.
struct LabelListDef {
  const char* name;
  int left, top, right, bottom;
};
// Entry i is paired with m_labelLists[i] in OnCreate, LabelTableOf and FillLabelLists, so the
// order here fixes which table each list draws.
const LabelListDef kLabelLists[5] = {
    {"INDEX_LABEL_LIST", 90, 65, -1, 32},       {"PROFIT_LABEL_LIST", 97, 60, -1, 32},
    {"GROWTH_LABEL_LIST", 472, 60, -1, 32},     {"PAY_LABEL_LIST", 97, 101, -1, 32},
    {"OPERATION_LABEL_LIST", 472, 101, -1, 32},
};

// Numbers put into the titles of opened company pages: the first counter for pie clicks, the
// second for table double-clicks. fetch_add hands out 0, 1, 2, … in call order.
std::atomic<int> g_companyPageCounter{0};
std::atomic<int> g_detailPageCounter{0};

// A null paint, such as a missed GetExtend lookup, is ignored, so callers may pass lookups
// unchecked.
void Place(IExtendPainting* e, int left, int top, int right, int bottom) {
  if (!e) return;
  e->SetAttribute("Chart_Extend_Left", left);
  e->SetAttribute("Chart_Extend_Top", top);
  e->SetAttribute("Chart_Extend_Right", right);
  e->SetAttribute("Chart_Extend_bottom", bottom);
}

// The derived percentages (premium, dividend ratio) go on the second frame, whose
// right axis reads in per cent, beside the amounts in 元 they come from.
bool IsSecondFrameSeries(const utility::string_t& name) { return name == kPremium || name == kDividendRatio; }
}  // namespace

// The label is zero-filled first, so strncpy, which copies at most sizeof caption - 1 bytes,
// always leaves a terminating zero; the caption is cut to 40 characters before that.
tagAnalysisLabel MakeAnalysisLabel(const VirtaulIndexData& index) {
  tagAnalysisLabel l;
  std::memset(&l, 0, sizeof l);
  std::string cap = Text::CutChars(index.caption, 40);
  std::strncpy(l.caption, cap.c_str(), sizeof l.caption - 1);
  l.textColour = 0xFFFFFF;
  l.colour = index.colour;
  l.borderColour = index.colour;
  l.enabled = 1;
  l.selected = index.selected ? 1 : 0;
  l.column = index.column;
  return l;
}

// Example: width 1000 gives (1000 - 266) / 134 = 5 points by integer division; any width below 266
// gives a negative quotient that is clamped to 0.
int VisibleXPoints(int width) {
  int v = (width - (kPlotLeft + kPlotRight)) / kXPointWidth;
  return v < 0 ? 0 : v;
}

int ORBDataAnalysis::GetCompanyPageCounter() { return g_companyPageCounter.load(); }

// Layout and UpdateChart dereference the scroll state without checking it, so it is created here,
// before any window message can arrive; the request list is created for the same reason.
ORBDataAnalysis::ORBDataAnalysis() : m_pScrollBar(std::make_shared<ScrollBarData>()) {
  m_strName = "估值分析";
  m_pRequestList = std::make_shared<HQ::StockList>();
}

// The store is detached first so it holds no pointer to this module; the series items, whose paint
// pointers come from the container's frames, are dropped before the container itself.
ORBDataAnalysis::~ORBDataAnalysis() {
  if (m_pData) m_pData->ClearOwner();
  m_charts.clear();
  m_pChart.reset();
}

const std::vector<AnalysisPageDef>& ORBDataAnalysis::Pages() const { return ValuationPages(); }
std::vector<utility::string_t> ORBDataAnalysis::MenuLabels() const { return ValuationMenu(); }

// Linear search by name; the first match wins. It returns null before OnCreate has made the
// container or when no extend has the name.
IExtendPainting* ORBDataAnalysis::GetExtend(const std::string& name) const {
  if (!m_pChart) return nullptr;
  for (IExtendPainting* e : m_pChart->GetExtendPaints())
    if (e->GetName() == name) return e;
  return nullptr;
}

// Uses the same index pairing as kLabelLists, so the name decides which m_labelLists entry is
// returned.
ChartData* ORBDataAnalysis::LabelTableOf(const std::string& listName) {
  for (int i = 0; i < 5; ++i)
    if (listName == kLabelLists[i].name) return &m_labelLists[i];
  return nullptr;
}

BOOL ORBDataAnalysis::OnCreate() {
  ORBDataAnalysisResource* resource = ORBDataAnalysisResource::GetInstance();
  if (!ITavChartModule::OnCreate()) return FALSE;
  // CreateData is virtual and is called here rather than in the constructor, so a derived module's
  // override supplies the store.
  m_pData = CreateData();
  m_menuListData.SetStore(m_pData);

  RECT rc{};
  GetClientRect(m_hWnd, &rc);
  m_pChart = std::make_unique<ChartContainer>();
  if (!m_pChart->Create(m_hWnd, rc)) {
    TavChartLog::LogError("[ORBDataAnalysis::OnCreate] cannot create the chart container");
    return FALSE;
  }
  // The owner is set only once the container exists, because the store is given the container's
  // pointer together with this module.
  m_pData->SetOwner(this, m_pChart.get());
  m_pData->SetWindow(m_hWnd);
  m_pChart->SetPaintingResource(resource);
  m_pChart->SetBorder(kPlotLeft, 10, 400, 10);
  m_pChart->EnableSplash(FALSE);
  m_pChart->EnableGDIPlus(TRUE);
  m_pChart->EnableCapture(TRUE);
  m_pChart->EnableDrawPicture(FALSE);
  m_pChart->EnableCorssCursor(FALSE);
  if (ChartTooltip* tip = m_pChart->CreateTooltip(0)) tip->SetField(21, 10);

  // Creation fails without the main frame: UpdateChart and ShowEmptyState later use m_pMainFrame,
  // and UpdateChart does not check it.
  m_pMainFrame = m_pChart->CreateChartFramePaint(3, kFrameName);
  if (!m_pMainFrame) return FALSE;
  m_pMainFrame->SetYSplitOperator(&m_ySplit);
  m_pMainFrame->SetXSplitOperator(&m_xLabels);
  m_ySplit.SetFrame(m_pMainFrame);
  // The second frame, for percentage series, starts hidden; UpdateChart shows it only while a
  // visible series with a valid value belongs to it.
  m_pSecondFrame = m_pMainFrame->CreateSubFramePaint(3, kFrameName);
  if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
  m_ySplit.SetSecondFrame(m_pSecondFrame);

  IExtendPainting* list =
      m_pChart->CreateChartExtendPaint(CHART_EXTEND_MULTILINE_LIST_TYPE, kListName, &m_menuListData);
  if (list) {
    list->SetAttribute("CE_L_Scrollbar_Type", 1);
    list->SetAttribute("CE_L_Header_ShowHand", 1);
    list->SetAttribute("CE_B_Fix_Header_Height", 1);
  }
  m_pChart->CreateChartExtendPaint(CHART_EXTEND_SCROLLBAR_TYPE, kScrollName, nullptr);
  if (IExtendPainting* split = m_pChart->CreateChartExtendPaint(CHART_EXTEND_SPLIT_LINE_TYPE, kSplitName, nullptr))
    split->Show(FALSE);
  // Each label list draws the table at the same index in m_labelLists.
  for (int i = 0; i < 5; ++i) {
    const LabelListDef& d = kLabelLists[i];
    IExtendPainting* e = m_pChart->CreateChartExtendPaint(CHART_EXTEND_LABEL_LIST_TYPE, d.name, &m_labelLists[i]);
    Place(e, d.left, d.top, d.right, d.bottom);
  }
  // Menu entry i is MenuLabels()[i] cut to 64 characters. OnMenuItemSelected maps an index through
  // MenuLabels(), while FindRequestedMenuIndex searches these cut texts.
  for (const utility::string_t& label : MenuLabels()) {
    int n = m_menuItems.GetCount();
    m_menuItems.SetCount(n + 1);
    m_menuItems.SetItemText(n, Text::CutChars(label, 64));
  }
  if (IExtendPainting* menu = m_pChart->CreateChartExtendPaint(CHART_EXTEND_MENU_LIST_TYPE, kMenuName, &m_menuItems)) {
    Place(menu, 20, 14, -20, 38);
    for (const char* a : {"CE_B_Enable_HScrollbar", "CE_B_HRow_Spitline", "CE_B_HColumn_Spitline", "CE_B_Row_Spitline",
                          "CE_B_Column_Spitline"})
      menu->SetAttribute(a, 1);
    SetOwnedAttribute(menu, "Chart_Extend_Brush_BG", UIPlusBrush::Create(0xFFF6F6F6));
    SetOwnedAttribute(menu, "Chart_Extend_Brush_Selected", UIPlusBrush::Create(0xFFF6F6F6));
    SetOwnedAttribute(menu, "Chart_Extend_Pen_Border", UIPlusPen::Create(0xFF238BE0, 1.0f));
    SetOwnedAttribute(menu, "Chart_Extend_Pen_Selected_Border", UIPlusPen::Create(0xFF238BE0, 1.0f));
    menu->SetAttribute("Chart_Extend_Title_Color", (COLORREF)0xE08B23);
    menu->SetAttribute("Chart_Extend_Text_Color2", (COLORREF)0xE08B23);
    menu->SetAttribute("CE_MenuList_SelMenuIndex", 0);
  }

  // Captions and the button.
  m_controls.SetParent(m_pChart->GetSafeHwnd());
  // The fonts are released once every static that uses them has been created.
  UIFont* big = UIFont::Create(kFace, -18, 700);
  UIFont* small = UIFont::Create(kFace, -14, 700);
  const char* style = "CHART_EXTEND_STATIC";
  m_pTitle = m_controls.CreateStatic(style, "行业市值倍数分析", 184, 136, -20, 30, 2, big, 0x666666);
  m_pIndexCaption = m_controls.CreateStatic(style, "选指标", 20, 65, 60, 30, 0, small, 0x333333);
  m_pCaptions[0] = m_controls.CreateStatic(style, "盈利能力", 20, 60, 120, 30, 0, small, 0x333333);
  m_pCaptions[1] = m_controls.CreateStatic(style, "成长能力", 397, 60, 120, 30, 0, small, 0x333333);
  m_pCaptions[2] = m_controls.CreateStatic(style, "偿债能力", 20, 105, 120, 30, 0, small, 0x333333);
  m_pCaptions[3] = m_controls.CreateStatic(style, "营运能力", 397, 105, 120, 30, 0, small, 0x333333);
  // The date caption stays hidden until UpdateChart on the share page finds an end date; the empty
  // caption stays hidden until ShowEmptyState has text for it.
  m_pDate = m_controls.CreateStatic(style, "", -200, -70, -20, 30, 0, small, 0x333333);
  if (m_pDate) m_pDate->ShowWindow(FALSE);
  m_pEmpty = m_controls.CreateStatic(style, "", kPlotLeft, 260, -kPlotRight, 30, 2, small, 0x999999);
  if (m_pEmpty) m_pEmpty->ShowWindow(FALSE);
  m_pButton = m_controls.CreateButton("CHART_EXTEND_BUTTON", "插入报告", kInsertReportButton, -100, 22, 80, 22);
  big->Release();
  small->Release();

  // m_nCurrentPage is still -1 here, so index 0 does not count as the current page and the first
  // page loads.
  OnMenuItemSelected(0);
  if (IExtendPainting* menu = GetExtend(kMenuName)) menu->SetAttribute("CE_MenuList_SelMenuIndex", 0);
  m_menuListData.Rebuild();
  if (list) list->SetAttribute("V_List_Count", m_menuListData.GetRowCount());
  // Layout computes the visible X point count from the client width before the first full
  // UpdateChart.
  Layout((int)rc.right, (int)rc.bottom);
  // A go-to-analysis request may be waiting in the quote context: read once the
  // derived module has finished its own creation.
  PostMessage(m_hWnd, kMsgWorkspaceStockChanged, kOnlyRequest, 0);
  return TRUE;
}

void ORBDataAnalysis::OnNcDestory() {
  // Late replies are still parsed into the store but reach no window any more.
  if (m_pData) m_pData->ClearOwner();
  // Killing the timer stops a pending picture save and upload from firing after the window is
  // gone.
  KillTimer(m_hWnd, kPictureTimer);
}

LRESULT ORBDataAnalysis::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMsgSetStockList:
      // lp is the mode: 0 marks the recorded copy "code", any other value "name".
      SetStockList(reinterpret_cast<const HQ::StockList*>(wp), (int)lp);
      return 1;
    case kMsgDownloadFinished:
      OnDownloadFinished(wp, lp);
      return 1;
    // Only the message OnCreate posts carries kOnlyRequest; every other one may also reload a
    // recorded block.
    case kMsgWorkspaceStockChanged:
      if (wp == kOnlyRequest)
        TakeWorkspaceList(true);
      else
        OnWorkspaceStockChanged();
      return 1;
    case kMsgChartExtendClick:
      OnChartExtendClick(reinterpret_cast<IPainting*>(wp), lp);
      return 1;
    case kMsgChartListDblClick: {
      IExtendPainting* list = GetExtend(kListName);
      // The message is ignored when it comes from another paint or from column 0, the
      // indicator-name column.
      if (!list || reinterpret_cast<IPainting*>(wp) != list || lp < 1) return 0;
      // lp: the clicked column of the list; value columns are the shown companies.
      utility::string_t code = m_pData ? m_pData->GetRowCode(m_pScrollBar->position + (int)lp - 1) : "";
      // Codes containing ".hk" after their first character never open a page; codes with a '-'
      // after their first character open only if they also contain a '.'.
      bool hk = code.size() > 1 && code.find(".hk", 1) != utility::string_t::npos;
      bool dashed = code.size() > 1 && code.find('-', 1) != utility::string_t::npos;
      if (!code.empty() && !hk && (code.find('.') != utility::string_t::npos || !dashed))
        OpenCompanyPage(code, "(D%d)企业背景", g_detailPageCounter.fetch_add(1));
      return 1;
    }
    case kMsgChartScroll: {
      IPainting* paint = reinterpret_cast<IPainting*>(wp);
      // Only the module's own horizontal scrollbar counts. The new position is stored unchecked
      // because UpdateChart(false) clamps it and keeps it instead of resetting it.
      if (paint && paint == GetExtend(kScrollName) && paint->GetType() == CHART_EXTEND_SCROLLBAR_TYPE) {
        m_pScrollBar->position = (int)lp;
        UpdateChart(false);
      }
      return 1;
    }
    default:
      return ITavChartModule::OnMessage(msg, wp, lp);
  }
}

void ORBDataAnalysis::OnSize(UINT, int cx, int cy) { Layout(cx, cy); }

void ORBDataAnalysis::Layout(int w, int h) {
  if (!IsWindow(m_hWnd) || !m_pChart) return;
  m_nWidth = w;
  m_nHeight = h;
  MoveWindow(m_pChart->GetSafeHwnd(), 0, 0, w, h, TRUE);
  m_pChart->SizeChange(w, h);
  // The height left after 259 pixels is halved. Example: h = 600 gives d = 170, so the chart's
  // bottom border is 229, the scrollbar top 370 and the table top 429.
  const int d = (h - 259) / 2;
  m_pChart->SetBorder(kPlotLeft, 200, kPlotRight, d + 59);
  Place(GetExtend(kScrollName), kPlotLeft, d + 200, -kPlotRight, 59);
  Place(GetExtend(kListName), 20, d + 259, -kPlotRight, -10);
  Place(GetExtend(kSplitName), 1, 0, 1, 0);
  // The visible count is refreshed before UpdateChart so that the slice, the X labels and the
  // table columns match the new width.
  m_pScrollBar->visible = VisibleXPoints(w);
  m_controls.RepositionControls();
  UpdateChart(false);
}

void ORBDataAnalysis::ShowEmptyState(bool hasValues) {
  utility::string_t text;
  // No message is shown while values exist or while a download runs. The checks go in order: no
  // rows, no indicator selected, download failed, then any total above zero.
  if (!hasValues && m_pData && !m_pData->IsDownloading()) {
    bool anySelected = false;
    for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes()) anySelected = anySelected || index->selected;
    if (m_pData->GetRowCount() == 0)
      text = "请在左侧板块导航中选择板块";
    else if (!anySelected)
      text = "请选择指标";
    else if (m_pData->DownloadFailed())
      text = "数据下载失败，请稍后重试";
    else if (m_pData->GetTotal() > 0)
      text = "所选板块暂无数据";
  }
  // With a nonzero total and a successful download the text is still empty, so the frames stay
  // shown even though there is nothing to chart.
  const bool empty = !text.empty();
  if (m_pEmpty) {
    m_pEmpty->SetWindowTextW(text);
    m_pEmpty->ShowWindow(empty ? TRUE : FALSE);
  }
  // Hiding covers the main frame, second frame and scrollbar. Showing restores only the main
  // frame; the second frame and scrollbar are left to UpdateChart.
  if (m_pMainFrame) m_pMainFrame->Show(empty ? FALSE : TRUE);
  if (empty) {
    if (m_pSecondFrame) m_pSecondFrame->Show(FALSE);
    if (IExtendPainting* scroll = GetExtend(kScrollName)) scroll->Show(FALSE);
  }
}

void ORBDataAnalysis::OnTimer(UINT_PTR id) {
  // The timer is killed and the code cleared before the upload, so each finished download triggers
  // at most one save and upload.
  if (id != kPictureTimer) return ITavChartModule::OnTimer(id);
  KillTimer(m_hWnd, kPictureTimer);
  utility::string_t picture = m_pRequestList->GetCode();
  m_pRequestList->SetCode("");
  if (picture.empty()) return;
  // The requested picture: saved under its name and uploaded to the image service.
  UploadPicture(*this, picture);
}

LRESULT ORBDataAnalysis::OnRequestData(WPARAM, LPARAM) {
  if (m_pData) m_pData->RequestData();
  return 1;
}

bool ORBDataAnalysis::SavePicture(const std::string& path, std::string* error) {
  if (!m_pChart) {
    if (error) *error = "no chart";
    return false;
  }
  // The parent directory is created first so that rendering to a new folder can succeed; before
  // OnCreate, error receives "no chart".
  Quillon::Path::CreateDirectories(Quillon::Path::Parent(path));
  // Layout is recalculated so the picture reflects the current size and data.
  m_pChart->RecalcLayout();
  return RenderChartContainerToPng(m_pChart.get(), path, nullptr, error);
}

void ORBDataAnalysis::RebuildCharts() {
  // Old paints are removed from their frames before the items holding their data arrays are
  // released.
  for (const ChartItemPtr& item : m_charts) {
    IFramePainting* frame = item->paint ? item->paint->GetFrame() : nullptr;
    if (frame) frame->RemoveChartPaint(item->paint);
  }
  m_charts.clear();
  if (!m_pData || !m_pMainFrame) return;
  for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes()) {
    auto item = std::make_shared<ChartItem>();
    item->index = index;
    // Premium and dividend-ratio series move to the second frame only when it exists; otherwise
    // they are drawn on the main frame.
    item->secondFrame = IsSecondFrameSeries(index->name) && m_pSecondFrame;
    // Pie indicators get an array of pie items and every other chart type an array of doubles;
    // FillPieData or FillChartData later fills whichever array was chosen.
    if (index->chartType == kChartTypePie)
      item->values = std::make_unique<ChartDataArray<tagAnalysisPieItem>>();
    else
      item->values = std::make_unique<ChartDataArray<double>>();
    item->values->SetDataName(index->name);
    IFramePainting* frame = item->secondFrame ? m_pSecondFrame : m_pMainFrame;
    // An item is kept even when its paint could not be created; UpdateChart still fills its values
    // but leaves it out of the frame ranges.
    item->paint = frame->CreateChartPaint(index->chartType, index->name, item->values.get());
    if (item->paint) {
      item->paint->Show(index->selected ? TRUE : FALSE);
      item->tooltip.SetData(item->values.get(), &item->labels);
      // Tooltips format by the indicator's name ("市值", "溢价率"), not its caption.
      item->tooltip.SetSeries(index->RequestName(), index->chartType);
      ApplySeriesStyle(item->paint, *index, &item->tooltip, &m_tooltipFormat);
    }
    m_charts.push_back(item);
  }
}

void ORBDataAnalysis::FillLabelLists() {
  // All five tables are emptied, but only the first is refilled, so the other lists show nothing.
  for (auto& table : m_labelLists) table.Empty();
  if (!m_pData) return;
  // Pages of one label list use the first; every indicator goes there.
  ChartDataArray<tagAnalysisLabel>& table = m_labelLists[0];
  // Stays -1 when no indicator is selected, and the first list is then given no selected label.
  int firstSelected = -1;
  for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes()) {
    int n = table.Add(MakeAnalysisLabel(*index));
    if (index->selected && firstSelected < 0) firstSelected = n;
  }
  for (int i = 0; i < 5; ++i) {
    IExtendPainting* e = GetExtend(kLabelLists[i].name);
    if (!e) continue;
    // Every list receives the page's label-list type, which OnChartExtendClick reads to choose
    // single or toggle selection.
    e->Show(i == 0 ? TRUE : FALSE);
    e->SetAttribute("CE_LabelList_Type", m_nLabelListType);
    e->SetAttribute("CE_LabelList_Selected", i == 0 ? firstSelected : -1);
  }
  if (m_pIndexCaption) m_pIndexCaption->ShowWindow(TRUE);
  for (auto* c : m_pCaptions)
    if (c) c->ShowWindow(FALSE);
}

void ORBDataAnalysis::LoadPage(const AnalysisPageDef& page) {
  // m_strCurrentMenu is set before UpdateChart because UpdateChart checks it for the share page.
  // m_pData is used unchecked, so callers must check it.
  if (m_pMainFrame) SetOwnedAttribute(m_pMainFrame, "Frame_Border_Pen", UIPlusPen::Create(0xFFECECEC, 1.0f));
  if (m_pDate) m_pDate->ShowWindow(FALSE);
  m_strCurrentMenu = page.label;
  // Order matters: the indicators are replaced first, the labels and series are rebuilt from them,
  // and the scroll is reset to the first company before the new download is requested.
  m_pData->ClearIndexes();
  for (const AnalysisIndexDef& d : page.indexes)
    m_pData->AddIndex(std::make_shared<VirtaulIndexData>(d.caption, d.selected, d.api, d.colour, d.chartType,
                                                         d.position, d.name, d.caption));
  m_strChartTitle = page.title;
  if (m_pTitle) m_pTitle->SetWindowTextW(m_strChartTitle);
  m_nLabelListType = page.labelListType;
  FillLabelLists();
  RebuildCharts();
  m_pData->ResetDownloaded();
  UpdateChart(true);
  m_pData->RequestData();
}

void ORBDataAnalysis::OnMenuItemSelected(int index) {
  std::vector<utility::string_t> menu = MenuLabels();
  // Out-of-range indexes, the page already shown and a module without a store are all ignored
  // without a log entry.
  if (index < 0 || index >= (int)menu.size() || index == m_nCurrentPage || !m_pData) return;
  if (m_pData->IsDownloading()) {
    TavChartLog::LogWarning("[ORBDataAnalysis::OnMenuItemSelected] download running, page %s not opened",
                            menu[(size_t)index].c_str());
    return;
  }
  const AnalysisPageDef* page = FindPage(Pages(), menu[(size_t)index]);
  if (!page) {
    TavChartLog::LogWarning("[ORBDataAnalysis::OnMenuItemSelected] no page %s", menu[(size_t)index].c_str());
    return;
  }
  // The current page changes only once the page definition has been found, so a missing page
  // leaves the old page and its index in place.
  m_nCurrentPage = index;
  LoadPage(*page);
  // The menu shows the page, whoever switched it.
  if (IExtendPainting* menuPaint = GetExtend(kMenuName)) menuPaint->SetAttribute("CE_MenuList_SelMenuIndex", index);
}

int ORBDataAnalysis::FindRequestedMenuIndex() {
  utility::string_t label = m_pRequestList->GetName();
  m_pRequestList->SetName("");
  // The name is consumed on every call. Both a missing name and an unmatched one give 0, so the
  // first page cannot be told apart from a failed lookup.
  if (label.empty()) return 0;
  for (int i = 0; i < m_menuItems.GetCount(); ++i)
    if (m_menuItems.GetItemText(i) == label) return i;
  return 0;
}

void ORBDataAnalysis::SelectMenuItem(const utility::string_t& label) {
  m_pRequestList->SetName(label);
  int index = FindRequestedMenuIndex();
  // Only indexes from 1 up switch pages, so the first page's label or an unknown label only
  // repaints.
  if (index >= 1) {
    OnMenuItemSelected(index);
    if (IExtendPainting* menuPaint = GetExtend(kMenuName)) menuPaint->SetAttribute("CE_MenuList_SelMenuIndex", index);
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ORBDataAnalysis::SetChartTitle(const utility::string_t& industry) {
  // Only these three menu entries have industry titles; on any other entry the title is left
  // unchanged.
  if (m_strCurrentMenu == kSharePage)
    m_strChartTitle = Text::Format("行业%s规模份额图(深沪、新三板)", industry.c_str());
  else if (m_strCurrentMenu == "能力效率指标" || m_strCurrentMenu == "大数据指标")
    m_strChartTitle = Text::Format("行业%s(深沪、新三板)", industry.c_str());
  else
    return;
  if (m_pTitle) m_pTitle->SetWindowTextW(m_strChartTitle);
}

void ORBDataAnalysis::SetStockList(const HQ::StockList* list, int mode) {
  if (!list || !m_pData) return;
  // While downloading, the block is dropped rather than queued, so it has to arrive again later.
  if (m_pData->IsDownloading()) {
    TavChartLog::LogNormal("[ORBDataAnalysis::SetStockList] download running, block %s ignored",
                           list->GetName().c_str());
    return;
  }
  // The workspace's block, kept by the quote context (code for tree nodes, name for groups).
  auto copy = std::make_shared<HQ::StockList>(*list);
  // The "mode" value marks the copy as a recorded block; TakeWorkspaceList tells recorded blocks
  // from go-to-analysis requests by whether "mode" is empty.
  copy->SetValue("mode", mode == 0 ? "code" : "name");
  if (GlobalHQData* hq = GlobalHQData::GetInstance()) hq->SetCurrentList(copy);

  // The request list mirrors the store's rows, so OnCurrentListChanged can replay the block later.
  m_pRequestList->SetName(list->GetName());
  m_pRequestList->ClearStock();
  m_pData->ClearRows();
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  // Companies with empty codes are skipped, and ShowsCompanies skips them the same way; missing
  // names are looked up in the quote index.
  for (int i = 0; i < list->GetCount(); ++i) {
    utility::string_t code = list->GetStock(i);
    if (code.empty()) continue;
    utility::string_t name = list->GetStockName(i);
    if (name.empty() && quotes) {
      if (const tagStockIndex* s = quotes->GetIndex(code)) name = s->Name();
    }
    m_pData->AddRow(code, name);
    m_pRequestList->AddStock(code, name);
  }
  // The scroll resets to the first company before the download request, so the old slice is never
  // shown with the new rows.
  m_pData->ResetDownloaded();
  UpdateChart(true);
  m_pData->RequestData();
  m_menuListData.Rebuild();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ORBDataAnalysis::OnCurrentListChanged() {
  if (!m_pData || m_pData->IsDownloading()) return;
  // A copy is passed because SetStockList clears m_pRequestList while reading the list it is
  // given.
  HQ::StockList copy = *m_pRequestList;
  SetStockList(&copy, 0);
}

bool ORBDataAnalysis::ShowsCompanies(const HQ::StockList& list) const {
  if (!m_pData) return false;
  // True only for the same codes in the same order; a reordered block counts as different.
  std::vector<utility::string_t> shown, wanted;
  for (int i = 0; i < m_pData->GetRowCount(); ++i)
    if (VirtualRowDataPtr row = m_pData->GetRowByIndex(i)) shown.push_back(row->code);
  for (int i = 0; i < list.GetCount(); ++i)
    if (!list.GetStock(i).empty()) wanted.push_back(list.GetStock(i));
  return shown == wanted;
}

void ORBDataAnalysis::OnWorkspaceStockChanged() { TakeWorkspaceList(false); }

void ORBDataAnalysis::TakeWorkspaceList(bool onlyRequest) {
  GlobalHQData* hq = GlobalHQData::GetInstance();
  std::shared_ptr<HQ::StockList> current = hq ? hq->GetCurrentList() : nullptr;
  if (!current || !m_pData) return;
  if (m_pData->IsDownloading()) {
    TavChartLog::LogNormal("[ORBDataAnalysis::OnWorkspaceStockChanged] download running, list %s ignored",
                           current->GetName().c_str());
    return;
  }
  // A block recorded by a page (SetStockList marks its copy with the mode): shown
  // again only when this page shows other companies.
  const utility::string_t mode = current->GetValue("mode");
  // A recorded block is skipped on the creation request, and otherwise reloaded only when the
  // shown rows differ, so an unchanged block is not downloaded again.
  if (!mode.empty()) {
    if (onlyRequest) return;
    if (!ShowsCompanies(*current)) SetStockList(current.get(), mode == "name" ? 1 : 0);
    return;
  }
  // A go-to-analysis request of the left frame: the list's name is the menu label
  // to show, its code the picture to save and upload once the data is complete,
  // its "industryname" the industry of the chart title.
  const HQ::StockList request = *current;
  // After SetStockList the quote context holds a "code"-marked copy of this request, so a later
  // change message treats it as a recorded block.
  const utility::string_t picture = request.GetCode();
  const utility::string_t industry = request.GetValue("industryname");
  m_pRequestList->SetName(request.GetName());
  // An unknown label gives 0, so such a request switches to the first page unless that page is
  // already shown.
  const int index = FindRequestedMenuIndex();
  if (index != m_nCurrentPage && index >= 0 && index < GetMenuCount()) {
    // The new page must not download the previous block.
    m_pData->ClearRows();
    // OnMenuItemSelected requests data for the new page; the rows cleared just before keep that
    // request from covering the previous block.
    OnMenuItemSelected(index);
    if (IExtendPainting* menu = GetExtend(kMenuName)) menu->SetAttribute("CE_MenuList_SelMenuIndex", m_nCurrentPage);
  }
  // SetStockList leaves the block's name in the request list; it is cleared here and the picture
  // code is set last, so the code is in place when the download finishes.
  SetStockList(&request, 0);
  m_pRequestList->SetName("");
  if (!industry.empty()) SetChartTitle(industry);
  m_pRequestList->SetCode(picture);
  TavChartLog::LogNormal("[ORBDataAnalysis::OnWorkspaceStockChanged] page %s, industry %s, picture %s",
                         m_strCurrentMenu.c_str(), industry.c_str(), picture.c_str());
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ORBDataAnalysis::OnDownloadFinished(WPARAM wparam, LPARAM) {
  if (m_pChart) m_pChart->EnableSplash(FALSE);
  UpdateChart(true);
  // Only a nonzero wparam with a pending picture code starts the picture. UpdateWindow paints the
  // new data at once, and the 500 ms timer then hands over to OnTimer.
  if (wparam != 0 && !m_pRequestList->GetCode().empty()) {
    UpdateWindow(m_hWnd);
    SetTimer(m_hWnd, kPictureTimer, kPictureDelayMs);
  }
}

void ORBDataAnalysis::OpenCompanyPage(const utility::string_t& code, const char* titleFormat, int counter) {
  // The domain, account and code are filled into kCompanyPageUrl; the account and code are
  // URL-encoded first.
  const utility::string_t page =
      Text::Format(kCompanyPageUrl, FrameMenu::GetInstance().GetWebDomain().c_str(),
                   UrlEncodeComponent(__logon_account__).c_str(), UrlEncodeComponent(code).c_str());
  // titleFormat takes the counter: "(E%d)…" with counter 0 gives "(E0)…".
  const utility::string_t title = Text::Format(titleFormat, counter);
  // The whole page URL and the title are encoded again as query values of a pseudo-URL handed to
  // the web workspace.
  const utility::string_t query =
      "?fun=cmd_jumpurl&url=" + UrlEncodeComponent(page) + "&name=" + UrlEncodeComponent(title);
  const utility::string_t pseudo = Text::Format("http://quillon.chrome.function%s", query.c_str());
  TavChartLog::LogNormal("[ORBDataAnalysis::OpenCompanyPage] %s", pseudo.c_str());
  FrameMenu::GetInstance().GoToWebWorkspace(pseudo);
}

void ORBDataAnalysis::OnChartExtendClick(IPainting* paint, LPARAM info) {
  if (!paint || !m_pData) return;
  switch (paint->GetType()) {
    case kChartTypePie: {
      // info indexes the visible slice, so it is offset by the scroll position: info 1 at position
      // 4 opens row 5.
      if (info < 0) return;
      utility::string_t code = m_pData->GetRowCode(m_pScrollBar->position + (int)info);
      if (!code.empty()) OpenCompanyPage(code, "(E%d)企业背景", g_companyPageCounter.fetch_add(1));
      return;
    }
    case CHART_EXTEND_LABEL_LIST_TYPE: {
      ChartData* table = static_cast<IExtendPainting*>(paint)->GetChartData();
      auto* labels = static_cast<ChartDataArray<tagAnalysisLabel>*>(table);
      // The bounds check and the element-size check guard the cast above: the table must hold
      // items at least as large as tagAnalysisLabel.
      if (!table || info < 0 || info >= table->GetCount() || table->GetTypeSize() < sizeof(tagAnalysisLabel)) return;
      // Selection changes are refused while downloading, because each change starts a new request.
      if (m_pData->IsDownloading()) return;
      int type = 0;
      paint->GetAttribute("CE_LabelList_Type", type);
      int column = (*labels)[(int)info].column;
      VirtaulIndexDataPtr clicked = m_pData->FindIndex(column);
      if (!clicked) return;
      // Type 1 makes the click select only the clicked indicator; any other type toggles it alone.
      if (type == 1) {
        for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes())
          m_pData->SelectIndex(index->column, index == clicked);
      } else {
        m_pData->SelectIndex(column, !clicked->selected);
      }
      // Every label's selected flag is copied back from the store, since a type 1 click can
      // deselect other indicators.
      for (int i = 0; i < table->GetCount(); ++i) {
        VirtaulIndexDataPtr index = m_pData->FindIndex((*labels)[i].column);
        (*labels)[i].selected = index && index->selected ? 1 : 0;
      }
      // Series visibility follows the new selection before the download request;
      // UpdateChart(false) keeps the scroll position.
      paint->SetAttribute("CE_LabelList_Selected", (int)info);
      for (const ChartItemPtr& item : m_charts)
        if (item->paint) item->paint->Show(item->index->selected ? TRUE : FALSE);
      m_menuListData.Rebuild();
      m_pData->RequestData();
      UpdateChart(false);
      return;
    }
    case CHART_EXTEND_MENU_LIST_TYPE:
      // The menu is then set back to m_nCurrentPage, so a refused switch still marks the page that
      // stays open.
      OnMenuItemSelected((int)info);
      paint->SetAttribute("CE_MenuList_SelMenuIndex", m_nCurrentPage);
      return;
    // Any other paint type is taken as the insert-report button.
    default: {
      // The "插入报告" button: the chart picture into the add-to-report dialog.
      AddToReport(*this);
      return;
    }
  }
}

void ORBDataAnalysis::UpdateChart(bool resetScroll) {
  if (!m_pData || !m_pChart) return;
  ScrollBarData& sb = *m_pScrollBar;
  const int n = m_pData->GetRowCount();
  const int v = sb.visible;
  const int maxPos = std::max(n - v + 1, 0);
  IExtendPainting* scroll = GetExtend(kScrollName);
  // The position is clamped to 0 … n - v. Example: 12 companies and 5 visible give positions 0 to
  // 7 and a scrollbar maximum of 8; with 3 companies the position is 0 and the scrollbar hides.
  if (resetScroll) sb.position = 0;
  // The first visible point never runs past the last page of companies.
  sb.position = std::max(0, std::min(sb.position, std::max(n - v, 0)));
  if (scroll) {
    scroll->SetAttribute("Chart_Extend_Scrollbar_Max_Pos", maxPos);
    scroll->SetAttribute("Chart_Extend_Scrollbar_Pos", sb.position);
    scroll->Show(v < n ? TRUE : FALSE);
  }
  // On the share page the scrollbar is always hidden, and the date comes only from the first
  // selected indicator; if that indicator has no end date, the caption stays hidden.
  if (m_strCurrentMenu == kSharePage) {
    if (scroll) scroll->Show(FALSE);
    if (m_pDate) {
      m_pDate->SetWindowTextW("");
      m_pDate->ShowWindow(FALSE);
      for (const VirtaulIndexDataPtr& index : m_pData->GetIndexes()) {
        if (!index->selected) continue;
        utility::string_t date = m_pData->GetEndDate(index->column);
        if (!date.empty()) {
          m_pDate->SetWindowTextW(Text::Format("截止日期：%s", date.c_str()));
          m_pDate->ShowWindow(TRUE);
        }
        break;
      }
    }
  }
  sb.total = n;
  std::vector<std::string> names;
  // Labels are built only for rows that exist, so the last page can have fewer labels than v.
  for (int k = 0; k < v && sb.position + k < n; ++k) names.push_back(m_pData->GetRowName(sb.position + k));
  m_xLabels.SetLabels(std::move(names));
  m_menuListData.SetFirstPosition(sb.position);
  m_menuListData.Rebuild();

  bool mainSet = false, secondSet = false, secondShown = false;
  double mainHigh = 0, mainLow = 0, secondHigh = 0, secondLow = 0;
  for (const ChartItemPtr& item : m_charts) {
    double high = 0, low = 0;
    int type = item->index->chartType, valid = 0;
    // Fill fetches v values from the scroll position into the item's array and reports their range
    // and how many are valid.
    if (type == kChartTypePie)
      item->count = m_pData->FillPieData(item->index->column, item->values.get(), sb.position, v, &item->labels, high,
                                         low, &valid);
    else
      item->count = m_pData->FillChartData(item->index->column, item->values.get(), sb.position, v, &item->labels, high,
                                           low, &valid);
    // Bar ranges always include zero: values from 3 to 8 give low 0, and values from -5 to -2 give
    // high 0.
    if (type == kChartTypeBar) {
      if (low > 0) low = 0;
      if (high < 0) high = 0;
    }
    item->high = high;
    item->low = low;
    // A series without a valid value has no range of its own.
    if (!item->paint || !item->paint->IsVisible() || valid == 0) continue;
    // The first counted series sets a frame's range and later ones widen it; hidden series, series
    // without a paint and series without valid values are left out.
    if (item->secondFrame) {
      secondShown = true;
      secondHigh = secondSet ? std::max(secondHigh, high) : high;
      secondLow = secondSet ? std::min(secondLow, low) : low;
      secondSet = true;
    } else {
      mainHigh = mainSet ? std::max(mainHigh, high) : high;
      mainLow = mainSet ? std::min(mainLow, low) : low;
      mainSet = true;
    }
  }

  // Each value column gets plot width / v pixels: width 1000 with v = 5 gives 734 / 5 = 146.
  if (IExtendPainting* list = GetExtend(kListName)) {
    list->SetAttribute("V_List_Count", m_menuListData.GetRowCount());
    list->SetAttribute("CE_L_DataOffset", 0);
    int plot = m_nWidth - (kPlotLeft + kPlotRight);
    int slot = v > 0 ? std::max(plot / v, 1) : kXPointWidth;
    list->SetColumnCount(1 + v);
    list->SetColumn(0, "指标", kListFirstColumn);
    for (int k = 0; k < v; ++k) list->SetColumn(1 + k, m_pData->GetRowName(sb.position + k), slot);
  }
  // Without rows both frames get zero points and the split ranges are cleared, while m_yRange
  // keeps its last values (main high, main low, second high, second low).
  if (n > 0) {
    m_pMainFrame->SetAttribute("Frame_XPoint_Count", v);
    m_pMainFrame->SetAttribute("Frame_Y_High_Data", mainHigh);
    m_pMainFrame->SetAttribute("Frame_Y_Low_Data", mainLow);
    if (m_pSecondFrame) {
      m_pSecondFrame->SetAttribute("Frame_XPoint_Count", v);
      m_pSecondFrame->SetAttribute("Frame_Y_High_Data", secondHigh);
      m_pSecondFrame->SetAttribute("Frame_Y_Low_Data", secondLow);
      m_pSecondFrame->Show(secondShown ? TRUE : FALSE);
    }
    m_yRange[0] = mainHigh;
    m_yRange[1] = mainLow;
    m_yRange[2] = secondHigh;
    m_yRange[3] = secondLow;
    m_ySplit.SetRange(mainHigh, mainLow, secondHigh, secondLow);
  } else {
    m_pMainFrame->SetAttribute("Frame_XPoint_Count", 0);
    if (m_pSecondFrame) m_pSecondFrame->SetAttribute("Frame_XPoint_Count", 0);
    m_ySplit.ClearRange();
  }
  // This runs after the frames have been set, so an empty state can still hide what was just
  // shown.
  ShowEmptyState(mainSet || secondSet);
  m_pChart->RecalcLayout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
