/*
 * Provides the fonts, image lists and per-paint attributes that the analysis charts share. One
 * instance is made per process through GetInstance, which also loads the index icons. Each
 * Load*Paint callback styles a paint by its type number and returns 1, or returns 0 only for a
 * null paint. Objects the resource keeps are shared with SetShared; objects made for a single
 * paint go through SetOwnedAttribute, which drops the creation reference.
 */
#include "analysis/ORBDataAnalysisResource.h"
#include "analysis/ORBDataAnalysisStyle.h"

#include "host/Environment.h"
#include "host/Log.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using namespace Quillon::UI;

namespace {
constexpr const char* kFace = "微软雅黑";
// The order of these parts fixes the image index of each picture in both scroll-bar lists, nine
// per list.
const char* const kScrollParts[] = {"_BG1", "_BG2", "_BG3", "_1", "_2", "_3", "_Sel1", "_Sel2", "_Sel3"};

void AddFiles(ImageFileList* list, const std::string& prefix) {
  // Builds names such as "ScrollBar_BG1.png" from the prefix, resolved in the OEM resource folder.
  for (const char* part : kScrollParts) list->AddFile(ORBDataAnalysisResource::ResourceFile(prefix + part + ".png"));
}

// Sets an attribute whose object the resource keeps: the paint takes its own reference.
template <class T>
void SetShared(IPainting* paint, const char* name, T* object) {
  // A null object is skipped, and no Release follows, because the resource still holds its own
  // reference.
  if (object) paint->SetAttribute(name, object);
}

}  // namespace

ORBDataAnalysisResource* ORBDataAnalysisResource::GetInstance() {
  // A function-local static is initialised once, even under concurrent first calls, so icons are
  // loaded a single time.
  static ORBDataAnalysisResource* instance = [] {
    auto* r = new ORBDataAnalysisResource();
    r->LoadIndexIcons();
    return r;
  }();
  return instance;
}

std::string ORBDataAnalysisResource::ResourceFile(const std::string& name) {
  std::string dir = g_ORBEnvirormentVariables.GetOEMResourcePath();
  // Joins the OEM resource directory and the name with a backslash.
  return Quillon::Path::Make("%s\\%s", dir.c_str(), name.c_str());
}

ORBDataAnalysisResource::ORBDataAnalysisResource() {
  m_pListFont = UIFont::Create(kFace, -13, 400);
  m_pFont18 = UIFont::Create(kFace, 18, 400);
  m_pFont18Underline = UIFont::Create(kFace, 18, 400, UIFONT_UNDERLINE);
  m_pScrollBarH = ImageFileList::Create();
  AddFiles(m_pScrollBarH, "ScrollBar");
  m_pScrollBarV = ImageFileList::Create();
  AddFiles(m_pScrollBarV, "ScrollBarV");
  m_pArrows = ImageFileList::Create();
  m_pArrows->AddFile(ResourceFile("uparrow.png"));
  m_pArrows->AddFile(ResourceFile("downarrow.png"));
  m_pCapitalArrows = ImageFileList::Create();
  m_pCapitalArrows->AddFile(ResourceFile("capitalup.png"));
  m_pCapitalArrows->AddFile(ResourceFile("capitaldown.png"));
  // The index icon list starts empty here; LoadIndexIcons fills it, so instances made outside
  // GetInstance have no icons until it is called.
  m_pIndexIcons = ImageFileList::Create(16, 16, 33, 5, 10);
}

ORBDataAnalysisResource::~ORBDataAnalysisResource() {
  // Only non-null members are released, so a failed Create in the constructor does not break
  // teardown.
  for (RefCountBase* o :
       std::initializer_list<RefCountBase*>{m_pListFont, m_pFont18, m_pFont18Underline, m_pScrollBarH, m_pArrows,
                                            m_pIndexIcons, m_pScrollBarV, m_pCapitalArrows})
    if (o) o->Release();
}

void ORBDataAnalysisResource::LoadIndexIcons() {
  if (m_bIconsLoaded) return;
  // The flag is set before loading, so missing files are not retried by later calls.
  m_bIconsLoaded = true;
  int missing = 0;
  for (int i = 1; i <= kIndexIconCount; ++i) {
    int index = m_pIndexIcons->AddFile(ResourceFile(Text::Format("DataAnalysis_Index_%d.ico", i)));
    // A file that fails to load still takes a slot in the list and is only counted for the
    // warning.
    if (!m_pIndexIcons->IsLoaded(index)) ++missing;
  }
  if (missing > 0)
    TavChartLog::LogWarning("[ORBDataAnalysisResource::LoadIndexIcons] %d of %d index icons missing", missing,
                            kIndexIconCount);
}

int ORBDataAnalysisResource::LoadSplashPaint(ISplashPainting* pSplashPaint) {
  if (!pSplashPaint) {
    TavChartLog::LogError("%s==NULL", "pSplashPaint");
    return 0;
  }
  // Paints of any other type are left as they are but still reported as handled.
  if (pSplashPaint->GetType() == 2) {
    pSplashPaint->SetAttribute("Chart_Splash_BG_Color1", (COLORREF)0xFFFFFF);
    pSplashPaint->SetAttribute("Chart_Splash_BG_Color2", (COLORREF)0xFFFFFF);
    SetShared(pSplashPaint, "Chart_Splash_Info_HFONT", m_pListFont);
    pSplashPaint->SetAttribute("Chart_Splash_Info_Color", (COLORREF)0x333333);
  }
  return 1;
}

