// The paint resource shared by the analysis modules: three fonts and five image
// lists created once per process, and the attributes each kind of paint gets when
// the chart library creates it.
#pragma once

#include <string>

#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

class ORBDataAnalysisResource : public Quillon::UI::IPaintingResource {
 public:
  // The process-wide resource, created on first use; also loads the index icons.
  static ORBDataAnalysisResource* GetInstance();
  static constexpr int kIndexIconCount = 18;

  ORBDataAnalysisResource();
  ~ORBDataAnalysisResource() override;
  ORBDataAnalysisResource(const ORBDataAnalysisResource&) = delete;
  ORBDataAnalysisResource& operator=(const ORBDataAnalysisResource&) = delete;

  int LoadSplashPaint(Quillon::UI::ISplashPainting* pSplashPaint) override;
  int LoadChartPaint(Quillon::UI::IChartPainting* pChartPaint) override;
  int LoadExtendPaint(Quillon::UI::IExtendPainting* pExtendPaint) override;
  int LoadFramePaint(Quillon::UI::IFramePainting* pFramePaint) override;

  Quillon::UI::UIFont* GetListFont() const { return m_pListFont; }
  Quillon::UI::UIFont* GetFont18() const { return m_pFont18; }
  Quillon::UI::UIFont* GetFont18Underline() const { return m_pFont18Underline; }
  Quillon::UI::ImageFileList* GetScrollBarImages() const { return m_pScrollBarH; }
  Quillon::UI::ImageFileList* GetArrowImages() const { return m_pArrows; }
  Quillon::UI::ImageFileList* GetIndexIcons() const { return m_pIndexIcons; }
  Quillon::UI::ImageFileList* GetScrollBarVImages() const { return m_pScrollBarV; }
  Quillon::UI::ImageFileList* GetCapitalArrowImages() const { return m_pCapitalArrows; }

  // Loads "DataAnalysis_Index_1.ico" .. "_18.ico" from the resource folder (once;
  // missing files keep their slot empty).
  void LoadIndexIcons();
  // File names of the picture sets, in image-list order.
  static std::string ResourceFile(const std::string& name);

 private:
  Quillon::UI::UIFont* m_pListFont = nullptr;
  Quillon::UI::UIFont* m_pFont18 = nullptr;
  Quillon::UI::UIFont* m_pFont18Underline = nullptr;
  Quillon::UI::ImageFileList* m_pScrollBarH = nullptr;
  Quillon::UI::ImageFileList* m_pArrows = nullptr;
  Quillon::UI::ImageFileList* m_pIndexIcons = nullptr;
  Quillon::UI::ImageFileList* m_pScrollBarV = nullptr;
  Quillon::UI::ImageFileList* m_pCapitalArrows = nullptr;
  bool m_bIconsLoaded = false;
};

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
