#pragma once

#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Images/CImageGraphics.h"

namespace Korva::GUI::LightWidgets {

// A light widget showing one image; callers configure the image graphics
// (images, fill mode, sizing) directly.
class CBitmapLightWidget : public CLightWidget
{
public:
  CBitmapLightWidget();
  ~CBitmapLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_image; }
  Graphics::CImageGraphics& GetImageGraphics() { return m_image; }

private:
  Graphics::CImageGraphics m_image;
};

} // namespace Korva::GUI::LightWidgets
