#pragma once

#include "Korva/Core/Events/TCommand.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CMultiImageDrawer.h"

namespace Korva::DataModel::GUIWidgets {
// One image per pushable state (slot i shows state i), following a state
// value. A state without an image draws nothing and takes no hits. GUI
// thread only.
class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
  // The state value must outlive the graphics.
  explicit CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state);
  CPushableImageWidgetGraphics(const CPushableImageWidgetGraphics&) = delete;
  CPushableImageWidgetGraphics& operator=(const CPushableImageWidgetGraphics&) = delete;
  ~CPushableImageWidgetGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
  bool IsOpaqueAt(const Core::C2DPoint& point) override { return m_drawer.IsOpaqueAt(point); }
  bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
  bool IsTransparent() override { return m_drawer.IsTransparent(); }
  void SetSize(const Core::C2DSize& size) override;

  // Takes the resource and the mask; a slot past the last is ignored.
  void SetImage(int state, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask);
  // The largest width and height over the images.
  void SizeToImages();
  Graphics::CMultiImageDrawer& GetDrawer() { return m_drawer; }

private:
  void OnStateChanged();
  void OnDrawerRedraw(const Core::C2DRectangle& area) { Redraw(area); }

  Core::TIConstValue<PushableWidget::EStateValue>& m_state;
  Graphics::CMultiImageDrawer m_drawer;
  Core::TCommand<CPushableImageWidgetGraphics> m_stateListener{this, &CPushableImageWidgetGraphics::OnStateChanged};
  Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> m_redrawForwarder{
      this, &CPushableImageWidgetGraphics::OnDrawerRedraw};
};
} // namespace Korva::DataModel::GUIWidgets
