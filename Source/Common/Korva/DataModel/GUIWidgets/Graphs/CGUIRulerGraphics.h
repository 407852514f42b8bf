#pragma once

#include "Korva/DataModel/Controls/CBaseParamTextViewer.h"
#include "Korva/DataModel/Controls/IParamViewerConfig.h"
#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

namespace Korva::DataModel::GUIWidgets {
// The values of an axis written as labels at evenly spaced positions along
// the ruler, from the position of the parameter's default value outwards;
// horizontal, or vertical with position 0 at the bottom. Every drawing reads
// the axis again. GUI thread only.
class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
  explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
  ~CGUIRulerGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override { return m_label.SetOpacity(opacity); }
  bool IsTransparent() override { return true; }
  void Refresh(double scaleFactor) override { m_label.Refresh(scaleFactor); }

  void SetColor(const Core::CColor& colour);
  void SetFont(const Graphics::IFont& font);
  const Graphics::IFont& GetFont() const { return m_label.GetFont(); }
  void SetTextFormat(const Graphics::CTextFormat& format);
  // 0 horizontal, any other value vertical.
  void SetOrientation(int orientation);
  // Pixels kept free at each end.
  void SetMargin(int margin);
  void SetCenterLabels(bool on);
  // Takes the height of a label (the width is kept).
  void FitHeightToText();
  // The label texts' template.
  Controls::CParamTextViewer& GetTextViewer() { return m_text; }

private:
  void DrawHorizontal(Graphics::IDrawSurface& surface, double steps);
  void DrawVertical(Graphics::IDrawSurface& surface, double steps);
  void SetLabelValue(double position);
  void DrawLabelAt(Graphics::IDrawSurface& surface, int x, int y);
  template <class T>
  void Change(T& field, const T& value)
  {
    if (field == value)
      return;
    field = value;
    RedrawAll();
  }

  Controls::IParamViewerConfig& m_config;
  int m_orientation = 0;
  Objects::CCaptureParam m_labelParam;
  Controls::CParamTextViewer m_text{&m_labelParam};
  Graphics::CTextDrawer m_label{m_text, false};
  int m_margin = 0;
  bool m_centerLabels = true;
  Core::TCommand<CGUIRulerGraphics> m_configChanged{this, &CGUIRulerGraphics::RedrawAll};
};
} // namespace Korva::DataModel::GUIWidgets
