#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/GUI/OpenGL/C3DObjectBase.h"

#include <vector>

namespace Korva::DataModel::GUIWidgets {
// A space curve of two curves: point i is (x curve at t_x, y curve at t_y,
// (t_x + t_y) / 2) with both t running over their curve's x range, drawn as
// a line with a half-transparent ribbon down to the axis through the two
// curves' default values. GUI thread only.
class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
  static constexpr int kMaxPositionsCount = 65536;

  C3DXYZCurves();
  ~C3DXYZCurves() override;

  void SetColor(const Core::CColor& colour);
  // Clamped to kMaxPositionsCount; 1 or less draws nothing.
  void SetPositionsCount(int count);
  int GetPositionsCount() const { return m_positionsCount; }
  Controls::CCurveViewer& GetXCurve() { return m_xCurve; }
  Controls::CCurveViewer& GetYCurve() { return m_yCurve; }

protected:
  void DrawContent() override;

private:
  struct CPoint
  {
    double x, y, z;
  };

  Controls::CCurveViewer m_xCurve;
  Controls::CCurveViewer m_yCurve;
  Core::CColor m_colour;
  int m_positionsCount = 1024;
  std::vector<CPoint> m_points; // reused from one drawing to the next
};
} // namespace Korva::DataModel::GUIWidgets
