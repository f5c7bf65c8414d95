// Axis split operators of the analysis frames. The chart library runs Split
// whenever it lays a frame out.
//
// YFrameSplite divides the main frame's Y axis into n = max(height / 40, 1) round
// intervals (n + 1 lines) labelled in the short Chinese-unit form; when the second
// frame is shown both ranges take zero in, zero lies on the same line of both
// axes, the second axis steps by a round number, and its values are written on
// the right edge with a "%".
// YFrameSplite2 is the same split for a frame without a second axis.
// XFrameSplite labels the X points "Q1", "Q2", ...
#pragma once

#include <string>
#include <vector>

#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

class YFrameSplite : public Quillon::UI::IFrameSplitOperator {
 public:
  static constexpr COLORREF kLineColor = 0x666666;
  static constexpr int kLinePixels = 40;

  YFrameSplite() = default;
  explicit YFrameSplite(Quillon::UI::IFramePainting* frame) : frame_(frame) {}

  void SetFrame(Quillon::UI::IFramePainting* frame) { frame_ = frame; }
  Quillon::UI::IFramePainting* GetFrame() const { return frame_; }
  // The second frame (a sub-frame overlaying the main one); null for none.
  void SetSecondFrame(Quillon::UI::IFramePainting* frame) { second_ = frame; }
  // Ranges as last set by the module; without them the frames' own ranges are used.
  void SetRange(double high, double low, double high2, double low2);
  void ClearRange() { hasRange_ = false; }

  // frame: the frame being laid out (the held frame when null).
  bool Split(Quillon::UI::IFramePainting* frame) override;

 protected:
  Quillon::UI::IFramePainting* frame_ = nullptr;
  Quillon::UI::IFramePainting* second_ = nullptr;
  bool hasRange_ = false;
  double high_ = 0, low_ = 0, high2_ = 0, low2_ = 0;
};

class YFrameSplite2 : public YFrameSplite {
 public:
  using YFrameSplite::YFrameSplite;
  bool Split(Quillon::UI::IFramePainting* frame) override;
};

class XFrameSplite : public Quillon::UI::IFrameSplitOperator {
 public:
  XFrameSplite() = default;
  explicit XFrameSplite(Quillon::UI::IFramePainting* frame) : frame_(frame) {}
  void SetFrame(Quillon::UI::IFramePainting* frame) { frame_ = frame; }
  bool Split(Quillon::UI::IFramePainting* frame) override;

 private:
  Quillon::UI::IFramePainting* frame_ = nullptr;
};

// Labels the X points with texts of the module (company names, periods); points
// without a text stay unlabelled.
class XFrameSpliteLabels : public Quillon::UI::IFrameSplitOperator {
 public:
  void SetLabels(std::vector<std::string> labels) { labels_ = std::move(labels); }
  const std::vector<std::string>& GetLabels() const { return labels_; }
  bool Split(Quillon::UI::IFramePainting* frame) override;

 private:
  std::vector<std::string> labels_;
};

// Two Y axes. The share of the height below zero that both ranges (zero included)
// can take: between their own shares, the one whose widening leaves the larger of
// the two ranges' smaller fill, so that neither range is squashed more than the
// other needs.
double CommonZeroShare(double high, double low, double high2, double low2);
// Widens [low, high] (zero included) so that zero lies at share of its height.
void WidenToZeroShare(double& high, double& low, double share);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
