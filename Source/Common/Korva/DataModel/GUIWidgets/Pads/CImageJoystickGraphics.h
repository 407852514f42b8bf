#pragma once

#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Events/TCommand.h"
#include "Korva/DataModel/Controls/IParamViewer.h"
#include "Korva/DataModel/GUIWidgets/States/CPushableWidgetState.h"
#include "Korva/Graphics/Drawing/C2DGraphicsBase.h"
#include "Korva/Graphics/Images/CImageCatalog.h"

#include <cstdint>

namespace Korva::DataModel::GUIWidgets {
// A thumb image per pushable state, placed where the X and Y positions point
// inside the margins (Y growing upwards), so that the thumb follows the
// pointer pixel for pixel. A thumb box of another size than the image draws
// the image against the box's bottom-right corner. Always transparent. GUI
// thread only.
class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
  // All three must outlive the graphics.
  CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamViewer& x, Controls::IParamViewer& y);
  CImageJoystickGraphics(const CImageJoystickGraphics&) = delete;
  CImageJoystickGraphics& operator=(const CImageJoystickGraphics&) = delete;
  ~CImageJoystickGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaqueAt(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

  void SetThumbImage(int state, Graphics::ISharedImageResource* image, Graphics::I2DDrawer* mask);
  void SetHMargin(int margin);
  void SetVMargin(int margin);
  int GetHMargin() const { return m_hMargin; }
  int GetVMargin() const { return m_vMargin; }
  Core::IEventProvider& GetMarginsChangedEvent() { return m_marginsChanged; }
  // -1 in a component takes it from the normal thumb image.
  void SetThumbSize(const Core::C2DSize& size) { m_thumbSize = size; }
  // The thumb box's top-left corner for the current positions and size.
  Core::C2DPoint ComputeThumbCorner() const;
  Core::C2DSize GetThumbBoxSize() const;

private:
  void OnMoved();
  void OnStateChanged() { RedrawAll(); }

  Core::C2DPoint m_thumbCorner;
  Graphics::CDynamicImageCatalog m_thumbs{PushableWidget::kStatesCount};
  CPushableWidgetState& m_state;
  Controls::IParamViewer& m_x;
  Controls::IParamViewer& m_y;
  std::int32_t m_hMargin = 0;
  std::int32_t m_vMargin = 0;
  Core::CEventProvider m_marginsChanged;
  Core::C2DSize m_thumbSize;
  Core::TCommand<CImageJoystickGraphics> m_moveListener{this, &CImageJoystickGraphics::OnMoved};
  Core::TCommand<CImageJoystickGraphics> m_stateListener{this, &CImageJoystickGraphics::OnStateChanged};
};
} // namespace Korva::DataModel::GUIWidgets
