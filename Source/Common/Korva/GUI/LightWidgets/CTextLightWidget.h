#pragma once

#include "Korva/DataModel/Capture/CCaptureText.h"
#include "Korva/GUI/LightWidget/CLightWidget.h"
#include "Korva/Graphics/Text/CTextDrawer.h"

namespace Korva::GUI::LightWidgets {

// A light widget showing its own text value through a text drawer: callers
// change the text through GetText() and the style through GetTextDrawer().
// With automatic sizing the widget follows its text.
class CTextLightWidget : public CLightWidget
{
public:
  // transparent: no background; autoSize: the drawer sizes itself to its
  // text both ways. Colours start as the system's text and control
  // background colours.
  CTextLightWidget(bool transparent, bool autoSize);
  ~CTextLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  DataModel::CCaptureText& GetText() { return m_text; }
  Graphics::CTextDrawer& GetTextDrawer() { return m_drawer; }

private:
  DataModel::CCaptureText m_text;
  Graphics::CTextDrawer m_drawer;
};

// A text light widget drawn at half opacity while disabled.
class COpacityTextLightWidget : public CTextLightWidget
{
public:
  COpacityTextLightWidget(bool transparent, bool autoSize) : CTextLightWidget(transparent, autoSize) {}
  ~COpacityTextLightWidget() override = default;

  // Re-applies the opacity also when the state is unchanged.
  void SetEnabled(bool enabled) override;
};

} // namespace Korva::GUI::LightWidgets
