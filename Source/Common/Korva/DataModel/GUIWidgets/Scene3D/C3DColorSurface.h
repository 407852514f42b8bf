#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/DataModel/Controls/CSurfaceViewer.h"
#include "Korva/GUI/OpenGL/C3DObjectBase.h"
#include "Korva/Graphics/Drawing/CHSVColorRange.h"

#include <vector>

namespace Korva::DataModel::GUIWidgets {
enum E3DDrawStyle : int
{
  k3DPoints = 0,
  k3DWireframe = 1,
  k3DSolid = 2,
};

// A surface model object as a mesh of quads over the unit square, each
// vertex at the surface's normalized z and coloured from the low to the high
// colour by it. Each grid point is evaluated once a drawing: a column cache
// holds the previous column. GUI thread only.
class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
  // The most vertices along an axis, whatever a skin's positions counts.
  static constexpr int kMaxPositions = 1024;
  // Along a continuous axis.
  static constexpr int kContinuousPositions = 128;

  C3DColorSurface();
  ~C3DColorSurface() override;

  void SetLowColor(const Core::CColor& colour);
  void SetHighColor(const Core::CColor& colour);
  void SetDrawStyle(int style);
  int GetDrawStyle() const { return m_drawStyle; }
  // For binding the surface and its axes.
  Controls::CSurfaceViewer& GetViewer() { return m_viewer; }

protected:
  void DrawContent() override;

private:
  struct CSample
  {
    double value = 0;
    Graphics::CHSVColorRange::CRGBNormalized colour;
  };
  CSample Evaluate(double x, double y);
  void Vertex(double x, double y, const CSample& sample) const;

  Controls::CSurfaceViewer m_viewer;
  Core::CColor m_low;
  Core::CColor m_high{255, 255, 255};
  int m_drawStyle = k3DSolid;
  Graphics::CHSVColorRange m_range;
  // The previous column, reused from one drawing to the next.
  std::vector<CSample> m_column;
};
} // namespace Korva::DataModel::GUIWidgets
