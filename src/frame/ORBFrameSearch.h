// The search bar of the frame: a kind chooser ("COMBOBOX_SEARCH_TYPE"), the search
// edit ("EDIT_SEARCH") with company suggestions fetched while the user types, and
// Enter, which opens the result page of the edition's web site in a browser
// workspace (for a company chosen from the suggestions, its background page).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "frame/FrameMenuSearchOperation.h"
#include "frame/ORBFrameMenuCommon.h"
#include "frame/ORBFrameMenuPanel.h"
#include "host/Controls.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ORBFrameSearchPanel : public ORBFramePanelContainer {
 public:
  ORBFrameSearchPanel();
};

// What Enter opens: the page address, its title, and the company handed to the
// company-id holder (null when none).
struct SearchPageRequest {
  utility::string_t url;
  utility::string_t title;
  CompanyItemPtr company;
};

class ORBFrameSearch : public ORBFrameChartModule {
 public:
  static constexpr int kPainterId = 10139;
  static constexpr UINT kComboId = 0x2717;
  static constexpr UINT kEditId = 0x2725;  // 10021
  static constexpr int kKeyEnter = 13;
  static constexpr const char* kPlaceholder = "搜索";
  static constexpr const char* kKindCompany = "公司";
  static constexpr const char* kKindPerson = "人物";
  static constexpr const char* kKindRelation = "关系";
  static constexpr const char* kKindIndustry = "行业";
  static constexpr const char* kKindRoadshow = "独家项目";

  ORBFrameSearch() = default;
  ~ORBFrameSearch() override;

  BOOL OnCreate() override;
  // The bar's controls: the edit focused (the placeholder goes), changed (suggestions
  // asked) or Enter pressed (the result page); the kind button (a menu of the kinds).
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;

  // The kinds in combo order, the company kind first (the default).
  static const std::vector<utility::string_t>& SearchKinds();
  // FALSE for a text that is no kind. A new kind forgets the chosen companies.
  BOOL SetSearchKind(const utility::string_t& kind);
  const utility::string_t& GetSearchKind() const { return kind_; }

  // The user typed: the edit text changes and the suggestions are asked for
  // (not for an empty text or the placeholder). Except for the relation search,
  // which collects companies, typing forgets the chosen company.
  void OnSearchTextChanged(const utility::string_t& text);
  utility::string_t GetSearchText() const;
  // The user picks suggestion `index` of the drop-down; FALSE when there is none.
  BOOL ChooseSuggestion(int index);
  const std::vector<CompanyItemPtr>& GetChosenCompanies() const { return chosen_; }

  // Key-down in an edit of the bar: Enter in the search edit opens the result
  // page. TRUE when a page was requested from the document area.
  BOOL OnSearchEditKeyDown(UINT control, int key);

  // The page for a text, kind and chosen companies (takes a title number).
  static SearchPageRequest BuildSearchPage(const utility::string_t& text, const utility::string_t& kind,
                                           const std::vector<CompanyItemPtr>& chosen);
  static int PeekTitleCounter();

  FrameMenuSearchOperation& GetSearchOperation() { return search_; }
  UI::Control::SingleControl* GetEdit() const { return edit_; }
  UI::IExtendPainting* GetPainter() const { return painter_; }

 private:
  UI::IExtendPainting* painter_ = nullptr;
  std::unique_ptr<UI::Control::ControlCreator> controls_;
  UI::Control::SingleControl* edit_ = nullptr;
  UI::Control::SingleControl* combo_ = nullptr;
  FrameMenuSearchOperation search_;
  utility::string_t kind_ = kKindCompany;
  std::vector<CompanyItemPtr> chosen_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
