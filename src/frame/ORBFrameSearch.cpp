/*
 * Runs the frame's search bar. OnCreate builds the painter and the two controls, and OnCommand
 * routes edit notifications and the kind button. Typing starts an asynchronous suggestion download
 * in search_, which the painter also reads. ChooseSuggestion moves picks into chosen_, which holds
 * one company, or several for the relation kind. Enter turns the text, kind and chosen companies
 * into a page request that is posted to the document area. Each built page takes the next value of
 * a process-wide counter for its title.
 */
#include "frame/ORBFrameSearch.h"

#include <algorithm>

#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeft.h"
#include "frame/ORBFrameLeftUrl.h"
#include "host/FrameWindows.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "navigation/GrobalCompanyID.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Starts at 1 and is shared by every bar in the process. BuildSearchPage reads it and increments
// it, so titles run B1, B2 and so on.
std::atomic<int> g_titleCounter{1};

using QueryPairs = std::vector<std::pair<const char*, utility::string_t>>;

// "name=value&..." with every value percent-encoded.
utility::string_t EncodeQuery(const QueryPairs& pairs) {
  utility::string_t out;
  for (const auto& p : pairs) {
    // The '&' goes only between pairs, and an empty list gives an empty string. Names are appended
    // as given and only values are encoded.
    if (!out.empty()) out += "&";
    out += p.first;
    out += "=";
    out += UrlEncodeComponent(p.second);
  }
  return out;
}

}  // namespace

// Panel kind 50 with container type 0. This is the kind SubMDIClient creates for its search slot.
ORBFrameSearchPanel::ORBFrameSearchPanel() : ORBFramePanelContainer(50, 0, "维丹搜索", "_@Tutu_ORB_VRD_FSEARCH") {}

ORBFrameSearch::~ORBFrameSearch() = default;

const std::vector<utility::string_t>& ORBFrameSearch::SearchKinds() {
  static const std::vector<utility::string_t> kinds = {kKindCompany, kKindPerson, kKindRelation, kKindIndustry,
                                                       kKindRoadshow};
  return kinds;
}

BOOL ORBFrameSearch::OnCreate() {
  CreateChart(0xFFFFFF);
  painter_ = CreatePainter(kPainterId, "VERDAN_CHART_EXTEND_FRAME_SEARCH", nullptr);
  if (painter_) {
    painter_->SetAttribute("Chart_Extend_Left", 2);
    painter_->SetAttribute("Chart_Extend_Top", 4);
    painter_->SetAttribute("Chart_Extend_Right", 80);
    painter_->SetAttribute("Chart_Extend_bottom", 30);
    painter_->SetAttribute("Chart_Extend_Title2", kind_);
    // The painter gets search_ by address, so the suggestions it draws are the same ones
    // ChooseSuggestion picks from.
    painter_->SetAttribute("Chart_Extend_Edit_Search_Operation", (void*)&search_);
    painter_->SetAttribute("Chart_Extend_Edit_Async_Search", 1);
  }
  controls_ = std::make_unique<UI::Control::ControlCreator>(m_hWnd);
  combo_ = controls_->CreateButton("COMBOBOX_SEARCH_TYPE", kind_, kComboId, -78, 4, 76, 30);
  edit_ = controls_->CreateEdit("EDIT_SEARCH", kPlaceholder, kEditId, 2, 4, -80, 30);
  return TRUE;
}

BOOL ORBFrameSearch::OnCommand(WPARAM wp, LPARAM) {
  constexpr UINT kEditSetFocus = 0x0100, kEditChange = 0x0300, kButtonClicked = 10;
  // wParam packs the control id in its low word and the notification code in its high word.
  const UINT id = (UINT)(wp & 0xFFFF), code = (UINT)((wp >> 16) & 0xFFFF);
  if (id == kEditId && edit_) {
    // Focus clears the edit only while it still shows the placeholder, so typed text survives a
    // refocus. Every edit notification, recognised or not, is reported handled.
    if (code == kEditSetFocus && edit_->GetWindowTextW() == kPlaceholder)
      edit_->SetWindowTextW("");
    else if (code == kEditChange)
      OnSearchTextChanged(edit_->GetWindowTextW());
    else if (code == (UINT)kKeyEnter)
      OnSearchEditKeyDown(kEditId, kKeyEnter);
    return TRUE;
  }
  if (id == kComboId && code == kButtonClicked && combo_) {
    Host::PopupMenu menu;
    const auto& kinds = SearchKinds();
    // Menu ids start at 1, so a return of 0 (nothing chosen) selects no kind. Id i+1 stands for
    // kind i.
    for (size_t i = 0; i < kinds.size(); ++i) menu.push_back({kinds[i], (UINT)(i + 1), {}});
    RECT r = combo_->GetRect();
    POINT at;
    at.x = r.left;
    at.y = r.bottom;
    UINT chosen = Host::TrackPopupMenu(menu, at, m_hWnd);
    if (chosen >= 1 && chosen <= kinds.size()) SetSearchKind(kinds[chosen - 1]);
    return TRUE;
  }
  return FALSE;
}

BOOL ORBFrameSearch::SetSearchKind(const utility::string_t& kind) {
  const auto& kinds = SearchKinds();
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return FALSE;
  // Choosing the same kind again keeps the chosen companies. Only a switch drops them.
  if (kind != kind_) chosen_.clear();
  kind_ = kind;
  if (painter_) painter_->SetAttribute("Chart_Extend_Title2", kind_);
  if (combo_) combo_->SetWindowTextW(kind_);
  Repaint();
  return TRUE;
}