int ORBDataAnalysisResource::LoadChartPaint(IChartPainting* pChartPaint) {
  if (!pChartPaint) {
    TavChartLog::LogError("%s==NULL", "pChartPaint");
    return 0;
  }
  int type = pChartPaint->GetType();
  // Type 5 or 7 paints get the point sizes, type 120 gets the mouse-move flag, and every other
  // type is untouched.
  if (type == 5 || type == 7) {
    pChartPaint->SetAttribute("LineEPointWidth", 3);
    pChartPaint->SetAttribute("PointRadius", 6);
  } else if (type == 120) {
    pChartPaint->SetAttribute("EanbleMouvemove", 1);
  }
  return 1;
}

int ORBDataAnalysisResource::LoadFramePaint(IFramePainting* pFramePaint) {
  if (!pFramePaint) {
    TavChartLog::LogError("%s==NULL", "pFramePaint");
    return 0;
  }
  int kind = pFramePaint->GetType();
  // Kinds 1 to 3 get white backgrounds and a light border pen, except the frame named
  // "TAVCHART_TOOLTIP", which keeps its defaults.
  if (kind >= 1 && kind <= 3 && pFramePaint->GetName() != "TAVCHART_TOOLTIP") {
    SetOwnedAttribute(pFramePaint, "Frame_BG_Brush", UIBrush::CreateSolid(0xFFFFFF));
    SetOwnedAttribute(pFramePaint, "Frame_Data_BG_Brush", UIBrush::CreateSolid(0xFFFFFF));
    SetOwnedAttribute(pFramePaint, "Frame_Border_Pen", UIPlusPen::Create(0xFFECECEC, 1.0f));
    pFramePaint->SetAttribute("CF_D_SplitInterval", -1.0);
  } else if (kind == 7) {
    SetOwnedAttribute(pFramePaint, "Frame_BG_Brush", UIBrush::CreateSolid(0xFFFFFF));
    SetOwnedAttribute(pFramePaint, "Frame_Data_BG_Brush", UIBrush::CreateSolid(0xFFFFFF));
    // Kind 7 gets the same backgrounds but has its border pen cleared.
    pFramePaint->SetAttribute("Frame_Border_Pen", nullptr);
  }
  return 1;
}

int ORBDataAnalysisResource::LoadExtendPaint(IExtendPainting* pExtendPaint) {
  if (!pExtendPaint) {
    TavChartLog::LogError("%s==NULL", "pExtendPaint");
    return 0;
  }
  IExtendPainting* e = pExtendPaint;
  switch (e->GetType()) {
    case 10037:
      SetOwnedAttribute(e, "Chart_Extend_Pen_Border", UIPlusPen::Create(0xFFECECEC, 1.0f));
      break;
    case 10082:
      // The list paint shares the list font and the index and scroll-bar image lists with the
      // resource; its pens and brush are new objects owned by the paint.
      SetShared(e, "Chart_Extend_HFONT_TITLE", m_pListFont);
      SetShared(e, "Chart_Extend_HFONT_Text", m_pListFont);
      e->SetAttribute("Chart_Extend_Title_Color", (COLORREF)0x666666);
      e->SetAttribute("Chart_Extend_Disable_Color", (COLORREF)0x666666);
      e->SetAttribute("CE_CLR_Text3", (COLORREF)0x666666);
      e->SetAttribute("CE_B_ExtendList_SIndex", 0);
      SetOwnedAttribute(e, "Chart_Extend_HPEN_Border", UIPen::Create(UIPEN_SOLID, 1, 0xECECEC));
      SetOwnedAttribute(e, "CE_P_Border2", UIPen::Create(UIPEN_SOLID, 1, 0xECECEC));
      SetOwnedAttribute(e, "Chart_Extend_BG_Sel_GDIBrush", UIBrush::CreateSolid(0xEBEBEB));
      e->SetAttribute("CE_BG_Header_BG", (COLORREF)0xFFFFFF);
      e->SetAttribute("CE_BG_Item_Bg_Color1", (COLORREF)0xFFFFFF);
      e->SetAttribute("CE_BG_Item_Bg_color2", (COLORREF)0xFFFFFF);
      e->SetAttribute("CE_L_Row_Interval", 10);
      SetShared(e, "Chart_Extend_Ref_Ptr_ImageList", m_pIndexIcons);
      SetShared(e, "CE_L_ScrollbarV_ImageList", m_pScrollBarV);
      SetShared(e, "CE_L_ScrollbarH_ImageList", m_pScrollBarH);
      break;
    case 10198:
      // The complement of 0xFF0000 as the brush colour value.
      SetOwnedAttribute(e, "Chart_Extend_Brush_BG", UIPlusBrush::Create(0xFF00FFFF));
      SetShared(e, "Chart_Extend_Ptr_ImageList", m_pScrollBarH);
      break;
    case 10200:
      SetShared(e, "Chart_Extend_Ptr_ImageList", m_pArrows);
      SetOwnedAttribute(e, "Chart_Extend_Title_Font", UIPlusFont::Create(kFace, 12.0f, 0));
      SetOwnedAttribute(e, "Chart_Extend_Title_Font2", UIPlusFont::Create(kFace, 14.0f, 0));
      SetOwnedAttribute(e, "Chart_Extend_Title_Font3", UIPlusFont::Create(kFace, 20.0f, 0));
      break;
    case 10205:
      SetShared(e, "Chart_Extend_Ptr_ImageList", m_pCapitalArrows);
      break;
    // Unknown extend types keep their defaults and still return 1.
    default:
      break;
  }
  return 1;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
