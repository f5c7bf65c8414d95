// The classic top menu: top-level items with their second-level folders as
// drop-down rows (the leaves go to the left frame), badges from the menu status
// file, a search edit with search log upload, and the user-centre and note pages.
#pragma once

#include <map>
#include <vector>

#include "frame/FrameMenuItem.h"
#include "frame/ORBFrameMenuCommon.h"
#include "host/ChartData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct tagFrameSecondMenuItem {
  char text[kMenuTextBytes];
  COLORREF textColor;
  COLORREF selectedColor;
  int32_t kind;  // FrameMenuItem kind of the row's item
  int32_t id;
};

// One line of cmm.menustatus.txt: "name;a;b" or "name;a;b;colour".
struct MenuStatusEntry {
  int first = 0;
  int second = 0;
  bool hasColor = false;
  COLORREF color = 0;
};

class ORBFrameMenu : public ORBFrameChartModule {
 public:
  static constexpr int kPainterId = 10138;
  static constexpr int kSecondMenuLimit = 50;
  // Ids of the rows appended after the server's items.
  static constexpr int32_t kLocalWorkspaceEntry = -2;
  static constexpr int32_t kSystemEntry = -1;

  ORBFrameMenu() = default;
  ~ORBFrameMenu() override;

  BOOL OnCreate() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  void FillMainMenu();
  void LoadMenuStatus();
  // Menu index and row (negative: the row last opened in that menu, else 0).
  void ClickSecondMenu(int menu, int row);
  void OpenDefaultWorkspaceMenu();
  void HighlightItem(int32_t itemId);

  // Search edit: Enter with the text and the kind ("CE_FM_Search_Type").
  void OnSearchEditKeyDown(const utility::string_t& text, const utility::string_t& kind);
  // Uploads one search record; does not wait.
  void UploadSearchLog(const utility::string_t& search, const utility::string_t& searchType,
                       const utility::string_t& roadshow, const utility::string_t& listed);
  void OnUserCenter();
  void OnNote();

  const UI::ChartDataArray<tagFrameMainMenuItem>& GetMainMenu() const { return mainMenu_; }
  const UI::ChartDataArray<tagFrameSecondMenuItem>* GetSecondMenu(int menu) const;
  const std::map<utility::string_t, MenuStatusEntry>& GetMenuStatus() const { return status_; }
  UI::IExtendPainting* GetPainter() const { return painter_; }

  static std::map<utility::string_t, MenuStatusEntry> ParseMenuStatus(const std::string& text);
  // Colour texts: "#RRGGBB", "RGB(r,g,b)", "r,g,b" or a number (0x00BBGGRR).
  static bool ParseColorText(const utility::string_t& text, COLORREF& out);
  static std::string BuildSearchLogContent(const utility::string_t& search, const utility::string_t& searchType,
                                           const utility::string_t& roadshow, const utility::string_t& listed);

 private:
  UI::IExtendPainting* painter_ = nullptr;
  UI::ChartDataArray<tagFrameMainMenuItem> mainMenu_;
  std::vector<std::unique_ptr<UI::ChartDataArray<tagFrameSecondMenuItem>>> second_;
  std::map<int, int> lastRow_;
  std::map<utility::string_t, MenuStatusEntry> status_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