utility::string_t ORBFrameSearch::GetSearchText() const {
  return edit_ ? edit_->GetWindowTextW() : utility::string_t();
}

void ORBFrameSearch::OnSearchTextChanged(const utility::string_t& text) {
  if (edit_) edit_->SetWindowTextW(text);
  if (kind_ != kKindRelation) chosen_.clear();
  if (text.empty() || text == kPlaceholder) return;
  search_.CreateDownloadTask(text);
}

BOOL ORBFrameSearch::ChooseSuggestion(int index) {
  // While the download is still running no item is taken, so a pick made then returns FALSE.
  CompanyItemPtr item = search_.IsAsyncFinish() ? search_.GetItem(index) : nullptr;
  if (!item) return FALSE;
  if (kind_ == kKindRelation) {
    // A company already in the list, matched by companyId, is not added twice.
    auto same = [&](const CompanyItemPtr& c) { return c->companyId == item->companyId; };
    if (std::none_of(chosen_.begin(), chosen_.end(), same)) chosen_.push_back(item);
  } else {
    // Every other kind keeps a single company and shows its full name in the edit.
    chosen_.assign(1, item);
    if (edit_) edit_->SetWindowTextW(item->fullName);
  }
  return TRUE;
}

int ORBFrameSearch::PeekTitleCounter() { return g_titleCounter.load(); }

SearchPageRequest ORBFrameSearch::BuildSearchPage(const utility::string_t& text, const utility::string_t& kind,
                                                  const std::vector<CompanyItemPtr>& chosen) {
  const utility::string_t user = __logon_account__;
  // The counter advances on every call, whichever branch runs.
  const int n = g_titleCounter.fetch_add(1);
  const char* path = nullptr;
  SearchPageRequest page;
  QueryPairs query;
  if (kind == kKindRoadshow) {
    path = "/verdoNew/roadShowDeepSearch.html";
    query = {
        {"input", text}, {"select", chosen.empty() ? utility::string_t() : chosen.front()->fullName}, {"userid", user}};
    page.title = Text::Format("(B%d)路演深度搜索", n);
  } else if (kind == kKindPerson) {
    path = "/verdoNew/searchperson.html";
    query = {{"key", text}, {"userid", user}};
    page.title = Text::Format("(B%d)人物搜索页", n);
  } else if (kind == kKindRelation) {
    path = "/searchmap/searchmap.html";
    utility::string_t cids;
    // Example: companies 12 and 34 give cids "12,34". No chosen company gives an empty cids.
    for (const CompanyItemPtr& c : chosen) cids += (cids.empty() ? "" : ",") + std::to_string(c->companyId);
    query = {{"cids", cids}, {"userid", user}};
    page.title = Text::Format("(B%d)关系查询页", n);
  } else if (kind == kKindIndustry) {
    path = "/verdoNew/IntroductionMask.html";
    query = {{"userid", user}, {"industryKey", text}};
    page.title = Text::Format("(B%d)行业", n);
  } else if (!chosen.empty()) {
    // Reached for the company kind, or any other kind text, when a company is chosen. Without one,
    // the mixed search page below is built.
    page.company = chosen.front();
    path = "/verdoNew/companybgc.html";
    query = {{"userid", user},
             {"cid", std::to_string(page.company->companyId)},
             {"isRoad", page.company->roadshow ? "true" : "false"}};
    // Example: company 7 with roadshow set and counter 3 gives "(7-B3)[路演]企业背景".
    page.title = Text::Format(page.company->roadshow ? "(%d-B%d)[路演]企业背景" : "(%d-B%d)企业背景",
                              page.company->companyId, n);
  } else {
    path = "/verdoNew/mixSearchNew.html";
    query = {{"key", text}, {"userid", user}};
    page.title = Text::Format("(B%d)通用结果搜索页", n);
  }
  // The domain and path are inserted as they are. Only the query values are encoded.
  page.url = "http://" + FrameMenu::GetInstance().GetWebDomain() + path + "?" + EncodeQuery(query);
  return page;
}

// A key other than Enter in the search edit, an empty text or the placeholder returns FALSE before
// a title number is taken.
BOOL ORBFrameSearch::OnSearchEditKeyDown(UINT control, int key) {
  if (control != kEditId || key != kKeyEnter) return FALSE;
  const utility::string_t text = GetSearchText();
  if (text.empty() || text == kPlaceholder) return FALSE;
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] Search=%s", text.c_str());
  SearchPageRequest page = BuildSearchPage(text, kind_, chosen_);
  // A company page also sets the global company id before the page is requested.
  if (page.company) GrobalCompanyID::GetInstance().SetCompanyID(*page.company);
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] title:%s", page.title.c_str());
  TavChartLog::LogNormal("[ORBFrameMenu::OnSearchEditKeyDown] Search url:%s", page.url.c_str());
  // The callback fills the record's URL and title. The call counts as success only when
  // PostWorkspaceRecord returns exactly 1.
  return PostWorkspaceRecord(Config::kRecordCef, kMsgOpenPanelRecord, [&](SysKit_keyvar& r) {
           r.SetKey(Config::kRecordSection, Config::kKeyCefUrl, page.url);
           r.SetKey(Config::kRecordSection, Config::kKeyCefTitle, page.title);
         }) == 1;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
