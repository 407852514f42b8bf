#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/IParamViewerConfig.h"
#include "Korva/Graphics/Bitmaps/CSharedBitmap.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <memory>

namespace Korva::DataModel::GUIWidgets {
// The colours of a parameter axis as a gradient: one cell per position (or
// per pixel on a continuous axis) computed from the low to the high colour,
// stretched over the area; left to right, or bottom to top. GUI thread only.
class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
  explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
  ~CColorScaleGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override
  {
    m_opacity = opacity;
    return true;
  }
  bool IsTransparent() override { return false; }

  // Redraw every time, also for an unchanged colour.
  void SetLowColor(const Core::CColor& colour);
  void SetHighColor(const Core::CColor& colour);
  // 0 horizontal, otherwise vertical.
  void SetOrientation(int orientation);

private:
  void UpdateCells(int count);

  Controls::IParamViewerConfig& m_config;
  int m_orientation = 0;
  Graphics::CHSVColorRange m_range;
  std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
  int m_cells = 0; // of the bitmap, filled by the last update
  bool m_cellsVertical = false;
  double m_opacity = 1.0;
  Core::TCommand<CColorScaleGraphics> m_configChanged{this, &CColorScaleGraphics::RedrawAll};
};
} // namespace Korva::DataModel::GUIWidgets
