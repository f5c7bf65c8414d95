/*
 * Holds the single per-process paint resource. The constructor loads the two image lists from the
 * OEM resource folder and makes the font, brushes and pen, choosing colours by the logon group.
 * LoadExtendPaint then hands these to a painter. A file-scope installer registers, during static
 * initialisation, a hook that returns image list 0.
 */
#include "frame/ORBFrameMenuResource.h"

#include "host/Environment.h"
#include "host/SysKit.h"
#include "module/StartupHooks.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Start-up step 10 hands the first image list to the host's tab manager.
struct ImageListHookInstaller {
  ImageListHookInstaller() {
    SetImageListHook([]() -> const void* { return ORBFrameMenuResource::GetInstance().GetImageList(0); });
  }
};
ImageListHookInstaller g_imageListHook;

}  // namespace

ORBFrameMenuResource& ORBFrameMenuResource::GetInstance() {
  // Heap-allocated and never deleted here, so the destructor does not run through this accessor.
  static ORBFrameMenuResource* instance = new ORBFrameMenuResource();  // lives until unload
  return *instance;
}

ORBFrameMenuResource::ORBFrameMenuResource() {
  const std::string dir = Path::WithTrailingSeparator(g_ORBEnvirormentVariables.GetOEMResourcePath());
  const bool reset = g_ORBEnvirormentVariables.IsResetVersion();
  lists_[0] = UI::ImageFileList::Create();
  lists_[1] = UI::ImageFileList::Create();
  // An empty folder or a bare separator loads no files. Both lists still exist, so GetImageList(0)
  // and GetImageList(1) stay non-null, only empty.
  if (!dir.empty() && dir != "/") {
    lists_[0]->AddFiles(dir, reset ? "RsTopM*.png" : "TopM*.png");
    lists_[1]->AddFiles(dir, reset ? "RsSTopM*.png" : "STopM*.png");
  }
  zuv_ = Text::EqualsNoCase(__logon_group__, "ZUV");
  font_ = UI::UIFont::Create("Microsoft YaHei", -14);
  background_ = UI::UIBrush::CreateSolid(zuv_ ? 0x1E2A1E : 0x252525);
  selected_ = UI::UIBrush::CreateSolid(GetSelectedTextColor());
  border_ = UI::UIPen::Create(UI::UIPEN_SOLID, 1, 0x3A3A3A);
}

ORBFrameMenuResource::~ORBFrameMenuResource() {
  for (auto*& l : lists_)
    if (l) l->Release();
  if (font_) font_->Release();
  if (background_) background_->Release();
  if (selected_) selected_->Release();
  if (border_) border_->Release();
}

UI::ImageFileList* ORBFrameMenuResource::GetImageList(int index) const {
  // Any index other than 0 or 1 gives null.
  return index >= 0 && index < 2 ? lists_[index] : nullptr;
}

COLORREF ORBFrameMenuResource::GetSelectedTextColor() const { return zuv_ ? 0x005515 : 0xD95F12; }

int ORBFrameMenuResource::LoadExtendPaint(UI::IExtendPainting* paint) {
  if (!paint) return 0;
  paint->SetAttribute("CE_Font", font_);
  paint->SetAttribute("CE_Back_Brush", background_);
  paint->SetAttribute("CE_Sel_Brush", selected_);
  paint->SetAttribute("CE_Border_Pen", border_);
  paint->SetAttribute("CE_Text_Color", (COLORREF)0x4B4B4B);
  paint->SetAttribute("CE_Sel_Text_Color", GetSelectedTextColor());
  return 1;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
