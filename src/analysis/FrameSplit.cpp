#include "analysis/FrameSplit.h"

#include <algorithm>

#include "analysis/AnalysisFormat.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using Quillon::UI::IFramePainting;
using Quillon::UI::tagFrameSplitInfo;

namespace {

// Share of the range below zero; -1 when the range does not contain zero.
double ZeroShare(double high, double low) {
  if (high <= low || low > 0 || high < 0) return -1;
  return -low / (high - low);
}

void ExtendLow(double high, double& low, double share) {
  if (high <= 0 || share <= 0 || share >= 1) return;
  double want = -share * high / (1 - share);
  if (want < low) low = want;
}

void WriteRange(IFramePainting* frame, double high, double low) {
  frame->SetAttribute("Frame_Y_High_Data", high);
  frame->SetAttribute("Frame_Y_Low_Data", low);
}

void ReadRange(IFramePainting* frame, double& high, double& low) {
  double h = frame->GetDouble("Frame_Y_High_Data", 0), l = frame->GetDouble("Frame_Y_Low_Data", 0);
  if (h > l) {
    high = h;
    low = l;
  } else {
    frame->GetYRange(high, low);
  }
}

}  // namespace

void AlignZeroLines(double high, double& low, double high2, double& low2) {
  double s1 = ZeroShare(high, low), s2 = ZeroShare(high2, low2);
  if (s1 < 0 || s2 < 0) return;
  double share = std::max(s1, s2);
  ExtendLow(high, low, share);
  ExtendLow(high2, low2, share);
}

void YFrameSplite::SetRange(double high, double low, double high2, double low2) {
  hasRange_ = true;
  high_ = high;
  low_ = low;
  high2_ = high2;
  low2_ = low2;
}

bool YFrameSplite::Split(IFramePainting* frame) {
  if (!frame) frame = frame_;
  if (!frame) return false;
  const int n = std::max(frame->GetFrameHeight() / kLinePixels, 1);

  double high = high_, low = low_, high2 = high2_, low2 = low2_;
  if (!hasRange_) ReadRange(frame, high, low);
  IFramePainting* second = second_ && second_ != frame && second_->IsVisible() ? second_ : nullptr;
  if (second && !hasRange_) ReadRange(second, high2, low2);

  // Zero on the same line of both axes: the ranges are first extended to a common
  // share below zero; the rounding of the main range is then carried over to the
  // second range by scaling, which keeps that share.
  if (second) AlignZeroLines(high, low, high2, low2);
  const double oldHigh = high, oldLow = low;
  double step = 0;
  Quillon::UI::FrameSplitInteger(high, low, n, &step);
  WriteRange(frame, high, low);

  double step2 = 0;
  if (second) {
    if (oldHigh != 0) high2 = high2 * high / oldHigh;
    if (oldLow != 0) low2 = low2 * low / oldLow;
    step2 = (high2 - low2) / n;
    WriteRange(second, high2, low2);
  }

  for (int i = 0; i <= n; ++i) {
    tagFrameSplitInfo info;
    info.value = i == n ? high : low + i * step;
    info.color = kLineColor;
    info.text = Quillon::Text::CutChars(FormatAnalysisNumber(info.value), 64);
    if (second) {
      double v2 = i == n ? high2 : low2 + i * step2;
      info.rightText = Quillon::Text::Format("%s%%", FormatAnalysisNumber(v2).c_str());
    }
    frame->SetHorizontalInfo(i, info);
  }
  frame->SetHorizontalInfoCount(n + 1);
  return true;
}

bool YFrameSplite2::Split(IFramePainting* frame) {
  Quillon::UI::IFramePainting* keep = second_;
  second_ = nullptr;
  bool ok = YFrameSplite::Split(frame);
  second_ = keep;
  return ok;
}

bool XFrameSplite::Split(IFramePainting* frame) {
  if (!frame) frame = frame_;
  if (!frame) return false;
  int count = frame->GetInt("Frame_XPoint_Count", 0);
  if (count < 1) return false;
  for (int i = 0; i < count; ++i) {
    tagFrameSplitInfo info;
    info.position = i;
    info.color = YFrameSplite::kLineColor;
    info.text = Quillon::Text::Format("Q%d", i + 1);
    frame->SetVerticalInfo(i, info);
  }
  frame->SetVerticalInfoCount(count);
  return true;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
