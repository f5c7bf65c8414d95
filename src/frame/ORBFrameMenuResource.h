// The paint resource shared by the top menu variants and the left frame: the two
// image lists of the OEM resource folder and the colours, brushes, pens and fonts
// of the frame panels (a second colour set for the group "ZUV").
#pragma once

#include <string>

#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ORBFrameMenuResource : public UI::IPaintingResource {
 public:
  // One per process, loaded on first use.
  static ORBFrameMenuResource& GetInstance();

  // 0: item images ("TopM*.png", "RsTopM*.png" on a reset version);
  // 1: selected-state images ("STopM*.png", "RsSTopM*.png").
  UI::ImageFileList* GetImageList(int index) const;
  // True when the logon group is "ZUV" (any letter case).
  bool IsSecondColorSet() const { return zuv_; }
  COLORREF GetSelectedTextColor() const;

  int LoadExtendPaint(UI::IExtendPainting* paint) override;

 private:
  ORBFrameMenuResource();
  ~ORBFrameMenuResource() override;
  UI::ImageFileList* lists_[2] = {nullptr, nullptr};
  UI::UIFont* font_ = nullptr;
  UI::UIBrush* background_ = nullptr;
  UI::UIBrush* selected_ = nullptr;
  UI::UIPen* border_ = nullptr;
  bool zuv_ = false;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
