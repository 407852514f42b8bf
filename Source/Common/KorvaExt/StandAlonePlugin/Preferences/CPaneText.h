#pragma once

#include <string>

#include "Korva/GUI/LightWidget/CLightWidgetAdapter.h"
#include "Korva/GUI/LightWidgets/CTextLightWidget.h"

namespace KorvaExt::StandAlonePlugin {
// A fixed text of the settings panes (a row's label, a unit): a transparent
// text light widget in its own view, sized to its text or to a width it is
// given, taking no mouse input. GUI thread only.
class CPaneText : public Korva::GUI::CLightWidgetAdapter
{
public:
  // A width of 0 follows the text.
  explicit CPaneText(const char* text, int width = 0);

  void SetText(const char* text);
  const std::string& GetText() const { return m_value; }

private:
  void FitSize();

  // Owned by the adapter, which must have it when it is made.
  Korva::GUI::LightWidgets::CTextLightWidget& m_text;
  int m_width;
  std::string m_value;
};
} // namespace KorvaExt::StandAlonePlugin
