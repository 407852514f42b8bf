#pragma once

#include "Korva/DataModel/Controls/CCurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"

#include <vector>

namespace Korva::DataModel::GUIWidgets {
// Draws a curve y = f(x) of a curve viewer as a line, a bar graph or a filled
// area, the sample axis along the width (or, vertical, the height), values
// growing upwards (or to the right). Only the samples inside the clip, one
// step of margin either side, are computed, and kept until the curve, its
// axes or the geometry change. GUI thread only.
class CCurveGraphics : public CGraphGraphicsBase
{
public:
  enum EGraphStyle : int
  {
    kLine = 0,
    kBarGraph = 1,
    kFilled = 2,
  };
  // The most samples per pixel a continuous axis is drawn with, so that a
  // skin cannot make a drawing compute without bound.
  static constexpr float kMaxSampleRate = 16;

  explicit CCurveGraphics(Controls::ICurveViewer& viewer);
  ~CCurveGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  // Near the line, or between the bars or area and their base.
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool IsTransparent() override { return true; }

  void SetColor(const Core::CColor& colour) { Change(m_colour, colour); }
  void SetPenStyle(int style) { Change(m_penStyle, style); }
  void SetGraphStyle(int style) { Change(m_graphStyle, style); }
  // Clamped to 0..kMaxSampleRate.
  void SetSampleRate(float rate);
  void SetAntiAlias(bool on) { Change(m_antiAlias, on); }
  bool IsAntiAlias() const { return m_antiAlias; }
  // A cairo anti-alias mode (4 fast, 6 best); 0 is stored without a redraw.
  void SetAntiAliasMode(int mode);
  void SetLineWidth(double width) { Change(m_lineWidth, width); }
  // Min/max drawing of line graphs with more than two samples per pixel.
  void SetHighDensityMode(bool on) { Change(m_highDensity, on); }
  double GetXExtraPixels() const;
  double GetYExtraPixels() const;

private:
  struct CSampling;
  bool PrepareSampling(CSampling& sampling);
  // The value coordinate of sample i, computed once until a change.
  double ValueAt(const CSampling& sampling, int i);
  void KeepValuesFor(const CSampling& sampling);
  void OnCurveChanged();
  void DrawLine(Graphics::IDrawSurface& surface, const CSampling& sampling, bool filled);
  void DrawBars(Graphics::IDrawSurface& surface, const CSampling& sampling);
  void DrawHighDensity(Graphics::IDrawSurface& surface, const CSampling& sampling);
  double BasePosition() const;

  Controls::ICurveViewer& m_viewer;
  Core::CColor m_colour;
  int m_penStyle = 0;
  int m_graphStyle = kLine;
  bool m_clamp = false;
  float m_sampleRate = 1.0f;
  bool m_antiAlias = false;
  int m_antiAliasMode = 6;
  bool m_highDensity = false;
  double m_lineWidth = 1.0;
  struct CSamplingKey
  {
    int count = 0;
    double step = 0, length = 0, valueLength = 0;
    bool operator==(const CSamplingKey&) const = default;
  };
  // The samples' value coordinates (NaN: not computed yet) for the sampling
  // of the key; all forgotten when the curve or its axes change.
  std::vector<double> m_values;
  CSamplingKey m_valuesKey;
  bool m_stale = true;
  Core::TCommand<CCurveGraphics> m_curveChanged{this, &CCurveGraphics::OnCurveChanged};
};
} // namespace Korva::DataModel::GUIWidgets
