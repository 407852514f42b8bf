/*
 * Connects the graphics given at construction and disconnects in the destructor body, while
 * m_graphics still holds it, as members are destroyed afterwards.
 */
#include "Korva/GUI/LightWidgets/CGraphicsLightWidget.h"

namespace Korva::GUI::LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned)
    : m_graphics(graphics, owned ? Core::TOwnership<Graphics::I2DGraphics>::Owned
                                 : Core::TOwnership<Graphics::I2DGraphics>::Borrowed)
{
  ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
  DisconnectGraphics();
}

} // namespace Korva::GUI::LightWidgets
