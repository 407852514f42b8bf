#pragma once

#include "Korva/AppEngine/SkinUI/Hosting/CSkinWidgetMouseTarget.h"
#include "Korva/AppEngine/SkinUI/Hosting/GraphicsWrapper.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"

namespace Korva::AppEngine {

// The root light widget of a skin widget: the light-widget tree of the
// skin hangs from it. It draws its wrapped graphics (GraphicsWrapper) and
// answers right clicks through its mouse target.
//
// Teardown, whichever destructor runs: the widget leaves its parent (the
// light-widget base would leave it a dangling child), then the mouse
// target's default slot and its command slot go (each deleting only what it
// owns), the mouse target itself, the graphics wrapper with its events
// (listeners are not deleted), and last the light-widget base. GUI thread
// only.
class CInternalSkinLightWidget : public GUI::CLightWidget
{
public:
  CInternalSkinLightWidget();
  ~CInternalSkinLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget* GetMouseTarget() override { return &m_mouseTarget; }
  GraphicsWrapper& GetGraphicsWrapper() { return m_graphics; }
  CSkinWidgetMouseTarget& GetSkinMouseTarget() { return m_mouseTarget; }

private:
  GraphicsWrapper m_graphics;
  CSkinWidgetMouseTarget m_mouseTarget;
};
} // namespace Korva::AppEngine
