#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"

#include <algorithm>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
// A parametric figure of two curves: at each t from 0 to 1 the x curve's
// value is the horizontal and the y curve's the vertical coordinate, drawn
// as square dots or as a polyline. GUI thread only.
class CXYCurvesGraphics : public CGraphGraphicsBase
{
public:
  enum EGraphStyle : int
  {
    kDots = 0,
    kCurve = 1,
  };
  // The most points a figure has, whatever a skin asks for.
  static constexpr int kMaxPositionsCount = 65536;

  CXYCurvesGraphics(Controls::ICurveViewer& x, Controls::ICurveViewer& y);
  ~CXYCurvesGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return true; }

  void SetColor(const Core::CColor& colour) { Change(m_colour, colour); }
  void SetPenStyle(int style) { Change(m_penStyle, style); }
  void SetGraphStyle(int style) { Change(m_graphStyle, style); }
  int GetGraphStyle() const { return m_graphStyle; }
  // Clamped to kMaxPositionsCount; below 2 draws nothing.
  void SetPositionsCount(int count) { m_stale |= Change(m_positionsCount, std::min(count, kMaxPositionsCount)); }
  int GetPositionsCount() const { return m_positionsCount; }
  void SetAntiAlias(bool on) { Change(m_antiAlias, on); }
  bool IsAntiAlias() const { return m_antiAlias; }
  // 0 is stored without a redraw.
  void SetAntiAliasMode(int mode);
  void SetLineWidth(double width) { Change(m_lineWidth, width); }
  // The x coordinate is a value of the x curve: its value axis's zoom.
  double GetXExtraPixels() const { return (m_x.GetYConfig().GetZoom() - 1) * GetSize().width; }
  double GetYExtraPixels() const { return (m_y.GetYConfig().GetZoom() - 1) * GetSize().height; }

private:
  struct CPoint
  {
    float x, y;
  };
  void ComputePoints(int count);
  void OnCurvesChanged();

  Controls::ICurveViewer& m_x;
  Controls::ICurveViewer& m_y;
  Core::CColor m_colour;
  int m_penStyle = 0;
  int m_graphStyle = kDots;
  bool m_clamp = false;
  bool m_antiAlias = false;
  int m_antiAliasMode = 6;
  int m_positionsCount = 4;
  double m_lineWidth = 1.0;
  // Kept from one drawing to the next, computed again after a change of the
  // curves, the count or the size.
  std::vector<CPoint> m_points;
  bool m_stale = true;
  Core::TCommand<CXYCurvesGraphics> m_curvesChanged{this, &CXYCurvesGraphics::OnCurvesChanged};
};
} // namespace Korva::DataModel::GUIWidgets
