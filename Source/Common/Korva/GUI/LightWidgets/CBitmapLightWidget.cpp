/*
 * Connects the member image to the base widget and disconnects it before the member is destroyed.
 */
#include "Korva/GUI/LightWidgets/CBitmapLightWidget.h"

namespace Korva::GUI::LightWidgets {

CBitmapLightWidget::CBitmapLightWidget()
{
  ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
  DisconnectGraphics();
}

} // namespace Korva::GUI::LightWidgets
