#include "analysis/FrameSplit.h"

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisFormat.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using Quillon::UI::IFramePainting;
using Quillon::UI::tagFrameSplitInfo;

namespace {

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

// Share of the range [low, high] (zero included) that lies below zero.
double ShareBelowZero(double high, double low) {
  high = std::max(high, 0.0);
  low = std::min(low, 0.0);
  return high > low ? -low / (high - low) : 0;
}

// Part of the height a range keeps when it is widened to put zero at share s.
double FillAtShare(double high, double low, double s) {
  high = std::max(high, 0.0);
  low = std::min(low, 0.0);
  if (high <= low) return 1;
  const double own = -low / (high - low);
  if (std::fabs(s - own) < 1e-12) return 1;
  if (s > own) return s >= 1 ? 0 : (high - low) * (1 - s) / high;  // low goes down
  return s <= 0 ? 0 : (high - low) * s / -low;                     // high goes up
}

// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least v.
double RoundStepAbove(double v) {
  if (!(v > 0) || !std::isfinite(v)) return 1;
  double mag = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * mag >= v * (1 - 1e-12)) return m * mag;
  return 10 * mag;
}

}  // namespace

double CommonZeroShare(double high, double low, double high2, double low2) {
  const double a = ShareBelowZero(high, low), b = ShareBelowZero(high2, low2);
  // Between the two shares, the one that squashes neither range more than needed:
  // the largest of the two ranges' smaller fill.
  double best = a, bestFill = -1;
  const int steps = 200;
  for (int k = 0; k <= steps; ++k) {
    const double s = a + (b - a) * k / steps;
    const double fill = std::min(FillAtShare(high, low, s), FillAtShare(high2, low2, s));
    if (fill > bestFill + 1e-12) {
      bestFill = fill;
      best = s;
    }
  }
  return best;
}

void WidenToZeroShare(double& high, double& low, double share) {
  high = std::max(high, 0.0);
  low = std::min(low, 0.0);
  const double own = high > low ? -low / (high - low) : 0;
  if (share > own && share < 1)
    low = -share * high / (1 - share);
  else if (share < own && share > 0)
    high = -low * (1 - share) / share;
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

  // Two axes: both ranges take zero in, and the main range is widened so that its
  // zero sits at a share of the height both ranges can live with; after rounding,
  // zero is one of the lines, and the second axis gets the round step that puts its
  // zero on that same line and still holds its range.
  if (second) WidenToZeroShare(high, low, CommonZeroShare(high, low, high2, low2));
  double step = 0;
  Quillon::UI::FrameSplitInteger(high, low, n, &step);
  WriteRange(frame, high, low);

  double step2 = 0;
  if (second) {
    high2 = std::max(high2, 0.0);
    low2 = std::min(low2, 0.0);
    int zero = step > 0 ? (int)std::lround(-low / step) : 0;
    zero = std::max(0, std::min(zero, n));
    // A side of zero with data needs at least one interval.
    if (zero == 0 && low2 < 0) zero = std::min(1, n);
    if (zero == n && high2 > 0 && n > 1) zero = n - 1;
    double need = 0;
    if (zero > 0) need = std::max(need, -low2 / zero);
    if (zero < n) need = std::max(need, high2 / (n - zero));
    step2 = RoundStepAbove(need);
    low2 = -zero * step2;
    high2 = (n - zero) * step2;
    WriteRange(second, high2, low2);
  }

  for (int i = 0; i <= n; ++i) {
    tagFrameSplitInfo info;
    info.value = i == n ? high : low + i * step;
    info.color = kLineColor;
    // Left axis: the main frame's values in the short form (an amount in 元 reads
    // "1.23亿"); right axis: the second frame's percentages (premium, dividend ratio).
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

bool XFrameSpliteLabels::Split(IFramePainting* frame) {
  if (!frame) return false;
  const int count = std::min(frame->GetInt("Frame_XPoint_Count", 0), (int)labels_.size());
  for (int i = 0; i < count; ++i) {
    tagFrameSplitInfo info;
    info.position = i;
    info.color = YFrameSplite::kLineColor;
    info.text = labels_[(size_t)i];
    frame->SetVerticalInfo(i, info);
  }
  frame->SetVerticalInfoCount(std::max(count, 0));
  return true;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
