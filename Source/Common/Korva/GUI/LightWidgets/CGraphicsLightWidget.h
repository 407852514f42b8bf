#pragma once

#include "Korva/Core/Lifetime/TOwnership.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::GUI::LightWidgets {

// A light widget showing a graphics object given at construction (not null),
// owned or not; one it does not own must outlive it.
class CGraphicsLightWidget : public CLightWidget
{
public:
  CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned);
  ~CGraphicsLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return m_graphics.Get(); }

private:
  Core::TOwnership<Graphics::I2DGraphics> m_graphics;
};

} // namespace Korva::GUI::LightWidgets
