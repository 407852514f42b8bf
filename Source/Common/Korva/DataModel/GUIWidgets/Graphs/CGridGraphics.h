/*
 * Holds the settings of a grid and the two axis configurations it is drawn from. Setters go
 * through the base's Change, so an equal value costs no redraw. Draw describes each shown axis as
 * a CAxis and hands it to DrawAxisLines, which selects a style and places the lines one by one.
 * The configurations are referenced and listened to until the destructor runs, so they must
 * outlive the grid.
 */
#pragma once

#include "Korva/DataModel/Controls/IParamViewerConfig.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGraphGraphicsBase.h"

namespace Korva::DataModel::GUIWidgets {
// Grid lines along two axes: a main line at every step of an axis counted
// from its default value's position, subdivision lines between them and an
// origin line through the default. GUI thread only.
class CGridGraphics : public CGraphGraphicsBase
{
public:
  // The most subdivision lines inside one step.
  static constexpr int kMaxSubdivisions = 256;

  struct CLineStyle
  {
    Core::CColor colour;
    int penStyle = 0;
    double width = 1.0;
  };

  CGridGraphics(Controls::IParamViewerConfig& x, Controls::IParamViewerConfig& y);
  ~CGridGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return true; }

  // Hides the axis's origin line as well as its main and subdivision lines.
  void SetShowXLines(bool on) { Change(m_showX, on); }
  void SetShowYLines(bool on) { Change(m_showY, on); }
  void SetColor(const Core::CColor& colour) { Change(m_main.colour, colour); }
  void SetPenStyle(int style) { Change(m_main.penStyle, style); }
  void SetLineWidth(double width) { Change(m_main.width, width); }
  void SetOriginColor(const Core::CColor& colour) { Change(m_origin.colour, colour); }
  void SetOriginPenStyle(int style) { Change(m_origin.penStyle, style); }
  void SetOriginLineWidth(double width) { Change(m_origin.width, width); }
  void SetSubdivColor(const Core::CColor& colour) { Change(m_subdivision.colour, colour); }
  void SetSubdivPenStyle(int style) { Change(m_subdivision.penStyle, style); }
  void SetSubdivLineWidth(double width) { Change(m_subdivision.width, width); }
  // Clamped to 0..kMaxSubdivisions.
  void SetXSubdivCount(int count);
  int GetXSubdivCount() const { return m_xSubdivisions; }
  void SetYSubdivCount(int count);
  int GetYSubdivCount() const { return m_ySubdivisions; }
  // The width the zoomed content has beyond the view: zoom 1.5 at 200 pixels gives 100, zoom 1
  // gives 0.
  double GetXExtraPixels() const { return (m_x.GetZoom() - 1) * GetSize().width; }
  double GetYExtraPixels() const { return (m_y.GetZoom() - 1) * GetSize().height; }

private:
  struct CAxis;
  void DrawAxisLines(Graphics::IDrawSurface& surface, const CAxis& axis);
  void DrawLineAt(Graphics::IDrawSurface& surface, const CAxis& axis, int at);
  // Also passes on the stored opacity, which SetOpacity itself does not apply.
  void SelectStyle(Graphics::IDrawSurface& surface, const CLineStyle& style);

  Controls::IParamViewerConfig& m_x;
  Controls::IParamViewerConfig& m_y;
  bool m_showX = true;
  bool m_showY = true;
  CLineStyle m_main;
  CLineStyle m_origin;
  CLineStyle m_subdivision;
  // A count of n splits a step into n + 1 parts: 4 lines in a 50 pixel step lie at 10, 20, 30 and
  // 40.
  int m_xSubdivisions = 0;
  int m_ySubdivisions = 0;
};
} // namespace Korva::DataModel::GUIWidgets
