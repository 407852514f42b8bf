#pragma once

#include "Korva/Core/Geometry/CColor.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

#include <array>

namespace Korva::DataModel::GUIWidgets {
// A text whose colour follows a pushable state, one colour per state; hit
// everywhere in its rectangle. Its size follows the text drawer's. GUI
// thread only.
class CTextControlGraphics : public Graphics::C2DGraphicsBase
{
public:
  // Both must outlive the graphics.
  CTextControlGraphics(Core::TIConstValue<const char*>& text, CPushableWidgetState& state, bool autoSize);
  CTextControlGraphics(const CTextControlGraphics&) = delete;
  CTextControlGraphics& operator=(const CTextControlGraphics&) = delete;
  ~CTextControlGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
  bool IsOpaqueAt(const Core::C2DPoint&) override { return true; }
  bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
  bool IsTransparent() override { return m_drawer.IsTransparent(); }
  void Refresh(double scaleFactor) override { m_drawer.Refresh(scaleFactor); }
  void SetSize(const Core::C2DSize& size) override;

  // The drawer takes it at once when the state is the current one.
  void SetStateTextColor(int state, const Core::CColor& colour);
  Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
  void OnStateChanged();
  void OnDrawerResized() { C2DGraphicsBase::SetSize(m_drawer.GetSize()); }
  void OnDrawerRedraw(const Core::C2DRectangle& area) { Redraw(area); }

  Graphics::CTextDrawer m_drawer;
  std::array<Core::CColor, PushableWidget::kStatesCount> m_colours{};
  CPushableWidgetState& m_state;
  Core::TCommand<CTextControlGraphics> m_stateListener{this, &CTextControlGraphics::OnStateChanged};
  Core::TCommand<CTextControlGraphics> m_sizeListener{this, &CTextControlGraphics::OnDrawerResized};
  Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> m_redrawForwarder{
      this, &CTextControlGraphics::OnDrawerRedraw};
};
} // namespace Korva::DataModel::GUIWidgets
