// Frames, series and extend paints: geometry, axis splits and list queries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/Chart.h"

namespace Quillon {
namespace UI {

// Widens [low, high] to intervals equal steps of 1, 2, 2.5 or 5 times a power of ten, trying up to
// eight decades from the raw step's own; low is floored to a multiple of the step and the first
// step that reaches high wins. Example: high 97 and low 3 over 4 intervals give raw 23.5; 10 and
// 20 are too small, 25 floors low to 0 and 0 + 100 reaches 97, so the range becomes 0 to 100 with
// step 25.
void FrameSplitInteger(double& high, double& low, int intervals, double* step) {
  if (intervals < 1) intervals = 1;
  if (!std::isfinite(high) || !std::isfinite(low)) {
    high = 1;
    low = 0;
  }
  if (high < low) std::swap(high, low);
  // Equal bounds would make raw zero and its log10 infinite, so they are widened by 10% of low, or
  // by 1 at zero: 50 and 50 become 50 to 55.
  if (high == low) high = low + (low != 0 ? std::fabs(low) * 0.1 : 1.0);
  double raw = (high - low) / intervals;
  int e = (int)std::floor(std::log10(raw));
  static const double kSteps[] = {1, 2, 2.5, 5};
  double s = raw, lo = low;
  bool found = false;
  for (int k = 0; k < 8 && !found; ++k, ++e) {
    double mag = std::pow(10.0, e);
    for (double m : kSteps) {
      s = m * mag;
      if (s < raw * (1 - 1e-12)) continue;
      lo = std::floor(low / s + 1e-9) * s;
      if (lo + s * intervals >= high - s * 1e-9) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    // One interval across zero cannot have zero on a line: take the smallest round
    // step that covers the range from low.
    e = (int)std::floor(std::log10(raw));
    s = 0;
    for (int k = 0; k < 2 && s < raw; ++k, ++e)
      for (double m : kSteps)
        if (m * std::pow(10.0, e) >= raw * (1 - 1e-12)) {
          s = m * std::pow(10.0, e);
          break;
        }
    if (s < raw) s = raw;
    lo = low;
  }
  // A low within a billionth of a step of zero snaps to exactly 0, so the zero line carries no
  // tiny floating residue.
  low = std::fabs(lo) < s * 1e-9 ? 0.0 : lo;
  high = low + s * intervals;
  if (step) *step = s;
}

// ---------------------------------------------------------------------------

bool IChartPainting::GetValue(int index, double& value) const {
  // Fails without touching value when there is no data, the element is narrower than a double or
  // the index is out of range; otherwise the element's first sizeof(double) bytes are copied out.
  if (!data_ || data_->GetTypeSize() < sizeof(double) || index < 0 || index >= data_->GetCount()) return false;
  std::memcpy(&value, data_->GetIndexData(index), sizeof(double));
  return true;
}

// Non-finite values are always invalid; finite ones only when they lie within 1e-9 times max(1,
// |InvalidValue|) of a double InvalidValue attribute, so an InvalidValue of -1e6 matches anything
// within 0.001 of it.
bool IChartPainting::IsInvalidValue(double value) const {
  if (!std::isfinite(value)) return true;
  double inv = 0;
  if (!GetAttribute("InvalidValue", inv)) return false;
  return std::fabs(value - inv) <= 1e-9 * std::max(1.0, std::fabs(inv));
}

std::string IChartPainting::GetTooltipText(int index) {
  double v = 0;
  if (!GetValue(index, v)) return std::string();
  std::string text;
  // A format object that returns false falls back to two decimals, so 3.14159 shows as 3.14.
  if (format_ && format_->ChangeStringFormat(this, index, v, text)) return text;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.02f", v);
  return buf;
}

// ---------------------------------------------------------------------------

IFramePainting::~IFramePainting() = default;

// ownedCharts_ owns the new series while charts_ keeps their order; the container's LoadPaint runs
// only after both lists hold it.
IChartPainting* IFramePainting::CreateChartPaint(int type, const std::string& name, ChartData* data) {
  if (type <= 0) return nullptr;
  std::unique_ptr<IChartPainting> chart(new IChartPainting(type, name, GetContainer(), this, data));
  IChartPainting* p = chart.get();
  ownedCharts_.push_back(std::move(chart));
  charts_.push_back(p);
  if (GetContainer()) GetContainer()->LoadPaint(p);
  return p;
}

// Erasing the owner destroys a series made by CreateChartPaint, so the caller's pointer must not
// be used after TRUE.
BOOL IFramePainting::RemoveChartPaint(IChartPainting* chart) {
  auto it = std::find(charts_.begin(), charts_.end(), chart);
  if (it == charts_.end()) return FALSE;
  charts_.erase(it);
  for (auto o = ownedCharts_.begin(); o != ownedCharts_.end(); ++o)
    if (o->get() == chart) {
      ownedCharts_.erase(o);
      break;
    }
  return TRUE;
}

IFramePainting* IFramePainting::CreateSubFramePaint(int kind, const std::string& name) {
  // Sub frames nest one level only and a frame holds at most one; a non-positive kind also gives
  // nullptr.
  if (kind <= 0 || parent_ || sub_) return nullptr;
  sub_.reset(new IFramePainting(kind, name, GetContainer(), this));
  if (GetContainer()) GetContainer()->LoadPaint(sub_.get());
  return sub_.get();
}

void IFramePainting::SetHorizontalInfo(int i, const tagFrameSplitInfo& info) {
  if (i < 0) return;
  // The list grows to fit the index; the count is kept apart and the count setters only grow
  // storage, so entries past the count stay readable through the getter.
  if ((size_t)i >= hInfo_.size()) hInfo_.resize((size_t)i + 1);
  hInfo_[(size_t)i] = info;
}

tagFrameSplitInfo* IFramePainting::GetHorizontalInfo(int i) {
  return i >= 0 && (size_t)i < hInfo_.size() ? &hInfo_[(size_t)i] : nullptr;
}

void IFramePainting::SetHorizontalInfoCount(int n) {
  hCount_ = std::max(n, 0);
  if ((size_t)hCount_ > hInfo_.size()) hInfo_.resize((size_t)hCount_);
}

void IFramePainting::SetVerticalInfo(int i, const tagFrameSplitInfo& info) {
  if (i < 0) return;
  if ((size_t)i >= vInfo_.size()) vInfo_.resize((size_t)i + 1);
  vInfo_[(size_t)i] = info;
}

tagFrameSplitInfo* IFramePainting::GetVerticalInfo(int i) {
  return i >= 0 && (size_t)i < vInfo_.size() ? &vInfo_[(size_t)i] : nullptr;
}

void IFramePainting::SetVerticalInfoCount(int n) {
  vCount_ = std::max(n, 0);
  if ((size_t)vCount_ > vInfo_.size()) vInfo_.resize((size_t)vCount_);
}

int IFramePainting::GetXPointCount() const {
  int n = 0;
  // An explicit Frame_XPoint_Count wins, negatives reading as 0; a sub frame otherwise uses its
  // parent's count, and a top frame the longest data among its series.
  if (GetAttribute("Frame_XPoint_Count", n)) return std::max(n, 0);
  if (parent_) return parent_->GetXPointCount();
  for (IChartPainting* c : charts_)
    if (c->GetChartData()) n = std::max(n, c->GetChartData()->GetCount());
  return n;
}

void IFramePainting::GetYRange(double& high, double& low) const {
  high = GetNumber("Frame_Y_High_Data", 0);
  low = GetNumber("Frame_Y_Low_Data", 0);
  // A fixed range applies when the high attribute exceeds the low one; otherwise the range spans
  // zero and every valid value of the visible series over the x points.
  if (high > low) return;
  bool any = false;
  high = low = 0;  // the zero line is always in an automatic range
  int points = GetXPointCount();
  for (IChartPainting* c : charts_) {
    if (!c->IsVisible()) continue;
    for (int i = 0; i < points; ++i) {
      double v;
      if (!c->GetValue(i, v) || c->IsInvalidValue(v)) continue;
      high = std::max(high, v);
      low = std::min(low, v);
      any = true;
    }
  }
  if (!any || high <= low) {
    high = low + 1;
    return;
  }
  // One interval per 40 pixels of height, the same count DefaultSplitY draws, so grid lines fall
  // on round steps: values 3 to 97 in a 160-pixel frame become 0 to 100 in steps of 25.
  FrameSplitInteger(high, low, std::max(GetFrameHeight() / 40, 1));
}

double IFramePainting::XPosition(int i) const {
  RECT r = GetRect();
  int n = GetXPointCount();
  if (n <= 0) return r.left;
  // Points sit at the centres of equal slots: left 0, width 100 and 4 points give slots of 25 and
  // put point 1 at 37.5.
  double slot = (double)(r.right - r.left) / n;
  return r.left + (i + 0.5) * slot;
}

double IFramePainting::YPosition(double v) const {
  RECT r = GetRect();
  double high, low;
  GetYRange(high, low);
  if (high <= low) return r.bottom;
  // High maps to the top and low to the bottom: top 0, bottom 200 and range 0 to 100 put 25 at
  // 150. The range is recomputed on each call.
  return r.top + (high - v) / (high - low) * (r.bottom - r.top);
}

// Without a splitter that succeeds, only a top frame gets the default split; a sub frame then
// keeps its old info. The sub frame is split after its parent.
void IFramePainting::RunSplit() {
  if (!ySplit_ || !ySplit_->Split(this)) {
    if (!parent_) DefaultSplitY();
  }
  if (!xSplit_ || !xSplit_->Split(this)) {
    if (!parent_) DefaultSplitX();
  }
  if (sub_) sub_->RunSplit();
}

void IFramePainting::DefaultSplitY() {
  int n = std::max(GetFrameHeight() / 40, 1);
  double high, low;
  GetYRange(high, low);
  for (int i = 0; i <= n; ++i) {
    tagFrameSplitInfo info;
    // The last line is set to high itself so accumulated rounding cannot leave it short; 3
    // intervals over 0 to 100 are labelled 0.00, 33.33, 66.67 and 100.00.
    info.value = i == n ? high : low + i * (high - low) / n;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.02f", info.value);
    info.text = buf;
    SetHorizontalInfo(i, info);
  }
  SetHorizontalInfoCount(n + 1);
}

void IFramePainting::DefaultSplitX() {
  int n = GetXPointCount();
  for (int i = 0; i < n; ++i) {
    tagFrameSplitInfo info;
    info.position = i;
    info.text = std::to_string(i + 1);
    SetVerticalInfo(i, info);
  }
  SetVerticalInfoCount(n);
}

// ---------------------------------------------------------------------------

RECT IExtendPainting::ResolveRect(int w, int h) const {
  int l = GetInt("Chart_Extend_Left", 0);
  int t = GetInt("Chart_Extend_Top", 0);
  int r = GetInt("Chart_Extend_Right", 0);
  int b = GetInt("Chart_Extend_bottom", 0);
  RECT rc;
  rc.left = l;
  rc.top = t;
  // A positive right or bottom is a size from left or top; zero or negative measures from the far
  // edge, with 0 and -1 both meaning the edge, so w 500 and right -5 give 496.
  rc.right = r > 0 ? l + r : w + std::min(r + 1, 0);
  rc.bottom = b > 0 ? t + b : h + std::min(b + 1, 0);
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  return rc;
}

bool IExtendPainting::IsList() const {
  return GetType() == CHART_EXTEND_MULTILINE_LIST_TYPE || HasAttribute("V_List_Count");
}

void IExtendPainting::SetColumnCount(int n) { columns_.resize((size_t)std::max(n, 0)); }

void IExtendPainting::SetColumn(int col, const std::string& caption, int width) {
  if (col < 0) return;
  if ((size_t)col >= columns_.size()) columns_.resize((size_t)col + 1);
  columns_[(size_t)col].caption = caption;
  columns_[(size_t)col].width = width;
}

std::string IExtendPainting::GetColumnCaption(int col) const {
  return col >= 0 && (size_t)col < columns_.size() ? columns_[(size_t)col].caption : std::string();
}

int IExtendPainting::GetColumnWidth(int col) const {
  return col >= 0 && (size_t)col < columns_.size() ? columns_[(size_t)col].width : 0;
}

int IExtendPainting::GetRowHeight() const {
  int h = GetInt("CE_FL_Item_Height", 0);
  // An explicit item height wins; otherwise the text font's pixel size (13 without a font) is
  // padded on each side by the row interval, at least 2, so the defaults give 13 + 12 = 25.
  if (h > 0) return h;
  UIFont* f = GetFont("Chart_Extend_HFONT_Text");
  int px = f ? (int)std::lround(f->GetPixelSize()) : 13;
  int interval = GetInt("CE_L_Row_Interval", 6);
  return px + 2 * std::max(interval, 2);
}

bool IExtendPainting::GetListCell(int row, int col, std::vector<tagVirtualListItem>& items) const {
  items.clear();
  if (!data_) return false;
  VirtualListItemBuffer* buf = data_->GetItem(row, col);
  if (!buf || buf->IsEmpty()) return false;
  for (int i = 0; i < buf->GetCount(); ++i) items.push_back((*buf)[i]);
  return true;
}

int IExtendPainting::GetListRowNumber(int row) const { return data_ ? data_->GetIndex(row) : row + 1; }

void IExtendPainting::GetVisibleRows(int& first, int& count) const {
  // A header row is reserved when any column has a caption; count is the rows that fit, capped by
  // those left after the offset: height 130, row height 25 and a header fit 4, and 10 rows from
  // offset 8 leave 2.
  first = std::max(GetInt("CE_L_DataOffset", 0), 0);
  int total = 0;
  if (!GetAttribute("V_List_Count", total)) total = data_ ? data_->GetCount() : 0;
  bool header = false;
  for (const Column& c : columns_)
    if (!c.caption.empty()) header = true;
  int rowH = GetRowHeight();
  RECT r = GetRect();
  int avail = (int)(r.bottom - r.top) - (header ? rowH : 0);
  int fit = rowH > 0 ? std::max(avail, 0) / rowH : 0;
  count = std::max(0, std::min(total - first, fit));
}

}  // namespace UI
}  // namespace Quillon
