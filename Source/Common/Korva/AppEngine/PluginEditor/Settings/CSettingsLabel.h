#pragma once

#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"

#include <string>

namespace Korva::Audio::Plugin {

// A fixed text of the settings panes (a header, a row's label, a unit): a
// transparent text in its own view, sized to its text, drawn at half
// opacity while disabled, taking no mouse input. GUI thread only.
class CSettingsLabel : public GUI::CLightWidgetAdapter
{
public:
  enum EStyle
  {
    kPlain,
    kBold,
    kBoldItalic,
  };

  explicit CSettingsLabel(const char* text, EStyle style = kPlain);

  const std::string& GetText() const { return m_value; }
  // The text widget: its enabled state is the label's.
  GUI::LightWidgets::COpacityTextLightWidget& GetTextWidget() { return m_text; }

private:
  // Owned by the adapter, which must have it when it is made.
  GUI::LightWidgets::COpacityTextLightWidget& m_text;
  std::string m_value;
};

} // namespace Korva::Audio::Plugin
