// What the host's tables share: number texts, colours, the sort mark, the cells for
// the list and the document that holds the list.
#include "window/HostTable.h"

#include <cmath>
#include <cstdio>

#include "host/Chart.h"
#include "host/Module.h"
#include "host/NetJson.h"
#include "host/Window.h"

namespace Quillon {
namespace Host {

namespace {

constexpr COLORREF kRise = 0x001D1DE0;  // red: above the previous close
constexpr COLORREF kFall = 0x00229922;  // green: below it
constexpr const char* kArrowDown = "▼";
constexpr const char* kArrowUp = "▲";

}  // namespace

const char* const kNoValueText = "--";

// Walks from separator to separator and skips empty parts, which come from two separators in a row
// or one at either end. For example "a,,b," gives {"a","b"}, and an empty s gives no parts.
std::vector<std::string> SplitOn(const std::string& s, char separator) {
  std::vector<std::string> out;
  size_t from = 0;
  // The loop runs while from <= size, so the text after the last separator is still taken. It
  // stops once from passes the end.
  while (from <= s.size()) {
    size_t at = s.find(separator, from);
    if (at == std::string::npos) at = s.size();
    if (at > from) out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

// A separator goes before a part only when out is already non-empty. So {"", "x"} gives "x", while
// {"a", ""} gives "a,".
std::string JoinOn(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

// The unit is chosen by absolute value, so a negative gets the same unit as its positive. For
// example -25000 is divided by 1e4 and shows "-2.50" with that unit. Below 1e4 the value is
// rounded to a whole number.
std::string LargeNumberText(double v) {
  char buf[64];
  double a = std::fabs(v);
  if (a >= 1e8)
    snprintf(buf, sizeof buf, "%.2f亿", v / 1e8);
  else if (a >= 1e4)
    snprintf(buf, sizeof buf, "%.2f万", v / 1e4);
  else
    snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Zero serves as "no colour": GetItem sets no text colour for it, so an unchanged value is drawn
// in the list's own colour.
COLORREF ChangeColor(double change) { return change > 0 ? kRise : change < 0 ? kFall : 0; }

// Only the sorted column gets the mark. Before any click, column is -1, so every caption comes
// back bare.
std::string SortOrder::Header(int c, const char* caption) const {
  return std::string(caption) + (c != column ? "" : descending ? kArrowDown : kArrowUp);
}

// Returns the one member buffer, refilled on each call, so the pointer's contents hold only until
// the next GetItem. The row callback runs before text and colour are read, so it sees each row as
// it is drawn.
UI::VirtualListItemBuffer* HostTableListData::GetItem(int row, int col) {
  if (row < 0 || row >= count_() || col < 0 || col >= columns_) return nullptr;
  cell_.Empty();
  if (row_) row_(row);
  UI::tagVirtualListItem item;
  item.text = text_(row, col);
  if (COLORREF colour = color_(row, col)) {
    item.flag = UI::VLIF_TEXTCOLOR;
    item.textColor = colour;
  }
  cell_.Add(item);
  return &cell_;
}

// The message data is released whatever its status, so lp must not be used after this call.
std::string TakeReplyBody(LPARAM lp) {
  auto* data = reinterpret_cast<HttpMsgData*>(lp);
  std::string body = data && data->GetStatus() == 200 ? data->GetContent() : std::string();
  if (data) data->Release();
  return body;
}

// The container is sized to the window's client rect when it is made. A false return may leave the
// container created and list null.
bool CreateHostList(UI::ChartContainer& chart, HWND window, const char* name, UI::ChartData* data,
                    UI::IExtendPainting*& list) {
  RECT rc{};
  GetClientRect(window, &rc);
  if (!chart.Create(window, rc, 1)) return false;
  chart.SetBorder(0, 0, 0, 0);
  list = chart.CreateChartExtendPaint(UI::CHART_EXTEND_MULTILINE_LIST_TYPE, name, data);
  if (!list) return false;
  list->SetAttribute("Chart_Extend_Left", 0);
  list->SetAttribute("Chart_Extend_Top", 0);
  list->SetAttribute("Chart_Extend_Right", -1);
  list->SetAttribute("Chart_Extend_bottom", -1);
  list->SetAttribute("CE_B_ExtendList_SIndex", 1);
  list->SetAttribute("CE_BG_Item_Bg_color2", (COLORREF)0xFAF8F6);
  return true;
}

// Modules made by create are destroyed with delete, so create must return a heap object.
void RegisterHostTableModule(const char* type, TavModule9* (*create)()) {
  uwpMyRegister(
      type, create, [](TavModule9* m) { delete m; }, 0, 0);
}

// Name and attribute are set before the window and content are created, so they are in place when
// the module is made. Null comes back only when the factory has no container of the kind.
ORBPanelContainer* CreateHostTablePanel(int panelKind, const char* type, const std::string& workspace,
                                        const char* attribute, const std::string& value, HWND parent, const RECT& rc,
                                        UINT id) {
  ORBPanelContainer* c = ORBPanelCreateFactory::CreateORBPanelContainer(panelKind);
  if (!c) return nullptr;
  c->SetName(workspace);
  c->SetAttributeEx(attribute, value);
  c->CreateContainerWindow(rc, parent, id);
  c->CreatePanelContent({{type, {}}}, 1);
  c->OnInitPanelRelation();
  return c;
}

}  // namespace Host
}  // namespace Quillon
